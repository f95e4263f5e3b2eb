#pragma once

#include "declaration/storage/archivioregistro.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// The rows of the register's list (grid770) as the view reads them when it draws: a long
// archive makes no object per cell. The view sees the rows added so far only when told
// (mostra), so the list can grow in sight while it fills. Without rows the list shows one
// blank row, as an emptied grid does.
//
// An emptied list reaches the view together with the rows added after it: until then the view
// keeps the rows it shows, so that a refill lays out and draws the list once, and a list as long
// as the one before it leaves the scroll bar and the headings as they are.
namespace registry {

class ModelloElenco770 : public QAbstractTableModel
{
public:
    enum Colonna {
        ColNr = 0,
        ColKey770 = 1,
        ColVers = 2,
        ColCodFisc = 3,
        ColDenomin = 4,
        ColTipo = 5,
        ColKeyTestata = 6,
        ColDescrizione = 7,
        ColDataElab = 8,
        ColDataInvio = 9,
        ColBloccato = 10,
        NumeroColonne = 11,
    };

    struct Riga
    {
        declaration::Dichiarazione dichiarazione;
        // Its supply, an index of the supplies' texts (prepara); -1 when it is in no supply.
        qint32 fornitura = -1;
        bool bloccato = false; // the supply has a sending date
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // No rows: the blank row alone, which the view sees at the next mostra.
    void svuota();
    // Before the rows of a search are added: their texts (declaration::Dichiarazioni::testi),
    // the four texts of each of their supplies (number, description, processing and sending
    // dates), and room for `righe` rows in all.
    void prepara(std::string testi, QList<QStringList> forniture, int righe);
    // Adds a row after the others, numbered after them; the view sees it at the next mostra.
    void aggiungi(Riga riga);
    // The view sees every row added; true when it sees the list emptied by svuota.
    bool mostra();
    // Rows added (shown or not).
    int righe() const { return int(m_nuovo.righe.size()); }
    // The text of a cell as the view shows it; empty for the blank row.
    QString testo(int row, int col) const;
    // The row the view shows of the declaration `key`; -1 when it shows none.
    int rigaDi(qint32 key) const;

private:
    struct Elenco
    {
        std::vector<Riga> righe;
        std::string testi; // UTF-8: a text becomes a string when it is shown
        QList<QStringList> forniture;
        int mostrate = 0; // the first rows, which the view sees
    };
    // What the view sees: the list being filled, or the one before it until mostra.
    const Elenco &visto() const { return m_vecchio ? *m_vecchio : m_nuovo; }

    Elenco m_nuovo;
    std::unique_ptr<Elenco> m_vecchio; // the list the view still shows after svuota
};

} // namespace registry

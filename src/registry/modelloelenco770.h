#pragma once

#include "registry/elenco770.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

// The rows of the register's list (grid770) as the view reads them when it draws: a long
// archive makes no object per cell. The view sees the rows added so far only when told
// (mostra), so the list can grow in sight while it fills. Without rows the list shows one
// blank row, as an emptied grid does.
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
        Dichiarazione dichiarazione;
        // The four texts of its supply (number, description, processing and sending dates);
        // empty when it is in no supply.
        QStringList stato;
        bool bloccato = false; // the supply has a sending date
    };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // No rows: the blank row alone.
    void svuota();
    // Before the rows of a search are added: their texts (Dichiarazioni::testi), and room for
    // `righe` rows in all.
    void prepara(QByteArray testi, int righe);
    // Adds a row after the others, numbered after them; the view sees it at the next mostra.
    void aggiungi(Riga riga);
    // The view sees every row added.
    void mostra();
    // Rows added (shown or not).
    int righe() const { return int(m_righe.size()); }
    // The text of a cell; empty for the blank row.
    QString testo(int row, int col) const;

private:
    std::vector<Riga> m_righe;
    QByteArray m_testi; // UTF-8: a text becomes a string when it is shown
    int m_mostrate = 0;
};

} // namespace registry

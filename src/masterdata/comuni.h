#pragma once

#include "declaration/storage/archivioanagrafiche.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace core {
class Archivio;
}

namespace masterdata {

// The municipalities: search by initials, province or fiscal-code place code, insert and modify,
// the decoding of part of a fiscal code, and the picker of the front-page editor.
//
// The picker road (the caller owns the form, which a pick or "Rientro" only closes):
//     Comuni comuni(archivio);
//     comuni.inmod(1)->setChecked(true);   // "Iniziali": empties the search box, fields, grid
//     comuni.listanom()->setText(testo);
//     comuni.ric_Click();
//     platform::showModal(&comuni);
//     const QStringList scelto = comuni.datiComune(); // empty unless a row was picked
class Comuni : public QWidget
{
    Q_OBJECT
public:
    explicit Comuni(core::Archivio &archivio, QWidget *parent = nullptr);

    // The search options: 1 "Iniziali", 2 "Provincia", 3 "Codice".
    QRadioButton *inmod(int index) const;
    QLineEdit *listanom() const;
    // Runs the search that the chosen option names on the text of the search box, trimmed and
    // with the typographic apostrophe made plain; shows its own messages and errors.
    void ric_Click();
    // The municipality picked (a double-click, or Enter on the list) while this form was open:
    // code, name, province, postal code, fiscal-code place code, statistical code. Empty when
    // nothing was picked.
    const QStringList &datiComune() const { return m_datiComune; }

    void gri1();
    void pulisciCampiComune();
    void svuotaGrigliaComuni();
    void cercaPerIniziali();
    void cercaPerProvincia();
    void cercaPerCodiceCF();
    void inserisciComune();
    void modificaComune();
    void decodificaCF();

protected:
    bool event(QEvent *event) override;
    // Leaving over typing not yet stored ("Rientro", the window's close, a pick by Enter) asks
    // first, as every other form does; "Sì" stores it and leaves once it is stored.
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QTableWidget *Grid1 = nullptr;
        QGroupBox *Frame2 = nullptr;
        QRadioButton *inmod[4] = {}; // elements 1 to 3
        QLineEdit *listanom = nullptr;
        QPushButton *ric = nullptr;
        QLineEdit *codi = nullptr;
        QLineEdit *Comune = nullptr;
        QLineEdit *prv = nullptr;
        QLineEdit *cap = nullptr;
        QLineEdit *codista = nullptr;
        QLineEdit *Codcomux = nullptr;
        QRadioButton *dinom[3] = {}; // elements 1 and 2
        QPushButton *modifi = nullptr;
        QPushButton *SSCommand2 = nullptr;
        QGroupBox *Frame3 = nullptr;
        QLineEdit *anno = nullptr;
        QLineEdit *luogo = nullptr;
        QPushButton *SSCommand1 = nullptr;
        QLabel *lblSfondo = nullptr;
    };
    void buildControls();
    void Form_Load();
    void inmod_Click();
    void dinom_Click();
    void modifi_Click();
    void Grid1_Click(int row);
    void Grid1_DblClick(int row);
    bool inInserimento() const;
    // Shows a stored change in the grid row it was loaded from.
    void mostraModifica(const declaration::Comune &comune);
    // Lists the municipalities that `cerca` finds; False when there are none. The search is kept,
    // so that a refused change can show the list as it is stored now.
    bool mostraRisultato(const std::function<QList<declaration::Comune>()> &cerca);
    // Runs the last search again, keeping the boxes, and puts the cursor on `codcomu`'s row.
    void rileggiElenco(const QString &codcomu);
    // A province of two letters and a postal code of five digits: otherwise the box is named and
    // given the focus, and False.
    bool campiValidi();
    declaration::Comune comuneDaiCampi() const;
    // The six fields of a municipality as they stand, and whether they differ from what they
    // showed after the last load, clearing or store.
    QStringList campiMostrati() const;
    bool modificato() const { return campiMostrati() != m_mostrati; }
    QString cella(int row, int column) const;

    Controls c;
    core::Archivio &m_archivio;
    QStringList m_datiComune;
    // What the last search found (the grid's rows in order) and how to search again.
    QList<declaration::Comune> m_trovati;
    std::function<QList<declaration::Comune>()> m_ricerca;
    // The municipality as the boxes were loaded with it: what a change expects to find stored.
    std::optional<declaration::Comune> m_caricato;
    QStringList m_mostrati;
};

} // namespace masterdata

#pragma once

#include "declaration/storage/tabellafornitori.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace core {
class Archivio;
}

namespace masterdata {

// "Inserimento modifica canc. fornitori": the list of the intermediaries with insert, change and
// delete. Shown modeless in place of the main window; says when the user leaves it. The list
// reads itself again after any commit on the archive that changes the intermediaries.
class Frmforni : public QWidget
{
    Q_OBJECT
public:
    explicit Frmforni(core::Archivio &archivio, QWidget *parent = nullptr);

    void gri1();
    void pulisciCampiFornitore();
    void svuotaGrigliaFornitori();
    void elencoFornitori();
    void caricaFornitore();
    void inserisciFornitore();
    void modificaFornitore();

signals:
    // The user left the form ("Rientra" or the window's close).
    void chiuso();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QComboBox *Tipforn = nullptr;
        QLineEdit *codfiscincaricato = nullptr;
        QLineEdit *Firmaincaricato = nullptr;
        QGroupBox *fraCaaf = nullptr;
        QLineEdit *Numiscrizcaf = nullptr;
        QLineEdit *codfiscrespcaf = nullptr;
        QLineEdit *codicefiscalecaf = nullptr;
        QLineEdit *firmaresponsabilecaf = nullptr;
        QLineEdit *Keyforni = nullptr;
        QRadioButton *inmod1 = nullptr; // "Inserimento"
        QRadioButton *inmod2 = nullptr; // "Modifica"
        QPushButton *modifi = nullptr;
        QPushButton *Pulio = nullptr;
        QPushButton *SSC_Rientra = nullptr;
        QPushButton *Command1 = nullptr;
        QTableWidget *gridFornitori = nullptr;
    };
    void buildControls();
    void Form_Load();
    void inmod_Click();
    void modifi_Click();
    void gridFornitori_Click(int row);
    void gridFornitori_DblClick(int row);
    void SSC_Rientra_Click();

    bool inInserimento() const;
    // The boxes as they stand, and whether they differ from the last clearing or loading: typing
    // not yet stored, which leaving asks about.
    QStringList campiMostrati() const;
    bool modificato() const { return campiMostrati() != m_mostrati; }
    bool campiObbligatoriVuoti() const;
    // Each box holds what its rule takes whole (a fiscal code of 16 letters and digits or 11
    // digits, a registration number of the supply's field): otherwise the box is named and given
    // the focus, and False. That no other intermediary has the code is read by the write.
    bool campiValidi();
    // Says why a write found nothing to write; false then.
    bool scritto(const declaration::tabellaFornitori::Scrittura &esito);
    // Says that another workstation changed the loaded intermediary, so that `azione` was not
    // done.
    void cambiatoAltrove(const QString &azione);
    // Refuses the typed code, which `altro` holds; false.
    bool codiceDiAltro(const declaration::Fornitore &altro);
    declaration::Fornitore fornitoreDaiCampi(qint32 ideForn) const;
    qint32 chiaveCaricata() const;
    QString cella(int row, int column) const;

    Controls c;
    core::Archivio &m_archivio;
    bool m_elencoCambiato = false;
    // The intermediary as the boxes were loaded with it: what a change or a deletion expects to
    // find still stored.
    std::optional<declaration::Fornitore> m_caricato;
    QStringList m_mostrati; // the boxes as last cleared or loaded
};

// The one intermediaries form while it is open (tests reach it here).
Frmforni *frmforniAperto();

} // namespace masterdata

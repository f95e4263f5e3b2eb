#pragma once

#include "declaration/supply/elaborazionefornitura.h"
#include "masterdata/interfaccia.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace core {
class Archivio;
}

namespace masterdata {
class CasellaData;
}

namespace telematic {

class ModelloDitte;

// "770Telematico": the firms to file, processed and sent supplies, the processing of a supply,
// and the contacts of the firms. Shown modeless in place of the main window; says when the user
// leaves it. The list's design row r is the table's row r - 1 (row 0 of the
// design is the header). The list and the intermediaries read themselves again after any commit
// on the archive that changes what they show.
class Telema770 : public QWidget
{
    Q_OBJECT
public:
    explicit Telema770(core::Archivio &archivio, QWidget *parent = nullptr);

    void intestaGrigliaDitte();
    void svuotaGrigliaDitte();
    void azzera();
    // Loads the list of the current filter; `ordina` sorts it by name as every refresh does.
    void caricaditte(bool ordina = true);
    void caricaCombo770();

    // The designed size, so that the list shows a good number of firms.
    QSize sizeHint() const override { return {1240, 760}; }

signals:
    // The user left the screen ("Rientro" or the window's close).
    void chiuso();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QComboBox *cb770TelematiciFiltro = nullptr;
        QTableView *gridDitte = nullptr;
        QLabel *nure = nullptr;
        QPushButton *seldesel = nullptr;
        QPushButton *cmelabo = nullptr;
        QPushButton *SSC_Rientra = nullptr;
        QCheckBox *chkCellulareTelematico = nullptr;
        QCheckBox *chkCancellaInviato = nullptr;
        QComboBox *Tipre = nullptr;
        QLabel *lblti = nullptr;
        QLabel *Labcan = nullptr;
        QGroupBox *Frainvicanc = nullptr;
        QRadioButton *inmod1 = nullptr; // "Invio telematico"
        QRadioButton *inmod2 = nullptr; // "Cancella"
        QGroupBox *Frainvi = nullptr;
        QLineEdit *ideinvi = nullptr;
        QLineEdit *Proinvi = nullptr;
        masterdata::CasellaData *dtpInvio = nullptr;
        QGroupBox *Frapro = nullptr;
        QLineEdit *Identif = nullptr;
        QLineEdit *progre = nullptr;
        QGroupBox *Fradescri = nullptr;
        QComboBox *cbTipoFor = nullptr;
        QLabel *labfo = nullptr;
        QComboBox *cbFornitori = nullptr;
        QLabel *lblAzienda1 = nullptr;
        QComboBox *cbCompilatore = nullptr;
        QLineEdit *txtDescrTelematico = nullptr;
        masterdata::CasellaData *dtpInserimento = nullptr;
        QGroupBox *frasce = nullptr;
        QLineEdit *txtfile = nullptr;
        QLineEdit *txtcarte = nullptr;
        QGroupBox *fraAttendi = nullptr;
        QProgressBar *avanzamento = nullptr;
        QLineEdit *txtCodditta = nullptr;
    };
    void buildControls();
    void Form_Load();
    void cb770TelematiciFiltro_Click();
    void cbTipoFor_Click();
    void gridDitte_Click(int row, int column);
    void gridDitte_DblClick(int row, int column);
    void seldesel_Click();
    void inmod_Click();
    void chkCellulareTelematico_Click();
    void cmelabo_Click();
    void attendi(bool attesa);
    // The list of the current filter read again, the protocol boxes left as they are.
    void leggiDitte(bool ordina);
    // The intermediaries of the choice, the one chosen kept by its code; their number.
    int caricaFornitori();
    // The list read again with the same firms ticked and the same one current.
    void ricaricaSegnate(const QList<qint32> &segnate, qint32 corrente);
    void archivioCambiato(const QStringList &tabelle);
    void rileggiCambiati();

    // While a handler of the screen runs (a question, a processing, a load) a change of the
    // archive is read once it ends, not in the middle of it.
    class Occupato
    {
    public:
        explicit Occupato(Telema770 &schermo);
        ~Occupato();
        Occupato(const Occupato &) = delete;
        Occupato &operator=(const Occupato &) = delete;

    private:
        Telema770 &m_schermo;
    };

    int filtro() const;
    declaration::supply::SceltaFornitura scelta() const;
    QString cella(int row, int column) const;
    bool selezionata(int row) const;
    int righe() const;

    Controls c;
    core::Archivio &m_archivio;
    ModelloDitte *m_ditte = nullptr;
    int m_occupato = 0;
    bool m_ditteCambiate = false;
    bool m_fornitoriCambiati = false;
    declaration::supply::ElaborazioneFornitura m_elaborazione;
    masterdata::RitmoAvanzamento m_ritmo; // of the bar of a processing
};

// The telematic screen while it is open (tests reach it here).
Telema770 *telema770Aperto();

} // namespace telematic

#pragma once

#include "declaration/elaborazionefornitura.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;

namespace telematic {

class ModelloDitte;

// "770Telematico": the firms to file, processed and sent supplies, the processing of a supply,
// and the contacts of the firms. Shown modeless in place of the main window; says when the user
// leaves it. The list's design row r is the table's row r - 1 (row 0 of the
// design is the header).
class Telema770 : public QWidget
{
    Q_OBJECT
public:
    explicit Telema770(QWidget *parent = nullptr);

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
        QDateEdit *dtpInvio = nullptr;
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
        QDateEdit *dtpInserimento = nullptr;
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

    int filtro() const;
    declaration::supply::SceltaFornitura scelta() const;
    QString cella(int row, int column) const;
    bool selezionata(int row) const;
    int righe() const;

    Controls c;
    ModelloDitte *m_ditte = nullptr;
    declaration::supply::ElaborazioneFornitura m_elaborazione;
};

// The telematic screen while it is open (tests reach it here).
Telema770 *telema770Aperto();

} // namespace telematic

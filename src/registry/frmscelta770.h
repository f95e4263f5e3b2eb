#pragma once

#include "declaration/storage/lookups.h"
#include "declaration/storage/archivioregistro.h"

#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QElapsedTimer;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

namespace registry {

class ModelloElenco770;

// The register of declarations: the list with search and telematic status, the selection with
// its five module lists, and the buttons that act on the selection. Shown modeless from the
// main window; "Rientra" (or closing the window) says so and unloads it. What is committed to
// the archive shows at once: the module lists of the selection, and the list itself as soon as
// the register is on screen and no command of its own is running.
class frmScelta770 : public QWidget
{
    Q_OBJECT
public:
    // Prints through `rapporti`, the printouts' scratch archive.
    frmScelta770(core::Archivio &archivio, const printing::ArchivioRapporti &rapporti,
                 QWidget *parent = nullptr);
    ~frmScelta770() override;

    // Rebuilds the list for a search text (empty: every declaration). Clears the selection.
    void ricerca770(const QString &ricerca);
    // Fills the five module lists of a declaration. A read that fails is shown once and leaves
    // the lists as they were when they hold this declaration's modules, else empty.
    void riempiCombo(qint32 key);
    // False while the selected declaration's supply has a sending date.
    bool modificabile() const;
    // The module list of a prospetto (index of TabelleDB, 0 to 4); nullptr for any other index.
    QComboBox *listaModuli(int prospetto) const;

signals:
    // The user left the register ("Rientra" or the window's close).
    void chiuso();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QTableView *grid770 = nullptr;
        QLabel *lbCont = nullptr;
        QGroupBox *fraRicerca = nullptr;
        QLineEdit *txtSearch = nullptr;
        QPushButton *cmdSearch = nullptr;
        QPushButton *cmdTutti = nullptr;
        QCheckBox *chkSoloNonElab = nullptr;
        QLineEdit *k770 = nullptr;
        QLabel *lb770 = nullptr;
        QLabel *lbCodFiscPI = nullptr;
        QLabel *lbDescrTelema = nullptr;
        QLabel *lbDataElab = nullptr;
        QLabel *lbDataInvio = nullptr;
        QLabel *lbBloccato = nullptr;
        QGroupBox *fraPagine = nullptr;
        QPushButton *SSC_Frontespizio = nullptr;
        QPushButton *SSC_ProspettoSTErario = nullptr;
        QPushButton *SSC_ProspettoSTRegioni = nullptr;
        QPushButton *SSC_ProspettoSV = nullptr;
        QPushButton *SSC_ProspettoSX = nullptr;
        QPushButton *SSC_ProspettoSY = nullptr;
        QComboBox *cbModuli_STErario = nullptr;
        QComboBox *cbModuli_STRegioni = nullptr;
        QComboBox *cbModuli_SV = nullptr;
        QComboBox *cbModuli_SX = nullptr;
        QComboBox *cbModuli_SY = nullptr;
        QPushButton *cmdInserisciSTErario = nullptr;
        QPushButton *cmdInserisciSTRegioni = nullptr;
        QPushButton *cmdInserisciSV = nullptr;
        QPushButton *cmdInserisciSX = nullptr;
        QPushButton *cmdInserisciSY = nullptr;
        QPushButton *cmdStampa[5] = {};
        QPushButton *SSC_InserisciNuovo770 = nullptr;
        QPushButton *SSC_Cancella770 = nullptr;
        QPushButton *SSC_Duplica770 = nullptr;
        QPushButton *SSC_Stampa770 = nullptr;
        QGroupBox *fraStampe = nullptr;
        QComboBox *cbStampa = nullptr;
        QPushButton *SSC_Stampa = nullptr;
        QFrame *fraAttendi = nullptr;
        QLabel *lbAttendi = nullptr;
        QPushButton *SSC_Exit = nullptr;
        QPushButton *cmdUnder = nullptr;
    };
    void buildControls();
    void connectControls();
    void load();

    void impostaGriglia();
    void pulisciScelta();
    // The counter of the rows the list shows, or that it shows none.
    void conteggio();
    void grid770_Click(int row);
    void SSC_Exit_Click();
    // A page button (captioned `nome`): opens the page editor of the selected declaration, or
    // says why it cannot (no declaration selected, no module stored).
    void apriProspetto(int prospetto, const QString &nome);

    // The commands on the selection (their own file).
    void connectCommands();
    qint32 chiaveSelezionata() const;
    // True when a declaration is selected; otherwise says that a command needs one.
    bool selezionata() const;
    void cmdInserisci_Click(int prospetto, const QString &titolo);
    // Opens a page editor on the selected declaration.
    void apriEditore(int prospetto, const QString &titolo, QComboBox *lista);
    // Shows "Attendere prego..." while `work` runs.
    void attendi(const std::function<void()> &work);
    void SSC_InserisciNuovo770_Click();
    void SSC_Cancella770_Click();
    void SSC_Duplica770_Click();
    void duplica(qint32 key);
    // Runs a command the user started: not while the list fills, and whatever fails below it
    // is shown.
    template <typename Command> void comando(Command command);
    void eseguiComando(const std::function<void()> &command);

    // The module numbers of a declaration in one prospetto table, in module order.
    QList<int> leggiModuli(const QString &tabella, qint32 key) const;
    static void mostraModuli(QComboBox *combo, const QList<int> &moduli);
    static void mostraErroreModuli(const std::exception &error);

    // Fills the list with the rows of `elenco`, each with its status; the rows filled stay when
    // it throws. The interface gets its turn every 50 ms of `turno`.
    void riempiGriglia(declaration::Dichiarazioni &&elenco, declaration::StatiTelematici &stati,
                       QElapsedTimer &turno);

    // After a commit: what it changed of what the register shows is read again.
    void archivioCambiato(const QStringList &tabelle);
    // The list read again for the search it shows, with the selected declaration selected and
    // the list scrolled as before, when the archive changed under it and the register may
    // refill now: on screen, not filling, no command of its own running.
    void aggiornaElenco();

    core::Archivio &m_archivio;
    const printing::ArchivioRapporti &m_rapporti;
    Controls c;
    ModelloElenco770 *m_elenco = nullptr; // the rows of grid770
    QString m_ricerca;                    // the search of the list shown
    bool m_elencoCambiato = false;        // a commit changed what the list shows since its fill
    int m_comandi = 0;                    // commands of the register running
    bool m_riempimento = false;           // the list is being filled
    bool m_scartaRicerche = false;        // the input held back by a fill is being handled
    bool m_bloccato = false;              // the selected declaration's supply has a sending date
    qint32 m_chiaveModuli = 0;            // the declaration whose modules the five lists hold
    int m_sceltaDellaPressione = -1;      // the row selected by the mouse press being served
};

// The register shown now, or nullptr (frmNuovo770 has it read its module lists again).
frmScelta770 *scelta770();

} // namespace registry

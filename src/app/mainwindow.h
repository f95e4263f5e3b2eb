#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QPushButton;

namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

namespace app {

// The main window ("Menu generale"): the hub of the chain of screens.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    MainWindow(core::Archivio &archivio, printing::ArchivioRapporti &rapporti,
               QWidget *parent = nullptr);

    // The exit road of "&Esci".
    void mnuEsci_Click();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QLabel *lblVers770 = nullptr;
        QLabel *lbPathEXE = nullptr;
        QLabel *lbPathArch = nullptr;
        QPushButton *cmdUnder = nullptr;
        QAction *mnuImpo770 = nullptr;
        QAction *mnu770Dati = nullptr;
        QAction *mnu770File = nullptr;
        QAction *mnuForn = nullptr;
        QAction *mnusalvaDB = nullptr;
        QAction *mnuConfRete = nullptr;
        QAction *mnuEsci = nullptr;
    };
    void buildControls();
    void load();
    void mnuImpo770_Click();
    // Shows a modeless screen (`mostra` shows it and returns it, or nullptr); when it was shown,
    // the main window unloads, and it is shown again when the screen says that the user left it.
    template <typename Mostra> void showModeless(Mostra mostra);

    core::Archivio &m_archivio;
    printing::ArchivioRapporti &m_rapporti;
    Controls c;
    bool m_leaving = false;
};

// The one main window: shown (and loaded when needed, on `archivio` and the printouts' scratch
// archive `rapporti`), unloaded, and reached by tests.
MainWindow *mostraMenuGenerale(core::Archivio &archivio, printing::ArchivioRapporti &rapporti);
void scaricaMenuGenerale();
MainWindow *menuGenerale();

} // namespace app

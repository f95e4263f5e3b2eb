#pragma once

#include <QMainWindow>

class QAction;
class QGroupBox;
class QPushButton;

namespace core {
class Archivio;
}

// The services screen "770 - Servizi": updater, remote assistance, upload, Null repair,
// emptying the archive and the local backup.
namespace services {

class Servizi : public QMainWindow
{
    Q_OBJECT
public:
    explicit Servizi(core::Archivio &archivio, QWidget *parent = nullptr);

    void cmdAgg770_Click();
    void cmdAssistenza_Click();
    void cmdInviaDBSito_Click();
    void cmdNull_Click();
    void cmdSvuota_Click();
    void cmdSalvadb_Click();
    void mnuEsci_Click();

signals:
    // The user left, through "Esci" or the window's close.
    void chiuso();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QPushButton *cmdAgg770 = nullptr;
        QPushButton *cmdAssistenza = nullptr;
        QPushButton *cmdSalvadb = nullptr;
        QPushButton *cmdInviaDBSito = nullptr;
        QPushButton *cmdNull = nullptr;
        QPushButton *cmdSvuota = nullptr;
        QAction *mnuEsci = nullptr;
        QAction *mnuHelp = nullptr;
    };
    void buildControls();

    core::Archivio &m_archivio;
    Controls c;
};

// The programs that the screen starts from the program folder.
QString programmaAggiornamento();
QString programmaAssistenza();

} // namespace services

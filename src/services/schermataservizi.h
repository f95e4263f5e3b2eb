#pragma once

#include <QMainWindow>

class QAction;
class QGroupBox;
class QPushButton;

// The services screen "770 - Servizi": updater, remote assistance, upload, Null repair,
// emptying the archive and the local backup.
namespace services {

class Servizi : public QMainWindow
{
    Q_OBJECT
public:
    explicit Servizi(QWidget *parent = nullptr);

    void cmdAgg770_Click();
    void cmdAssistenza_Click();
    void cmdInviaDBSito_Click();
    void cmdNull_Click();
    void cmdSvuota_Click();
    void cmdSalvadb_Click();
    void mnuEsci_Click();

signals:
    // The user left through "Esci" (the window's own close does not say it).
    void chiuso();

protected:
    bool event(QEvent *event) override;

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

    Controls c;
};

// Empties the declarations and the supplies (and the intermediaries when asked) in one
// transaction; throws core::errors::AppError and then leaves every table as it was.
void svuotaArchivio(bool ancheFornitori);

// The programs that the screen starts from the program folder.
QString programmaAggiornamento();
QString programmaAssistenza();

} // namespace services

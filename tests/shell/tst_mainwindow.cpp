/*
 * Drives the main window's exit path and two of its menu entries under a scripted user that
 * answers each expected message box in the order queued. Each test gets a new program folder in
 * init, whose parameters are read at once, and cleanup unloads the main menu before the folder is
 * released. The exit tests store a last-upload date through setLastUpload, then check which boxes
 * appear, their styles and texts, and which databases are closed at the end. The menu tests fire
 * actions by object name and check which window is visible meanwhile.
 */
#include "platform/scripted_ui.h"
#include "services/servizi.h"
#include "shell/common/db.h"
#include "shell/common/values.h"
#include "shell/database.h"
#include "shell/globals.h"
#include "shell/mainwindow.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"
#include "telematic/telema770.h"

#include <QAction>
#include <QFile>
#include <QTest>

using platform::ScriptedUi;

namespace {

const char *const kBackupQuestion = "Vuoi salvare il Dbase ?  \r\n";
const char *const kReminder = "Salvare il database periodicamente (almeno ogni 1 giorni) nell'area"
                              " riservata sul nostro sito è una garanzia contro infortuni e guasti "
                              "del vostro PC.\r\n";

// Walks the exit road; true when it ended the program.
bool esci(shell::MainWindow *window)
{
    // mnuEsci_Click ends the program by throwing ProgramEnded, so a normal return means the
    // program stayed open.
    try {
        window->mnuEsci_Click();
    } catch (const platform::ProgramEnded &) {
        return true;
    }
    return false;
}

} // namespace

class tst_mainwindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    // Writes straight into the parameters row with key 1, then rereads the parameters so the
    // loaded copy carries the new value too.
    void setLastUpload(const QVariant &value)
    {
        db::exec(shell::cnArchivio(), "UPDATE [MyParametri] SET [DataInvioDB] = ? WHERE [mykey] = 1",
                 {value});
        services::leggiParametri();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // Clears the upload flag that exitRefusedDuringUpload sets, so a running upload does not
        // leak into the next test.
        services::setInvioDBInCorso(false);
        services::leggiParametri();
    }

    void cleanup()
    {
        // The menu is unloaded while the folder still exists, the reverse of the order init made
        // them in.
        shell::scaricaMenuGenerale();
        m_folder.reset();
    }

    void exitRefusedDuringUpload()
    {
        ScriptedUi ui;
        shell::MainWindow *window = shell::mostraMenuGenerale();
        // Set after the window is shown, so the exit meets a running upload and must show the
        // refusal instead of ending.
        services::setInvioDBInCorso(true);
        ui.expectMessage("Impossibile chiudere il programma perché è in corso il salvataggio del "
                         "database");
        QVERIFY(!esci(window));
        QCOMPARE(ui.messages.last().style, 64);
        // The archive is still open because the program did not end.
        QVERIFY(shell::cnArchivio().isOpen());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void uploadReminder_data()
    {
        QTest::addColumn<QVariant>("lastUpload");
        QTest::addColumn<bool>("reminded");
        QTest::addColumn<bool>("overdue");
        // Only the road of a valid date closes the report database before the end.
        QTest::addColumn<bool>("reportClosed");
        const QDate today = QDate::currentDate();
        // Null, a blank and a word that is not a date all get the reminder without the overdue
        // sentence, and leave the report database open.
        QTest::newRow("never uploaded (Null)") << QVariant() << true << false << false;
        QTest::newRow("one blank") << QVariant(" ") << true << false << false;
        QTest::newRow("not a date") << QVariant("mai") << true << false << false;
        // Yesterday is one day back, so the reminder also carries the overdue sentence and the
        // report database is closed.
        QTest::newRow("yesterday") << QVariant(values::shortDate(today.addDays(-1))) << true << true
                                   << true;
        // Today or a later date brings no reminder: the backup question is the only box.
        QTest::newRow("today") << QVariant(values::shortDate(today)) << false << false << true;
        QTest::newRow("in the future") << QVariant(values::shortDate(today.addDays(3))) << false
                                       << false << true;
    }
    void uploadReminder()
    {
        QFETCH(QVariant, lastUpload);
        QFETCH(bool, reminded);
        QFETCH(bool, overdue);
        QFETCH(bool, reportClosed);
        // The report database must start open, or the reportClosed column would prove nothing.
        QVERIFY(shell::cnStampe().isOpen());
        setLastUpload(lastUpload);
        ScriptedUi ui;
        shell::MainWindow *window = shell::mostraMenuGenerale();
        // Every box is answered No, so no backup and no upload are made.
        ui.expectMessage(kBackupQuestion, platform::vbNo);
        if (reminded)
            ui.expectMessage(kReminder, platform::vbNo);
        QVERIFY(esci(window));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // kBackupQuestion is only the first line of the full question compared below.
        QCOMPARE(ui.messages.first().style, 36);
        QCOMPARE(ui.messages.first().text,
                 QStringLiteral("Vuoi salvare il Dbase ?  \r\n"
                                "Durante il salvataggio sarà controllata l'integrità degli "
                                "archivi!\r\n"
                                "In caso di ripetute segnalazioni di errore contattare "
                                "l'assistenza tecnica \r\n"
                                "o ripristinare l'ultimo database salvato"));
        if (reminded) {
            const auto &reminder = ui.messages.last();
            QCOMPARE(reminder.style, 4);
            // Compared with the row's bool, so the sentence must be missing when not overdue as
            // well as present when overdue.
            QCOMPARE(reminder.text.contains("Non invii il database da più di 1 giorni.\r\n"),
                     overdue);
            QVERIFY(reminder.text.endsWith("Vuoi inviare il db adesso?"));
        }
        // Whatever the date, the archive ends closed.
        QVERIFY(!shell::cnArchivio().isOpen());
        QCOMPARE(!shell::cnStampe().isOpen(), reportClosed);
    }

    void backupOnExit()
    {
        // "Yes" backs the archive up before the program ends, and says where the copy is.
        setLastUpload(values::shortDate(QDate::currentDate()));
        ScriptedUi ui;
        ui.expectMessage(kBackupQuestion, platform::vbYes);
        ui.expectMessage("Hai salvato i tuoi dati in " + m_folder->file("Salvo/TelvaroDB.mdb"));
        QVERIFY(esci(shell::mostraMenuGenerale()));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Today's date keeps the reminder away, so exactly the question and the confirmation
        // appear.
        QCOMPARE(ui.messages.size(), 2);
        QVERIFY(QFile::exists(m_folder->file("Salvo/TelvaroDB.mdb")));
    }

    void reminderAcceptedWithoutUploadStoresNoDate()
    {
        setLastUpload(QVariant());
        ScriptedUi ui;
        ui.expectMessage(kBackupQuestion, platform::vbNo);
        ui.expectMessage(kReminder, platform::vbYes);
        // No site is configured: the upload fails and says so.
        ui.expectMessage("Non riesco a collegarmi al sito per il trasferimento dati!");
        // Reopens the folder and rereads the parameters so the Null date just written is what the
        // program starts from.
        m_folder->close();
        m_folder->open();
        services::leggiParametri();
        shell::MainWindow *window = shell::mostraMenuGenerale();
        QVERIFY(esci(window));
        // The exit closed the archive; it is reopened to show that the failed upload stored no
        // date.
        m_folder->open();
        QVERIFY(db::scalar(shell::cnArchivio(),
                           "SELECT [DataInvioDB] FROM [MyParametri] WHERE [mykey] = 1")
                    .isNull());
    }

    void menuTelematicoShowsTheTelematicScreen()
    {
        // An empty archive: the screen says that it lists nothing and has no intermediary.
        ScriptedUi ui;
        shell::MainWindow *window = shell::mostraMenuGenerale();
        // Both boxes appear while the screen fills from the empty archive, so they are queued
        // before the action fires.
        ui.expectMessage("Nessun 770 elaborato!");
        ui.expectMessage("Fornitore 770 telematico  inesistente!!");
        window->findChild<QAction *>("mnu770File")->trigger();
        QVERIFY(telematic::telema770Aperto() && telematic::telema770Aperto()->isVisible());
        // The main menu is either unloaded or hidden while the telematic screen is up.
        QVERIFY(!shell::menuGenerale() || !shell::menuGenerale()->isVisible());
        delete telematic::telema770Aperto();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void importaOpensItsScreenModally()
    {
        // The main window waits hidden while the import screen is shown, and comes back after.
        ScriptedUi ui;
        shell::MainWindow *window = shell::mostraMenuGenerale();
        // The check runs while the import form is shown modally, the only moment the hidden main
        // window can be seen.
        ui.expectModal([window](QWidget *form) {
            QCOMPARE(form->objectName(), "frmImporta770");
            QVERIFY(!window->isVisible());
        });
        window->findChild<QAction *>("mnuImpo770")->trigger();
        // Once the modal form closes, the main window is shown again.
        QVERIFY(window->isVisible());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

TELVARO_TEST(tst_mainwindow)
#include "tst_mainwindow.moc"

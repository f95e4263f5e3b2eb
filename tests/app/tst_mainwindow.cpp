/*
 * Checks the main menu window's exit road and the screens its menu opens, each test against a
 * fresh program folder. init opens the folder's archive and report database and reads the
 * parameters, and cleanup unloads the main window and drops the folder. Each test shows the window
 * with mostraMenuGenerale, scripts the expected message boxes and answers on a ScriptedUi, then
 * triggers a menu action or walks esci. The checks compare the recorded boxes, whether the archive
 * and report database are still open, and whether the main window unloaded or came back. Every box
 * must be expected before the step that shows it, and allConsumed then proves each scripted box
 * appeared.
 */
#include "app/mainwindow.h"
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "core/values.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "registry/frmscelta770.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "telematic/telema770.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using testing::ScriptedUi;

namespace {

// Only the opening of the backup question is expected here, because expectMessage is given the
// start of a box; uploadReminder compares the question's full text on its own.
const char *const kBackupQuestion = "Vuoi salvare il Dbase ?  \r\n";
// The reminder box goes on past this text to the overdue line and the closing question, which
// uploadReminder checks separately.
const char *const kReminder = "Salvare il database periodicamente (almeno ogni 1 giorni) nell'area"
                              " riservata sul nostro sito è una garanzia contro infortuni e guasti "
                              "del vostro PC.\r\n";

// Walks the exit road; true when it ended the program.
bool esci(app::MainWindow *window)
{
    // The same handler the menu's exit entry runs; afterwards programEnding tells whether that
    // road ended the program or stopped short of it.
    window->mnuEsci_Click();
    return platform::programEnding();
}

} // namespace

// One program folder per test, made in init and dropped in cleanup, so no archive state carries
// from one test to the next.
class tst_mainwindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    // Writes the last-upload date into the single parameter row, then reloads the parameters so
    // the exit road sees the value just written and not the one read at init.
    void setLastUpload(const QVariant &value)
    {
        core::exec(m_folder->archivio(),
                   "UPDATE [MyParametri] SET [DataInvioDB] = ? WHERE [mykey] = 1", {value});
        services::leggiParametri(m_folder->archivio());
    }

private slots:
    // The order matters: the archive must be open before the reports are opened beside it and
    // before the parameters are read from it.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::apriRapporti(*m_folder);
        // The upload flag is not part of the folder, so a true value left by
        // exitRefusedDuringUpload would otherwise refuse every later exit.
        services::setInvioDBInCorso(false);
        services::leggiParametri(m_folder->archivio());
    }

    void cleanup()
    {
        // The main window is unloaded while the folder still exists, since the window was shown on
        // that folder's archive.
        app::scaricaMenuGenerale();
        m_folder.reset();
    }

    void exitRefusedDuringUpload()
    {
        ScriptedUi ui;
        app::MainWindow *window =
            app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        // Set after the window is shown, so only the exit sees an upload in progress; the refusal
        // must leave the program running and the archive open.
        services::setInvioDBInCorso(true);
        ui.expectMessage("Impossibile chiudere il programma perché è in corso il salvataggio del "
                         "database");
        QVERIFY(!esci(window));
        // The refusal box must carry exactly this style value.
        QCOMPARE(ui.messages.last().style, 64);
        QVERIFY(m_folder->archivio().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Three undated values (Null, a blank, a word) remind without the overdue line; yesterday
    // reminds and adds it; today and a future date do not remind. With yesterday the gap is 1 day,
    // so the reminder reads "Non invii il database da più di 1 giorni.", matching the "almeno ogni
    // 1 giorni" of kReminder.
    void uploadReminder_data()
    {
        QTest::addColumn<QVariant>("lastUpload");
        QTest::addColumn<bool>("reminded");
        QTest::addColumn<bool>("overdue");
        // Only the road of a valid date closes the report database before the end.
        QTest::addColumn<bool>("reportClosed");
        // Every dated row is built from one reading of today's date, formatted by shortDate in the
        // form the parameter stores.
        const QDate today = QDate::currentDate();
        QTest::newRow("never uploaded (Null)") << QVariant() << true << false << false;
        QTest::newRow("one blank") << QVariant(" ") << true << false << false;
        QTest::newRow("not a date") << QVariant("mai") << true << false << false;
        QTest::newRow("yesterday")
            << QVariant(core::values::shortDate(today.addDays(-1))) << true << true << true;
        QTest::newRow("today") << QVariant(core::values::shortDate(today)) << false << false
                               << true;
        QTest::newRow("in the future")
            << QVariant(core::values::shortDate(today.addDays(3))) << false << false << true;
    }
    void uploadReminder()
    {
        QFETCH(QVariant, lastUpload);
        QFETCH(bool, reminded);
        QFETCH(bool, overdue);
        QFETCH(bool, reportClosed);
        QVERIFY(testing::rapporti().aperto());
        setLastUpload(lastUpload);
        ScriptedUi ui;
        app::MainWindow *window =
            app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        // "No" to the backup keeps the exit from copying the archive; the reminder, when it comes,
        // is refused too, so no upload starts.
        ui.expectMessage(kBackupQuestion, platform::vbNo);
        if (reminded)
            ui.expectMessage(kReminder, platform::vbNo);
        QVERIFY(esci(window));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // The backup question comes first on every row and must carry this exact style and full
        // text.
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
            QCOMPARE(reminder.text.contains("Non invii il database da più di 1 giorni.\r\n"),
                     overdue);
            QVERIFY(reminder.text.endsWith("Vuoi inviare il db adesso?"));
        }
        // The exit closes the archive on every row; only the dated rows also close the report
        // database before the end.
        QVERIFY(!m_folder->archivio().aperto());
        QCOMPARE(!testing::rapporti().aperto(), reportClosed);
    }

    // The last upload is today, so no reminder follows, and exactly two boxes are shown: the
    // question and the one naming the copy.
    void backupOnExit()
    {
        // "Yes" backs the archive up before the program ends, and says where the copy is.
        setLastUpload(core::values::shortDate(QDate::currentDate()));
        ScriptedUi ui;
        ui.expectMessage(kBackupQuestion, platform::vbYes);
        ui.expectMessage("Hai salvato i tuoi dati in " + m_folder->file("Salvo/TelvaroDB.mdb"));
        QVERIFY(esci(app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti())));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 2);
        QVERIFY(QFile::exists(m_folder->file("Salvo/TelvaroDB.mdb")));
    }

    // "Yes" to the reminder starts an upload that finds no site; the stored date must stay Null,
    // since nothing was sent.
    void reminderAcceptedWithoutUploadStoresNoDate()
    {
        setLastUpload(QVariant());
        ScriptedUi ui;
        ui.expectMessage(kBackupQuestion, platform::vbNo);
        ui.expectMessage(kReminder, platform::vbYes);
        // No site is configured: the upload says there is none.
        ui.expectMessage("Nessun sito per il trasferimento dati");
        // The folder is reopened and the reports and parameters read again after the Null is
        // written, so the window starts from the stored value.
        m_folder->close();
        m_folder->open();
        testing::apriRapporti(*m_folder);
        services::leggiParametri(m_folder->archivio());
        app::MainWindow *window =
            app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        QVERIFY(esci(window));
        // The exit closed the archive, so it is reopened to read back the stored date.
        m_folder->open();
        testing::apriRapporti(*m_folder);
        QVERIFY(core::scalar(m_folder->archivio(),
                             "SELECT [DataInvioDB] FROM [MyParametri] WHERE [mykey] = 1")
                    .isNull());
    }

    // Its one button shows "-": a screen reader says what it does.
    void theMinimiseButtonIsNamed()
    {
        ScriptedUi ui;
        app::MainWindow *window =
            app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        // The accessible name of the button named cmdUnder must be "Riduci a icona".
        QCOMPARE(QAccessible::queryAccessibleInterface(window->findChild<QPushButton *>("cmdUnder"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Riduci a icona"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // On an empty archive the telematic screen shows two boxes while opening; afterwards the main
    // window is either unloaded or hidden.
    void menuTelematicoShowsTheTelematicScreen()
    {
        // An empty archive: the screen says that it lists nothing and has no intermediary.
        ScriptedUi ui;
        app::MainWindow *window =
            app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        ui.expectMessage("Nessun 770 elaborato!");
        ui.expectMessage("Fornitore 770 telematico  inesistente!!");
        window->findChild<QAction *>("mnu770File")->trigger();
        QVERIFY(telematic::telema770Aperto() && telematic::telema770Aperto()->isVisible());
        QVERIFY(!app::menuGenerale() || !app::menuGenerale()->isVisible());
        // The screen is deleted here so it does not outlive this test's folder.
        delete telematic::telema770Aperto();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Each menu entry is paired with the control that leaves its screen; an empty exit means the
    // screen's close event, and the four entries are run both ways.
    void aScreenOfTheMenuBringsTheMainWindowBack_data()
    {
        QTest::addColumn<QString>("voce");         // the menu entry
        QTest::addColumn<QString>("schermo");      // the screen it shows
        QTest::addColumn<QString>("uscita");       // where the user leaves it
        QTest::addColumn<QStringList>("messaggi"); // what the screen says on an empty archive
        QTest::newRow("register") << "mnu770Dati"
                                  << "frmScelta770"
                                  << "SSC_Exit" << QStringList();
        QTest::newRow("telematic")
            << "mnu770File"
            << "Telema770"
            << "SSC_Rientra"
            << QStringList{"Nessun 770 elaborato!", "Fornitore 770 telematico  inesistente!!"};
        QTest::newRow("intermediaries") << "mnuForn"
                                        << "Frmforni"
                                        << "SSC_Rientra" << QStringList();
        QTest::newRow("services") << "mnusalvaDB"
                                  << "Servizi"
                                  << "mnuEsci" << QStringList();
        // The window's close button is the same road back (no exit given: the close event).
        QTest::newRow("register, window closed") << "mnu770Dati"
                                                 << "frmScelta770"
                                                 << "" << QStringList();
        QTest::newRow("telematic, window closed")
            << "mnu770File"
            << "Telema770"
            << ""
            << QStringList{"Nessun 770 elaborato!", "Fornitore 770 telematico  inesistente!!"};
        QTest::newRow("intermediaries, window closed") << "mnuForn"
                                                       << "Frmforni"
                                                       << "" << QStringList();
        QTest::newRow("services, window closed") << "mnusalvaDB"
                                                 << "Servizi"
                                                 << "" << QStringList();
    }
    // Opens the screen from a fresh main window, waits for the main window to unload, leaves the
    // screen by the given road, and expects the main window shown again and the screen gone.
    void aScreenOfTheMenuBringsTheMainWindowBack()
    {
        QFETCH(QString, voce);
        QFETCH(QString, schermo);
        QFETCH(QString, uscita);
        QFETCH(QStringList, messaggi);
        ScriptedUi ui;
        for (const QString &messaggio : messaggi)
            ui.expectMessage(messaggio);
        app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti())
            ->findChild<QAction *>(voce)
            ->trigger();
        // QTRY_VERIFY polls, so an unload that happens after the trigger returns is still seen.
        QTRY_VERIFY(!app::menuGenerale()); // the main window unloads while the screen is shown
        // A QPointer turns null when the screen is deleted, which lets the later QTRY_VERIFY wait
        // for the unload.
        QPointer<QWidget> screen;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->objectName() == schermo && widget->isVisible())
                screen = widget;
        QVERIFY(screen);
        // The exit name is tried first as a push button and otherwise as an action, so the
        // services screen's mnuEsci entry is triggered rather than clicked.
        if (uscita.isEmpty())
            QVERIFY(screen->close()); // the window manager's close: a close event
        else if (auto *button = screen->findChild<QPushButton *>(uscita))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            screen->findChild<QAction *>(uscita)->trigger();
        // Leaving a screen of the menu must never end the program.
        QVERIFY(!platform::programEnding());
        QVERIFY(app::menuGenerale() && app::menuGenerale()->isVisible());
        QTRY_VERIFY(!screen); // and the screen unloads
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // The modal callback runs while the import screen is open, so it sees the main window hidden;
    // once the trigger returns the window must be visible again.
    void importaOpensItsScreenModally()
    {
        // The main window waits hidden while the import screen is shown, and comes back after.
        ScriptedUi ui;
        app::MainWindow *window =
            app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        ui.expectModal([window](QWidget *form) {
            QCOMPARE(form->objectName(), "frmImporta770");
            QVERIFY(!window->isVisible());
        });
        window->findChild<QAction *>("mnuImpo770")->trigger();
        QVERIFY(window->isVisible());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A circular message file that cannot be read does not keep the main window from opening.
    void badMessageFileDoesNotBreakTheMainWindow()
    {
        // Writes content the window cannot use as a message, then runs nuovoAvvio before the main
        // window is shown; the window must still open and show no box.
        QFile file(m_folder->file("MESSAGGIO.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("70000\n");
        file.close();
        services::nuovoAvvio();
        ScriptedUi ui;
        QVERIFY(app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti()));
        QVERIFY(app::menuGenerale()->isVisible());
        QVERIFY(ui.messages.isEmpty());
    }

    // Triggering the register entry on a prepared archive must show the register form and unload
    // the main window; the form is deleted at the end so it does not outlive the test.
    void menuOpensTheRegisterAndUnloadsTheMainWindow()
    {
        ScriptedUi ui;
        testing::creaArchivioDiProva();
        app::MainWindow *menu = app::mostraMenuGenerale(m_folder->archivio(), testing::rapporti());
        menu->findChild<QAction *>("mnu770Dati")->trigger();
        QVERIFY(registry::scelta770());
        QVERIFY(registry::scelta770()->isVisible());
        QTRY_VERIFY(!app::menuGenerale());
        delete registry::scelta770();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included just below.
TELVARO_TEST(tst_mainwindow)
#include "tst_mainwindow.moc"

/*
 * Drives the services screen through its buttons against a fresh sample archive, and checks what
 * each button does to the database and what it tells the user. Each slot gets a new program folder
 * and archive from init, and cleanup destroys them again. A ScriptedUi records every message box,
 * beep and started program, and answers questions from a queue of expected messages in the order
 * they are asked. Each test then checks that the queue was used up. Row counts read straight
 * through SQL show which tables changed, and a QSignalSpy on the archive's cambiato signal shows
 * what was announced.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "masterdata/interfaccia.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "services/schermataservizi.h"
#include "services/sersavedb.h"
#include "support/archiviotrattenuto.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testing::ScriptedUi;

namespace {

// Tables that "Svuota DB" must leave empty once confirmed. The intermediaries' table 770forn is
// not listed because it is cleared only when the second question is also answered yes, and it is
// checked on its own.
const QStringList kSvuotate{
    "770STerario", "770STregioni", "770SVcomuni",         "770SX",
    "770SY",       "770Testa",     "TelematicoDettaglio", "TelematicoTestata"};
// The first confirmation, written out in full with its CR LF pairs because the script compares the
// box's text against it.
const QString kSvuota =
    "ATTENZIONE! Questo comando cancella tutti i 770 esistenti in archivio!\r\n\r\n"
    "Utilizzarlo solo se si vuole ripetere l'importazione dati per il 770!!\r\n\r\n"
    "Confermi la cancellazione?";

// Counts a table's rows with a plain COUNT(*) on the archive's connection. The name is bracketed
// so that names starting with digits, such as 770Testa, are valid identifiers.
qint64 righe(const core::Archivio &archivio, const QString &table)
{
    return core::db::scalar(core::connection(archivio),
                            QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(table))
        .toLongLong();
}

} // namespace

class tst_servizi : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Built on the folder's archive, so cleanup resets it before m_folder.
    std::unique_ptr<services::Servizi> m_screen;

    // Clicks a button found by object name and assumes the button exists; captionAndControls
    // checks the same names.
    void click(const char *button) { m_screen->findChild<QPushButton *>(button)->click(); }

    // Adds one intermediary row, so the tests can tell whether emptying removed intermediaries
    // (count 0) or kept them (count 1).
    void fornitore()
    {
        core::exec(m_folder->archivio(),
                   "INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato]) VALUES (1, "
                   "'P', 'RSSMRA80A01H501U')");
    }

private slots:
    // The folder is opened before the sample archive is built, and the screen is created on that
    // archive and shown so that the visibility checks start from a visible screen.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
        m_screen = std::make_unique<services::Servizi>(m_folder->archivio());
        m_screen->show();
    }

    void cleanup()
    {
        // The screen goes first because it holds the folder's archive.
        m_screen.reset();
        m_folder.reset();
    }

    // Checks the title and, for each button, that it exists, is visible and has its caption;
    // QVERIFY2 names the failing button.
    void captionAndControls()
    {
        QCOMPARE(m_screen->windowTitle(), masterdata::testoTitolo("Servizi"));
        const QList<std::pair<const char *, const char *>> buttons{
            {"cmdAgg770", "Agg. 770"},   {"cmdAssistenza", "Tele Assistenza"},
            {"cmdSalvadb", "Salva DB"},  {"cmdInviaDBSito", "Invia DB Sito"},
            {"cmdNull", "Elimin. Null"}, {"cmdSvuota", "Svuota DB"}};
        for (const auto &[name, caption] : buttons) {
            auto *button = m_screen->findChild<QPushButton *>(name);
            QVERIFY2(button && button->isVisible(), name);
            QCOMPARE(button->text(), QString::fromUtf8(caption));
        }
        QVERIFY(m_screen->findChild<QAction *>("mnuEsci"));
    }

    // Three cases: refused at the first question (the second column is then never asked and holds
    // 0), confirmed but keeping intermediaries, and confirmed deleting them too.
    void emptyingTheArchive_data()
    {
        QTest::addColumn<int>("confirm");
        QTest::addColumn<int>("intermediaries");
        QTest::newRow("refused") << int(platform::vbNo) << 0;
        QTest::newRow("confirmed, intermediaries kept")
            << int(platform::vbYes) << int(platform::vbNo);
        QTest::newRow("confirmed, intermediaries too")
            << int(platform::vbYes) << int(platform::vbYes);
    }
    void emptyingTheArchive()
    {
        QFETCH(int, confirm);
        QFETCH(int, intermediaries);
        fornitore();
        // Baselines taken before the click: comuni must survive every case, and 770Testa must be
        // unchanged when the command is refused.
        const qint64 comuni = righe(m_folder->archivio(), "comuni");
        const qint64 dichiarazioni = righe(m_folder->archivio(), "770Testa");
        // Queued in the order the screen asks: the first confirmation, then either the
        // intermediaries question and the final notice, or the cancellation notice.
        ScriptedUi ui;
        ui.expectMessage(kSvuota, confirm);
        if (confirm == platform::vbYes) {
            ui.expectMessage("Vuoi cancellare anche i fornitori inseriti nel dbase!",
                             intermediaries);
            ui.expectMessage("Svuotamento archivio eseguito!");
        } else {
            ui.expectMessage("Comando annullato!!");
        }
        // Created before the click so that the one notification sent after the commit is caught.
        QSignalSpy cambiato(&m_folder->archivio(), &core::Archivio::cambiato);
        click("cmdSvuota");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // The styles the screen passes for the first and last boxes are compared as plain numbers.
        QCOMPARE(ui.messages.first().style, 308);
        QCOMPARE(ui.messages.last().style, 48);
        if (confirm == platform::vbYes) {
            QCOMPARE(ui.messages.at(1).style, 292);
            QCOMPARE(ui.beeps, 3);
            for (const QString &table : kSvuotate)
                QCOMPARE(righe(m_folder->archivio(), table), 0);
            // What shows these tables is told once, after the commit.
            QCOMPARE(cambiato.count(), 1);
            // The signal's first argument lists the changed tables. Both lists are sorted so that
            // only the set matters, and 770forn is expected only when intermediaries were deleted.
            QStringList dette = cambiato.first().first().toStringList();
            QStringList attese = kSvuotate;
            if (intermediaries == platform::vbYes)
                attese << "770forn";
            dette.sort();
            attese.sort();
            QCOMPARE(dette, attese);
        } else {
            QCOMPARE(cambiato.count(), 0);
            QCOMPARE(righe(m_folder->archivio(), "770Testa"), dichiarazioni);
        }
        // 770forn drops from 1 to 0 only in the yes/yes row; the refused row carries 0, which is
        // not vbYes, so it expects 1.
        QCOMPARE(righe(m_folder->archivio(), "770forn"), intermediaries == platform::vbYes ? 0 : 1);
        QCOMPARE(righe(m_folder->archivio(), "comuni"), comuni);
        // The parameter and circular tables keep their single row in every case.
        QCOMPARE(righe(m_folder->archivio(), "MyParametri"), 1);
        QCOMPARE(righe(m_folder->archivio(), "MsgCircolari"), 1);
    }

    // The screen works on the archive it is handed, whatever else is open or closed.
    void worksOnTheArchiveItIsHanded()
    {
        // A second Archivio is opened on the same database file and the folder's own archive is
        // closed, so the emptying can only succeed through the archive the screen was given.
        core::Archivio altro;
        altro.apri(m_folder->databasePath());
        core::chiudiDatabase(m_folder->archivio());
        services::Servizi screen(altro);
        ScriptedUi ui;
        ui.expectMessage(kSvuota, platform::vbYes);
        ui.expectMessage("Vuoi cancellare anche i fornitori inseriti nel dbase!", platform::vbNo);
        ui.expectMessage("Svuotamento archivio eseguito!");
        screen.findChild<QPushButton *>("cmdSvuota")->click();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(righe(altro, "770Testa"), 0);
    }

    void failedEmptyingChangesNothingAndSaysSo()
    {
        // Gives 770forn a row so that the rollback can be seen there, even though the
        // intermediaries question is answered yes.
        fornitore();
        // A table that cannot be emptied: every statement before it is undone.
        core::exec(m_folder->archivio(),
                   "CREATE TRIGGER [blocca] BEFORE DELETE ON [TelematicoTestata] "
                   "BEGIN SELECT RAISE(ABORT, 'tabella bloccata'); END");
        const qint64 dichiarazioni = righe(m_folder->archivio(), "770Testa");
        // The trigger fires only if TelematicoTestata has rows to delete.
        QVERIFY(righe(m_folder->archivio(), "TelematicoTestata") > 0);
        ScriptedUi ui;
        ui.expectMessage(kSvuota, platform::vbYes);
        ui.expectMessage("Vuoi cancellare anche i fornitori", platform::vbYes);
        // The error box is matched by its opening; its text must also carry the trigger's message.
        ui.expectMessage("Errore nr. ");
        QSignalSpy cambiato(&m_folder->archivio(), &core::Archivio::cambiato);
        click("cmdSvuota");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(ui.messages.last().text.contains("tabella bloccata"));
        // Nothing was committed, so nothing is announced, and both 770Testa and 770forn keep their
        // rows.
        QCOMPARE(cambiato.count(), 0);
        QCOMPARE(righe(m_folder->archivio(), "770Testa"), dichiarazioni);
        QCOMPARE(righe(m_folder->archivio(), "770forn"), 1);
    }

    // Blanks every Cognome first. A refused run must leave all of them null (the null count equals
    // the row count), and a confirmed run must leave none.
    void nullRepairFromTheScreen()
    {
        core::exec(m_folder->archivio(), "UPDATE [770Testa] SET [Cognome] = NULL");
        ScriptedUi ui;
        ui.expectMessage("ATTENZIONE!! Utilizzare questa utility solo quando ");
        ui.expectMessage("Confermi il ripristino del DataBase?", platform::vbNo);
        click("cmdNull");
        QCOMPARE(core::scalar(m_folder->archivio(),
                              "SELECT COUNT(*) FROM [770Testa] WHERE [Cognome] IS NULL")
                     .toLongLong(),
                 righe(m_folder->archivio(), "770Testa"));
        // The same script is extended for the second click.
        ui.expectMessage("ATTENZIONE!! Utilizzare questa utility solo quando ");
        ui.expectMessage("Confermi il ripristino del DataBase?", platform::vbYes);
        ui.expectMessage("Ripristino DataBase terminato!!");
        click("cmdNull");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(core::scalar(m_folder->archivio(),
                              "SELECT COUNT(*) FROM [770Testa] WHERE [Cognome] IS NULL")
                     .toLongLong(),
                 0);
    }

    // Another workstation holding the archive: one message with the error, and no word of an
    // ended repair.
    void aNullRepairThatCannotWriteIsSaidOnce()
    {
        core::exec(m_folder->archivio(), "UPDATE [770Testa] SET [Cognome] = NULL");
        ScriptedUi ui;
        ui.expectMessage("ATTENZIONE!! Utilizzare questa utility solo quando ");
        ui.expectMessage("Confermi il ripristino del DataBase?", platform::vbYes);
        // Only this box may follow the confirmation; any box after it would remain unconsumed or
        // fail the script.
        ui.expectMessage("Codice Errore: 3186\r\n");
        {
            // Holds the database from a second holder for this block only; the click runs inside
            // it, and the hold ends when the block closes.
            const testing::ArchivioTrattenuto altra(m_folder->databasePath());
            QVERIFY(altra.trattiene());
            click("cmdNull");
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // The failure leaves the archive open and the screen on show.
        QVERIFY(m_folder->archivio().aperto());
        QVERIFY(m_screen->isVisible());
    }

    // Neither program exists in a fresh folder, so each button shows one box and starts nothing.
    void missingProgramsAreSaid()
    {
        ScriptedUi ui;
        ui.expectMessage("Programma di aggiornamento inesistente!\r\nAggiornamento impossibile!!");
        click("cmdAgg770");
        ui.expectMessage("Programma di teleassistenza inesistente");
        click("cmdAssistenza");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.at(0).style, 48);
        QCOMPARE(ui.messages.at(1).style, 48);
        QVERIFY(ui.startedPrograms.isEmpty());
        QVERIFY(m_screen->isVisible());
    }

    void presentProgramsAreStarted()
    {
        // Empty files are enough for the programs to count as present.
        for (const char *name : {"Agg770", "Teleassistenza"}) {
            QFile program(m_folder->file(name));
            QVERIFY(program.open(QIODevice::WriteOnly));
        }
        ScriptedUi ui;
        click("cmdAssistenza");
        QCOMPARE(ui.startedPrograms, QStringList{m_folder->file("Teleassistenza")});
        // Called directly rather than through click. Afterwards the platform reports the program
        // as ending, and Agg770 is the last program started.
        m_screen->cmdAgg770_Click();
        QVERIFY(platform::programEnding());
        QCOMPARE(ui.startedPrograms.last(), m_folder->file("Agg770"));
        QVERIFY(ui.messages.isEmpty());
    }

    void backupFromTheScreen()
    {
        const QString question = "Vuoi salvare il Dbase ?  \r\nDurante il salvataggio sarà "
                                 "controllata l' integrità degli archivi!\r\n";
        ScriptedUi ui;
        ui.expectMessage(question, platform::vbNo);
        ui.expectMessage("Salvataggio archivi annullato!");
        click("cmdSalvadb");
        // A refused backup creates no copy under Salvo.
        QVERIFY(!QFile::exists(m_folder->file("Salvo/TelvaroDB.mdb")));

        ui.expectMessage(question, platform::vbYes);
        // The success notice names the full path of the copy.
        ui.expectMessage("Hai salvato i tuoi dati in " + m_folder->file("Salvo/TelvaroDB.mdb"));
        click("cmdSalvadb");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 36);
        QCOMPARE(ui.messages.last().style, 48);
        QVERIFY(QFile::exists(m_folder->file("Salvo/TelvaroDB.mdb")));
        QVERIFY(m_folder->archivio().aperto());
        QVERIFY(m_screen->isVisible());
    }

    // A second instance of the program works on the archive: "Salva DB" is refused with the
    // in-use box, which is shown before the program ends; the end leaves the event loop (the
    // handler returns), so nothing after it is shown and the screen stays hidden.
    void aBackupRefusedInASecondInstanceSaysSoBeforeTheEnd()
    {
        // Marks the database as shared under its path, standing for another instance of the
        // program.
        core::SegnoUso altraIstanza(core::percorsoDatabase());
        altraIstanza.condiviso();
        ScriptedUi ui;
        ui.expectMessage("Vuoi salvare il Dbase ?", platform::vbYes);
        ui.expectMessage("Il Database in uso: " + m_folder->dataFolder() +
                         "  risulta essere aperto.");
        click("cmdSalvadb");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // The script records that the program ended, with exit code 1.
        QVERIFY(ui.ended);
        QCOMPARE(ui.exitCode, 1);
        QCOMPARE(ui.messages.last().style, 16);
        QVERIFY(!m_screen->isVisible());
        QVERIFY(!QFile::exists(m_folder->file("Salvo/TelvaroDB.mdb")));
    }

    // Answering no must not produce the zip that the upload would send.
    void uploadRefusedAtTheQuestion()
    {
        ScriptedUi ui;
        ui.expectMessage("Vuoi avviare la procedura di invio database?\r\nL'operazione potrebbe "
                         "durare alcuni minuti.",
                         platform::vbNo);
        click("cmdInviaDBSito");
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 260);
        QVERIFY(!QFile::exists(m_folder->file("Aggiorna/CopiaDB770.zip")));
    }

    void exitSaysSo()
    {
        ScriptedUi ui;
        // Spy on the screen's chiuso signal; the menu action must emit it exactly once and hide
        // the screen.
        QSignalSpy chiuso(m_screen.get(), &services::Servizi::chiuso);
        m_screen->findChild<QAction *>("mnuEsci")->trigger();
        QCOMPARE(chiuso.count(), 1);
        QVERIFY(!m_screen->isVisible());
    }
};

TELVARO_TEST(tst_servizi)
#include "tst_servizi.moc"

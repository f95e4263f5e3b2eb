/*
 * Qt Test cases for the program's start-up. Most cases run the whole start on a temporary program
 * folder, with a scripted user interface told which messages to expect. They then check whether
 * the main window was reached, what was said and with which style, and that the data and program
 * folders hold the same files with the same contents as before. init points the single-instance
 * lock at a temporary folder and clears the sending flag, and cleanup unloads the main window,
 * closes both archives and releases the lock, so each case starts with nothing open. Other cases
 * call one start-up step directly: the lock, the Accesso reading, the screen size, the
 * configuration line or the translations.
 */
#include "app/generale.h"
#include "app/mainwindow.h"
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "core/schema.h"
#include "lib/bench.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "masterdata/aperturaarchivio.h"
#include "platform/qt_ui.h"
#include "support/altroutente.h"
#include "support/archivioprova.h"
#include "support/giornaliprova.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenuBar>
#include <QMutex>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using testing::ScriptedUi;

namespace {

// A snapshot of a folder: names and contents, to show that nothing was created or changed.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keyed by file name, each value the SHA-1 of the file's bytes, so two snapshots compare equal
    // only when the same files exist with the same contents. Only files, hidden ones included, are
    // listed; subfolders are not walked, so a file made inside one is outside the comparison.
    QMap<QString, QByteArray> files;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : entries) {
        QFile file(info.filePath());
        file.open(QIODevice::ReadOnly);
        files[info.fileName()] = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate lets a case overwrite a file the folder already holds, such as config.dat or the
    // database; an empty content leaves a file of zero bytes.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Every table of the open main database: its columns with their types, then its rows.
QList<QVariantList> contenutoArchivio(const core::Archivio &archivio)
{
    // Each entry starts with its table's name. First come one entry per column (table, name,
    // declared type), then one per row with every value, so comparing two results shows whether
    // either the schema or the data changed.
    QList<QVariantList> content;
    for (const QString &table : core::schema::mainTables()) {
        core::db::Reader columns = core::exec(archivio, "PRAGMA table_info([" + table + "])");
        while (columns.next())
            content << QVariantList{table, columns.value(1), columns.value(2)};
        core::db::Reader rows =
            core::exec(archivio, "SELECT * FROM [" + table + "] ORDER BY rowid");
        while (rows.next()) {
            QVariantList row{table};
            for (int i = 0; i < rows.record().count(); ++i)
                row << rows.value(i);
            content << row;
        }
    }
    return content;
}

// Runs the start-up from `folder`, on its archive; true when it reached the main window.
bool runMain(const testing::ProgramFolder &folder)
{
    // The start runs with the program folder as the current folder, and the previous one is put
    // back afterwards, so later cases see the folder they had before.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.path());
    app::Main(folder.archivio(), testing::rapporti());
    // Both conditions are needed. A start that said its error and stopped leaves the program
    // ending or no main window, and a main window left over while the end was requested does not
    // count either.
    const bool shown = !platform::programEnding() && app::menuGenerale() != nullptr;
    QDir::setCurrent(previous);
    return shown;
}

// Takes the messages of the program's routines from several threads at once, as a workstation's
// user would each of theirs, and keeps their texts.
class MessaggiDaPiuFili : public testing::SilentUi
{
public:
    // Several threads call this at once, so the list is guarded by the mutex; every message is
    // answered OK, so no routine waits on an answer.
    int msgBox(const QString &text, int, const QString &) override
    {
        const QMutexLocker chiuso(&m_mutex);
        m_testi << text;
        return platform::vbOK;
    }
    // A request to end the program does nothing here, so the loops of the copying test go on.
    void endProgram(int) override {}
    // The copy is taken under the lock, so it can be read while other threads are still adding
    // texts.
    QStringList testi()
    {
        const QMutexLocker chiuso(&m_mutex);
        return m_testi;
    }

private:
    QMutex m_mutex;
    QStringList m_testi;
};

} // namespace

class tst_generale : public QObject
{
    Q_OBJECT

    QTemporaryDir m_lockDir;

private slots:
    // Every case takes its lock file from the temporary folder of this run and starts with no
    // database send marked as in progress, whatever an earlier case left.
    void init()
    {
        app::setFileIstanza(m_lockDir.filePath(QStringLiteral("istanza.lock")));
        services::setInvioDBInCorso(false);
    }

    // In this order: the main window, the report archive, the main archive and finally the
    // instance lock, so the next case's start finds the lock free and nothing open.
    void cleanup()
    {
        app::scaricaMenuGenerale();
        testing::rapporti().chiudi();
        core::chiudiDatabase(testing::archivio());
        app::rilasciaIstanza();
    }

    // The splash is on screen before anything is fetched from the site: a site that does not
    // answer is said over it, and the start goes on to the main window. A site in clear is said
    // once, and its account is not asked for.
    void theSplashIsUpBeforeTheSiteIsAsked_data()
    {
        // Both addresses point at port 9 of the local machine, which the row names treat as not
        // answering. The https row expects the failed download to be said, the http row the
        // warning that the address is not protected.
        QTest::addColumn<QString>("web");
        QTest::addColumn<QString>("said");
        QTest::newRow("https, not answering")
            << "https://127.0.0.1:9"
            << "Impossibile scaricare https://127.0.0.1:9/Download/fra.txt";
        QTest::newRow("http") << "http://127.0.0.1:9"
                              << "L'indirizzo del sito http://127.0.0.1:9 non è protetto";
    }
    void theSplashIsUpBeforeTheSiteIsAsked()
    {
        QFETCH(QString, web);
        QFETCH(QString, said);
        // Looks at the top-level widgets whenever any message is shown. Once a visible frmSplash
        // has been seen, the flag stays true, so the check below holds if the splash was up at any
        // message.
        struct UiConSplash : ScriptedUi
        {
            int msgBox(const QString &text, int style, const QString &title) override
            {
                for (QWidget *w : QApplication::topLevelWidgets())
                    splash = splash || (w->objectName() == "frmSplash" && w->isVisible());
                return ScriptedUi::msgBox(text, style, title);
            }
            bool splash = false;
        };
        testing::ProgramFolder folder;
        folder.setSetting("sito/web", web);
        services::nuovoAvvio();
        UiConSplash ui;
        ui.expectMessage(said);
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(ui.splash);
        services::nuovoAvvio();
    }

    void startsAndShowsMainWindow()
    {
        testing::ProgramFolder folder;
        // No message is expected, so the start on a fresh folder must reach the main window
        // without saying anything.
        ScriptedUi ui;
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));

        app::MainWindow *window = app::menuGenerale();
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("Telvaro/2017 semplificato del 22/05/2017 --> Menu generale"));
        QCOMPARE(window->findChild<QLabel *>("lblVers770")->text(),
                 QStringLiteral("3.00 del 22/05/2017"));
        QCOMPARE(window->findChild<QLabel *>("lbPathArch")->text(), folder.dataFolder());
        QCOMPARE(core::percorsoProgramma(), folder.path());
        QVERIFY(folder.archivio().aperto());
        QVERIFY(testing::rapporti().aperto());
        // The start copies the shipped report database to Rap770stampe.mdb in the program folder;
        // the file's presence shows that the copy was made.
        QVERIFY(QFile::exists(folder.file("Rap770stampe.mdb")));

        // The menu bar's captions are compared in order, with the ampersands that mark their
        // shortcut letters; the space after Telematico is part of its caption.
        QStringList captions;
        for (QAction *action : window->menuBar()->actions())
            captions << action->text();
        QCOMPARE(captions, QStringList({"&Importa", "&Modello 770", "&Telematico ", "&Anagrafica",
                                        "Se&rvizi", "&Esci"}));
        QCOMPARE(window->findChild<QAction *>("mnuForn")->text(), QStringLiteral("&Fornitori 770"));
        QCOMPARE(window->findChild<QAction *>("mnuConfRete")->text(),
                 QStringLiteral("&Percorso Archivi"));
    }

    void secondInstance_data()
    {
        // The answer to the question decides the start: No must end it before the archive is
        // opened, Yes must go on to the main window.
        QTest::addColumn<int>("answer");
        QTest::newRow("No ends before anything is opened") << int(platform::vbNo);
        QTest::newRow("Yes goes through the whole start") << int(platform::vbYes);
    }
    void secondInstance()
    {
        QFETCH(int, answer);
        testing::ProgramFolder folder;
        // Another process holds the lock: a descriptor of our own stands for it.
        const int other = ::open(QFile::encodeName(m_lockDir.filePath("istanza.lock")).constData(),
                                 O_RDWR | O_CREAT, 0600);
        // The LOCK_NB lock succeeds only because nothing else holds the file, and it makes the
        // start find the lock taken and ask.
        QVERIFY(::flock(other, LOCK_EX | LOCK_NB) == 0);
        ScriptedUi ui;
        ui.expectMessage("770/2017 è già in esecuzione!\r\nVuoi comunque avviare un'altra istanza "
                         "del programma?",
                         answer);
        // The descriptor is closed only after the start has run, so the lock stays held
        // throughout; closing it releases the flock.
        const bool shown = runMain(folder);
        ::close(other);
        QCOMPARE(ui.messages.first().style, 308);
        QCOMPARE(shown, answer == platform::vbYes);
        // The archive is open only after Yes; after No nothing has been opened.
        QCOMPARE(folder.archivio().aperto(), answer == platform::vbYes);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void crashedInstanceLeavesNoLock()
    {
        // The lock belongs to an open descriptor: when its process is gone, it is free again.
        const QByteArray path = QFile::encodeName(m_lockDir.filePath("istanza.lock"));
        const int crashed = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(::flock(crashed, LOCK_EX | LOCK_NB) == 0);
        ::close(crashed); // what the system does for a process that died
        // The lock file itself is still on disk after the close, so this shows that a leftover
        // file alone does not stop a new start.
        QVERIFY(app::acquisisciIstanza());
    }

    // A link that another user keeps at the lock's name is never followed: its target is neither
    // made nor opened.
    void aLinkAtTheLockIsNeverFollowed()
    {
        const QString bersaglio = m_lockDir.filePath("bersaglio");
        const QString blocco = m_lockDir.filePath("istanza.lock");
        // The lock file is removed so the link can take its name. The link's target does not
        // exist, so an open that followed the link would create it.
        QFile::remove(blocco);
        QVERIFY(QFile::link(bersaglio, blocco));
        QVERIFY(app::acquisisciIstanza());
        QVERIFY(!QFileInfo::exists(bersaglio));
        QVERIFY(QFile::remove(blocco));
    }

    void badConfigurationChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("style");
        // A null QByteArray means no config.dat at all, while an empty QByteArray is a file of
        // zero bytes; the test tells them apart with isNull, and "/" asks for a folder named
        // config.dat.
        QTest::newRow("missing config.dat") << QByteArray() << "'CONFIG.DAT' non trovato in " << 48;
        QTest::newRow("config.dat a folder") << QByteArray("/") << "'CONFIG.DAT' in " << 48;
        QTest::newRow("empty config.dat") << QByteArray("") << "Errore nr. " << 16;
        QTest::newRow("blank config.dat") << QByteArray("   \r\n") << "Errore nr. " << 16;
        // A first line of over five million characters, well above the 4096-character limit the
        // expected message names.
        QTest::newRow("first line of 5 MB") << QByteArray(5 * 1024 * 1024, 'a') + "\r\n"
                                            << "supera 4096 caratteri" << 16;
    }
    void badConfigurationChangesNothing()
    {
        QFETCH(QByteArray, config);
        QFETCH(QString, message);
        QFETCH(int, style);
        testing::ProgramFolder folder;
        const bool cartella = config == "/";
        // For a missing file or a folder, the config.dat the folder came with is removed first;
        // the folder of that name is then made in its place.
        if (config.isNull() || cartella)
            QFile::remove(folder.file("config.dat"));
        if (cartella)
            QVERIFY(QDir().mkdir(folder.file("config.dat")));
        else if (!config.isNull())
            writeFile(folder.file("config.dat"), config);
        // Both the data folder and the program folder are snapshotted before the start, so any
        // file the start creates or rewrites in either shows up as a difference.
        const auto before = snapshot(folder.dataFolder());
        const auto programBefore = snapshot(folder.path());

        ScriptedUi ui;
        ui.expectMessage(message);
        QVERIFY(!runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, style);
        // Only a leading part of each text was expected; for these cases the whole wording, which
        // depends on the folder's path, is compared as well.
        if (config.isNull())
            QCOMPARE(ui.messages.first().text, "'CONFIG.DAT' non trovato in " + folder.path() +
                                                   "\r\nSi prega contattare l'assistenza tecnica.");
        if (config.size() > 4096) // named by its path, which the descriptor it is read on lacks
            QCOMPARE(ui.messages.first().text, "Errore nr. 76 La prima riga di " +
                                                   folder.file("config.dat") +
                                                   " supera 4096 caratteri: non indica una "
                                                   "cartella.");
        if (cartella)
            QCOMPARE(ui.messages.first().text, "'CONFIG.DAT' in " + folder.path() +
                                                   " è una cartella, non un file.\r\nSi prega "
                                                   "contattare l'assistenza tecnica.");
        QCOMPARE(snapshot(folder.dataFolder()), before);
        QCOMPARE(snapshot(folder.path()), programBefore);
        QVERIFY(!folder.archivio().aperto());
    }

    void configNamesMissingFolder()
    {
        testing::ProgramFolder folder;
        const QString missing = folder.file("non-esiste");
        // The line starts with two spaces, which configurationLine shows is read as a blank drive
        // field, and then names a folder that does not exist.
        writeFile(folder.file("config.dat"), ("  " + missing + "\r\n").toUtf8());
        const auto programBefore = snapshot(folder.path());

        ScriptedUi ui;
        ui.expectMessage("Percorso " + missing + "/TelvaroDB.mdb non valido!");
        // After the invalid-path message a modal chooser is expected. Its handler only checks the
        // chooser's object name, and the error the start then reports is the next expected
        // message.
        ui.expectModal([](QWidget *chooser) { QCOMPARE(chooser->objectName(), "Percgene"); });
        ui.expectMessage("Errore nr. 3024");
        QVERIFY(!runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 48);
        // The missing folder must not have been created while the start looked for it.
        QVERIFY(!QFileInfo::exists(missing));
        QCOMPARE(snapshot(folder.path()), programBefore);
    }

    void badDatabaseChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("linked"); // the archive a link to a file elsewhere
        QTest::addColumn<QString>("message");
        QTest::newRow("not a database")
            << QByteArray("questo non è un database\n") << false << "Errore nr. 3343";
        QTest::newRow("empty file") << QByteArray("") << false << "Errore nr. 3078";
        QTest::newRow("a link to a file that is no archive")
            << QByteArray("SECRET-LINE-1\n") << true << "Errore nr. 3343";
    }
    void badDatabaseChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, linked);
        QFETCH(QString, message);
        testing::ProgramFolder folder;
        QTemporaryDir elsewhere;
        // In the linked row the database file is replaced by a symbolic link to a text file in a
        // separate temporary folder.
        const QString target = linked ? elsewhere.filePath("notes.txt") : folder.databasePath();
        writeFile(target, content);
        if (linked) {
            QVERIFY(QFile::remove(folder.databasePath()));
            QVERIFY(QFile::link(target, folder.databasePath()));
        }
        const auto before = snapshot(folder.dataFolder());
        // The other folder is snapshotted too, so a write made through the link to the linked file
        // would be caught.
        const auto beforeElsewhere = snapshot(elsewhere.path());

        ScriptedUi ui;
        ui.expectMessage(message);
        QVERIFY(!runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 16);
        // Not even the instance's mark is made beside a file that is no archive.
        QCOMPARE(snapshot(folder.dataFolder()), before);
        QCOMPARE(snapshot(elsewhere.path()), beforeElsewhere);
    }

    // An archive that must not be used is refused at the start and left as it is: a damaged one
    // (a page overwritten, as by a failing disk or another archive's journal) with what SQLite's
    // check found; one holding a trigger that the program does not ship, which runs on its own
    // writes (this one empties ST Erario and SX at any change of a front page), or a view, which
    // stands in for its reads, naming them.
    void unusableArchiveIsRefusedUntouched_data()
    {
        QTest::addColumn<QStringList>("sql"); // empty: a damaged page
        QTest::addColumn<QString>("messaggio");
        // The trigger and view rows share this opening. The names found follow in parentheses with
        // triggers before views, as the combined row shows although its view is created first.
        const QString estranei =
            "Errore nr. 3343 L'archivio contiene oggetti che il programma non prevede (";
        const QString svuota = "CREATE TRIGGER [svuota] AFTER UPDATE ON [770Testa] BEGIN "
                               "DELETE FROM [770STerario]; DELETE FROM [770SX]; END";
        const QString elenco = "CREATE VIEW [Elenco] AS SELECT [Key770] FROM [770Testa]";
        QTest::newRow("a damaged page")
            << QStringList() << "Errore nr. 3343 Archivio danneggiato: ";
        QTest::newRow("a trigger") << QStringList{svuota} << estranei + "trigger 'svuota'): ";
        QTest::newRow("a view") << QStringList{elenco} << estranei + "vista 'Elenco'): ";
        QTest::newRow("a recursive trigger and a view")
            << QStringList{elenco, "CREATE TRIGGER [ancora] AFTER UPDATE ON [770Testa] BEGIN "
                                   "UPDATE [770Testa] SET [Key770] = [Key770]; END"}
            << estranei + "trigger 'ancora', vista 'Elenco'): ";
        // Ten megabytes in a name of 60 characters would hold the register for minutes.
        QTest::newRow("a name of ten megabytes")
            << QStringList{"UPDATE [770Testa] SET [Denominazione] = printf('%.*c', 10000000, "
                           "'X') WHERE [Key770] = 1"}
            << "Errore nr. 3343 L'archivio contiene nella tabella 770Testa (Key770 = 1) un "
               "valore di 10000000 caratteri nella colonna Denominazione, che ne contiene al "
               "massimo 60. L'archivio non è stato usato";
        // A NUL hides the rest from SQLite's length(): the form would paint it over its boxes.
        QTest::newRow("A, NUL, then ten megabytes in a name")
            << QStringList{"UPDATE [770Testa] SET [Denominazione] = 'A' || char(0) || "
                           "printf('%.*c', 10000000, 'X') WHERE [Key770] = 1"}
            << "Errore nr. 3343 L'archivio contiene nella tabella 770Testa (Key770 = 1) un "
               "testo con un carattere nullo (NUL) in posizione 2 nella colonna Denominazione. "
               "L'archivio non è stato usato";
        // zeroblob makes a BLOB of ten million zero bytes, so the column holds binary data where
        // text is expected; the message gives its size in bytes.
        QTest::newRow("a blob of ten megabytes in a name")
            << QStringList{"UPDATE [770Testa] SET [Denominazione] = zeroblob(10000000) WHERE "
                           "[Key770] = 1"}
            << "Errore nr. 3343 L'archivio contiene nella tabella 770Testa (Key770 = 1) un "
               "valore binario (BLOB) di 10000000 byte nella colonna Denominazione, che contiene "
               "testi. L'archivio non è stato usato";
    }
    void unusableArchiveIsRefusedUntouched()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, messaggio);
        testing::ProgramFolder folder;
        // An empty list of statements asks for a damaged page: the helper damages table 770SY in
        // the database file without the archive being opened.
        if (sql.isEmpty()) {
            testing::danneggiaTabella(folder.databasePath(), "770SY");
        } else {
            // Otherwise the archive is opened with its reports, filled with the test declarations,
            // changed by each statement and closed, so the start finds it exactly as written.
            folder.open();
            testing::apriRapporti(folder);
            testing::creaArchivioDiProva();
            for (const QString &statement : sql)
                core::exec(folder.archivio(), statement);
            folder.close();
        }
        // Taken after closing, so only what the refused start does is compared.
        const auto before = snapshot(folder.dataFolder());

        ScriptedUi ui;
        ui.expectMessage(messaggio);
        QVERIFY(!runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 16);
        // Nothing is left beside a refused archive.
        QCOMPARE(snapshot(folder.dataFolder()), before);
        QVERIFY(!folder.archivio().aperto());
    }

    // A WAL that another database left beside the archive (copied in beside a backup put in
    // its place) is never applied at the start: the user is told which file went where, and the
    // start goes on with the archive as it was.
    void aForeignWalIsMovedAsideAtTheStart()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        folder.close();
        QTemporaryDir elsewhere;
        // SQLite keeps the write-ahead log under the database's name with -wal appended; a log
        // made for another database is written at that name.
        const QString wal = folder.databasePath() + "-wal";
        const QByteArray foreign = testing::walDiUnAltroDatabase(elsewhere.filePath("altro.mdb"));
        testing::scriviFile(wal, foreign);

        ScriptedUi ui;
        // Only the opening of the message is expected; its ending, which names where the file
        // went, is checked below against the file actually found.
        ui.expectMessage("Il file " + wal + " accanto all'archivio non è il suo giornale");
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 48);
        // The moved log keeps its name with .estraneo- and a suffix added; exactly one such file
        // must exist in the data folder.
        const QStringList moved =
            QDir(folder.dataFolder()).entryList({"TelvaroDB.mdb-wal.estraneo-*"}, QDir::Files);
        QCOMPARE(moved.size(), 1);
        QVERIFY(ui.messages.first().text.endsWith(
            "spostato in " + QDir(folder.dataFolder()).filePath(moved.first()) + "."));
        // Its bytes are those that were written, so it was moved aside and not rewritten or
        // applied.
        QVERIFY(testing::contenutoFile(folder.file("TelvaroDAT/" + moved.first())) == foreign);
        // The archive passes SQLite's integrity check and still holds the declaration inserted
        // before the foreign log was placed, so the start went on with the archive as it was.
        QCOMPARE(core::scalar(folder.archivio(), "PRAGMA integrity_check").toString(), "ok");
        QCOMPARE(core::scalar(folder.archivio(),
                              "SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1")
                     .toString(),
                 "ALFA SRL");
    }

    // A settings file or value far larger than any of ours is not used, and said so once
    // however often the start reads it: the start goes on without a site.
    void oversizedSettingIsSaidAndNotUsed_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("message");
        // A megabyte-long host name makes the settings file itself exceed 64 KB, so none of its
        // settings are used; five kilobytes keeps the file small and only the one value over 4096
        // characters.
        QTest::newRow("web= of 1 MB") << 1024 * 1024 << "supera 64 KB: le impostazioni non";
        QTest::newRow("web= of 5 KB") << 5 * 1024 << "il valore di sito/web supera 4096";
    }
    void oversizedSettingIsSaidAndNotUsed()
    {
        QFETCH(int, size);
        QFETCH(QString, message);
        testing::ProgramFolder folder;
        folder.setSetting("sito/web", "https://" + QString(size, 'a') + ".example");

        ScriptedUi ui;
        ui.expectMessage(message);
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
        QCOMPARE(services::sito().web, QString());
    }

    // An archive that cannot be written is said so at once, and the program ends as for an
    // archive that cannot be opened; an archive reached through a link is judged by the file
    // itself and its folder, where SQLite writes its journal.
    void readOnlyArchiveOrFolder_data()
    {
        QTest::addColumn<QString>("solaLettura"); // what refuses writes
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("read-only archive") << "archivio"
                                           << "Errore nr. 70 Archivio in sola lettura: ";
        QTest::newRow("read-only data folder")
            << "cartella"
            << "Errore nr. 70 Archivio in sola lettura: la cartella ";
        QTest::newRow("a link to an archive in a read-only folder")
            << "collegato"
            << "Errore nr. 70 Archivio in sola lettura: la cartella ";
    }
    void readOnlyArchiveOrFolder()
    {
        QFETCH(QString, solaLettura);
        QFETCH(QString, messaggio);
        testing::ProgramFolder folder;
        const QString dati = folder.dataFolder();
        // The folder of the archive's file itself: another one, linked from the data folder.
        QString cartellaFile = dati;
        // For the linked row the archive is moved into a separate folder, taken as its canonical
        // path so it matches the path the message names, and a link takes its old place.
        if (solaLettura == "collegato") {
            cartellaFile = folder.file("condivisa");
            QVERIFY(QDir().mkpath(cartellaFile));
            cartellaFile = QFileInfo(cartellaFile).canonicalFilePath();
            QVERIFY(QFile::rename(folder.databasePath(), cartellaFile + "/TelvaroDB.mdb"));
            QVERIFY(QFile::link(cartellaFile + "/TelvaroDB.mdb", folder.databasePath()));
        }
        // Everyone may read; only the part under test refuses writes.
        QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::Permissions(0x7755)));
        // Running as root, modes alone would not refuse writes, so the part under test is given to
        // another user id; otherwise the current user keeps it and its modes do the refusing.
        const bool root = ::geteuid() == 0;
        const uid_t altro = root ? 65534 : ::geteuid();
        // In Qt's flags, 0x7755 gives owner and user every right and group and others read and
        // execute, while 0x4444 is read only for all four, so only the archive's file refuses
        // writes.
        if (solaLettura == "archivio") {
            QVERIFY(::chown(QFile::encodeName(dati).constData(), altro, gid_t(-1)) == 0);
            QVERIFY(QFile::setPermissions(dati, QFileDevice::Permissions(0x7755)));
            QVERIFY(QFile::setPermissions(folder.databasePath(), QFileDevice::Permissions(0x4444)));
        } else {
            QVERIFY(::chown(QFile::encodeName(folder.databasePath()).constData(), altro,
                            gid_t(-1)) == 0);
            QVERIFY(QFile::setPermissions(folder.databasePath(), QFileDevice::Permissions(0x6644)));
            QVERIFY(QFile::setPermissions(cartellaFile, QFileDevice::Permissions(0x5555)));
            if (cartellaFile != dati) { // the link's own folder may be written
                QVERIFY(::chown(QFile::encodeName(dati).constData(), altro, gid_t(-1)) == 0);
                QVERIFY(QFile::setPermissions(dati, QFileDevice::Permissions(0x7755)));
            }
        }
        ScriptedUi ui;
        ui.expectMessage(messaggio);
        {
            // apriArchivio is called directly rather than the whole start, inside the scope of
            // ComeAltroUtente; it must fail and ask for the program to end.
            testing::ComeAltroUtente utente;
            core::setPercorsoProgramma(folder.path());
            QVERIFY(!masterdata::apriArchivio(folder.archivio()));
            QVERIFY(platform::programEnding());
        }
        // The folders are given back their write rights before any check that could fail, so the
        // temporary folders can be removed at the end.
        QFile::setPermissions(cartellaFile, QFileDevice::Permissions(0x7700));
        QFile::setPermissions(dati, QFileDevice::Permissions(0x7700));
        QCOMPARE(ui.messages.first().style, 16);
        // For the archive the message must name the database file; for a folder it must name that
        // folder followed by the start of the refusal.
        QVERIFY2(ui.messages.first().text.contains(solaLettura == "archivio"
                                                       ? folder.databasePath()
                                                       : cartellaFile + " non permette"),
                 qPrintable(ui.messages.first().text));
        QVERIFY(!folder.archivio().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void databaseWithoutItsTables()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        // The table is dropped from an otherwise proper archive; the refusal must name it and
        // leave the data folder as it was.
        core::exec(folder.archivio(), "DROP TABLE [770Testa]");
        folder.close();
        // Nothing is left beside a refused archive.
        const auto before = snapshot(folder.dataFolder());

        ScriptedUi ui;
        ui.expectMessage("Errore nr. 3078");
        QVERIFY(!runMain(folder));
        QVERIFY(ui.messages.first().text.contains("770Testa"));
        QCOMPARE(snapshot(folder.dataFolder()), before);
    }

    void startUpgradesOlderArchive()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        // One declaration with a module in every prospetto, each holding something.
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        // Each statement fills module 1 of declaration 1 in one table, so each table has one row
        // that the upgrade must complete.
        const QStringList modules{
            "INSERT INTO [770STerario] ([Key770], [Modulo], [ST002001], [ST002002]) "
            "VALUES (1, 1, '012016', 100)",
            "INSERT INTO [770STregioni] ([Key770], [Modulo], [ST014001], [ST014013]) "
            "VALUES (1, 1, '022016', 5)",
            "INSERT INTO [770SVcomuni] ([Key770], [Modulo], [SV002001]) VALUES (1, 1, '032016')",
            "INSERT INTO [770SX] ([Key770], [Modulo], [SX001001]) VALUES (1, 1, 10)",
            "INSERT INTO [770SY] ([Key770], [Modulo], [SY001001]) VALUES (1, 1, '01234567890')"};
        for (const QString &module : modules)
            core::exec(folder.archivio(), module);
        // An archive of before the audit and extended-signature columns.
        for (const QString &table : core::columns::declarationTables())
            for (const QString &column : core::columns::audit())
                core::exec(folder.archivio(),
                           "ALTER TABLE [" + table + "] DROP COLUMN [" + column + "]");
        for (const char *column : {"firmaIncaEstesa", "firmaConformEstesa"})
            core::exec(folder.archivio(),
                       "ALTER TABLE [770Testa] DROP COLUMN [" + QLatin1String(column) + "]");
        folder.close();

        ScriptedUi ui;
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // After the upgrade the existing row of each declaration table has Creaz set to 'A' and no
        // dataVariaz, so the added columns were filled for old rows.
        for (const QString &table : core::columns::declarationTables())
            QCOMPARE(core::scalar(folder.archivio(),
                                  "SELECT COUNT(*) FROM [" + table +
                                      "] WHERE [Creaz] = 'A' AND [dataVariaz] IS NULL")
                         .toInt(),
                     1);
        // The row in 770Testa gets a single space in both signature columns.
        QCOMPARE(core::scalar(folder.archivio(),
                              "SELECT COUNT(*) FROM [770Testa] WHERE [firmaIncaEstesa] = ' ' "
                              "AND [firmaConformEstesa] = ' '")
                     .toInt(),
                 1);
        // The whole schema and content after the first start is kept, to compare with a second
        // start on the same archive.
        const QList<QVariantList> afterFirst = contenutoArchivio(folder.archivio());
        QVERIFY(afterFirst.contains(QVariantList{"770STerario", "Creaz", "TEXT(1)"}));
        QVERIFY(afterFirst.contains(QVariantList{"770SY", "dataVariaz", "DATETIME"}));
        QVERIFY(afterFirst.contains(QVariantList{"770Testa", "firmaConformEstesa", "TEXT(50)"}));
        // Closes what the start opened, in the order cleanup uses, so the archive can be started
        // again within this case.
        app::scaricaMenuGenerale();
        testing::rapporti().chiudi();
        core::chiudiDatabase(testing::archivio());

        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // A second start on the upgraded archive changes neither a column nor a value, so the
        // upgrade applies only once.
        QCOMPARE(contenutoArchivio(folder.archivio()), afterFirst);
    }

    void missingReportDatabase()
    {
        testing::ProgramFolder folder;
        // With the source report database gone, the copy fails and is said, an empty error
        // description follows, then the missing database is said; the start still reaches the main
        // window with the report archive closed.
        QFile::remove(folder.file("Rap770.mdb"));
        ScriptedUi ui;
        ui.expectMessage("Non ho copiato " + folder.file("Rap770.mdb") + " in " +
                         folder.file("Rap770stampe.mdb") + "!!!");
        ui.expectMessage(""); // the error description
        ui.expectMessage("Non esiste il database rap770stampe.mdb!");
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.at(2).style, 48);
        QVERIFY(!testing::rapporti().aperto());
    }

    // Two workstations that start at once in one program folder each copy the report database,
    // at whatever moments they meet, for a while: neither is told of the other's copy, and the
    // copy left is whole, with nothing of the copying beside it.
    void twoWorkstationsCopyTheReportDatabaseAtOnce()
    {
        testing::ProgramFolder folder;
        const QString source = folder.file("Rap770.mdb");
        const QString target = folder.file("Rap770stampe.mdb");
        MessaggiDaPiuFili ui;
        // Messages from both threads go to the collecting interface; the one in use before is put
        // back at the end.
        platform::UserInterface *prima = platform::setUserInterface(&ui);
        std::atomic<bool> basta{false};
        // This thread copies without pause until told to stop while the main thread copies too, so
        // the two copies overlap at varying moments.
        std::thread altra([&] {
            while (!basta)
                printing::ArchivioRapporti::copiaRapporti(source, target);
        });
        QElapsedTimer tempo;
        tempo.start();
        // Runs for up to three seconds, stopping early as soon as any copy has said something.
        while (tempo.elapsed() < 3000 && ui.testi().isEmpty())
            printing::ArchivioRapporti::copiaRapporti(source, target);
        // The other thread is stopped and joined before the interface is restored, so no copy can
        // report to it afterwards.
        basta = true;
        altra.join();
        platform::setUserInterface(prima);
        QCOMPARE(ui.testi(), QStringList());
        QFile originale(source), copia(target);
        QVERIFY(originale.open(QIODevice::ReadOnly) && copia.open(QIODevice::ReadOnly));
        QCOMPARE(copia.readAll(), originale.readAll());
        // The pattern matches any name that extends Rap770stampe.mdb by at least one character, so
        // no temporary or partial file of a copy may remain.
        QCOMPARE(QDir(folder.path()).entryList({"Rap770stampe.mdb?*"}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void accessoVersion_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("version");
        // Each setup changes the shipped row of Accesso. The version comes back with two decimals,
        // 2.1 as 2.10; NULL reads as 3.00 and an empty table as 0.
        QTest::newRow("shipped row") << ""
                                     << "3.00";
        QTest::newRow("Null version reads as 3") << "UPDATE [Accesso] SET [versione] = NULL"
                                                 << "3.00";
        QTest::newRow("decimal version") << "UPDATE [Accesso] SET [versione] = 2.1"
                                         << "2.10";
        QTest::newRow("no rows") << "DELETE FROM [Accesso]"
                                 << "0";
    }
    void accessoVersion()
    {
        QFETCH(QString, setup);
        QFETCH(QString, version);
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        if (!setup.isEmpty())
            core::exec(folder.archivio(), setup);
        QVERIFY(app::leggiAccesso(folder.archivio()));
        QCOMPARE(core::versioneDB(), version);
        QCOMPARE(core::dataProgramma(), QDate(2017, 5, 22));
    }

    void unreadableAccesso()
    {
        // A default-constructed archive that was never opened makes the reading return false.
        const core::Archivio chiuso;
        QVERIFY(!app::leggiAccesso(chiuso));
    }

    void unreadableAccessoClosesBothDatabasesAndEnds()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        // The table stays but loses the column the reading needs, so the reading fails after both
        // archives were opened.
        core::exec(folder.archivio(), "ALTER TABLE [Accesso] RENAME COLUMN [versione] TO [altro]");
        folder.close();
        ScriptedUi ui;
        ui.expectMessage("Impossibile leggere correttamente i dati nella tabella Accesso. "
                         "Impossibile proseguire!");
        QVERIFY(!runMain(folder));
        QCOMPARE(ui.messages.first().style, 16);
        // Both archives are closed by the failed start itself, before cleanup runs.
        QVERIFY(!folder.archivio().aperto());
        QVERIFY(!testing::rapporti().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void startUpMeasuresTheScreen()
    {
        // The flag is first set to the opposite of what this machine's primary screen gives, so
        // the check passes only if the start measures the screen again.
        const bool piccolo = QGuiApplication::primaryScreen()->geometry().width() <= 1024;
        core::setSchermoPiccolo(!piccolo);
        testing::ProgramFolder folder;
        ScriptedUi ui;
        QVERIFY(runMain(folder));
        QCOMPARE(core::schermoPiccolo(), piccolo);
    }

    // A failed step of the upgrade and parameter reading is shown; the start goes on.
    void failedStepDoesNotEndTheStart()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        // The step that reads the site parameters can no longer read DataInvioDB. The start shows
        // the error, logs a warning and still reaches the main window.
        core::exec(folder.archivio(),
                   "ALTER TABLE [MyParametri] RENAME COLUMN [DataInvioDB] TO [altro]");
        folder.close();
        ScriptedUi ui;
        ui.expectMessage("Errore nr. 3265");
        // Support finds the failure in the log too.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^site parameters failed: Errore nr\\. 3265 "));
        QVERIFY(runMain(folder));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));

        // passoFacoltativo is then called directly: a step that throws an application error has
        // its message shown and logged, and the next step still runs.
        QStringList passi;
        ui.expectMessage("Errore nr. 53 perso");
        QTest::ignoreMessage(QtWarningMsg, "primo failed: Errore nr. 53 perso");
        app::passoFacoltativo("primo", [&] {
            passi << "primo";
            throw core::errors::AppError(core::errors::FileNotFound, "perso");
        });
        app::passoFacoltativo("secondo", [&] { passi << "secondo"; });
        QCOMPARE(passi, (QStringList{"primo", "secondo"}));
        // The end of the program is no failure of a step: nothing is said.
        app::passoFacoltativo("fine", [] { platform::endProgram(1); });
        // The request to end is kept by the platform, not treated as a failed step.
        QVERIFY(platform::programEnding());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void smallScreen_data()
    {
        // At 15 twips per pixel, as the row names show (15360 for 1024 pixels, 12000 for 800), a
        // width up to 15360 twips counts as small and one twip more does not.
        QTest::addColumn<long long>("twips");
        QTest::addColumn<bool>("small");
        QTest::newRow("1024 pixels") << 15360LL << true;
        QTest::newRow("one twip wider") << 15361LL << false;
        QTest::newRow("800 pixels") << 12000LL << true;
    }
    void smallScreen()
    {
        QFETCH(long long, twips);
        QFETCH(bool, small);
        QCOMPARE(app::schermoPiccoloTest(1024, 768, twips), small);
    }

    void configurationLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("unit");
        // Two leading spaces are kept as the unit and trailing spaces are trimmed from the folder;
        // a line that starts with the folder itself gives an empty unit.
        QTest::newRow("blank drive field") << "  /data/TelvaroDAT"
                                           << "/data/TelvaroDAT"
                                           << "  ";
        QTest::newRow("trailing spaces") << "  /data/TelvaroDAT   "
                                         << "/data/TelvaroDAT"
                                         << "  ";
        QTest::newRow("no drive field") << "/data/TelvaroDAT"
                                        << "/data/TelvaroDAT"
                                        << "";
    }
    void configurationLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, folder);
        QFETCH(QString, unit);
        core::setConfigurazione(line);
        QCOMPARE(core::percorsoArchivi(), folder);
        QCOMPARE(core::unitaArchivi(), unit);
        // In each row the database path is the folder with the database's file name appended.
        QCOMPARE(core::percorsoDatabase(), folder + "/TelvaroDB.mdb");
    }

    void onlyFirstLineOfConfigCounts()
    {
        testing::ProgramFolder folder;
        // The second line names another folder; the database path must come from the first line
        // alone, with its padding removed.
        writeFile(folder.file("config.dat"),
                  ("  " + folder.dataFolder() + "  \r\n/altrove/TelvaroDAT\r\n").toUtf8());
        folder.open();
        testing::apriRapporti(folder);
        QCOMPARE(core::percorsoDatabase(), folder.databasePath());
        QVERIFY(folder.archivio().aperto());
    }

    void passwordComesFromTheSettingsFile()
    {
        testing::ProgramFolder folder;
        core::setPercorsoProgramma(folder.path());
        // Setting the program folder is enough for the password to be read from that folder's
        // settings.
        QCOMPARE(core::passwordDatabase(), QStringLiteral("test-password"));
    }

    void esisteFile()
    {
        testing::ProgramFolder folder;
        QVERIFY(core::esisteFile(folder.databasePath()));
        // A folder, an empty path and a missing file all count as not existing; only the database
        // file does.
        QVERIFY(!core::esisteFile(folder.dataFolder()));
        QVERIFY(!core::esisteFile(QString()));
        QVERIFY(!core::esisteFile(folder.file("nessuno.mdb")));
    }

    void qtTextsAreItalian()
    {
        QVERIFY(app::caricaTraduzioni());
        // Two of Qt's own strings, looked up by context and source text, come back in Italian once
        // the translations are loaded.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("Annulla"));
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copia"));
        QVERIFY(app::caricaTraduzioni()); // a second call changes nothing
    }

    // Qt's file dialog says nothing in English: not its buttons, labels and columns, nor a
    // file's size, kind and date, nor a folder's kind.
    void theFileDialogIsItalian()
    {
        QVERIFY(app::caricaTraduzioni());
        QTemporaryDir cartella;
        // A subfolder and a three-byte file give the detail view one folder row and one file row,
        // so both a size and a folder's kind are shown.
        QVERIFY(QDir(cartella.path()).mkdir("sotto"));
        QFile file(cartella.filePath("fornitura.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("770") == 3);
        file.close();
        const std::unique_ptr<QFileDialog> dialogo = platform::creaDialogoFile(
            QString(), cartella.path(), "File telematici (*.txt *.text);;Tutti i file (*)");
        dialogo->setViewMode(QFileDialog::Detail);
        dialogo->show();
        auto *elenco = dialogo->findChild<QTreeView *>("treeView");
        QVERIFY(elenco);
        const QAbstractItemModel *righe = elenco->model();
        // The model fills the folder asynchronously, so QTRY_COMPARE waits until both rows are
        // there.
        QTRY_COMPARE(righe->rowCount(elenco->rootIndex()), 2);
        QStringList testi{dialogo->windowTitle()};
        // Every column's header and both rows' cells are collected, then the texts of labels,
        // buttons with their tooltips, and combo box items.
        for (int c = 0; c < righe->columnCount(elenco->rootIndex()); ++c) {
            testi << righe->headerData(c, Qt::Horizontal).toString();
            for (int r = 0; r < 2; ++r)
                testi << righe->index(r, c, elenco->rootIndex()).data().toString();
        }
        // "3 byte" and "Cartella" show that a file's size and a folder's kind are translated as
        // well.
        QVERIFY2(testi.contains("3 byte") && testi.contains("Cartella"),
                 qPrintable(testi.join('|')));
        for (const QLabel *etichetta : dialogo->findChildren<QLabel *>())
            testi << etichetta->text();
        for (const QAbstractButton *bottone : dialogo->findChildren<QAbstractButton *>())
            testi << bottone->text() << bottone->toolTip();
        for (const QComboBox *scelta : dialogo->findChildren<QComboBox *>())
            for (int i = 0; i < scelta->count(); ++i)
                testi << scelta->itemText(i);
        // Whole English words only, month abbreviations included, so a date written in English
        // also fails; each text that matches is named in the failure.
        static const QRegularExpression inglese(
            "\\b(Folder|bytes|document|Look|File name|Files of type|Open|Cancel|Name|Size|Type|"
            "Date|Modified|Back|Forward|Parent|Create|Detail|List|Jan|Feb|Mar|Apr|May|Jun|Jul|"
            "Aug|Sep|Oct|Nov|Dec)\\b");
        for (const QString &testo : testi)
            QVERIFY2(!inglese.match(testo).hasMatch(), qPrintable(testo));
    }
};

TELVARO_TEST(tst_generale)
#include "tst_generale.moc"

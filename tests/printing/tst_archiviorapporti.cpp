#include "core/segnouso.h"
#include "core/sql.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "printing/archiviorapporti.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// The printouts' scratch archive, opened as the program's start opens it: each object on a
// connection of its own.
class TestArchivioRapporti : public QObject
{
    Q_OBJECT

private slots:
    // Its writes need not wait for the disk; it waits for another workstation's lock as long as
    // the archive does, also once that wait is changed.
    void opensForScratchWork()
    {
        testing::ScriptedUi ui;
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const core::db::Connection &stampe = testing::rapporti().connection();
        QCOMPARE(core::db::scalar(stampe, "PRAGMA synchronous").toInt(), 0);
        QCOMPARE(core::db::scalar(stampe, "PRAGMA journal_mode").toString(), "memory");
        QCOMPARE(core::db::scalar(stampe, "PRAGMA busy_timeout").toInt(), core::attesaArchivio());
        const int prima = core::attesaArchivio();
        core::setAttesaArchivio(1234);
        const int dopo = core::db::scalar(stampe, "PRAGMA busy_timeout").toInt();
        core::setAttesaArchivio(prima);
        QCOMPARE(dopo, 1234);
    }

    // Two are apart: one closed leaves the other open on the same copy.
    void twoStandApart()
    {
        testing::ScriptedUi ui;
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        {
            printing::ArchivioRapporti altro;
            QVERIFY(altro.apri());
            core::db::exec(altro.connection(), "DELETE FROM [Versame]");
            core::db::exec(altro.connection(), "INSERT INTO [Versame] ([Key770]) VALUES (?)", {7});
            altro.chiudi();
            QVERIFY(!altro.aperto());
        }
        QVERIFY(testing::rapporti().aperto());
        QCOMPARE(
            core::db::scalar(testing::rapporti().connection(), "SELECT [Key770] FROM [Versame]")
                .toInt(),
            7);
    }

    // A copy that is no scratch archive is said by number and description, and stays closed.
    void aCopyThatCannotBeOpenedIsSaid()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        testing::rapporti().chiudi();
        QFile::remove(folder.file("Rap770stampe.mdb"));
        core::db::withFile(folder.file("Rap770stampe.mdb"), [](core::db::Connection &db) {
            core::db::exec(db, "CREATE TABLE [altro] ([a] INTEGER)");
        });
        testing::ScriptedUi ui;
        ui.expectMessage("3078 Impossibile trovare la tabella di input '");
        QVERIFY(!testing::rapporti().apri());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.first().style, 0);
        QVERIFY(!testing::rapporti().aperto());
    }

    // A named pipe in place of the shipped database is refused at once, by name, in two boxes:
    // read as a file it would hold the program for ever before any window appears.
    void aNamedPipeInPlaceOfTheShippedDatabaseIsRefused()
    {
        QTemporaryDir cartella;
        const QString file = cartella.filePath("Rap770.mdb");
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        testing::ScriptedUi ui;
        ui.expectMessage("Non ho copiato " + file);
        ui.expectMessage(file + " non è un file regolare");
        printing::ArchivioRapporti::copiaRapporti(file, cartella.filePath("Rap770stampe.mdb"));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(!QFile::exists(cartella.filePath("Rap770stampe.mdb")));
    }
};

TELVARO_TEST(TestArchivioRapporti)
#include "tst_archiviorapporti.moc"

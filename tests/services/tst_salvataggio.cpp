#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/segnouso.h"
#include "core/copiaarchivio.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/storage/archivioservizi.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "masterdata/aperturaarchivio.h"
#include "services/sersavedb.h"
#include "support/altroutente.h"
#include "support/discopieno.h"
#include "support/ripetizioni.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using testing::ScriptedUi;

namespace {

QByteArray contenuto(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void scrivi(const QString &path, const QByteArray &data, const QDateTime &time = {})
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.flush(); // a later flush would set the time again
    if (time.isValid())
        file.setFileTime(time, QFileDevice::FileModificationTime);
}

// True when the file is a whole archive holding `declarations` declarations.
bool archivioIntegro(const QString &path, qint64 declarations)
{
    try {
        return core::controllaIntegrita(path) == QLatin1String("ok") &&
               core::contaRighe(path, {"770Testa"}).value("770Testa") == declarations;
    } catch (const std::exception &) {
        return false;
    }
}

services::FileSalvataggio fileIn(const QString &folder)
{
    QDir dir(folder);
    dir.mkpath("TelvaroDAT");
    dir.mkpath("Salvo");
    return {dir.filePath("TelvaroDAT/TelvaroDB.mdb"), dir.filePath("TelvaroDAT/Compatto.mdb"),
            dir.filePath("Salvo/TelvaroDB.mdb"), dir.filePath("Salvo/TelvaroDB1.mdb"),
            dir.filePath("Salvo/TelvaroDB2.mdb")};
}

// The backup's file work, in a child process: the paths come in the order of FileSalvataggio.
int salvaFileNelFiglio(const QStringList &paths)
{
    try {
        services::salvaFile(
            {paths.value(0), paths.value(1), paths.value(2), paths.value(3), paths.value(4)},
            [](int) {});
    } catch (...) {
        return 2;
    }
    return 0;
}

// A backup of another workstation that holds the archive's in-use mark alone for `paths[1]`
// milliseconds (paths[0]: the archive), then ends.
int tieniSegnoNelFiglio(const QStringList &arguments)
{
    core::SegnoUso segno(arguments.value(0));
    // The parent looks at the mark meanwhile, alone for a moment.
    QElapsedTimer attesa;
    attesa.start();
    while (!segno.esclusivo())
        if (attesa.elapsed() > 60000)
            return 2;
    QThread::msleep(arguments.value(1).toULong());
    return 0;
}

// Another OS user (arguments[0], group arguments[1]) who may write the folders arguments[3..]:
// until killed, keeps a link to arguments[2] at every name an earlier backup wrote beside the
// archive and its copies, and swaps whatever new file or folder the backup makes there for such
// a link.
int piantaLinkNelFiglio(const QStringList &arguments)
{
    if (!testing::AltroUtente::diventa(arguments.value(0).toUInt(), arguments.value(1).toUInt()))
        return 4;
    const QByteArray bersaglio = QFile::encodeName(arguments.value(2));
    const QStringList cartelle = arguments.mid(3);
    const char *const nomi[] = {"TelvaroDB.mdb.nuovo", "Compatto.mdb", "Compatto.mdb.nuovo",
                                "Compatto.mdb.nuovo-journal"};
    for (;;)
        for (const QString &cartella : cartelle) {
            const QDir dir(cartella);
            for (const char *nome : nomi)
                ::symlink(bersaglio.constData(), QFile::encodeName(dir.filePath(nome)).constData());
            for (const QString &nuovo : dir.entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot)) {
                if (!nuovo.contains(".nuovo") || nuovo.endsWith("-via"))
                    continue;
                const QByteArray nome = QFile::encodeName(dir.filePath(nuovo));
                if (::rename(nome.constData(), (nome + "-via").constData()) == 0)
                    ::symlink(bersaglio.constData(), nome.constData());
            }
        }
}

// A backup refused as while another workstation has the archive open: the in-use box, and the
// end of the program.
void salvataggioRifiutatoInUso(testing::ProgramFolder &folder)
{
    ScriptedUi ui;
    ui.expectMessage("Il Database in uso: " + folder.dataFolder() + "  risulta essere aperto.\r\n");
    services::SerSaveDB window(folder.archivio());
    QVERIFY(!window.salvaDatabase());
    QVERIFY(platform::programEnding());
    QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
}

// True while another process holds the in-use mark of `archivio`.
bool segnoTenutoAltrove(const QString &archivio)
{
    return !core::SegnoUso(archivio).esclusivo();
}

// Runs the backup's file work in a child process; kills it `delayUs` after the work began (never
// when < 0). Returns the child's exit code, -1 when it was killed.
int salvaInFiglio(const services::FileSalvataggio &f, qint64 delayUs)
{
    testing::Child child("salvaFile", {f.database, f.compatto, f.slotA, f.slotB, f.slotC});
    if (delayUs >= 0) {
        usleep(useconds_t(delayUs));
        child.kill();
    }
    return child.wait();
}

// Another instance of the program on the same archive: its own mark and connection, saving a new
// row every 5 ms and keeping count of what was committed and of what failed.
class AltraIstanza : public QThread
{
public:
    explicit AltraIstanza(const QString &archivio)
        : m_archivio(archivio)
    {
    }
    ~AltraIstanza() override { ferma(); }

    void ferma()
    {
        m_fine = true;
        wait();
    }
    int salvate() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_salvate.size());
    }
    QList<int> valoriSalvati() const
    {
        std::lock_guard lock(m_mutex);
        return m_salvate;
    }
    QStringList errori() const
    {
        std::lock_guard lock(m_mutex);
        return m_errori;
    }

protected:
    void run() override
    {
        core::SegnoUso segno(m_archivio);
        while (!segno.condiviso() && !m_fine) {
        } // as a clerk who starts again after the in-use words
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(m_archivio).constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK) {
            std::lock_guard lock(m_mutex);
            m_errori << QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_close(db);
            return;
        }
        sqlite3_busy_timeout(db, 2000);
        for (int valore = 1; !m_fine; ++valore) {
            const QByteArray sql =
                "INSERT INTO [scritture] ([valore]) VALUES (" + QByteArray::number(valore) + ")";
            const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
            {
                std::lock_guard lock(m_mutex);
                if (rc == SQLITE_OK)
                    m_salvate << valore;
                else if ((rc & 0xff) != SQLITE_BUSY) // refused as busy: known not to be saved
                    m_errori << QStringLiteral("%1: %2").arg(valore).arg(sqlite3_errmsg(db));
            }
            QThread::msleep(5);
        }
        sqlite3_close(db);
    }

private:
    QString m_archivio;
    std::atomic<bool> m_fine{false};
    mutable std::mutex m_mutex;
    QList<int> m_salvate;
    QStringList m_errori;
};

// The values of the rows that another instance saved, in order.
QList<int> valoriInArchivio(const QString &archivio)
{
    QList<int> values;
    core::db::withFile(archivio, [&](core::db::Connection &connection) {
        core::db::Reader rows =
            core::db::exec(connection, "SELECT [valore] FROM [scritture] ORDER BY [valore]");
        while (rows.next())
            values << rows.value(0).toInt();
    });
    return values;
}

} // namespace

class tst_salvataggio : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    qint64 dichiarazioni()
    {
        return core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM [770Testa]").toLongLong();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
    }

    void cleanup() { m_folder.reset(); }

    void rotation_data()
    {
        // Slots present before ("ABC" = all three), the older of B and C, and what each slot
        // holds afterwards ("-" = no file).
        QTest::addColumn<QString>("present");
        QTest::addColumn<int>("olderOfBC"); // -1 B, 0 equal, 1 C
        QTest::addColumn<bool>("readOnlyB");
        QTest::addColumn<QString>("after");
        QTest::newRow("first backup: nothing to rotate") << "" << 0 << false << "---";
        QTest::newRow("second: A becomes B") << "A" << 0 << false << "-A-";
        QTest::newRow("third: B becomes C, A becomes B") << "AB" << 0 << false << "-AB";
        QTest::newRow("fourth, B older: A replaces B") << "ABC" << -1 << false << "-AC";
        QTest::newRow("fourth, C older: A replaces C") << "ABC" << 1 << false << "-BA";
        QTest::newRow("fourth, equal times: A replaces B") << "ABC" << 0 << false << "-AC";
        QTest::newRow("read-only B is replaced all the same") << "ABC" << -1 << true << "-AC";
    }
    void rotation()
    {
        QFETCH(QString, present);
        QFETCH(int, olderOfBC);
        QFETCH(bool, readOnlyB);
        QFETCH(QString, after);
        QTemporaryDir dir;
        const services::FileSalvataggio f = fileIn(dir.path());
        const QDateTime now = QDateTime::currentDateTime();
        const QString slotFiles[] = {f.slotA, f.slotB, f.slotC};
        const QDateTime times[] = {now, olderOfBC < 0 ? now.addDays(-2) : now.addDays(-1),
                                   olderOfBC > 0 ? now.addDays(-2) : now.addDays(-1)};
        for (int i = 0; i < 3; ++i)
            if (present.contains(QChar('A' + i)))
                scrivi(slotFiles[i], QByteArray(1, char('A' + i)), times[i]);
        if (readOnlyB && QFile::exists(f.slotB))
            QFile::setPermissions(f.slotB, QFile::ReadOwner);
        services::ruotaCopie(f);
        QString found;
        for (const QString &slot : slotFiles)
            found +=
                QFile::exists(slot) ? QString::fromLatin1(contenuto(slot)) : QStringLiteral("-");
        QCOMPARE(found, after);
    }

    void backupSavesAndReopens()
    {
        const qint64 count = dichiarazioni();
        QVERIFY(count > 0);
        const services::FileSalvataggio f = services::fileSalvataggio();
        scrivi(f.compatto, "resto di un salvataggio interrotto");
        scrivi(f.slotA, "copia precedente");
        ScriptedUi ui;
        QSignalSpy cambiato(&m_folder->archivio(), &core::Archivio::cambiato);
        services::SerSaveDB window(m_folder->archivio());
        window.show();
        window.salvaDatabase();
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(m_folder->archivio().aperto());
        QCOMPARE(dichiarazioni(), count);
        // The same archive object is open again: what listened to it still hears its commits.
        declaration::servizi::registraInvioDB(m_folder->archivio(), "14/12/2026");
        QCOMPARE(cambiato.count(), 1);
        for (const QString &file : {f.database, f.compatto, f.slotA})
            QVERIFY2(archivioIntegro(file, count), qPrintable(file));
        QCOMPARE(contenuto(f.slotB), QByteArray("copia precedente"));
        // The working copy holds what the archive holds: its owner's only, as the archive.
        const auto altri =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(f.compatto) & altri, QFile::Permissions());
        for (int i = 1; i <= 5; ++i) {
            auto *mark = window.findChild<QLabel *>(QStringLiteral("sma(%1)").arg(i));
            QVERIFY(mark && mark->isVisible());
        }
        QCOMPARE(window.findChild<QLabel *>("dici(3)")->text(),
                 QStringLiteral("Controllo perdita record "));
    }

    // An archive reached through a link (a shared folder's file linked into the data folder):
    // the backup replaces the file itself and the link stays, and what is written afterwards goes
    // to the file that every workstation shares.
    void aLinkedArchiveStaysLinked()
    {
        const services::FileSalvataggio f = services::fileSalvataggio();
        const qint64 count = dichiarazioni();
        m_folder->close();
        QTemporaryDir condivisa;
        const QString reale = QFileInfo(condivisa.path()).canonicalFilePath() + "/TelvaroDB.mdb";
        QVERIFY(QFile::rename(f.database, reale));
        QVERIFY(QFile::link(reale, f.database));
        m_folder->open();
        ScriptedUi ui;
        services::SerSaveDB window(m_folder->archivio());
        QVERIFY(window.salvaDatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(QFileInfo(f.database).isSymLink());
        QCOMPARE(QFileInfo(f.database).canonicalFilePath(), reale);
        QVERIFY(contenuto(reale) == contenuto(f.compatto));
        QVERIFY(!QFileInfo::exists(f.database + ".nuovo"));
        core::exec(m_folder->archivio(), "DELETE FROM [770Testa] WHERE [Key770] = 1");
        core::chiudiDatabase(m_folder->archivio());
        QVERIFY(archivioIntegro(reale, count - 1));
        QVERIFY(archivioIntegro(f.slotA, count));
    }

    // An archive in WAL mode, with committed rows still in its "-wal" file and no one else on
    // it: the backup saves it with every row, and the archive stays in WAL mode.
    void aWalArchiveIsSaved()
    {
        const services::FileSalvataggio f = services::fileSalvataggio();
        QCOMPARE(core::scalar(m_folder->archivio(), "PRAGMA journal_mode = WAL").toString(),
                 QStringLiteral("wal"));
        core::exec(m_folder->archivio(), "DELETE FROM [770Testa] WHERE [Key770] = 1");
        const qint64 count = dichiarazioni();
        QVERIFY(QFileInfo(f.database + "-wal").size() > 0);
        ScriptedUi ui;
        services::SerSaveDB window(m_folder->archivio());
        QVERIFY(window.salvaDatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(!platform::programEnding());
        QCOMPARE(dichiarazioni(), count);
        QCOMPARE(core::scalar(m_folder->archivio(), "PRAGMA journal_mode").toString(),
                 QStringLiteral("wal"));
        core::chiudiDatabase(m_folder->archivio());
        QVERIFY(!QFileInfo::exists(f.database + "-wal"));
        for (const QString &file : {f.database, f.compatto, f.slotA})
            QVERIFY2(archivioIntegro(file, count), qPrintable(file));
    }

    void failureLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("step");
        QTest::newRow("missing Salvo folder") << "salvo"
                                              << "Compattamento database";
        QTest::newRow("damaged archive") << "damaged"
                                         << "Controllo validità tabelle";
    }
    void failureLeavesEverythingAsItWas()
    {
        QFETCH(QString, fault);
        QFETCH(QString, step);
        const services::FileSalvataggio f = services::fileSalvataggio();
        if (fault == "salvo") {
            QDir(m_folder->file("Salvo")).removeRecursively();
        } else {
            scrivi(f.slotA, "copia precedente");
            QFile file(f.database);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Garbage over the middle of the file (the pages of the tables) while the archive is
            // open, as a disk fails under a running program: an archive damaged before it is
            // opened is refused at the opening.
            file.seek(file.size() / 2);
            file.write(QByteArray(8192, '\x5a'));
            file.close();
        }
        const QByteArray archivio = contenuto(f.database);
        ScriptedUi ui;
        ui.expectMessage("Errore: ");
        services::SerSaveDB window(m_folder->archivio());
        QVERIFY(!window.salvaDatabase());
        QVERIFY(platform::programEnding());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.last().title, QStringLiteral("Savedb"));
        QCOMPARE(ui.messages.last().style, 16);
        QVERIFY2(ui.messages.last().text.contains("\r\ngenerato da: " + step + "  (n. "),
                 qPrintable(ui.messages.last().text));
        QVERIFY(contenuto(f.database) == archivio);
        if (fault == "damaged") {
            QCOMPARE(contenuto(f.slotA), QByteArray("copia precedente"));
            QVERIFY(!QFile::exists(f.slotB));
        }
    }

    // A full disk stops the backup in the words and number that a full disk has everywhere,
    // and the archive stays as it was.
    void aFullDiskIsToldAsEverywhere_data()
    {
        QTest::addColumn<QString>("cartella"); // the folder on the full disk
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("descrizione");
        QTest::newRow("the system's temporary folder: the compaction")
            << "tmp"
            << "Compattamento database"
            << "Errore del disco o disco pieno. (il disco è pieno, lavorando su %1/telvaro-";
        QTest::newRow("the archive's folder: the working copy")
            << "TelvaroDAT"
            << "Salvataggio archivio"
            << "%1/Compatto.mdb: Errore del disco o disco pieno.";
        QTest::newRow("Salvo: the copy kept")
            << "Salvo"
            << "Salvataggio archivio"
            << "%1/TelvaroDB.mdb: Errore del disco o disco pieno.";
    }
    void aFullDiskIsToldAsEverywhere()
    {
        QFETCH(QString, cartella);
        QFETCH(QString, step);
        QFETCH(QString, descrizione);
        m_folder->close();
        const QString pieno = m_folder->file(cartella);
        QDir().mkpath(pieno);
        testing::DiscoPieno disco(pieno);
        if (!disco.montato())
            QSKIP("no small file system can be mounted here");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const auto ripristina = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });
        if (cartella == "tmp")
            qputenv("TMPDIR", QFile::encodeName(pieno));
        m_folder->open();
        const services::FileSalvataggio f = services::fileSalvataggio();
        const QString cartelle[] = {pieno, m_folder->dataFolder(), m_folder->file("Salvo")};
        disco.riempi();
        QStringList prima[3];
        for (int i = 0; i < 3; ++i)
            prima[i] = QDir(cartelle[i]).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const QByteArray archivio = contenuto(f.database);
        ScriptedUi ui;
        ui.expectMessage("Errore: ");
        services::SerSaveDB window(m_folder->archivio());
        QVERIFY(!window.salvaDatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        const QString testo = ui.messages.last().text;
        // In Italian, naming the file that did not fit.
        QVERIFY2(testo.startsWith("Errore: " + descrizione.arg(pieno)), qPrintable(testo));
        QVERIFY2(testo.endsWith("\r\ngenerato da: " + step + "  (n. 3043)"), qPrintable(testo));
        QVERIFY(contenuto(f.database) == archivio);
        // Nothing half-made is left: no copy, no working copy, no journal.
        QVERIFY(!QFile::exists(f.slotA));
        QVERIFY(!QFile::exists(f.compatto));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(QDir(cartelle[i]).entryList(QDir::AllEntries | QDir::Hidden | QDir::System),
                     prima[i]);
    }

    void archiveInUseEndsWithItsMessage()
    {
        core::db::Connection other;
        other.openOrCreate(m_folder->databasePath());
        core::db::exec(other, "BEGIN EXCLUSIVE");
        ScriptedUi ui;
        ui.expectMessage("Il Database in uso: " + m_folder->dataFolder() +
                         "  risulta essere aperto.\r\n");
        services::SerSaveDB window(m_folder->archivio());
        QVERIFY(!window.salvaDatabase());
        QVERIFY(platform::programEnding());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.last().style, 16);
        QVERIFY(ui.messages.last().text.contains("\r\n\r\nImpossibile salvare!\r\n"));
        core::db::exec(other, "ROLLBACK");
        other.close();
        QVERIFY(!QFile::exists(services::fileSalvataggio().slotA));
    }

    // An office that shares the data folder through a group, with the private mark that root's
    // first start left: while a workstation of another OS user has the archive open, root's
    // backup is refused and nothing is saved or replaced.
    void anotherUsersWorkstationRefusesTheBackup()
    {
        testing::AltroUtente imp1;
        if (!imp1.pronto())
            QSKIP(qPrintable(imp1.motivo));
        const services::FileSalvataggio f = services::fileSalvataggio();
        QVERIFY(imp1.condividi(m_folder->path(), m_folder->dataFolder(), f.database));
        const QByteArray archivio = contenuto(f.database);
        m_folder->close(); // so that only the other user's workstation holds the mark now
        testing::Child lavora("apriComeUtente", imp1.argomenti(f.database));
        QTRY_VERIFY(segnoTenutoAltrove(f.database));
        m_folder->open();
        salvataggioRifiutatoInUso(*m_folder);
        QVERIFY(!QFile::exists(f.slotA));
        QVERIFY(contenuto(f.database) == archivio);
    }

    // The backup keeps the archive as the office set it: the owner, group and mode of the file it
    // replaces, given also to the newest copy in Salvo/; a second user of the group then starts
    // on it.
    void theArchiveKeepsItsOwnerGroupAndMode()
    {
        testing::AltroUtente imp1;
        if (!imp1.pronto())
            QSKIP(qPrintable(imp1.motivo));
        const services::FileSalvataggio f = services::fileSalvataggio();
        QVERIFY(imp1.condividi(m_folder->path(), m_folder->dataFolder(), f.database));
        const QByteArray file = QFile::encodeName(f.database);
        QCOMPARE(::chown(file.constData(), imp1.uid, imp1.gid), 0);
        QCOMPARE(::chmod(file.constData(), 0660), 0);
        ScriptedUi ui;
        services::SerSaveDB window(m_folder->archivio());
        QVERIFY(window.salvaDatabase());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        for (const QString &copia : {f.database, f.slotA}) {
            struct stat info = {};
            QCOMPARE(::stat(QFile::encodeName(copia).constData(), &info), 0);
            QCOMPARE(info.st_uid, imp1.uid);
            QCOMPARE(info.st_gid, imp1.gid);
            QCOMPARE(info.st_mode & 07777, mode_t(0660));
        }
        QCOMPARE(testing::Child("apriComeUtente", imp1.argomenti(f.database) << "esci").wait(), 0);
    }

    // Another OS user who may write the data folder and Salvo/ plants links to a file of the
    // backup's user at every name the backup uses, and swaps each file the backup makes there
    // for a link, while backups run: the file a link leads to is never written, given a group
    // or a mode, and no link ever takes the place of the archive or of a copy.
    void linksOfAnotherUserAreNeverFollowed()
    {
        testing::AltroUtente imp1;
        if (!imp1.pronto())
            QSKIP(qPrintable(imp1.motivo));
        const services::FileSalvataggio f = services::fileSalvataggio();
        const qint64 count = dichiarazioni();
        QVERIFY(imp1.condividi(m_folder->path(), m_folder->dataFolder(), f.database));
        const QByteArray salvo = QFile::encodeName(m_folder->file("Salvo"));
        QCOMPARE(::chown(salvo.constData(), 0, imp1.gid), 0);
        QCOMPARE(::chmod(salvo.constData(), 0770), 0);
        QTemporaryDir privata;
        const QString bersaglio = privata.filePath("bersaglio");
        scrivi(bersaglio, "intatto");
        QVERIFY(QFile::setPermissions(bersaglio, QFile::ReadOwner | QFile::WriteOwner));
        testing::Child pianta("piantaLink",
                              {QString::number(imp1.uid), QString::number(imp1.gid), bersaglio,
                               m_folder->dataFolder(), m_folder->file("Salvo")});
        QTRY_VERIFY(QFileInfo(f.database + ".nuovo").isSymLink());
        for (int volta = 0; volta < 3; ++volta) {
            ScriptedUi ui;
            services::SerSaveDB window(m_folder->archivio());
            QVERIFY(window.salvaDatabase());
            QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        }
        pianta.kill();
        pianta.wait();
        QCOMPARE(contenuto(bersaglio), QByteArray("intatto"));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(bersaglio).constData(), &info), 0);
        QCOMPARE(info.st_uid, uid_t(0));
        QCOMPARE(info.st_gid, gid_t(0));
        QCOMPARE(info.st_mode & 07777, mode_t(0600));
        core::chiudiDatabase(m_folder->archivio());
        for (const QString &file : {f.database, f.compatto, f.slotA, f.slotB, f.slotC}) {
            QVERIFY2(!QFileInfo(file).isSymLink(), qPrintable(file));
            QVERIFY2(archivioIntegro(file, count), qPrintable(file));
        }
    }

    // A workstation that had the archive open while it was replaced (by a program that does not
    // hold the mark) is told so when it saves: the change is not stored, and it must start again.
    void aSaveAfterTheArchiveWasReplacedSaysSo()
    {
        const services::FileSalvataggio f = services::fileSalvataggio();
        const qint64 count = dichiarazioni();
        QVERIFY(QFile::copy(f.database, f.database + ".altro"));
        QCOMPARE(::rename(QFile::encodeName(f.database + ".altro").constData(),
                          QFile::encodeName(f.database).constData()),
                 0);
        QString detto;
        int numero = 0;
        try {
            core::exec(m_folder->archivio(), "DELETE FROM [770Testa] WHERE [Key770] = 1");
        } catch (const core::errors::AppError &errore) {
            detto = errore.description();
            numero = errore.number();
        }
        QCOMPARE(numero, 3051);
        QVERIFY2(detto.contains("è stato sostituito") && detto.contains("avviarlo di nuovo"),
                 qPrintable(detto));
        core::chiudiDatabase(m_folder->archivio());
        QVERIFY(archivioIntegro(f.database, count));
    }

    // The backup's failures carry the number that the same failure has everywhere else in the
    // program: an archive held by another program, a missing folder or file.
    void itsFailuresCarryTheProgramsNumbers_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::addColumn<int>("numero");
        QTest::newRow("archive held by another program") << "occupato" << 3186;
        QTest::newRow("copy into a missing folder") << "cartella" << 53;
        QTest::newRow("copy of a missing file") << "file" << 53;
    }
    void itsFailuresCarryTheProgramsNumbers()
    {
        QFETCH(QString, guasto);
        QFETCH(int, numero);
        const QString archivio = m_folder->databasePath();
        QTemporaryDir dir;
        sqlite3 *altro = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(archivio).constData(), &altro,
                                 SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        if (guasto == "occupato")
            QCOMPARE(sqlite3_exec(altro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        core::setAttesaArchivio(100);
        int trovato = 0;
        try {
            if (guasto == "occupato")
                core::ArchivioBloccato bloccato(archivio);
            else if (guasto == "cartella")
                core::copiaDatabase(archivio, dir.filePath("manca/copia.mdb"));
            else
                core::preparaCopia(dir.filePath("manca.mdb"), dir.filePath("copia.mdb"));
        } catch (const core::errors::AppError &error) {
            trovato = error.number();
        }
        core::setAttesaArchivio(5000);
        sqlite3_exec(altro, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(altro);
        QCOMPARE(trovato, numero);
    }

    // Another program (here a plain SQLite connection, as the sqlite3 shell) with a write open:
    // the backup waits a bounded time for SQLite's own lock, then shows the in-use box with
    // nothing changed, and the other program's commit stays in the archive.
    void anotherProgramsOpenWriteIsNeverLost()
    {
        core::setAttesaArchivio(100);
        const services::FileSalvataggio f = services::fileSalvataggio();
        const qint64 count = dichiarazioni();
        {
            core::db::Connection other;
            other.openOrCreate(f.database);
            core::db::exec(other, "BEGIN IMMEDIATE");
            core::db::exec(other, "DELETE FROM [770Testa] WHERE [Key770] = 1");
            salvataggioRifiutatoInUso(*m_folder);
            core::db::exec(other, "COMMIT");
        }
        core::setAttesaArchivio(5000);
        QVERIFY(!QFile::exists(f.slotA));
        QVERIFY(!QFile::exists(f.compatto));
        QVERIFY(archivioIntegro(f.database, count - 1));
    }

    // While the backup works, from its first check to the rename, no other connection of any
    // program may begin a write: one that tries is refused as busy and knows it saved nothing.
    void theBackupHoldsSqlitesOwnLock()
    {
        const services::FileSalvataggio f = services::fileSalvataggio();
        QStringList refused;
        services::salvaFile(
            f,
            [&](int passo) {
                if (passo == 2)
                    core::chiudiDatabase(m_folder->archivio());
                sqlite3 *db = nullptr;
                QCOMPARE(sqlite3_open_v2(QFile::encodeName(f.database).constData(), &db,
                                         SQLITE_OPEN_READWRITE, nullptr),
                         SQLITE_OK);
                const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                if (rc == SQLITE_BUSY)
                    refused << QString::number(passo);
                else
                    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                sqlite3_close(db);
            },
            m_folder->archivio().segno());
        QCOMPARE(refused, QStringList({"2", "3", "4"}));
        m_folder->open();
    }

    void anotherInstanceLosesNothing_data()
    {
        // When the other instance opens the archive: before the backup (which is then refused
        // with the archive-in-use box), or while the backup runs (it waits for its end).
        QTest::addColumn<bool>("primaDelSalvataggio");
        QTest::newRow("open before the backup") << true;
        QTest::newRow("opening during the backup") << false;
    }
    void anotherInstanceLosesNothing()
    {
        QFETCH(bool, primaDelSalvataggio);
        const qint64 count = dichiarazioni();
        core::exec(m_folder->archivio(), "CREATE TABLE [scritture] ([valore] INTEGER)");
        const services::FileSalvataggio f = services::fileSalvataggio();
        AltraIstanza altra(f.database);
        if (primaDelSalvataggio) {
            altra.start();
            QTRY_VERIFY(altra.salvate() >= 5);
            salvataggioRifiutatoInUso(*m_folder);
            QVERIFY(!QFile::exists(f.slotA));
        } else {
            bool avviata = false;
            services::salvaFile(
                f,
                [&](int passo) {
                    if (passo == 2 && !avviata) {
                        altra.start();
                        avviata = true;
                    }
                    if (passo >= 2)
                        QThread::msleep(20); // time for the other instance to try
                },
                m_folder->archivio().segno());
            QVERIFY(avviata);
            QVERIFY(archivioIntegro(f.slotA, count));
        }
        const int primaDellaFine = altra.salvate();
        QTRY_VERIFY(altra.salvate() >= primaDellaFine + 5);
        altra.ferma();
        QCOMPARE(altra.errori(), QStringList());
        QCOMPARE(valoriInArchivio(f.database), altra.valoriSalvati());
        m_folder->open();
    }

    // Another workstation's backup holds the in-use mark alone while this one starts: a backup
    // that ends within SQLite's wait lets the start go on; one frozen half-way gets the in-use
    // words and the end of the program, never a start that waits for ever.
    void aStartWaitsForAnotherBackupOnlySoLong_data()
    {
        QTest::addColumn<int>("tieneMs");
        QTest::addColumn<bool>("apre");
        QTest::newRow("the backup ends within the wait") << 300 << true;
        QTest::newRow("a frozen backup") << 120000 << false;
    }
    void aStartWaitsForAnotherBackupOnlySoLong()
    {
        QFETCH(int, tieneMs);
        QFETCH(bool, apre);
        // This process holds its own folder's mark: the other workstation's archive is a copy,
        // which config.dat then names.
        QTemporaryDir dati;
        const QString archivio = dati.filePath("TelvaroDB.mdb");
        QVERIFY(QFile::copy(m_folder->databasePath(), archivio));
        scrivi(m_folder->file("config.dat"), ("  " + dati.path() + "\r\n").toUtf8());
        m_folder->close();
        testing::Child backup("tieniSegno", {archivio, QString::number(tieneMs)});
        QTRY_VERIFY(segnoTenutoAltrove(archivio));
        core::setAttesaArchivio(apre ? 5000 : 200);
        ScriptedUi ui;
        if (!apre)
            ui.expectMessage("Errore nr. 3186 L'archivio è in uso da un'altra postazione: "
                             "riprovare tra poco.");
        QCOMPARE(masterdata::apriArchivio(m_folder->archivio()), apre);
        core::setAttesaArchivio(5000);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.ended, !apre);
        QCOMPARE(m_folder->archivio().aperto(), apre);
        if (apre)
            QCOMPARE(backup.wait(), 0);
        core::chiudiDatabase(m_folder->archivio());
    }

    void killedBackupNeverLeavesADamagedFile()
    {
        // A backup killed at any moment leaves the archive whole, and every copy in place whole.
        m_folder->close();
        QTemporaryDir dir;
        const services::FileSalvataggio f = fileIn(dir.path());
        // A temporary folder of the test's own, which the backups in the children take too.
        QTemporaryDir temporanea;
        const QByteArray tmpdir = qgetenv("TMPDIR");
        const auto ripristina = qScopeGuard([&] { qputenv("TMPDIR", tmpdir); });
        qputenv("TMPDIR", QFile::encodeName(temporanea.path()));
        const int declarations = 400;
        synthetic::generaArchivio(f.database, declarations, 19);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(salvaInFiglio(f, -1), 0); // a whole run: how long the backup lasts here
        const qint64 lastsUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
        QRandomGenerator random(20161231);
        // Up to 20 kills, as many as a minute allows here (a loaded machine makes fewer).
        const int kills = testing::ripetiEntro(60000, 3, 20, [&](int run) {
            salvaInFiglio(f, random.bounded(lastsUs + lastsUs / 5));
            for (const QString &file : {f.database, f.compatto, f.slotA, f.slotB, f.slotC}) {
                if (file == f.database || QFile::exists(file))
                    QVERIFY2(archivioIntegro(file, declarations),
                             qPrintable(QStringLiteral("run %1: %2").arg(run).arg(file)));
            }
        });
        if (QTest::currentTestFailed())
            return;
        qInfo("%d kills of the backup", kills);
        QCOMPARE(salvaInFiglio(f, -1), 0);
        QCOMPARE(salvaInFiglio(f, -1), 0);
        for (const QString &file : {f.database, f.slotA, f.slotB, f.slotC})
            QVERIFY2(archivioIntegro(file, declarations), qPrintable(file));
        // What the killed runs left goes with the next run: the new files beside the archive and
        // the copies, and the compacted copies in the temporary folder.
        for (const QString &cartella : {dir.filePath("TelvaroDAT"), dir.filePath("Salvo")})
            QCOMPARE(QDir(cartella).entryList({".*"}, QDir::AllEntries | QDir::Hidden |
                                                          QDir::NoDotAndDotDot),
                     QStringList());
        QCOMPARE(QDir(temporanea.path()).entryList({"telvaro-*"}, QDir::AllEntries), QStringList());
    }
};

TELVARO_CHILD(salvaFile, salvaFileNelFiglio)
TELVARO_CHILD(piantaLink, piantaLinkNelFiglio)
TELVARO_CHILD(tieniSegno, tieniSegnoNelFiglio)
TELVARO_CHILD(apriComeUtente, testing::lavoraComeUtente)
TELVARO_TEST(tst_salvataggio)
#include "tst_salvataggio.moc"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/segnouso.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/giornali.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/archivioprova.h"
#include "support/altroutente.h"
#include "support/discopieno.h"
#include "support/giornaliprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// Holds the in-use mark of arguments[0] shared, as another workstation at work, until it is
// killed; as the OS user arguments[1] of group arguments[2] when they are given.
int tieniSegno(const QStringList &arguments)
{
    if (arguments.size() == 3 &&
        !testing::AltroUtente::diventa(arguments.value(1).toUInt(), arguments.value(2).toUInt()))
        return 4;
    core::SegnoUso segno(arguments.value(0));
    if (!segno.condiviso())
        return 2;
    ::sleep(600);
    return 0;
}
TELVARO_CHILD(tieniSegno, tieniSegno)

TELVARO_CHILD(apriComeUtente, testing::lavoraComeUtente)

// The in-use mark as the OS user arguments[1] of group arguments[2] sees it: 0 when another holds
// it (shared granted, alone refused), 1 when this user holds it alone, 2 when even sharing is
// refused, 3 when the archive cannot be reached at all.
int segnoComeUtente(const QStringList &arguments)
{
    if (!testing::AltroUtente::diventa(arguments.value(1).toUInt(), arguments.value(2).toUInt()))
        return 4;
    struct stat archivio = {};
    if (::stat(QFile::encodeName(arguments.value(0)).constData(), &archivio) != 0)
        return 3;
    core::SegnoUso segno(arguments.value(0));
    if (!segno.condiviso())
        return 2;
    return segno.esclusivo() ? 1 : 0;
}
TELVARO_CHILD(segnoComeUtente, segnoComeUtente)

// Puts `cosa` at `nome`, beside the archive `archivio`: "tubo" a named pipe, "nome" a second
// name of the archive, "zeri" 32 KB of zeros, "rado" a sparse file of 1 GB holding nothing.
void mettiAccanto(const QString &archivio, const QString &nome, const QString &cosa)
{
    const QByteArray file = QFile::encodeName(nome);
    if (cosa == "tubo") {
        QCOMPARE(::mkfifo(file.constData(), 0600), 0);
    } else if (cosa == "nome") {
        QCOMPARE(::link(QFile::encodeName(archivio).constData(), file.constData()), 0);
    } else if (cosa == "zeri") {
        testing::scriviFile(nome, QByteArray(8 * 4096, '\0'));
    } else {
        testing::scriviFile(nome, {});
        QCOMPARE(::truncate(file.constData(), off_t(1) << 30), 0);
    }
}

QString giornaleSpostato(const QString &archivio, const QString &suffisso)
{
    const QFileInfo info(archivio);
    const QStringList spostati = info.dir().entryList({info.fileName() + suffisso + ".estraneo-*"},
                                                      QDir::AllEntries | QDir::System);
    return spostati.size() == 1 ? info.dir().filePath(spostati.first()) : QString();
}

} // namespace

// What the opening of the archive does with what lies beside it: the journals SQLite would apply
// to it, and the in-use mark of the instances at work on it.
class TestAperturaArchivio : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
    QString m_archivio;

    static QString denominazione(core::Archivio &archivio)
    {
        return core::scalar(archivio, "SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1")
            .toString();
    }

private slots:
    // A sound archive with one declaration, closed.
    void init()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        m_folder->close();
        m_archivio = m_folder->databasePath();
        QFile::remove(m_archivio + "-uso");
    }
    void cleanup()
    {
        m_folder.reset();
        m_ui.reset();
    }

    // A journal that another database left beside the archive (copied in beside a backup put
    // in the archive's place) is never applied: the archive opens exactly as it was, and the
    // journal lies beside it under a name that says so, with all its bytes. A link in a
    // journal's place is moved aside as a link, unopened, its target untouched.
    void aForeignJournalIsMovedAsideUnapplied_data()
    {
        QTest::addColumn<QString>("suffisso");
        QTest::addColumn<bool>("collegamento");
        QTest::newRow("the WAL of another database") << "-wal" << false;
        QTest::newRow("the hot journal of another database") << "-journal" << false;
        QTest::newRow("a link to another database's WAL") << "-wal" << true;
    }
    void aForeignJournalIsMovedAsideUnapplied()
    {
        QFETCH(QString, suffisso);
        QFETCH(bool, collegamento);
        QTemporaryDir altrove;
        const QString altro = altrove.filePath("altro.mdb");
        const QByteArray giornale = suffisso == "-wal" ? testing::walDiUnAltroDatabase(altro)
                                                       : testing::journalDiUnAltroDatabase(altro);
        QVERIFY(giornale.size() > 4096);
        const QByteArray prima = testing::contenutoFile(m_archivio);
        if (collegamento) {
            testing::scriviFile(altrove.filePath("giornale"), giornale);
            QVERIFY(QFile::link(altrove.filePath("giornale"), m_archivio + suffisso));
        } else {
            testing::scriviFile(m_archivio + suffisso, giornale);
        }

        core::Archivio archivio;
        archivio.apri(m_archivio);
        QCOMPARE(denominazione(archivio), "ALFA SRL");
        const QString spostato = giornaleSpostato(m_archivio, suffisso);
        QVERIFY(!spostato.isEmpty());
        QCOMPARE(archivio.giornaliEstranei().size(), 1);
        QCOMPARE(archivio.giornaliEstranei().first().file, m_archivio + suffisso);
        QCOMPARE(archivio.giornaliEstranei().first().spostatoIn, spostato);
        QVERIFY(core::testoGiornaleEstraneo(archivio.giornaliEstranei().first())
                    .contains(m_archivio + suffisso + " accanto all'archivio " +
                              (collegamento ? "non è un file regolare" : "non è il suo giornale")));
        archivio.chiudi();
        QVERIFY(testing::contenutoFile(m_archivio) == prima);
        QVERIFY(!QFileInfo::exists(m_archivio + suffisso));
        QCOMPARE(QFileInfo(spostato).isSymLink(), collegamento);
        QVERIFY(testing::contenutoFile(spostato) == giornale);
        if (collegamento)
            QVERIFY(testing::contenutoFile(altrove.filePath("giornale")) == giornale);
    }

    // The archive's own journals are applied as SQLite applies them: the WAL of a writer killed
    // after its commit keeps what it committed, the hot journal of one killed mid-commit (its
    // pages already in the file) is rolled back whole.
    void theArchivesOwnJournalIsApplied_data()
    {
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("suffisso");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("its WAL, after a commit")
            << QStringList{"PRAGMA journal_mode = WAL", "PRAGMA wal_autocheckpoint = 0",
                           "UPDATE [770Testa] SET [Denominazione] = 'SCRITTA NEL WAL' "
                           "WHERE [Key770] = 1"}
            << "-wal"
            << "SCRITTA NEL WAL";
        QTest::newRow("its hot journal, mid-commit")
            << QStringList{"PRAGMA cache_size = 10", "BEGIN",
                           "UPDATE [770Testa] SET [Denominazione] = 'MAI CONFERMATA' "
                           "WHERE [Key770] = 1",
                           "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 4000) INSERT INTO [770Testa] ([Key770], [Denominazione]) "
                           "SELECT i, printf('%060d', i) FROM n"}
            << "-journal"
            << "ALFA SRL";
    }
    void theArchivesOwnJournalIsApplied()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, suffisso);
        QFETCH(QString, attesa);
        const QByteArray prima = testing::contenutoFile(m_archivio);
        const QMap<QString, QByteArray> lasciati =
            testing::fileDiUnoScrittoreUcciso(m_archivio, sql);
        QVERIFY(lasciati.value(suffisso).size() > 0);
        if (suffisso == "-journal") // the file already holds the half-written change
            QVERIFY(lasciati.value("") != prima);
        testing::rimettiFile(m_archivio, lasciati);

        core::Archivio archivio;
        archivio.apri(m_archivio);
        QCOMPARE(archivio.giornaliEstranei().size(), 0);
        QCOMPARE(denominazione(archivio), attesa);
        QCOMPARE(core::scalar(archivio, "SELECT COUNT(*) FROM [770Testa]").toInt(), 1);
        QCOMPARE(core::scalar(archivio, "PRAGMA integrity_check").toString(), "ok");
        archivio.chiudi();
        QVERIFY(giornaleSpostato(m_archivio, suffisso).isEmpty());
    }

    // A damaged archive is refused with its journals left as they are: which of them is its own
    // cannot be told, and none is applied.
    void aDamagedArchiveLeavesItsJournalsAlone()
    {
        testing::danneggiaTabella(m_archivio, "MsgCircolari");
        QTemporaryDir altrove;
        const QByteArray giornale = testing::walDiUnAltroDatabase(altrove.filePath("altro.mdb"));
        testing::scriviFile(m_archivio + "-wal", giornale);
        const QByteArray prima = testing::contenutoFile(m_archivio);

        core::Archivio archivio;
        QString detto;
        try {
            archivio.apri(m_archivio);
        } catch (const core::errors::AppError &errore) {
            detto = errore.description();
        }
        QVERIFY2(detto.startsWith("Archivio danneggiato: non supera il controllo di integrità né "
                                  "da solo né con TelvaroDB.mdb-wal"),
                 qPrintable(detto));
        QVERIFY(!archivio.aperto());
        QVERIFY(testing::contenutoFile(m_archivio) == prima);
        QVERIFY(testing::contenutoFile(m_archivio + "-wal") == giornale);
        QVERIFY(giornaleSpostato(m_archivio, "-wal").isEmpty());
        QVERIFY(!QFileInfo::exists(m_archivio + "-uso"));
    }

    // What SQLite would never apply, or would drop unread, is never opened or left to it: moved
    // aside and named. A pipe is never waited on, a second name of the archive never written
    // through, a zero-filled WAL or a sparse 1 GB journal never dropped unnamed.
    void whatIsNoJournalIsMovedAsideUnopened_data()
    {
        QTest::addColumn<QString>("suffisso");
        QTest::addColumn<QString>("cosa");
        QTest::addColumn<QString>("detto");
        QTest::newRow("a named pipe as -journal") << "-journal"
                                                  << "tubo"
                                                  << "non è un file regolare con un solo nome";
        QTest::newRow("a second name of the archive as -wal")
            << "-wal"
            << "nome"
            << "non è un file regolare con un solo nome";
        QTest::newRow("a zero-filled -wal") << "-wal"
                                            << "zeri"
                                            << "non comincia come un giornale";
        QTest::newRow("a sparse 1 GB -journal") << "-journal"
                                                << "rado"
                                                << "non comincia come un giornale";
    }
    void whatIsNoJournalIsMovedAsideUnopened()
    {
        QFETCH(QString, suffisso);
        QFETCH(QString, cosa);
        QFETCH(QString, detto);
        const QByteArray prima = testing::contenutoFile(m_archivio);
        mettiAccanto(m_archivio, m_archivio + suffisso, cosa);

        core::Archivio archivio;
        archivio.apri(m_archivio);
        QCOMPARE(denominazione(archivio), "ALFA SRL");
        QCOMPARE(archivio.giornaliEstranei().size(), 1);
        const QString spostato = giornaleSpostato(m_archivio, suffisso);
        QCOMPARE(archivio.giornaliEstranei().first().spostatoIn, spostato);
        const QString testo = core::testoGiornaleEstraneo(archivio.giornaliEstranei().first());
        QVERIFY2(testo.contains(m_archivio + suffisso + " accanto all'archivio " + detto),
                 qPrintable(testo));
        archivio.chiudi();
        QVERIFY(!QFileInfo::exists(m_archivio + suffisso));
        QVERIFY(testing::contenutoFile(m_archivio) == prima);
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(m_archivio).constData(), &info), 0);
        QCOMPARE(info.st_nlink, nlink_t(cosa == "nome" ? 2 : 1));
    }

    // The trial's temporary space follows what a journal really takes: the archive's own hot
    // journal, grown by a hole to 1 GB, is judged in a temporary folder of 32 MB and applied.
    void aSparseJournalIsJudgedInItsRealSize()
    {
        QTemporaryDir temporanea;
        testing::DiscoPieno piccolo(temporanea.path(), qint64(32) << 20);
        if (!piccolo.montato())
            QSKIP("no small file system can be mounted here");
        const QMap<QString, QByteArray> lasciati = testing::fileDiUnoScrittoreUcciso(
            m_archivio, {"PRAGMA cache_size = 10", "BEGIN",
                         "UPDATE [770Testa] SET [Denominazione] = 'MAI CONFERMATA' "
                         "WHERE [Key770] = 1",
                         "WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 4000) INSERT INTO [770Testa] ([Key770], [Denominazione]) "
                         "SELECT i, printf('%060d', i) FROM n"});
        testing::rimettiFile(m_archivio, lasciati);
        QCOMPARE(::truncate(QFile::encodeName(m_archivio + "-journal").constData(), off_t(1) << 30),
                 0);
        const QByteArray prima = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporanea.path()));
        const auto ripristina = qScopeGuard([&prima] { qputenv("TMPDIR", prima); });

        core::Archivio archivio;
        archivio.apri(m_archivio);
        QCOMPARE(archivio.giornaliEstranei().size(), 0);
        QCOMPARE(denominazione(archivio), "ALFA SRL");
        QCOMPARE(core::scalar(archivio, "SELECT COUNT(*) FROM [770Testa]").toInt(), 1);
    }

    // A journal that takes more than one of the archive's could is not tried: the archive is
    // refused, the file named and left as it is.
    void aJournalBeyondTheBoundIsRefused()
    {
        const qint64 limite = 2 * QFileInfo(m_archivio).size() + (qint64(64) << 20);
        testing::scriviFile(m_archivio + "-wal", QByteArray(limite + 4096, 'x'));
        core::Archivio archivio;
        QString errore;
        try {
            archivio.apri(m_archivio);
        } catch (const core::errors::AppError &e) {
            errore = e.description();
        }
        QVERIFY2(errore.startsWith("Il file " + m_archivio + "-wal accanto all'archivio occupa"),
                 qPrintable(errore));
        QVERIFY(!archivio.aperto());
        QCOMPARE(QFileInfo(m_archivio + "-wal").size(), limite + 4096);
        QVERIFY(core::SegnoUso(m_archivio).esclusivo());
    }

    // Names taken in advance, in any number, never keep a journal from being moved aside.
    void takenNamesNeverStopTheMoveAside()
    {
        QTemporaryDir altrove;
        testing::scriviFile(m_archivio + "-wal",
                            testing::walDiUnAltroDatabase(altrove.filePath("altro.mdb")));
        const QDateTime adesso = QDateTime::currentDateTime();
        for (int secondo = -2; secondo < 120; ++secondo) {
            const QString base =
                m_archivio + "-wal.estraneo-" + adesso.addSecs(secondo).toString("yyyyMMdd-HHmmss");
            for (const QString &nome : {base, base + "-1", base + "-2", base + "-999"})
                testing::scriviFile(nome, {});
        }

        core::Archivio archivio;
        archivio.apri(m_archivio);
        QCOMPARE(archivio.giornaliEstranei().size(), 1);
        QVERIFY(QFileInfo(archivio.giornaliEstranei().first().spostatoIn).size() > 0);
        QVERIFY(!QFileInfo::exists(m_archivio + "-wal"));
    }

    // While another workstation works on the archive, the journals beside it are judged all the
    // same: its own are left to SQLite (and one it would drop unread to its owner), but one that
    // would damage the archive, or is no journal at all, cannot be moved aside then: nothing is
    // opened or moved, and the refusal names it. A pipe does not hold the start.
    void anotherWorkstationAtWorkRefusesAForeignJournal_data()
    {
        QTest::addColumn<QString>("cosa");
        QTest::addColumn<bool>("rifiutato");
        QTest::newRow("the WAL of another database") << "wal" << true;
        QTest::newRow("a named pipe as -journal") << "tubo" << true;
        QTest::newRow("a second name of the archive as -wal") << "nome" << true;
        QTest::newRow("a zero-filled -wal") << "zeri" << false;
        QTest::newRow("the archive's own WAL") << "proprio" << false;
    }
    void anotherWorkstationAtWorkRefusesAForeignJournal()
    {
        QFETCH(QString, cosa);
        QFETCH(bool, rifiutato);
        QTemporaryDir altrove;
        const QString suffisso = cosa == "tubo" ? "-journal" : "-wal";
        if (cosa == "proprio")
            testing::rimettiFile(m_archivio, testing::fileDiUnoScrittoreUcciso(
                                                 m_archivio, {"PRAGMA journal_mode = WAL",
                                                              "PRAGMA wal_autocheckpoint = 0",
                                                              "UPDATE [770Testa] SET "
                                                              "[Denominazione] = 'NEL WAL'"}));
        else if (cosa == "wal")
            testing::scriviFile(m_archivio + suffisso,
                                testing::walDiUnAltroDatabase(altrove.filePath("altro.mdb")));
        else
            mettiAccanto(m_archivio, m_archivio + suffisso, cosa);
        const QByteArray prima = testing::contenutoFile(m_archivio);
        testing::Child altra("tieniSegno", {m_archivio});
        QTRY_VERIFY(!core::SegnoUso(m_archivio).esclusivo());

        core::Archivio archivio;
        QString errore;
        int numero = 0;
        try {
            archivio.apri(m_archivio);
        } catch (const core::errors::AppError &e) {
            errore = e.description();
            numero = e.number();
        }
        QCOMPARE(archivio.aperto(), !rifiutato);
        if (rifiutato) {
            QCOMPARE(numero, int(core::errors::CouldNotSaveLocked));
            QVERIFY2(errore.contains("TelvaroDB.mdb" + suffisso) &&
                         errore.contains("un'altra postazione sta lavorando sull'archivio"),
                     qPrintable(errore));
            QVERIFY(testing::contenutoFile(m_archivio) == prima);
        } else {
            QCOMPARE(denominazione(archivio), cosa == "proprio" ? "NEL WAL" : "ALFA SRL");
        }
        archivio.chiudi();
        QVERIFY(giornaleSpostato(m_archivio, suffisso).isEmpty());
        if (rifiutato)
            QVERIFY(QFileInfo::exists(m_archivio + suffisso));
    }

    // The mark is a lock on the archive file itself: whatever lies at the old mark's name (a
    // folder, a pipe, another user's private file) plays no part; a workstation holding it shared
    // keeps every other from being alone, and with none at work one is.
    void theMarkIsTheArchiveItself_data()
    {
        QTest::addColumn<QString>("vecchio");
        QTest::newRow("no old mark") << "";
        QTest::newRow("an old mark that is a folder") << "cartella";
        QTest::newRow("an old mark that is a named pipe") << "tubo";
    }
    void theMarkIsTheArchiveItself()
    {
        QFETCH(QString, vecchio);
        if (vecchio == "cartella")
            QVERIFY(QDir().mkdir(m_archivio + "-uso"));
        else if (vecchio == "tubo")
            mettiAccanto(m_archivio, m_archivio + "-uso", vecchio);

        {
            core::Archivio archivio;
            archivio.apri(m_archivio);
            QVERIFY(archivio.segno()->esclusivo());
            QVERIFY(archivio.segno()->condiviso());
            QVERIFY(!core::SegnoUso(m_archivio).esclusivo());
        }
        testing::Child altra("tieniSegno", {m_archivio});
        QTRY_VERIFY(!core::SegnoUso(m_archivio).esclusivo());
        core::Archivio archivio;
        archivio.apri(m_archivio);
        QVERIFY(!archivio.segno()->esclusivo());
        QCOMPARE(QFileInfo::exists(m_archivio + "-uso"), !vecchio.isEmpty());
    }

    // An office that shares the data folder with a group: the archive root's and the group's
    // (0660), and a private mark of an earlier version (0600, root's) beside it. A workstation of
    // another OS user, a member of the group, is seen by root's, and root's by it, whoever starts
    // first: neither can be alone while the other works.
    void aWorkstationOfAnotherUserIsSeen()
    {
        testing::AltroUtente imp1;
        if (!imp1.pronto())
            QSKIP(qPrintable(imp1.motivo));
        QVERIFY(imp1.condividi(m_folder->path(), m_folder->dataFolder(), m_archivio));
        const QStringList chi = imp1.argomenti(m_archivio);

        const int solo = testing::Child("segnoComeUtente", chi).wait();
        if (solo == 3)
            QSKIP("the temporary folder cannot be reached by another user here");
        QCOMPARE(solo, 1);
        {
            testing::Child lavora("apriComeUtente", chi);
            QTRY_VERIFY(!core::SegnoUso(m_archivio).esclusivo());
            core::Archivio root;
            root.apri(m_archivio);
            QVERIFY(!root.segno()->esclusivo());
        }
        core::Archivio root;
        root.apri(m_archivio);
        QCOMPARE(testing::Child("segnoComeUtente", chi).wait(), 0);
        root.chiudi();
    }

    // Nothing is made beside a file that is no archive (the archive a link to it), and a refused
    // opening holds no mark: another workstation can be alone at once.
    // A folder whose locks keep no one out, as a mount that forwards every lock through one
    // process (some network shares): each workstation would take itself for alone. The start
    // says so in the words of a folder that cannot hold the mark, and works on nothing.
    void locksThatKeepNoOneOutOpenNothing_data()
    {
        QTest::addColumn<QString>("cartella");
        QTest::newRow("locks of one process for every descriptor") << "processo";
        QTest::newRow("a mount that forwards every lock") << "bindfs";
    }
    void locksThatKeepNoOneOutOpenNothing()
    {
        QFETCH(QString, cartella);
        QString errore;
        int numero = 0;
        QString percorso = m_archivio;
        QTemporaryDir montaggio;
        const auto smonta = qScopeGuard([&] {
            if (percorso != m_archivio)
                ::umount2(QFile::encodeName(montaggio.path()).constData(), MNT_DETACH);
        });
        try {
            if (cartella == "processo") {
                // Locks that belong to the process and not to the descriptor: a second one of
                // the same process is never kept out.
                core::SegnoUso segno(m_archivio, [](int fd, short tipo) {
                    struct flock blocco = {};
                    blocco.l_type = tipo;
                    blocco.l_whence = SEEK_SET;
                    blocco.l_start = 0x40001000;
                    blocco.l_len = 1;
                    return ::fcntl(fd, F_SETLK, &blocco) == 0 ? 0 : errno;
                });
                if (!segno.condiviso())
                    throw segno.rifiuto();
            } else {
                QProcess bindfs;
                bindfs.start("bindfs", {"--multithreaded", "--enable-lock-forwarding",
                                        m_folder->dataFolder(), montaggio.path()});
                if (!bindfs.waitForFinished(30000) || bindfs.exitStatus() != QProcess::NormalExit ||
                    bindfs.exitCode() != 0)
                    QSKIP("bindfs cannot mount a folder here");
                percorso = montaggio.filePath(QFileInfo(m_archivio).fileName());
                core::Archivio archivio;
                archivio.apri(percorso);
            }
        } catch (const core::errors::AppError &e) {
            errore = e.description();
            numero = e.number();
        }
        QCOMPARE(numero, 75);
        QVERIFY2(errore.startsWith("Questa postazione non può segnare l'archivio ") &&
                     errore.contains("(i blocchi dei file di questa cartella non tengono fuori "
                                     "un secondo utente)"),
                 qPrintable(errore));
        // No mark is left for another workstation to see.
        QVERIFY(core::SegnoUso(m_archivio).esclusivo());
    }

    void aRefusedArchiveLeavesNoMark_data()
    {
        QTest::addColumn<QString>("archivio");
        QTest::addColumn<QString>("detto");
        QTest::newRow("a link to a text file") << "testo"
                                               << "il file non è un archivio";
        QTest::newRow("a link to an empty file") << "vuoto"
                                                 << "Impossibile trovare la tabella di input";
        QTest::newRow("an archive with a trigger")
            << "trigger"
            << "L'archivio contiene oggetti che il programma non prevede";
    }
    void aRefusedArchiveLeavesNoMark()
    {
        QFETCH(QString, archivio);
        QFETCH(QString, detto);
        QTemporaryDir altrove;
        QString percorso = m_archivio;
        QString reale = m_archivio;
        if (archivio == "trigger") {
            core::db::withFile(m_archivio, [](core::db::Connection &db) {
                core::db::exec(db, "CREATE TRIGGER [svuota] AFTER UPDATE ON [770Testa] BEGIN "
                                   "DELETE FROM [770SX]; END");
            });
        } else {
            reale = altrove.filePath("altro.txt");
            testing::scriviFile(reale,
                                archivio == "testo" ? QByteArray("SECRET-LINE-1\n") : QByteArray());
            percorso = m_folder->file("collegamento.mdb");
            QVERIFY(QFile::link(reale, percorso));
        }
        const QStringList prima = QDir(QFileInfo(reale).path()).entryList(QDir::AllEntries);

        core::Archivio aperto;
        QString errore;
        try {
            aperto.apri(percorso);
        } catch (const core::errors::AppError &e) {
            errore = e.description();
        }
        QVERIFY2(errore.contains(detto), qPrintable(errore));
        QCOMPARE(QDir(QFileInfo(reale).path()).entryList(QDir::AllEntries), prima);
        QVERIFY(core::SegnoUso(reale).esclusivo());
    }
};

TELVARO_TEST_GUILESS(TestAperturaArchivio)
#include "tst_aperturaarchivio.moc"

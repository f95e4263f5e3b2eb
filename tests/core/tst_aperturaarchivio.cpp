#include "core/archivio.h"
#include "core/connessione.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/giornali.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/archivioprova.h"
#include "support/giornaliprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

constexpr uid_t kNobody = 65534;

// The in-use mark as another user sees it: 0 when it counts as another workstation's (shared
// granted, alone refused), 1 when this user holds it alone, 2 when even sharing is refused, 3 when
// the archive cannot be reached at all. Root again at the end, to remove what the test process
// made before.
int segnoDaNobody(const QStringList &arguments)
{
    if (::setgroups(0, nullptr) != 0 || ::setegid(kNobody) != 0 || ::seteuid(kNobody) != 0)
        return 4;
    const auto root = [](int esito) { return ::seteuid(0) == 0 && ::setegid(0) == 0 ? esito : 4; };
    struct stat archivio = {};
    if (::stat(QFile::encodeName(arguments.value(0)).constData(), &archivio) != 0)
        return root(3);
    core::SegnoUso segno(arguments.value(0));
    if (!segno.condiviso())
        return root(2);
    return root(segno.esclusivo() ? 1 : 0);
}
TELVARO_CHILD(segnoDaNobody, segnoDaNobody)

// Another process holding the file `segno` shared until it is killed.
class TieneCondiviso
{
public:
    explicit TieneCondiviso(const QString &segno)
    {
        // The shell's own descriptor holds the lock, and the sleep it becomes keeps it.
        m_processo.start("sh", {"-c", "exec 9<\"$1\" && flock -s 9 && echo tenuto && exec sleep 60",
                                "sh", segno});
        m_processo.waitForReadyRead(20000);
    }
    ~TieneCondiviso()
    {
        m_processo.kill();
        m_processo.waitForFinished();
    }

private:
    QProcess m_processo;
};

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
        return archivio.scalar("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1")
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
    // journal's place is moved aside as a link, its target untouched.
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
                    .contains(m_archivio + suffisso +
                              " accanto all'archivio non è il suo "
                              "giornale"));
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
        QCOMPARE(archivio.scalar("SELECT COUNT(*) FROM [770Testa]").toInt(), 1);
        QCOMPARE(archivio.scalar("PRAGMA integrity_check").toString(), "ok");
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

    // While another instance holds the mark, the journals beside the archive are its work in
    // progress: they are neither judged nor moved.
    void anotherInstancesJournalIsLeftToIt()
    {
        QTemporaryDir altrove;
        testing::scriviFile(m_archivio + "-wal",
                            testing::walDiUnAltroDatabase(altrove.filePath("altro.mdb")));
        core::SegnoUso altra(m_archivio);
        QVERIFY(altra.condiviso());
        core::SegnoUso mia(m_archivio);
        QVERIFY(core::scartaGiornaliEstranei(mia).isEmpty());
        QVERIFY(QFileInfo::exists(m_archivio + "-wal"));
    }

    // A mark that cannot be opened or locked is another workstation's: the instance works
    // beside it (shared is granted) but is never alone. Nothing is made or locked through a link.
    void aMarkThatCannotBeHeldIsAnotherWorkstation_data()
    {
        QTest::addColumn<QString>("segno");
        QTest::newRow("a folder") << "cartella";
        QTest::newRow("a link to nowhere") << "collegamento";
        QTest::newRow("a named pipe") << "tubo";
    }
    void aMarkThatCannotBeHeldIsAnotherWorkstation()
    {
        QFETCH(QString, segno);
        const QString nome = m_archivio + "-uso";
        QTemporaryDir altrove;
        const QString bersaglio = altrove.filePath("bersaglio");
        if (segno == "cartella")
            QVERIFY(QDir().mkdir(nome));
        else if (segno == "collegamento")
            QVERIFY(QFile::link(bersaglio, nome));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(nome).constData(), 0600), 0);

        core::Archivio archivio;
        archivio.apri(m_archivio);
        QVERIFY(archivio.segno()->condiviso());
        QVERIFY(!archivio.segno()->esclusivo());
        QVERIFY(!core::SegnoUso(m_archivio).esclusivo());
        QVERIFY(!QFileInfo::exists(bersaglio));
        archivio.chiudi();
    }

    // Another user's private mark (made by an earlier version, 0600), held by a second process:
    // for a user who cannot open it, it is another workstation's.
    void anotherUsersPrivateMarkIsAnotherWorkstation()
    {
        QVERIFY(::chmod(QFile::encodeName(m_folder->path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_folder->dataFolder()).constData(), 0777) == 0);
        const QString segno = m_archivio + "-uso";
        const int fd = ::open(QFile::encodeName(segno).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(fd >= 0 && ::fchmod(fd, 0600) == 0);
        ::close(fd);
        TieneCondiviso altra(segno);
        testing::Child figlio("segnoDaNobody", {m_archivio});
        const int esito = figlio.wait();
        if (esito == 3)
            QSKIP("the temporary folder cannot be reached by another user here");
        QCOMPARE(esito, 0);
    }

    // The mark is made with the archive's own mode and group, so that every user who may write
    // the archive can hold it, alone when no one else does.
    void theMarkTakesTheArchivesPermissions()
    {
        QVERIFY(::chmod(QFile::encodeName(m_folder->path()).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_folder->dataFolder()).constData(), 0775) == 0);
        const QByteArray archivio = QFile::encodeName(m_archivio);
        QVERIFY(::chown(archivio.constData(), uid_t(-1), kNobody) == 0);
        QVERIFY(::chown(QFile::encodeName(m_folder->dataFolder()).constData(), uid_t(-1),
                        kNobody) == 0);
        QVERIFY(::chmod(archivio.constData(), 0660) == 0);
        {
            core::SegnoUso segno(m_archivio);
            QVERIFY(segno.condiviso());
        }
        struct stat info = {};
        QVERIFY(::stat(QFile::encodeName(m_archivio + "-uso").constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0660));
        QCOMPARE(info.st_gid, gid_t(kNobody));

        int esito = testing::Child("segnoDaNobody", {m_archivio}).wait();
        if (esito == 3)
            QSKIP("the temporary folder cannot be reached by another user here");
        QCOMPARE(esito, 1);
        TieneCondiviso altra(m_archivio + "-uso");
        QCOMPARE(testing::Child("segnoDaNobody", {m_archivio}).wait(), 0);
    }

    // Nothing is made beside a file that is no archive (the archive a link to it); a mark that
    // this opening made is removed when it refuses the archive, one that was there stays.
    void aRefusedArchiveLeavesNoMark_data()
    {
        QTest::addColumn<QString>("archivio");
        QTest::addColumn<bool>("segnoGiaLi");
        QTest::addColumn<QString>("detto");
        QTest::newRow("a link to a text file") << "testo" << false << "il file non è un archivio";
        QTest::newRow("a link to an empty file")
            << "vuoto" << false << "Impossibile trovare la tabella di input";
        QTest::newRow("an archive with a trigger")
            << "trigger" << false << "L'archivio contiene oggetti che il programma non prevede";
        QTest::newRow("an archive with a trigger, its mark already there")
            << "trigger" << true << "L'archivio contiene oggetti che il programma non prevede";
    }
    void aRefusedArchiveLeavesNoMark()
    {
        QFETCH(QString, archivio);
        QFETCH(bool, segnoGiaLi);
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
        if (segnoGiaLi)
            testing::scriviFile(reale + "-uso", {});

        core::Archivio aperto;
        QString errore;
        try {
            aperto.apri(percorso);
        } catch (const core::errors::AppError &e) {
            errore = e.description();
        }
        QVERIFY2(errore.contains(detto), qPrintable(errore));
        QCOMPARE(QFileInfo::exists(reale + "-uso"), segnoGiaLi);
        QVERIFY(!QFileInfo::exists(percorso + "-uso") || percorso == reale);
    }
};

TELVARO_TEST_GUILESS(TestAperturaArchivio)
#include "tst_aperturaarchivio.moc"

#include "core/database.h"
#include "core/db.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Esito
{
    int codice = -1;
    QString errori;
};

// Runs a tool of the build with its temporary files in `temporanei`.
Esito esegui(const QString &strumento, const QStringList &argomenti, const QString &temporanei)
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("TMPDIR", temporanei);
    processo.setProcessEnvironment(ambiente);
    processo.start(QStringLiteral(TELVARO_BINARY_DIR "/") + strumento, argomenti);
    processo.waitForFinished(120000);
    Esito esito;
    if (processo.exitStatus() == QProcess::NormalExit)
        esito.codice = processo.exitCode();
    esito.errori = QString::fromUtf8(processo.readAllStandardError());
    return esito;
}

} // namespace

// The tools `importa` and `fornitura` on archives they cannot use as asked.
class TestStrumenti : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    QTemporaryDir m_temporanei;

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        testing::impostaTesta(1, "rapLegaCodFisc", "RPPLGL70A01H501X");
    }
    void cleanup() { m_folder.reset(); }

    // An archive that cannot be opened leaves nothing in the temporary folder.
    void importaSenzaArchivioNonLasciaNulla()
    {
        const QString archivio = m_folder->file("rotto.mdb");
        QFile rotto(archivio);
        QVERIFY(rotto.open(QIODevice::WriteOnly));
        rotto.write(QByteArray(4096, 'x'));
        rotto.close();
        const QString file = m_folder->file("vuoto.txt");
        QFile vuoto(file);
        QVERIFY(vuoto.open(QIODevice::WriteOnly));
        vuoto.close();
        const Esito esito = esegui("importa", {archivio, file}, m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QCOMPARE(QDir(m_temporanei.path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    // The temporary folders that killed runs of `importa` left are removed by the next run: only
    // those named as a run names them, of a process that is gone, holding only what a run puts
    // there; the link to the archive goes, never the archive.
    void importaRimuoveCartelleOrfane()
    {
        QProcess finito;
        finito.start("sh", {"-c", "echo $$"});
        QVERIFY(finito.waitForFinished());
        const QString morto = QString::fromLatin1(finito.readAllStandardOutput()).trimmed();
        QVERIFY(!morto.isEmpty());
        const QDir temporanei(m_temporanei.path());
        const QString vero = temporanei.filePath("vero.mdb");
        QFile archivio(vero);
        QVERIFY(archivio.open(QIODevice::WriteOnly));
        archivio.write("archivio");
        archivio.close();
        const auto cartella = [&](const QString &nome, const QStringList &altri = {}) {
            QDir d(temporanei.filePath(nome));
            QVERIFY(d.mkpath("TelvaroDAT"));
            for (const QString &file :
                 QStringList{"config.dat", "TelvaroDAT/TelvaroDB.mdb-uso"} + altri) {
                QFile f(d.filePath(file));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            QVERIFY(QFile::link(vero, d.filePath("TelvaroDAT/TelvaroDB.mdb")));
        };
        const QString orfana = "importa-" + morto + "-abc123";
        const QString viva =
            "importa-" + QString::number(QCoreApplication::applicationPid()) + "-abc123";
        const QString conAltro = "importa-" + morto + "-def456";
        const QString altroNome = "importa-ghi789";
        cartella(orfana);
        cartella(viva);
        cartella(conAltro, {"TelvaroDAT/TelvaroDB.mdb-journal"});
        cartella(altroNome);

        const QString file = m_folder->file("vuoto.txt");
        QFile vuoto(file);
        QVERIFY(vuoto.open(QIODevice::WriteOnly));
        vuoto.close();
        const Esito esito = esegui("importa", {m_folder->databasePath(), file}, temporanei.path());
        QCOMPARE(esito.codice, 0);
        QStringList rimaste = temporanei.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        rimaste.sort();
        QStringList attese{conAltro, altroNome, viva, "vero.mdb"};
        attese.sort();
        QCOMPARE(rimaste, attese);
        QVERIFY(archivio.open(QIODevice::ReadOnly));
        QCOMPARE(archivio.readAll(), QByteArray("archivio"));
    }

    // A key that names no declaration is said so; a key beyond 32 bits is refused, not cut
    // down to another declaration's.
    void fornituraDiChiaviSbagliate()
    {
        const QString uscita = m_folder->file("uscita.text");
        Esito esito = esegui("fornitura", {m_folder->databasePath(), uscita, "--keys", "77"},
                             m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("Dichiarazione 77 non trovata"), qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));

        // 2^32 + 1 read as 32 bits is 1.
        testing::inserisciDichiarazione(2, 0, "09999999999", "S", "GRANDE SRL");
        core::db::exec(core::cnArchivio(),
                       "UPDATE [770Testa] SET [Key770] = 4294967297 WHERE [Key770] = 2");
        esito = esegui("fornitura",
                       {m_folder->databasePath(), uscita, "--intermediario", "RPPLGL70A01H501X"},
                       m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("La chiave 4294967297 della tabella 770Testa non è un "
                                       "numero di 32 bit."),
                 qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));
    }
};

TELVARO_TEST(TestStrumenti)
#include "tst_strumenti.moc"

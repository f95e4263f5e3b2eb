#include "core/database.h"
#include "core/db.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/archivioprova.h"
#include "support/testregistry.h"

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

    // A damaged archive (a page that no supply or import reads overwritten, as by a failing disk
    // or another archive's journal) is refused by both tools at their opening, with what
    // SQLite's check found, and left as it is.
    void archivioDanneggiatoRifiutato()
    {
        const QString fornitura = m_folder->file("fornitura.text");
        QCOMPARE(
            esegui("fornitura", {m_folder->databasePath(), fornitura}, m_temporanei.path()).codice,
            0);
        m_folder->close();
        testing::danneggiaTabella(m_folder->databasePath(), "MsgCircolari");
        QFile archivio(m_folder->databasePath());
        QVERIFY(archivio.open(QIODevice::ReadOnly));
        const QByteArray prima = archivio.readAll();
        archivio.close();

        const QList<std::pair<QString, QStringList>> strumenti{
            {"fornitura", {m_folder->databasePath(), m_folder->file("altra.text")}},
            {"importa", {m_folder->databasePath(), fornitura}}};
        for (const auto &[strumento, argomenti] : strumenti) {
            const Esito esito = esegui(strumento, argomenti, m_temporanei.path());
            QVERIFY2(esito.codice != 0, qPrintable(strumento));
            QVERIFY2(esito.errori.contains("Archivio danneggiato: "), qPrintable(esito.errori));
            QVERIFY(archivio.open(QIODevice::ReadOnly));
            QVERIFY2(archivio.readAll() == prima, qPrintable(strumento));
            archivio.close();
        }
    }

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
        QCOMPARE(QDir(m_temporanei.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                     QDir::Hidden),
                 QStringList{});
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
        esito = esegui("fornitura", {m_folder->databasePath(), uscita, "--intermediario",
                                     "RPPLGL70A01H501X"},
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

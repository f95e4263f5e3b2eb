/*
 * Tests the import of last year's archive into the archive of a program folder. The import covers
 * the intermediaries in last year's [770forn], the amounts in its [770SX] rows, the refusal of
 * views and of this year's own file, and the path check esistePercorso. init opens a fresh folder,
 * points the file-scope inProva at its archive so valore can query it, and creates last year's
 * file with three empty tables that each test fills. cleanup clears inProva before the folder is
 * destroyed, then fails the test if a queued message was never produced. Where checked, last
 * year's file is compared by hash before and after, so an import must only read it.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/schema.h"
#include "declaration/import/precedente.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

using namespace declaration::supply;

namespace {

// The messages go to the scripted user.
const declaration::Domande utente{platform::chiedi};

// The archive of the program folder that the test opened, which the helpers below read.
core::Archivio *inProva = nullptr;

// Returns the single value of a query on the archive under test; it dereferences inProva, so it
// can only run between init and cleanup.
QVariant valore(const QString &sql, const QVariantList &valori = {})
{
    return core::scalar(*inProva, sql, valori);
}

// SHA-256 of a file's whole content; a file that cannot be opened gives an empty array, so two
// unreadable files would compare equal.
QByteArray impronta(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

} // namespace

// Each private slot runs between init and cleanup, so every test starts from an empty program
// folder and an empty last year's file.
class TestPrecedente : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // Set before any test body runs, because valore reads the archive only through this
        // pointer.
        inProva = &m_folder->archivio();
        // Only a path string, kept so each test can reopen last year's file with withFile and hash
        // it.
        m_precedente = m_folder->file("precedente.mdb");
        // Last year's archive: its declarations and SX, and its own table of intermediaries.
        core::db::withFile(m_precedente, [](core::db::Connection &db) {
            core::db::exec(db,
                           "CREATE TABLE [770Testa] ([Key770] INTEGER, [CodFiscDichiarante] TEXT)");
            core::db::exec(db,
                           "CREATE TABLE [770SX] ([Key770] INTEGER, [Modulo] SMALLINT, "
                           "[SX004006] DOUBLE, [SX005006] DOUBLE, [SX006006] DOUBLE, [SX007006] "
                           "DOUBLE, [SX008006] DOUBLE, [SX009006] DOUBLE, [SX010006] DOUBLE)");
            // Last year's [770forn] has its own columns (CodFisc, NomeFor, CognFor), unlike this
            // year's TipForn, CodFiscIncaricato, FirmaIncaricato and Numiscrizcaf, so the import
            // must map one onto the other.
            core::db::exec(db, "CREATE TABLE [770forn] ([IdeForn] INTEGER, [CodFisc] TEXT, "
                               "[NomeFor] TEXT, [CognFor] TEXT)");
        });
    }
    void cleanup()
    {
        // Cleared first so that nothing reaches an archive that is being destroyed.
        inProva = nullptr;
        m_folder.reset();
        // Checked after the folder is gone: an expected message that no call produced fails the
        // test and prints what is still pending.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    // Matched by fiscal code; a CAF stays a CAF; new ones get the next key.
    void fornitori()
    {
        // This year's table starts with keys 1 and 7; last year's rows 3 and 4 share their fiscal
        // codes, row 5 is new, and row 0 has key zero.
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA");
        core::db::exec(core::connection(*inProva),
                       "INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato], "
                       "[FirmaIncaricato], [Numiscrizcaf]) VALUES (1, 'C', 'CAFCAF60A01F205Z', "
                       "'CAF NORD', '123'), (7, 'X', 'VRDLGU70A01H501Z', 'VECCHIA', '9')");
        core::db::withFile(m_precedente, [](core::db::Connection &db) {
            core::db::exec(
                db, "INSERT INTO [770forn] VALUES (3, 'CAFCAF60A01F205Z', 'MARIO', 'BIANCHI'), "
                    "(4, 'VRDLGU70A01H501Z', 'LUIGI', NULL), (5, 'NUOVO000A01H501Z', "
                    "'ANNA', 'NERI'), (0, 'ZERO0000A01H501Z', 'NO', 'NO')");
        });
        // The hash taken before the import must match the one taken after it, which proves the
        // import left last year's file untouched.
        const QByteArray prima = impronta(m_precedente);
        QVERIFY(declaration::supply::importaFornitoriPrecedenti(*inProva, m_precedente, utente));
        QCOMPARE(impronta(m_precedente), prima);
        // Returns the four columns of the row with that key as text; when no row has the key it
        // returns an empty list, so the comparison fails.
        auto riga = [](int ide) {
            core::db::Reader q =
                core::db::exec(core::connection(*inProva),
                               "SELECT [TipForn], [CodFiscIncaricato], [FirmaIncaricato], "
                               "[Numiscrizcaf] FROM [770forn] WHERE [IdeForn] = ?",
                               {ide});
            QStringList out;
            if (q.next())
                for (int i = 0; i < 4; ++i)
                    out << core::db::text(q.value(i));
            return out;
        };
        // Key 1 is matched by fiscal code: type C and registration 123 stay, and the signature
        // becomes name and surname joined by a space.
        QCOMPARE(riga(1), (QStringList{"C", "CAFCAF60A01F205Z", "MARIO BIANCHI", "123"}));
        // Key 7 is matched too: its type X becomes P, and since last year's surname is NULL the
        // old signature VECCHIA stays.
        QCOMPARE(riga(7), (QStringList{"P", "VRDLGU70A01H501Z", "VECCHIA", "9"}));
        // The unmatched code gets key 8, one past the highest key 7, with an empty registration
        // number.
        QCOMPARE(riga(8), (QStringList{"P", "NUOVO000A01H501Z", "ANNA NERI", ""}));
        // Three rows in all: last year's row with IdeForn 0 is not carried.
        QCOMPARE(valore("SELECT count(*) FROM [770forn]").toInt(), 3);
    }

    void credito_data()
    {
        QTest::addColumn<QVariantList>("importi");
        QTest::addColumn<QVariant>("atteso");
        // Gives the seven values SX004006 to SX010006 of last year's declaration 9: a goes to
        // SX004006, b to SX005006 and d to SX007006.
        auto sette = [](double a, double b = 0, double d = 0) {
            return QVariantList{a, b, 0.0, d, 0.0, 0.0, 0.0};
        };
        QTest::newRow("all zero leaves it") << sette(0) << QVariant();
        QTest::newRow("0 and SX5 5 stores 0") << sette(0, 5) << QVariant(0.0);
        QTest::newRow("120.50 with SX7 30") << sette(120.5, 0, 30) << QVariant(120.5);
        // 0.125 and 0.375 are both exact in binary, so this row and the next show that a half cent
        // goes to the even cent: 0.12 and 0.38.
        QTest::newRow("0.125 to 0.12") << sette(0.125) << QVariant(0.12);
        QTest::newRow("0.375 to 0.38") << sette(0.375) << QVariant(0.38);
    }
    void credito()
    {
        QFETCH(QVariantList, importi);
        QFETCH(QVariant, atteso);
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA");
        // Declaration 1 already has module 2, so the amount goes into that row; the final count of
        // one row shows that no module 1 was added.
        testing::inserisciModulo("770SX", 1, 2, {{"SX004006", 1.0}});
        core::db::withFile(m_precedente, [&](core::db::Connection &db) {
            // The keys differ (9 last year, 1 now), so the match is by fiscal code; row 10 matches
            // no declaration and adds nothing.
            core::db::exec(db, "INSERT INTO [770Testa] VALUES (9, '01234567890'), (10, 'NESSUNO')");
            core::db::exec(db,
                           "INSERT INTO [770SX] VALUES (9, 1, ?, ?, ?, ?, ?, ?, ?), "
                           "(10, 1, 5, 0, 0, 0, 0, 0, 0)",
                           importi);
        });
        QVERIFY(declaration::supply::importaCreditoSX(*inProva, m_precedente, utente));
        const QVariant letto = valore("SELECT [SX004002] FROM [770SX] WHERE [Key770] = 1");
        if (atteso.isNull())
            QVERIFY(letto.isNull());
        else
            QCOMPARE(letto.toDouble(), atteso.toDouble());
        QCOMPARE(valore("SELECT count(*) FROM [770SX]").toInt(), 1);
    }

    // A declaration without SX gets module 1 with the credit alone; a Null amount is a failure.
    void creditoNuovoModuloENull()
    {
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA");
        testing::inserisciDichiarazione(2, 0, "RSSMRA80A01H501U", "P", " ", "ROSSI", "MARIO");
        core::db::withFile(m_precedente, [&](core::db::Connection &db) {
            core::db::exec(db, "INSERT INTO [770Testa] VALUES (1, '01234567890'), "
                               "(2, 'RSSMRA80A01H501U')");
            core::db::exec(db, "INSERT INTO [770SX] VALUES (1, 1, 44.5, 0, 0, 0, 0, 0, 0), "
                               "(2, 1, 1, NULL, 0, 0, 0, 0, 0)");
        });
        // The call reports failure because of declaration 2's NULL, yet declaration 1 is still
        // written: one failing row does not undo the others.
        QVERIFY(!declaration::supply::importaCreditoSX(*inProva, m_precedente, utente));
        QCOMPARE(valore("SELECT [Modulo] FROM [770SX] WHERE [Key770] = 1").toInt(), 1);
        QCOMPARE(valore("SELECT [SX004002] FROM [770SX] WHERE [Key770] = 1").toDouble(), 44.5);
        // Only the amount is carried into the new module; its SX004006 stays Null.
        QVERIFY(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = 1").isNull());
        // Declaration 2, whose last year's row holds a NULL, gets no SX row at all.
        QCOMPARE(valore("SELECT count(*) FROM [770SX] WHERE [Key770] = 2").toInt(), 0);
        // Queued before the call; the message shown must contain this fragment, which includes the
        // missing file's name.
        m_ui->expectMessage("manca.mdb) non utilizzabile: ");
        QVERIFY(
            !declaration::supply::importaCreditoSX(*inProva, m_folder->file("manca.mdb"), utente));
    }

    // A crafted last year's archive: a view of 100,000 rows standing for its intermediaries, or
    // for its declarations, is refused by name before a row is read, and nothing is added.
    void vistaNelPrecedenteRifiutata_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::newRow("intermediaries") << "770forn";
        QTest::newRow("declarations") << "770Testa";
    }
    void vistaNelPrecedenteRifiutata()
    {
        QFETCH(QString, tabella);
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA");
        core::db::withFile(m_precedente, [&](core::db::Connection &db) {
            core::db::exec(db, QStringLiteral("DROP TABLE [%1]").arg(tabella));
            // The recursive view yields 100,000 rows whose columns fit both [770forn] and
            // [770Testa], so only refusing it by name stops it from being read.
            core::db::exec(
                db, QStringLiteral("CREATE VIEW [%1] AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                   "SELECT i + 1 FROM n WHERE i < 100000) SELECT i AS [IdeForn], "
                                   "i AS [Key770], printf('CF%014d', i) AS [CodFisc], "
                                   "'01234567890' AS [CodFiscDichiarante], 'A' AS [NomeFor], "
                                   "'B' AS [CognFor] FROM n")
                        .arg(tabella));
            // A real SX row is there, so the refusal of the credit import cannot come from an
            // empty table.
            core::db::exec(db, "INSERT INTO [770SX] VALUES (1, 1, 9, 0, 0, 0, 0, 0, 0)");
        });
        const QString rifiuto = QStringLiteral("vista '%1'").arg(tabella);
        m_ui->expectMessage(rifiuto);
        // Each import is refused whichever of the two tables is the view.
        QVERIFY(!declaration::supply::importaFornitoriPrecedenti(*inProva, m_precedente, utente));
        m_ui->expectMessage(rifiuto);
        QVERIFY(!declaration::supply::importaCreditoSX(*inProva, m_precedente, utente));
        // The refusal also names last year's path as given.
        QVERIFY2(m_ui->messages.last().text.contains(m_precedente),
                 qPrintable(m_ui->messages.last().text));
        QCOMPARE(valore("SELECT count(*) FROM [770forn]").toInt(), 0);
        QCOMPARE(valore("SELECT count(*) FROM [770SX]").toInt(), 0);
    }

    // Only what fits this year's columns is carried: a fiscal code longer than 16 characters is
    // not one; a signature longer than 50 leaves the signature out. Each fiscal code is added
    // once, however often last year's table holds it.
    void fornitoriNeiLimitiDelleColonne()
    {
        core::db::withFile(m_precedente, [](core::db::Connection &db) {
            core::db::exec(db,
                           "INSERT INTO [770forn] VALUES (1, 'TROPPOLUNGO0000000', 'A', 'B'), "
                           "(2, 'RSSMRA80A01H501U', ?, 'B'), (3, 'RSSMRA80A01H501U', NULL, "
                           "'C'), (4, 'BNCLRA80A41H501X', 'LAURA', 'BIANCHI')",
                           {QString(60, 'X')});
        });
        // Reports failure, yet the rows that fit are still written.
        QVERIFY(!declaration::supply::importaFornitoriPrecedenti(*inProva, m_precedente, utente));
        core::db::Reader q =
            core::db::exec(core::connection(*inProva),
                           "SELECT [IdeForn], [CodFiscIncaricato], "
                           "coalesce([FirmaIncaricato], '-') FROM [770forn] ORDER BY 1");
        QStringList righe;
        while (q.next())
            righe << QStringList{q.value(0).toString(), q.value(1).toString(),
                                 q.value(2).toString()}
                         .join(' ');
        // New keys start at 1 in an empty table; the duplicate row 3 neither adds a row nor
        // replaces row 2's missing signature.
        QCOMPARE(righe, (QStringList{"1 RSSMRA80A01H501U -", "2 BNCLRA80A41H501X LAURA BIANCHI"}));
    }

    // This year's archive given as last year's, however its path is written: nothing is read
    // from it, and each declaration's credit stays where it is.
    void archivioInUso_data()
    {
        QTest::addColumn<QString>("come");
        QTest::newRow("as it stands") << "stesso";
        QTest::newRow("relative") << "relativo";
        QTest::newRow("through ..") << "punti";
        QTest::newRow("through a link") << "collegamento";
    }
    void archivioInUso()
    {
        QFETCH(QString, come);
        const QString archivio = m_folder->databasePath();
        QString percorso = archivio;
        // Four spellings of this year's own file: the path as it stands, relative to the current
        // folder, through "/../" and "/./", and through a link.
        if (come == "relativo")
            percorso = QDir::current().relativeFilePath(archivio);
        else if (come == "punti")
            percorso = m_folder->dataFolder() + "/../" +
                       QFileInfo(m_folder->dataFolder()).fileName() + "/./TelvaroDB.mdb";
        else if (come == "collegamento")
            percorso = m_folder->file("anno2016.mdb");
        if (come == "collegamento")
            QVERIFY(QFile::link(archivio, percorso));
        // Each other spelling must differ as text and still exist, so only resolving it to the
        // same file can explain the refusal.
        if (come != "stesso")
            QVERIFY(percorso != archivio && QFileInfo::exists(percorso));
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA");
        testing::inserisciModulo("770SX", 1, 1, {{"SX004006", 250.0}});
        // The message repeats the path as the caller wrote it, not the resolved one.
        const QString rifiuto = QStringLiteral("Percorso archivio anno precedente (") + percorso +
                                QStringLiteral(") non valido: è l'archivio in uso!");
        m_ui->expectMessage(rifiuto);
        QVERIFY(!declaration::supply::importaCreditoSX(*inProva, percorso, utente));
        // This year's SX004006 holds 250, yet SX004002 stays Null because nothing was read.
        QVERIFY(valore("SELECT [SX004002] FROM [770SX] WHERE [Key770] = 1").isNull());
        m_ui->expectMessage(rifiuto);
        QVERIFY(!declaration::supply::importaFornitoriPrecedenti(*inProva, percorso, utente));
        QCOMPARE(m_ui->messages.last().style, 48);
        // Last year's own archive is read as before.
        QVERIFY(declaration::supply::importaCreditoSX(*inProva, m_precedente, utente));
    }

    void percorso()
    {
        // A folder counts as an existing path, and a file path padded with spaces is accepted.
        QVERIFY(declaration::supply::esistePercorso(m_folder->path()));
        QVERIFY(declaration::supply::esistePercorso(" " + m_precedente + " "));
        // A blank string and a missing file both give false.
        QVERIFY(!declaration::supply::esistePercorso("  "));
        QVERIFY(!declaration::supply::esistePercorso(m_folder->file("manca.mdb")));
    }

private:
    // The scripted user; each test queues the messages it expects here, and cleanup checks that
    // all of them were used.
    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Path of last year's file inside the program folder, set by init.
    QString m_precedente;
};

TELVARO_TEST_GUILESS(TestPrecedente)
#include "tst_precedente.moc"

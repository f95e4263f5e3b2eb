/*
 * Tests the checks that tell a declaration's state in the archive: whether it was processed, sent,
 * placed in a supply or has SX rows, how its stored flags and send number are read, and how the
 * prospetto boxes on its front page are updated. Every test function gets a fresh program folder
 * with the test archive built in init and dropped in cleanup, so tests that drop tables or lock
 * the archive leave nothing behind for the next one. Data-driven tests pair a _data method of rows
 * keyed by fixture declarations with a method that fetches each row and compares every check.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/storage/statodichiarazione.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/testregistry.h"

#include <QTest>

#include <memory>
#include <optional>

using namespace declaration::checks;
using namespace testing::fixture;

class TestStatoDichiarazione : public QObject
{
    Q_OBJECT

    // The archive that the test's folder opened.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    // The folder must be open before the test archive is built in it, and a new folder per test
    // function keeps dropped tables from reaching later tests.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
    }
    // Destroying the folder after each test function is what gives the next init a clean archive.
    void cleanup() { m_folder.reset(); }

    void supplyState_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<bool>("nonElab");
        QTest::addColumn<bool>("inTelematico");
        QTest::addColumn<bool>("sx");
        QTest::addColumn<bool>("nonInv");
        // Columns are in the order nonElab, inTelematico, sx, nonInv; the first two rows show that
        // being in a supply and being sent are separate states.
        QTest::newRow("sent supply") << qint32(AlfaPrimoInvio) << false << true << true << false;
        QTest::newRow("processed, not sent") << qint32(Rossi) << false << true << false << true;
        QTest::newRow("fiscal code changed after it entered the supply")
            << qint32(Gamma) << false << true << false << true;
        // A declaration in no supply can still have SX rows, so esisteSX is not tied to the supply
        // state.
        QTest::newRow("in no supply") << qint32(AlfaSecondoInvio) << true << false << true << true;
        // Key 0 and a key with no declaration both read as not processed, not sent, in no supply
        // and without SX.
        QTest::newRow("key 0") << 0 << true << false << false << true;
        QTest::newRow("missing declaration") << 999 << true << false << false << true;
    }
    void supplyState()
    {
        QFETCH(qint32, key);
        QFETCH(bool, nonElab);
        QFETCH(bool, inTelematico);
        QFETCH(bool, sx);
        QFETCH(bool, nonInv);
        // All four checks run on the same key, so each row pins the combination and not just one
        // answer.
        QCOMPARE(nonElaborato(archivio(), key), nonElab);
        QCOMPARE(nonInviato(archivio(), key), nonInv);
        QCOMPARE(giaInTelematico(archivio(), key), inTelematico);
        QCOMPARE(esisteSX(archivio(), key), sx);
    }

    void supplyWithoutProcessingDateDoesNotBlock()
    {
        // Clearing the processing date of the supply header leaves the declaration in the supply
        // but makes it count as not processed.
        core::exec(
            archivio(),
            "UPDATE [TelematicoTestata] SET [dataelaborazione] = NULL WHERE [keyTestata] = ?",
            {FornituraElaborata});
        QVERIFY(nonElaborato(archivio(), Rossi));
        QVERIFY(giaInTelematico(archivio(), Rossi));
    }

    // A read that fails passes on: whether SX rows exist decides whether SX is computed again
    // after a save, and whether a declaration is in a supply guards its filed lines.
    void failedReads()
    {
        // Both tables are dropped so that each of the two reads below fails on its own table
        // instead of returning false.
        core::exec(archivio(), "DROP TABLE [770SX]");
        core::exec(archivio(), "DROP TABLE [TelematicoDettaglio]");
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, esisteSX(archivio(), AlfaPrimoInvio));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 giaInTelematico(archivio(), AlfaPrimoInvio));
    }

    // A guard that cannot be read never answers "allowed": the caller refuses and shows why.
    void guardsThatCannotBeReadRefuse_data()
    {
        QTest::addColumn<QString>("guasto");
        QTest::newRow("supply table missing") << "tabella";
        QTest::newRow("archive held by another workstation") << "postazione";
    }
    void guardsThatCannotBeReadRefuse()
    {
        QFETCH(QString, guasto);
        // The archive wait is global, so it is saved here and restored at the end.
        const int attesa = core::attesaArchivio();
        std::optional<testing::AltraPostazione> altra;
        if (guasto == "tabella") {
            core::exec(archivio(), "DROP TABLE [TelematicoDettaglio]");
        } else {
            // A short wait makes the read give up quickly once the other workstation holds the
            // archive.
            core::setAttesaArchivio(50);
            altra.emplace();
            // An exclusive transaction on a second connection keeps this connection from reading.
            altra->esegui("BEGIN EXCLUSIVE");
        }
        // Both keys must raise instead of answering, so a refusal does not depend on which
        // declaration is asked about.
        for (const qint32 key : {qint32(AlfaSecondoInvio), qint32(Bianchi)}) {
            QVERIFY_THROWS_EXCEPTION(core::errors::DbError, nonElaborato(archivio(), key));
            QVERIFY_THROWS_EXCEPTION(core::errors::DbError, nonInviato(archivio(), key));
        }
        // The other workstation is released before the wait is restored, so its lock is gone
        // before later tests run.
        altra.reset();
        core::setAttesaArchivio(attesa);
    }

    void impegnoTrasmDi_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("impegno");
        // Digits are returned as their number, 3 included; empty, blank, Null and non-numeric
        // values all give 0.
        QTest::newRow("1") << QVariant("1") << 1;
        QTest::newRow("2") << QVariant("2") << 2;
        QTest::newRow("invalid 3 is passed on") << QVariant("3") << 3;
        QTest::newRow("0") << QVariant("0") << 0;
        QTest::newRow("empty") << QVariant("") << 0;
        QTest::newRow("blank") << QVariant(" ") << 0;
        QTest::newRow("Null") << QVariant() << 0;
        QTest::newRow("not a number") << QVariant("X") << 0;
    }
    void impegnoTrasmDi()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, impegno);
        testing::impostaTesta(AlfaPrimoInvio, "impegnotrasm", stored);
        // The value is read back from the column exactly as stored and handed to the parser, so
        // the test covers what the archive returns for each kind of value.
        QCOMPARE(declaration::checks::impegnoTrasmDi(core::scalar(
                     archivio(), "SELECT [impegnotrasm] FROM [770Testa] WHERE [Key770] = ?",
                     {AlfaPrimoInvio})),
                 impegno);
    }

    void impegnoOfAMissingDeclarationIsNotGiven()
    {
        // A Null value, with no row behind it, gives 0.
        QCOMPARE(declaration::checks::impegnoTrasmDi(QVariant()), 0);
    }

    void correttivaIntegrativaDi_data()
    {
        QTest::addColumn<QVariant>("correttiva");
        QTest::addColumn<QVariant>("integrativa");
        QTest::addColumn<bool>("risultato");
        QTest::addColumn<int>("flag0");
        QTest::addColumn<int>("flag1");
        QTest::newRow("integrative only") << QVariant(0) << QVariant(1) << true << 0 << 1;
        QTest::newRow("corrective only") << QVariant(1) << QVariant(0) << true << 1 << 0;
        QTest::newRow("neither") << QVariant(0) << QVariant(0) << false << 0 << 0;
        // Null flags count as not set, so the result is false and both flags are 0.
        QTest::newRow("Null counts as not set") << QVariant() << QVariant() << false << 0 << 0;
    }
    void correttivaIntegrativaDi()
    {
        QFETCH(QVariant, correttiva);
        QFETCH(QVariant, integrativa);
        QFETCH(bool, risultato);
        QFETCH(int, flag0);
        QFETCH(int, flag1);
        testing::impostaTesta(AlfaSecondoInvio, "DichiarCorrett", correttiva);
        testing::impostaTesta(AlfaSecondoInvio, "DichiarIntegr", integrativa);
        core::db::Reader riga = core::exec(archivio(),
                                           "SELECT [DichiarCorrett], [DichiarIntegr] FROM "
                                           "[770Testa] WHERE [Key770] = ?",
                                           {AlfaSecondoInvio});
        QVERIFY(riga.next());
        // Both flags start at 7, so the comparison below proves the function writes both of them
        // even when it returns false.
        std::array<int, 2> flags{7, 7};
        QCOMPARE(declaration::checks::correttivaIntegrativaDi(riga.value(0), riga.value(1), flags),
                 risultato);
        QCOMPARE(flags, (std::array<int, 2>{flag0, flag1}));
    }

    void leggiNumeroInvio()
    {
        // A declaration with no send number on record reads 0, while a missing declaration reads
        // -1, so callers can tell the two apart.
        QCOMPARE(declaration::checks::leggiNumeroInvio(archivio(), AlfaPrimoInvio), 0);
        QCOMPARE(declaration::checks::leggiNumeroInvio(archivio(), AlfaSecondoInvio), 1);
        QCOMPARE(declaration::checks::leggiNumeroInvio(archivio(), 999), -1);
    }

    void unhandledReadsReachTheCaller()
    {
        // Without the header table the read raises instead of returning -1.
        core::exec(archivio(), "DROP TABLE [770Testa]");
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::checks::leggiNumeroInvio(archivio(), AlfaPrimoInvio));
    }

    void aggiornaCaselleProspetti_data()
    {
        QTest::addColumn<qint32>("key");
        // Each list holds the four boxes in the order ST, SV, SX, SY, as stored strings "1" or
        // "0".
        QTest::addColumn<QStringList>("caselle"); // ST, SV, SX, SY
        QTest::newRow("every prospetto")
            << qint32(AlfaPrimoInvio) << QStringList{"1", "1", "1", "1"};
        QTest::newRow("ST Regioni only sets ST")
            << qint32(Rossi) << QStringList{"1", "0", "0", "0"};
        QTest::newRow("no module") << qint32(Bianchi) << QStringList{"0", "0", "0", "0"};
    }
    void aggiornaCaselleProspetti()
    {
        QFETCH(qint32, key);
        QFETCH(QStringList, caselle);
        QVERIFY(declaration::checks::aggiornaCaselleProspetti(archivio(), key));
        QCOMPARE(caselleDi(key), caselle);
    }

    // The boxes are set at every opening of the front page, mostly to what they hold: the
    // listeners hear only of a box that changed, once it is written.
    void caselleToldOnlyWhenChanged()
    {
        QList<QStringList> udite;
        QObject ascolto;
        // The lambda collects the table lists from each cambiato signal; tying it to ascolto ends
        // the connection when ascolto goes out of scope.
        connect(&archivio(), &core::Archivio::cambiato, &ascolto,
                [&](const QStringList &tabelle) { udite << tabelle; });
        QVERIFY(declaration::checks::aggiornaCaselleProspetti(archivio(), Rossi));
        // The first update changes a box on Rossi's header, so exactly one signal arrives, naming
        // only 770Testa.
        QCOMPARE(udite, QList<QStringList>{{"770Testa"}});
        // Running it again writes the same values, so no further signal is sent and the boxes stay
        // as set.
        QVERIFY(declaration::checks::aggiornaCaselleProspetti(archivio(), Rossi));
        QCOMPARE(udite.size(), 1);
        QCOMPARE(caselleDi(Rossi), (QStringList{"1", "0", "0", "0"}));
    }

    void caselleStopAtTheFirstFailure()
    {
        // Dropping the SV table makes the SV step fail after ST is written, so the update returns
        // false and the later boxes keep the values they held before, read here as "X".
        core::exec(archivio(), "DROP TABLE [770SVcomuni]");
        QVERIFY(!declaration::checks::aggiornaCaselleProspetti(archivio(), AlfaPrimoInvio));
        QCOMPARE(caselleDi(AlfaPrimoInvio), (QStringList{"1", "X", "X", "X"}));
    }

private:
    // Reads the four prospetto boxes of one header as strings in ST, SV, SX, SY order; the list is
    // empty when no header has that key.
    QStringList caselleDi(qint32 key)
    {
        core::db::Reader q =
            core::exec(archivio(),
                       "SELECT [CasellaProspettoST], [CasellaProspettoSV], "
                       "[CasellaProspettoSX], [CasellaProspettoSY] FROM [770Testa] "
                       "WHERE [Key770] = ?",
                       {key});
        QStringList result;
        if (q.next()) {
            for (int i = 0; i < 4; ++i)
                result << q.value(i).toString();
        }
        return result;
    }

    // Owns the folder whose archive every test uses; it is created in init and reset in cleanup.
    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST_GUILESS(TestStatoDichiarazione)
#include "tst_statodichiarazione.moc"

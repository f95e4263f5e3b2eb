/*
 * Exercises the SX computation on a fresh archive per test. calcolaDifferenze fills one entry per
 * ST or SV line from the stored modules, totaleDifferenze sums the positive entries rounded to
 * cents, and calcolaSX weighs that total against the lowest SX module, asks the scripted user
 * whether to force SX1 column 3 and whether to refund a credit, then writes. chiediSX and scriviSX
 * are its asking and writing halves, with the answers passed in RisposteSX. Rows are stored with
 * inserisciModuloRiparato and read back with rigaSX, or with cellaSulFile through a second
 * connection to see what was committed.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/sx/calcolosx.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

#include <cstring>
#include <memory>

using namespace declaration::sx;
using testing::inserisciDichiarazione;
using testing::inserisciModuloRiparato;

namespace {

// The questions go to the scripted user.
const declaration::Domande utente{platform::chiedi};

// Forza is a fragment of the difference question's text; forcingNoKeepsColumn3 expects it alone,
// as other tests expect only the name or the amount in brackets.
const QString Forza = QStringLiteral("è stata trovata una differenza");
const QString Rimborso = QStringLiteral("è stato trovato un importo a credito");

// One SX module's stored amounts, by cell.
QVariantMap rigaSX(const core::Archivio &archivio, qint32 key, int modulo)
{
    core::db::Reader q = core::exec(
        archivio, "SELECT * FROM [770SX] WHERE [Key770] = ? AND [Modulo] = ?", {key, modulo});
    QVariantMap celle;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            celle.insert(q.record().fieldName(i), q.value(i));
    return celle;
}

// A cell as another connection sees it: what the run has committed to the file.
double cellaSulFile(const QString &path, qint32 key, const QString &cella)
{
    // Left at -1 only if the callback never assigns it.
    double valore = -1;
    core::db::withFile(path, [&](core::db::Connection &cn) {
        // Read through the separate connection that withFile opens on the database file, ordered
        // by module so that with several modules the lowest comes first.
        valore = core::db::scalar(cn,
                                  "SELECT [" + cella +
                                      "] FROM [770SX] WHERE [Key770] = ? "
                                      "ORDER BY [Modulo]",
                                  {key})
                     .toDouble();
    });
    return valore;
}

} // namespace

class TestCalcoloSX : public QObject
{
    Q_OBJECT

    // The archive that the test's folder opened.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    void init()
    {
        // Each test gets its own program folder and archive, dropped again in cleanup, so no rows
        // carry over. Declaration 1 is a company named "ALFA SRL" in the messages; declaration 2 a
        // person named "ROSSI MARIO", surname first.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        inserisciDichiarazione(2, 0, "RSSMRA80A01H501U", "P", " ", "ROSSI", "MARIO");
    }
    void cleanup() { m_folder.reset(); }

    // --- Differences ---------------------------------------------------------------------------

    void differenze_data()
    {
        // Rows: "table|module|cell=value,cell=value"; expected: "entry=difference".
        QTest::addColumn<QStringList>("righe");
        QTest::addColumn<QStringList>("attese");
        QTest::newRow("totals over all modules before the difference")
            << QStringList{"770STerario|1|ST002007=100", "770STerario|2|ST002002=100"}
            << QStringList{"0=0"};
        // 70 paid - 100 withheld + 30 in column 006 = 0.
        QTest::newRow("column 006 added on ST Erario")
            << QStringList{"770STerario|1|ST002002=100,ST002006=30,ST002007=70"}
            << QStringList{"0=0"};
        QTest::newRow("column 006 subtracted on ST Regioni")
            << QStringList{"770STregioni|1|ST014002=100,ST014006=30,ST014007=70"}
            << QStringList{"12=-60"};
        QTest::newRow("column 006 added on SV")
            << QStringList{"770SVcomuni|1|SV013002=100,SV013006=30,SV013007=70"}
            << QStringList{"35=0"};
        QTest::newRow("interest lowers the difference")
            << QStringList{"770STerario|1|ST013002=100,ST013007=105,ST013008=5"}
            << QStringList{"11=0"};
        QTest::newRow("paid without withholding counts")
            << QStringList{"770SVcomuni|1|SV002007=50"} << QStringList{"24=50"};
        QTest::newRow("each prospetto up to its own last module")
            << QStringList{"770STerario|1|ST003007=1", "770STregioni|1|ST025007=10",
                           "770STregioni|2|ST025007=20", "770STregioni|3|ST025007=30"}
            << QStringList{"1=1", "23=60"};
        // A missing module 2 does not stop the sum: 7.5 + 2.5 = 10 on entry 3.
        QTest::newRow("modules 1 and 3, gap between")
            << QStringList{"770STerario|1|ST005007=7.5", "770STerario|3|ST005007=2.5"}
            << QStringList{"3=10"};
        // Module 2 alone, with no ST module at all: 0 paid - 40 withheld = -40 on entry 29.
        QTest::newRow("SV without ST")
            << QStringList{"770SVcomuni|2|SV007002=40"} << QStringList{"29=-40"};
        QTest::newRow("no modules") << QStringList{} << QStringList{};
    }
    void differenze()
    {
        QFETCH(QStringList, righe);
        QFETCH(QStringList, attese);
        // Each row "table|module|cells" becomes one module of declaration 1; each cell's value is
        // the text after its first '=', read as a double.
        for (const QString &riga : righe) {
            const QStringList parti = riga.split('|');
            QVariantMap celle;
            for (const QString &cella : parti.at(2).split(','))
                celle.insert(cella.section('=', 0, 0), cella.section('=', 1).toDouble());
            inserisciModuloRiparato(parti.at(0), 1, parti.at(1).toInt(), celle);
        }
        // Another declaration's amounts never reach this one.
        inserisciModuloRiparato("770STerario", 2, 1, {{"ST002007", 999.0}});

        // Entries not named in the expected list stay 0, so the comparison also checks that every
        // other entry was cleared.
        declaration::sx::Differenze atteso{};
        for (const QString &voce : attese)
            atteso[voce.section('=', 0, 0).toInt()] = voce.section('=', 1).toDouble();
        declaration::sx::Differenze differenze;
        differenze.fill(12345); // what the array held before does not matter
        QVERIFY(declaration::sx::calcolaDifferenze(archivio(), 1, differenze));
        QCOMPARE(differenze, atteso);
        // The second call, on an array already holding the result, must give the same values, so
        // calcolaDifferenze cannot add onto what the array holds.
        QVERIFY(declaration::sx::calcolaDifferenze(archivio(), 1, differenze));
        QCOMPARE(differenze, atteso);
    }

    void nullAmountFailsAndLeavesZeros()
    {
        inserisciModuloRiparato("770STerario", 1, 1, {{"ST002007", 100.0}});
        inserisciModuloRiparato("770STregioni", 1, 1, {{"ST020008", QVariant()}});
        declaration::sx::Differenze differenze;
        differenze.fill(1);
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError,
                                 declaration::sx::calcolaDifferenze(archivio(), 1, differenze));
        QCOMPARE(differenze, declaration::sx::Differenze{});
    }

    void totaleDifferenze_data()
    {
        QTest::addColumn<QList<double>>("entries");
        QTest::addColumn<double>("totale");
        // Only positive entries are summed: 50 + 0.1 = 50.1 with the -60 dropped; 0.125 rounds to
        // 0.12, the even cent.
        QTest::newRow("negatives count nowhere") << QList<double>{50, -60, 0.1} << 50.1;
        QTest::newRow("all zero or negative") << QList<double>{0, -1} << 0.0;
        QTest::newRow("rounded half to even") << QList<double>{0.125} << 0.12;
    }
    void totaleDifferenze()
    {
        QFETCH(QList<double>, entries);
        QFETCH(double, totale);
        declaration::sx::Differenze differenze{};
        // Entries fill from index 0; the rest of the zero-initialised array stays 0.
        std::copy(entries.cbegin(), entries.cend(), differenze.begin());
        QCOMPARE(declaration::sx::totaleDifferenze(differenze), totale);
    }

    // The total is the very double that rounding its sum to cents gives, not only a near one:
    // amounts already in cents, binary tails, halves, large amounts.
    void totaleDifferenzeExactlyRounded_data()
    {
        // Rows give only the entries; the expected total is computed from them in the test itself.
        QTest::addColumn<QList<double>>("entries");
        QTest::newRow("cents") << QList<double>{1234567.89, 0.01};
        QTest::newRow("binary tail") << QList<double>{0.1, 0.2};
        QTest::newRow("binary half") << QList<double>{2.675};
        QTest::newRow("half cent") << QList<double>{0.005, 1.015};
        // Thirty-six entries of 0.07, so the array holds at least 36, and the binary tails of 36
        // additions must still round to the same double.
        QTest::newRow("many lines") << QList<double>(36, 0.07);
        QTest::newRow("large") << QList<double>{99999999999.99, 0.01};
        // -0.0 is not > 0, so the reference sum stays +0.0; the byte comparison tells -0.0 from
        // +0.0, so the total must be exactly the rounded +0.0.
        QTest::newRow("nothing") << QList<double>{-0.0};
    }
    void totaleDifferenzeExactlyRounded()
    {
        QFETCH(QList<double>, entries);
        declaration::sx::Differenze differenze{};
        std::copy(entries.cbegin(), entries.cend(), differenze.begin());
        double somma = 0;
        // Reference sum: strictly positive entries in index order, then rounded with
        // core::values::roundAmount.
        for (double d : differenze)
            if (d > 0)
                somma += d;
        const double totale = declaration::sx::totaleDifferenze(differenze);
        const double atteso = core::values::roundAmount(somma);
        // memcmp compares the bytes, so a total off by one unit in the last place fails where
        // QCOMPARE's fuzzy double comparison would pass; the message prints both with 17
        // significant digits.
        QVERIFY2(std::memcmp(&totale, &atteso, sizeof totale) == 0,
                 qPrintable(QString::number(totale, 'g', 17) +
                            " != " + QString::number(atteso, 'g', 17)));
    }

    // --- SX computation ------------------------------------------------------------------------

    void forcingYes()
    {
        // 150 paid on ST Erario line 2 with nothing withheld; ST Regioni 150 paid, 20 in column 006
        // (subtracted) and 100 withheld: 30. Total 180.
        inserisciModuloRiparato("770STerario", 1, 1, {{"ST002007", 150.0}});
        inserisciModuloRiparato("770STregioni", 1, 1,
                                {{"ST014002", 100.0}, {"ST014006", 20.0}, {"ST014007", 150.0}});
        inserisciModuloRiparato("770SX", 1, 1,
                                {{"SX001001", 10.0},
                                 {"SX001003", 5.0},
                                 {"SX004002", 20.0},
                                 {"SX004004", 50.0},
                                 {"SX004007", 99.0},
                                 {"SX047004", 7.0}});
        testing::ScriptedUi ui;
        // SX1 column 3 holds 5, not the 180 total, so the forcing question comes first; Yes stores
        // 180.
        ui.expectMessage("Per \"ALFA SRL\" è stata trovata una differenza tra l'importi ritenuti "
                         "e versati (Quadri ST Erario/Regioni)!\r\nVuoi forzare il quadro SX con "
                         "l'importo calcolato (180,00)?",
                         platform::vbYes);
        // 160 = 190 - 50 + 20, from SX4 columns 3, 4 and 2; answering No keeps it in compensation.
        ui.expectMessage("Per \"ALFA SRL\" è stato trovato un importo a credito in SX4 colonna 6 "
                         "(160,00)\r\nil quale è riportato in compensazione. Vuoi invece "
                         "chiederne il rimborso?",
                         platform::vbNo);
        QVERIFY(declaration::sx::calcolaSX(archivio(), 1, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Both questions must be shown with style 292.
        QCOMPARE(ui.messages.at(0).style, 292);
        QCOMPARE(ui.messages.at(1).style, 292);
        const QVariantMap sx = rigaSX(archivio(), 1, 1);
        QCOMPARE(sx["SX001003"].toDouble(), 180.0);
        // SX4 column 3 is SX1 column 1 plus the forced SX1 column 3: 10 + 180.
        QCOMPARE(sx["SX004003"].toDouble(), 190.0);
        // The No leaves the 160 credit in SX4 column 6.
        QCOMPARE(sx["SX004006"].toDouble(), 160.0);
        QCOMPARE(sx["SX004007"].toDouble(), 0.0); // the stored refund gives way
        // SX32 column 2 repeats the compensated credit.
        QCOMPARE(sx["SX032002"].toDouble(), 160.0);
        // A cell outside the computation keeps its stored 7.
        QCOMPARE(sx["SX047004"].toDouble(), 7.0);
    }

    void forcingNoKeepsColumn3()
    {
        inserisciModuloRiparato("770STerario", 1, 1, {{"ST002007", 150.0}});
        // The total is 150 against 0.2 stored; No leaves 0.2, so SX4 column 3 is 0.1 + 0.2 = 0.3
        // and so is the credit.
        inserisciModuloRiparato("770SX", 1, 1, {{"SX001002", 0.1}, {"SX001003", 0.2}});
        testing::ScriptedUi ui;
        ui.expectMessage(Forza, platform::vbNo);
        // Yes to the credit question sends the whole 0.3 to refund in column 7, clearing column 6
        // and SX32 column 2.
        ui.expectMessage("(0,30)", platform::vbYes);
        declaration::sx::calcolaSX(archivio(), 1, utente);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        const QVariantMap sx = rigaSX(archivio(), 1, 1);
        QCOMPARE(sx["SX001003"].toDouble(), 0.2);
        QCOMPARE(sx["SX004003"].toDouble(), 0.3);
        QCOMPARE(sx["SX004006"].toDouble(), 0.0);
        QCOMPARE(sx["SX004007"].toDouble(), 0.3);
        QCOMPARE(sx["SX032002"].toDouble(), 0.0);
    }

    void creditNotPositive_data()
    {
        QTest::addColumn<double>("sx004004");
        QTest::addColumn<double>("sx004007");
        // With no ST module the total is 0 and nothing is forced. The credit, 30 - 30 = 0 or 30 -
        // 80 = -50, is never offered, and column 6, column 7 and SX32 column 2 are cleared
        // whatever was stored, a refund of 25 or -5 included.
        QTest::newRow("credit 0") << 30.0 << 0.0;
        QTest::newRow("negative credit, compensation") << 80.0 << 0.0;
        QTest::newRow("negative credit, stored refund") << 80.0 << 25.0;
        QTest::newRow("negative credit, negative refund stored") << 80.0 << -5.0;
    }
    void creditNotPositive()
    {
        QFETCH(double, sx004004);
        QFETCH(double, sx004007);
        // SX1 column 3 equal to the total (0): no forcing question; credit 30 - SX4 column 4.
        inserisciModuloRiparato("770SX", 1, 1,
                                {{"SX001001", 30.0},
                                 {"SX004004", sx004004},
                                 {"SX004006", 12.0},
                                 {"SX004007", sx004007},
                                 {"SX032002", 12.0}});
        testing::ScriptedUi ui;
        declaration::sx::calcolaSX(archivio(), 1, utente);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // No question at all, not even the credit one.
        QVERIFY(ui.messages.isEmpty());
        const QVariantMap sx = rigaSX(archivio(), 1, 1);
        QCOMPARE(sx["SX004003"].toDouble(), 30.0);
        QCOMPARE(sx["SX004006"].toDouble(), 0.0);
        QCOMPARE(sx["SX004007"].toDouble(), 0.0);
        QCOMPARE(sx["SX032002"].toDouble(), 0.0);
    }

    void forcingOffersZeroWhenNothingIsOwed()
    {
        // Withheld 100 with nothing paid is -100 on entry 0, which the total ignores: the offered
        // amount is 0,00 and Yes clears the stored 40.
        inserisciModuloRiparato("770STerario", 1, 1, {{"ST002002", 100.0}});
        inserisciModuloRiparato("770SX", 1, 1, {{"SX001003", 40.0}});
        testing::ScriptedUi ui;
        ui.expectMessage("l'importo calcolato (0,00)?", platform::vbYes);
        declaration::sx::calcolaSX(archivio(), 1, utente);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX001003"].toDouble(), 0.0);
    }

    void onlyTheLowestModuleIsComputed()
    {
        // Modules are inserted 3 then 2; only module 2, the lowest present, is computed, so its
        // SX1 column 1 of 8 becomes the credit while module 3 keeps SX4 column 3 at 0 despite its
        // 9.
        inserisciModuloRiparato("770SX", 1, 3, {{"SX001003", 9.0}});
        inserisciModuloRiparato("770SX", 1, 2, {{"SX001001", 8.0}});
        testing::ScriptedUi ui;
        ui.expectMessage("Per \"ALFA SRL\" è stato trovato un importo a credito in SX4 colonna 6 "
                         "(8,00)",
                         platform::vbNo);
        declaration::sx::calcolaSX(archivio(), 1, utente);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(rigaSX(archivio(), 1, 2)["SX004006"].toDouble(), 8.0);
        QCOMPARE(rigaSX(archivio(), 1, 3)["SX004003"].toDouble(), 0.0);
    }

    void declarationInSupplyIsLeftAlone()
    {
        // Declaration 1 appears in a supply's details, so it is skipped whether asked for by key
        // or by 0, which otherwise covers every declaration; no question is shown and nothing is
        // written.
        inserisciModuloRiparato("770STerario", 1, 1, {{"ST002007", 150.0}});
        inserisciModuloRiparato("770SX", 1, 1, {{"SX001001", 10.0}});
        testing::inserisciFornitura(1, "FORNITURA", "2017-04-10 00:00:00", QVariant());
        testing::inserisciDettaglio(1, 1, "ALTRO CODICE"); // by key, whatever its fiscal code
        testing::ScriptedUi ui;
        QVERIFY(declaration::sx::calcolaSX(archivio(), 1, utente));
        QVERIFY(declaration::sx::calcolaSX(archivio(), 0, utente));
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004003"].toDouble(), 0.0);
    }

    void nothingToCompute()
    {
        testing::ScriptedUi ui;
        // Three cases that all return true silently: an unknown key, a declaration without SX
        // module, and, after every declaration header is deleted, an SX row with no declaration.
        QVERIFY(declaration::sx::calcolaSX(archivio(), 99, utente)); // no such declaration
        QVERIFY(declaration::sx::calcolaSX(archivio(), 1, utente));  // no SX module
        core::exec(archivio(), "DELETE FROM [770Testa]");
        inserisciModuloRiparato("770SX", 1, 1,
                                {{"SX001001", 10.0}}); // an SX row without a declaration
        QVERIFY(declaration::sx::calcolaSX(archivio(), 0, utente));
        QVERIFY(ui.messages.isEmpty());
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004003"].toDouble(), 0.0);
    }

    // Every question is asked before the first write, and while each is on screen another
    // workstation stores its own change at once; the answers are written together afterwards.
    void allQuestionsBeforeTheWritesWithTheArchiveFree()
    {
        inserisciModuloRiparato("770SX", 1, 1, {{"SX001001", 10.0}, {"SX001003", 5.0}});
        inserisciModuloRiparato("770SX", 2, 1, {{"SX001001", 20.0}});
        testing::ScriptedUi ui;
        QStringList bloccate;
        QVariantList letti;
        // Runs while each question is open: records declaration 1's SX4 column 6 as this
        // connection reads it, and the text of any question during which the other workstation's
        // write did not go through.
        ui.duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            letti << rigaSX(archivio(), 1, 1)["SX004006"];
            if (!testing::altraPostazioneScrive(m_folder->databasePath()))
                bloccate << m.text;
        };
        // Declaration 1 holds 5 in SX1 column 3 against a total of 0, so the forcing question
        // comes first, then its credit of 10; declaration 2 gets only the credit question for 20.
        ui.expectMessage("Per \"ALFA SRL\" è stata trovata una differenza", platform::vbYes);
        // The offer to give the same answer to the remaining declarations is declined, and No
        // keeps 10 in compensation.
        ui.expectOffer("Per \"ALFA SRL\" è stato trovato un importo a credito", platform::vbNo,
                       false);
        ui.expectMessage("Per \"ROSSI MARIO\" è stato trovato un importo a credito in SX4 "
                         "colonna 6 (20,00)",
                         platform::vbYes);
        QVERIFY(declaration::sx::calcolaSX(archivio(), 0, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // An empty list means the other workstation could write during all three questions.
        QCOMPARE(bloccate, QStringList());
        // Nothing was written while the user was being asked.
        QCOMPARE(letti, (QVariantList{0.0, 0.0, 0.0}));
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX001003"].toDouble(), 0.0);
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004006"].toDouble(), 10.0);
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004007"].toDouble(), 20.0);
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004006"].toDouble(), 0.0);
        // Read through a separate connection as well, so the refund was committed to the file, not
        // only visible to this connection.
        QCOMPARE(cellaSulFile(m_folder->databasePath(), 2, "SX004007"), 20.0);
    }

    // A question that comes for several declarations of a run offers, under its unchanged text,
    // the same answer for all the remaining ones; the last one that can meet it does not.
    void sameAnswerForTheRemainingDeclarations_data()
    {
        QTest::addColumn<bool>("aTutte");
        QTest::newRow("offer taken: asked once") << true;
        QTest::newRow("offer declined: asked for each") << false;
    }
    void sameAnswerForTheRemainingDeclarations()
    {
        QFETCH(bool, aTutte);
        inserisciDichiarazione(3, 0, "03333333333", "S", "GAMMA SRL");
        for (qint32 key : {1, 2, 3})
            inserisciModuloRiparato("770SX", key, 1, {{"SX001001", 10.0 * key}});
        testing::ScriptedUi ui;
        // Declarations 1, 2 and 3 have credits of 10, 20 and 30; taking the offer applies this Yes
        // to 2 and 3 without asking again.
        ui.expectOffer("Per \"ALFA SRL\" è stato trovato un importo a credito in SX4 colonna 6 "
                       "(10,00)\r\nil quale è riportato in compensazione. Vuoi invece chiederne "
                       "il rimborso?",
                       platform::vbYes, aTutte);
        // Declined, the offer comes again for ROSSI MARIO, answered No; GAMMA SRL, the last
        // declaration, gets a plain question without the offer.
        if (!aTutte) {
            ui.expectOffer("Per \"ROSSI MARIO\"", platform::vbNo, false);
            ui.expectMessage("Per \"GAMMA SRL\"", platform::vbYes);
        }
        QVERIFY(declaration::sx::calcolaSX(archivio(), 0, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004007"].toDouble(), 10.0);
        // Declaration 2 is refunded only when the offer was taken; otherwise its No keeps 20 in
        // compensation.
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004007"].toDouble(), aTutte ? 20.0 : 0.0);
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004006"].toDouble(), aTutte ? 0.0 : 20.0);
        // Declaration 3 ends in refund either way: by the shared answer or by its own Yes.
        QCOMPARE(rigaSX(archivio(), 3, 1)["SX004007"].toDouble(), 30.0);
    }

    // What another workstation saves between the questions and the writes counts: an answer
    // stands only for the amount it was given for, and a question the user never saw takes its
    // default, No.
    void anAnswerStandsOnlyForItsAmount()
    {
        inserisciModuloRiparato("770SX", 1, 1, {{"SX001001", 10.0}, {"SX001003", 5.0}});
        inserisciModuloRiparato("770SX", 2, 1, {{"SX001001", 20.0}});
        testing::ScriptedUi ui;
        ui.expectMessage("Per \"ALFA SRL\" è stata trovata una differenza", platform::vbYes);
        ui.expectOffer("Per \"ALFA SRL\" è stato trovato un importo a credito", platform::vbYes,
                       false);
        ui.expectMessage("Per \"ROSSI MARIO\"", platform::vbYes);
        RisposteSX risposte;
        // chiediSX only asks and collects the answers in risposte, which scriviSX writes later;
        // three questions are answered and two entries are expected.
        chiediSX(archivio(), 0, utente, risposte);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(risposte.size(), 2);
        // Declaration 2's SX1 column 1 goes from 20 to 25 between asking and writing, so its
        // credit no longer equals the 20 its Yes was given for.
        core::exec(archivio(), "UPDATE [770SX] SET [SX001001] = 25 WHERE [Key770] = 2");
        scriviSX(archivio(), risposte);
        // Declaration 1's answers still apply: column 3 forced to 0 and its credit of 10 refunded.
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX001003"].toDouble(), 0.0);
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004007"].toDouble(), 10.0);
        // Declaration 2's Yes does not stand for 25; the default No puts 25 in compensation.
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004007"].toDouble(), 0.0);
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004006"].toDouble(), 25.0);
    }

    // The same within one run: its writes follow a change saved while a question was on the
    // screen, by another workstation or by this one, and only then read the archive again.
    void aChangeDuringTheQuestionsCounts_data()
    {
        QTest::addColumn<QString>("chi");
        QTest::addColumn<double>("rimborso");
        QTest::addColumn<double>("compensazione");
        // With no change the Yes refunds 20; a change to 25 during the question, through a second
        // connection or through the run's own archive, makes the Yes lapse, so 25 goes to
        // compensation.
        QTest::newRow("nobody") << "nessuno" << 20.0 << 0.0;
        QTest::newRow("another workstation") << "altra" << 0.0 << 25.0;
        QTest::newRow("this workstation") << "questa" << 0.0 << 25.0;
    }
    void aChangeDuringTheQuestionsCounts()
    {
        QFETCH(QString, chi);
        QFETCH(double, rimborso);
        QFETCH(double, compensazione);
        inserisciModuloRiparato("770SX", 2, 1, {{"SX001001", 20.0}});
        const QString modifica = "UPDATE [770SX] SET [SX001001] = 25 WHERE [Key770] = 2";
        testing::ScriptedUi ui;
        // Fires while ROSSI MARIO's credit question is open, before any write of the run.
        ui.duranteMessaggio = [&](const testing::ScriptedUi::Message &) {
            if (chi == "altra")
                core::db::withFile(m_folder->databasePath(),
                                   [&](core::db::Connection &cn) { core::db::exec(cn, modifica); });
            else if (chi == "questa")
                core::exec(archivio(), modifica);
        };
        ui.expectMessage("Per \"ROSSI MARIO\" è stato trovato un importo a credito in SX4 "
                         "colonna 6 (20,00)",
                         platform::vbYes);
        QVERIFY(declaration::sx::calcolaSX(archivio(), 0, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004007"].toDouble(), rimborso);
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004006"].toDouble(), compensazione);
    }

    // The declarations of a supply: in the order given, each once, a blocked or unknown one
    // skipped.
    void listOfDeclarationsInItsOrder()
    {
        inserisciDichiarazione(3, 0, "03333333333", "S", "GAMMA SRL");
        for (qint32 key : {1, 2, 3})
            inserisciModuloRiparato("770SX", key, 1, {{"SX001001", 10.0 * key}});
        testing::inserisciFornitura(1, "FORNITURA", "2017-04-10 00:00:00", QVariant());
        testing::inserisciDettaglio(1, 3, "03333333333");
        testing::ScriptedUi ui;
        ui.expectOffer("Per \"ROSSI MARIO\" è stato trovato un importo a credito", platform::vbYes,
                       false);
        ui.expectMessage("Per \"ALFA SRL\" è stato trovato un importo a credito", platform::vbNo);
        // Keys are taken in the order given: 2 first, so ROSSI MARIO is asked before ALFA SRL; 3
        // is in a supply, 99 does not exist, and the second 2 is not processed again.
        QVERIFY(declaration::sx::calcolaSX(archivio(), QList<qint32>{2, 3, 99, 1, 2}, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // ROSSI MARIO's Yes refunds 20, ALFA SRL's No keeps 10 in compensation, and GAMMA SRL is
        // left untouched.
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004007"].toDouble(), 20.0);
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004006"].toDouble(), 10.0);
        QCOMPARE(rigaSX(archivio(), 3, 1)["SX004003"].toDouble(), 0.0);
        // An empty list is nothing to do and returns true.
        QVERIFY(declaration::sx::calcolaSX(archivio(), QList<qint32>{}, utente));
    }

    void failureKeepsWhatWasWritten()
    {
        inserisciModuloRiparato("770SX", 1, 1, {{"SX001001", 10.0}});
        // Declaration 2 has a NULL in SX33 column 1, which makes the run throw AppError after only
        // ALFA SRL was asked.
        inserisciModuloRiparato("770SX", 2, 1, {{"SX001001", 20.0}, {"SX033001", QVariant()}});
        testing::ScriptedUi ui;
        ui.expectMessage("Per \"ALFA SRL\"", platform::vbNo);
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError,
                                 declaration::sx::calcolaSX(archivio(), 0, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Declaration 1's compensation of 10 survives the failure, both here and on the file
        // through another connection.
        QCOMPARE(rigaSX(archivio(), 1, 1)["SX004006"].toDouble(), 10.0);
        QCOMPARE(cellaSulFile(m_folder->databasePath(), 1, "SX004006"), 10.0);
        // Declaration 2 stays uncomputed.
        QCOMPARE(rigaSX(archivio(), 2, 1)["SX004003"].toDouble(), 0.0);
    }

private:
    // Created in init and released in cleanup; archivio() dereferences it, so it is valid only
    // between the two.
    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST_GUILESS(TestCalcoloSX)
#include "tst_calcolosx.moc"

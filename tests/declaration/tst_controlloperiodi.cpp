/*
 * Tests two checks on the payment modules of the ST Erario, ST Regioni and SV tables.
 * controllaDateVersamenti warns the user about payment dates with a zero amount. The three
 * correggiPeriodi functions rewrite the stored month-year periods. init gives each test a fresh
 * ProgramFolder holding two declarations: key 1, the company ALFA SRL, and key 2, the person ROSSI
 * MARIO, whose names appear in the warnings. Modules are inserted directly with scriviModulo, and
 * cella turns a module line and column into the archive's cell name. ScriptedUi records the
 * messages shown and reports any expected ones left unconsumed. Further tests simulate another
 * workstation writing mid-repair and a trigger that rejects one update.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/storage/periodiarchivio.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "primadellascrittura.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

#include <memory>

using namespace declaration::checks;
using testing::ScriptedUi;

namespace {

// The messages go to the scripted user.
const declaration::Domande utente{platform::chiedi};

// Writes module number modulo of the declaration with Key770 key into the table of the given
// prospetto, with celle mapping cell names to values.
void scriviModulo(int prospetto, qint32 key, int modulo, const QVariantMap &celle)
{
    testing::inserisciModulo(core::columns::declarationTable(prospetto), key, modulo, celle);
}

QString cella(int prospetto, int lineaDelModulo, int colonna)
{
    return core::columns::cell(core::columns::letters(prospetto),
                               core::columns::firstLine(prospetto) + lineaDelModulo - 1, colonna);
}

// A module whose period cells are all filled (blank) but the ones given, as after the Null repair.
QVariantMap periodi(int prospetto, const QMap<int, QVariant> &dati)
{
    QVariantMap celle;
    for (int n = 1; n <= 12; ++n)
        celle.insert(cella(prospetto, n, 1), dati.value(n, " "));
    return celle;
}

// The key is bound as a parameter, while the column and table names are spliced in brackets, so
// they must be names the schema really has.
QVariant letto(const core::Archivio &archivio, int prospetto, qint32 key, const QString &colonna)
{
    return core::scalar(archivio,
                        "SELECT [" + colonna + "] FROM [" +
                            core::columns::declarationTable(prospetto) + "] WHERE [Key770] = ?",
                        {key});
}

// Picks the repair that matches the prospetto. Any value other than the two ST ones, SV included,
// falls to the SV repair.
bool correggi(core::Archivio &archivio, int prospetto)
{
    switch (prospetto) {
    case core::columns::ProspettoSTErario:
        return correggiPeriodiSTErario(archivio);
    case core::columns::ProspettoSTRegioni:
        return correggiPeriodiSTRegioni(archivio);
    default:
        return correggiPeriodiSV(archivio);
    }
}

// The common tail of every zero-amount warning; the line break is written as CR LF.
const QString avvisoFine =
    " sono state trovate delle date di versamento con importo pari a zero!\r\n"
    "Correggere gli errori prima di elaborare e trasmettere il relativo "
    "file telematico!";

} // namespace

class TestControlloPeriodi : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    // The archive that the test's folder opened.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    // The folder must be open before the declarations are inserted. The keys 1 and 2 given here
    // are the ones the tests pass to scriviModulo.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        // For the person, the warning shows the surname and then the name, "ROSSI MARIO".
        testing::inserisciDichiarazione(2, 0, "RSSMRA80A01H501U", "P", " ", "ROSSI", "MARIO");
    }
    // Dropping the folder after each test means the next init starts from an empty archive.
    void cleanup() { m_folder.reset(); }

    void zeroAmountDates_data()
    {
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<QVariant>("versato");
        QTest::addColumn<QString>("quadro"); // empty: no message
        // Only a real date with an amount of exactly 0 warns. A Null amount, a blank or Null date,
        // and 0.01 all stay silent. The quadro text differs per table: ST ERARIO, ST REGIONI, SV
        // COMUNI.
        QTest::newRow("ST Erario, date and 0")
            << int(core::columns::ProspettoSTErario) << QVariant("16022016") << QVariant(0.0)
            << "ST ERARIO";
        QTest::newRow("ST Erario, amount Null")
            << int(core::columns::ProspettoSTErario) << QVariant("16022016") << QVariant() << "";
        QTest::newRow("ST Erario, date of blanks")
            << int(core::columns::ProspettoSTErario) << QVariant("        ") << QVariant(0.0) << "";
        QTest::newRow("ST Erario, date Null")
            << int(core::columns::ProspettoSTErario) << QVariant() << QVariant(0.0) << "";
        QTest::newRow("ST Erario, amount paid") << int(core::columns::ProspettoSTErario)
                                                << QVariant("16022016") << QVariant(0.01) << "";
        QTest::newRow("ST Regioni, date and 0")
            << int(core::columns::ProspettoSTRegioni) << QVariant("16022016") << QVariant(0.0)
            << "ST REGIONI";
        QTest::newRow("SV, date and 0") << int(core::columns::ProspettoSV) << QVariant("16022016")
                                        << QVariant(0.0) << "SV COMUNI";
    }
    void zeroAmountDates()
    {
        QFETCH(int, prospetto);
        QFETCH(QVariant, data);
        QFETCH(QVariant, versato);
        QFETCH(QString, quadro);
        // The last line of the module, to show that every line is looked at.
        scriviModulo(prospetto, 1, 1,
                     {{cella(prospetto, 1, 14), "16012016"},
                      {cella(prospetto, 1, 7), 100.0},
                      {cella(prospetto, 12, 14), data},
                      {cella(prospetto, 12, 7), versato}});
        // A message is expected only in rows whose quadro is set.
        ScriptedUi ui;
        if (!quadro.isEmpty())
            ui.expectMessage("Attenzione! Nel quadro " + quadro +
                             ", per il 770 del sostituto d'imposta ALFA SRL" + avvisoFine);
        // The check returns true even when it warned; true means it ran, not that nothing was
        // found.
        QVERIFY(controllaDateVersamenti(archivio(), utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        if (!quadro.isEmpty()) {
            QCOMPARE(ui.messages.first().text, "Attenzione! Nel quadro " + quadro +
                                                   ", per il 770 del sostituto d'imposta ALFA SRL" +
                                                   avvisoFine);
            // The message style is compared with the exact value the check is expected to pass.
            QCOMPARE(ui.messages.first().style, 64);
        }
    }

    // Key 2 gets three modules. Modules 1 and 3 each hold two zero-amount lines, while module 2
    // has a paid line.
    void oneMessagePerModule()
    {
        const int p = core::columns::ProspettoSTRegioni;
        const QVariantMap zero{{cella(p, 3, 14), "16052016"},
                               {cella(p, 3, 7), 0.0},
                               {cella(p, 4, 14), "16062016"},
                               {cella(p, 4, 7), 0.0}};
        scriviModulo(p, 2, 1, zero);
        scriviModulo(p, 2, 2, {{cella(p, 1, 14), "16052016"}, {cella(p, 1, 7), 5.0}});
        scriviModulo(p, 2, 3, zero);
        ScriptedUi ui;
        const QString atteso =
            "Attenzione! Nel quadro ST REGIONI, per il 770 del sostituto d'imposta ROSSI MARIO" +
            avvisoFine;
        ui.expectMessage(atteso);
        ui.expectMessage(atteso);
        QVERIFY(controllaDateVersamenti(archivio(), utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Exactly two messages: one per faulty module, none for the second zero line of the same
        // module, and none for module 2.
        QCOMPARE(ui.messages.size(), 2);
    }

    void checkFailureIsSilent()
    {
        // Removing the SV table makes the check fail. It then returns false and shows the user
        // nothing.
        core::exec(archivio(), "DROP TABLE [770SVcomuni]");
        ScriptedUi ui;
        QVERIFY(!controllaDateVersamenti(archivio(), utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // An underscore is read as a 0 where that still gives a valid period, so "1_2016" becomes
    // "102016" and "05201_" becomes "052010". Month 00 or 13, year 0000, or letters give an empty
    // text. Five digits are padded to six, surrounding blanks are trimmed, and a cell of blanks
    // only is left untouched.
    void periodRepair_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("repaired");
        QTest::newRow("valid, as it is") << "052016"
                                         << "052016";
        QTest::newRow("a 1 and _ is month 10") << "1_2016"
                                               << "102016";
        QTest::newRow("a 0 and _ is month 00") << "0_2016"
                                               << "";
        QTest::newRow("_ in the year") << "05201_"
                                       << "052010";
        QTest::newRow("year 0000") << "05____"
                                   << "";
        QTest::newRow("000000") << "000000"
                                << "";
        QTest::newRow("month 13") << "132016"
                                  << "";
        QTest::newRow("month 12, year 0001") << "120001"
                                             << "120001";
        QTest::newRow("year 0000 typed") << "120000"
                                         << "";
        QTest::newRow("not a period") << "MAG016"
                                      << "";
        QTest::newRow("five digits: six written") << "12016"
                                                  << "012016";
        QTest::newRow("blanks around: six written") << " 052016 "
                                                    << "052016";
        QTest::newRow("empty stays") << ""
                                     << "";
        QTest::newRow("blank stays") << "      "
                                     << "      ";
    }
    void periodRepair()
    {
        QFETCH(QString, stored);
        QFETCH(QString, repaired);
        for (int p : {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                      core::columns::ProspettoSV})
            scriviModulo(p, 1, 1, periodi(p, {{1, "032016"}, {7, stored}}));
        QVERIFY(correggiPeriodiSTErario(archivio()));
        QVERIFY(correggiPeriodiSTRegioni(archivio()));
        QVERIFY(correggiPeriodiSV(archivio()));
        for (int p : {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                      core::columns::ProspettoSV}) {
            const QVariant periodo = letto(archivio(), p, 1, cella(p, 7, 1));
            QVERIFY2(!periodo.isNull(), "a refused period is an empty text, not Null");
            QCOMPARE(periodo.toString(), repaired);
            QCOMPARE(letto(archivio(), p, 1, cella(p, 1, 1)).toString(), "032016");
        }
    }

    // Another workstation types the period of a box after the repair read it and before it
    // writes: what was typed stays, not the repair of what was there before.
    void aPeriodTypedMeanwhileIsKept()
    {
        const int p = core::columns::ProspettoSV;
        // "12016" is one the repair would rewrite as "012016", so the repair has a reason to write
        // this cell.
        scriviModulo(p, 1, 1, periodi(p, {{1, "12016"}}));
        testing::AltraPostazione altra;
        // The hook runs the other workstation's update after the repair has read the row and
        // before it writes.
        const testing::PrimaDellaScrittura digita(archivio(), [&] {
            altra.esegui("UPDATE [770SVcomuni] SET [" + cella(p, 1, 1) + "] = '052016'");
        });
        QVERIFY(correggi(archivio(), p));
        // This confirms the hook actually fired, so the final value proves the typed period won
        // rather than that no race happened.
        QVERIFY(digita.eseguito());
        QCOMPARE(letto(archivio(), p, 1, cella(p, 1, 1)).toString(), "052016");
    }

    // A repair that fails to write throws, with nothing of it written: the rows it had repaired
    // before the failure are as they were.
    void aFailedRepairWritesNothing()
    {
        // Both modules need repairing. The trigger aborts any update of the row with Key770 = 2,
        // so the row with key 1 may already have been rewritten when the failure comes.
        const int p = core::columns::ProspettoSV;
        scriviModulo(p, 1, 1, periodi(p, {{1, "12016"}}));
        scriviModulo(p, 2, 1, periodi(p, {{1, "12016"}}));
        core::exec(archivio(), "CREATE TRIGGER [rifiuta] BEFORE UPDATE ON [770SVcomuni] "
                               "WHEN OLD.[Key770] = 2 BEGIN SELECT RAISE(ABORT, 'rifiutato'); END");
        ScriptedUi ui;
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, correggi(archivio(), p));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Both rows still read "12016": the write to key 1 was undone along with the failed one.
        for (qint32 key : {1, 2})
            QCOMPARE(letto(archivio(), p, key, cella(p, 1, 1)).toString(), "12016");
    }

    void periodRepairStopsAtNull_data()
    {
        QTest::addColumn<int>("prospetto");
        QTest::newRow("ST Erario") << int(core::columns::ProspettoSTErario);
        QTest::newRow("ST Regioni") << int(core::columns::ProspettoSTRegioni);
        QTest::newRow("SV") << int(core::columns::ProspettoSV);
    }
    void periodRepairStopsAtNull()
    {
        QFETCH(int, prospetto);
        scriviModulo(prospetto, 1, 1, periodi(prospetto, {{2, "000000"}}));
        QVariantMap conNull = periodi(prospetto, {{1, "000000"}});
        conNull.insert(cella(prospetto, 5, 1), QVariant());
        scriviModulo(prospetto, 2, 1, conNull);
        ScriptedUi ui;
        // Hitting a Null makes the repair return false without any message.
        QVERIFY(!correggi(archivio(), prospetto));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // What was repaired before the Null stays repaired.
        const QVariantList riparati{letto(archivio(), prospetto, 1, cella(prospetto, 2, 1)),
                                    letto(archivio(), prospetto, 2, cella(prospetto, 1, 1))};
        for (const QVariant &riparato : riparati) {
            QVERIFY(!riparato.isNull());
            QCOMPARE(riparato.toString(), "");
        }
    }
};

TELVARO_TEST_GUILESS(TestControlloPeriodi)
#include "tst_controlloperiodi.moc"

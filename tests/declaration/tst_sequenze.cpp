/*
 * Tests the rebuild of a declaration's module rows for the ST Erario, ST Regioni and SV tables.
 * The helpers write module rows with linea and scriviModulo. They read them back with moduli as
 * one text per module, so each expectation reads as a list of sorted periods. The cases show the
 * rebuild gathering one Key770's lines from all its modules, dropping empty ones and sorting by
 * period, then amount. It refills twelve lines per module from Modulo 1 and takes the header and
 * audit columns from the row of the first line. Further cases show that a failure leaves the rows
 * as they were and is told once, and that compattaQuadri goes on past a failing declaration, keeps
 * to the keys it is given and writes nothing for a declaration already in order.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/riparazione.h"
#include "declaration/storage/sequenze.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "primadellascrittura.h"
#include "support/altrapostazione.h"
#include "support/archiviotrattenuto.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

#include <sqlite3.h>

#include <memory>

using namespace declaration::checks;
using testing::ScriptedUi;

namespace {

// The messages go to the scripted user.
const declaration::Domande utente{platform::chiedi};

// Writes one module row: Key770, Modulo, Creaz "A" unless given, and the given cells.
void scriviModulo(int prospetto, qint32 key, int modulo, QVariantMap celle)
{
    if (!celle.contains("Creaz"))
        celle.insert("Creaz", "A");
    // The row goes in through the test helper, into the table chosen by prospetto.
    testing::inserisciModulo(core::columns::declarationTable(prospetto), key, modulo, celle);
}

// The cells of one line as an editor saves them after the Null repair: the period, the withheld
// amount, zeros and blanks elsewhere; `altre` overrides by column number.
QVariantMap linea(int prospetto, int line, const QVariant &periodo, double ritenuta,
                  const QMap<int, QVariant> &altre = {})
{
    QVariantMap celle;
    for (int column : core::columns::storedLineColumns(prospetto)) {
        const QString name = core::columns::cell(core::columns::letters(prospetto), line, column);
        const core::columns::Kind kind = core::columns::kindOf(name);
        // The kind is read from the cell's name, so every stored column of the line gets a value
        // and none is left Null.
        celle.insert(name,
                     kind == core::columns::Kind::Amount || kind == core::columns::Kind::Integer
                         ? QVariant(0.0)
                         : QVariant(" "));
    }
    // Column 1 holds the period and column 2 the withheld amount; altre is applied last, so it can
    // replace these too. Example: linea(p, 2, "012016", 500, {{14, "16022016"}}) on ST sets
    // ST002001, ST002002 and ST002014.
    celle.insert(core::columns::cell(core::columns::letters(prospetto), line, 1), periodo);
    celle.insert(core::columns::cell(core::columns::letters(prospetto), line, 2), ritenuta);
    for (auto it = altre.cbegin(); it != altre.cend(); ++it)
        celle.insert(core::columns::cell(core::columns::letters(prospetto), line, it.key()),
                     it.value());
    return celle;
}

// Later maps win on equal keys, since inserting a QMap into another replaces existing entries.
QVariantMap unisci(std::initializer_list<QVariantMap> parti)
{
    QVariantMap tutto;
    for (const QVariantMap &parte : parti)
        tutto.insert(parte);
    return tutto;
}

// One text per module row of the declaration, in Modulo order: "1: 012016 032016". A line whose
// period is Null or blank shows "-"; such lines at the end of a row are left out.
QStringList moduli(const core::Archivio &archivio, int prospetto, qint32 key)
{
    QStringList result;
    core::db::Reader query =
        core::exec(archivio,
                   "SELECT * FROM [" + core::columns::declarationTable(prospetto) +
                       "] WHERE [Key770] = ? ORDER BY [Modulo]",
                   {key});
    while (query.next()) {
        QStringList periodi;
        for (int line = core::columns::firstLine(prospetto);
             line <= core::columns::lastLine(prospetto); ++line) {
            const QVariant p =
                query.value(core::columns::cell(core::columns::letters(prospetto), line, 1));
            // Null converts to an empty string, so Null, empty and blank periods all show as "-".
            periodi << (p.toString().trimmed().isEmpty() ? "-" : p.toString());
        }
        // Trailing gaps are dropped: periods "042016", "052016", "-", "-" give "1: 042016 052016";
        // a gap between two lines stays as "-".
        while (!periodi.isEmpty() && periodi.last() == "-")
            periodi.removeLast();
        // A row without any period shows as "1: " with nothing after it.
        result << query.value("Modulo").toString() + ": " + periodi.join(' ');
    }
    return result;
}

QVariant valore(const core::Archivio &archivio, int prospetto, qint32 key, int modulo,
                const QString &colonna)
{
    // One cell of one module row; the column name is spliced into the SQL, while the key and the
    // module are bound.
    return core::scalar(archivio,
                        "SELECT [" + colonna + "] FROM [" +
                            core::columns::declarationTable(prospetto) +
                            "] WHERE [Key770] = ? AND [Modulo] = ?",
                        {key, modulo});
}

// Every column of the declaration's rows, as stored, to show that a failed rebuild changed nothing.
QList<QVariantList> righe(const core::Archivio &archivio, int prospetto, qint32 key)
{
    QList<QVariantList> result;
    core::db::Reader query =
        core::exec(archivio,
                   "SELECT * FROM [" + core::columns::declarationTable(prospetto) +
                       "] WHERE [Key770] = ? ORDER BY [Modulo]",
                   {key});
    while (query.next()) {
        QVariantList row;
        // Columns in the table's order, so two snapshots compare cell by cell.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

// Equal as the database gives them back: Null to Null, otherwise the same value.
bool uguale(const QVariant &letto, const QVariant &atteso)
{
    // Null matches only Null: a blank or a zero read back never equals an expected Null.
    if (letto.isNull() || atteso.isNull())
        return letto.isNull() && atteso.isNull();
    return letto == atteso;
}

bool compattaPer(core::Archivio &archivio, int prospetto, qint32 key)
{
    // The false argument asks for no Null repair, as nullRepairOnlyWhenAsked shows; any prospetto
    // other than the two ST ones goes to the SV rebuild.
    switch (prospetto) {
    case core::columns::ProspettoSTErario:
        return compattaST770(archivio, key, false, utente);
    case core::columns::ProspettoSTRegioni:
        return compattaSTRegioni770(archivio, key, false, utente);
    default:
        return compattaSV770(archivio, key, false, utente);
    }
}

} // namespace

class TestSequenze : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    // Shared data for the slots that run once per table.
    static void tabelle()
    {
        QTest::addColumn<int>("prospetto");
        QTest::newRow("ST Erario") << int(core::columns::ProspettoSTErario);
        QTest::newRow("ST Regioni") << int(core::columns::ProspettoSTRegioni);
        QTest::newRow("SV") << int(core::columns::ProspettoSV);
    }

    // The archive that the test's folder opened.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
    }
    void cleanup() { m_folder.reset(); }

    void declarationWithoutRows()
    {
        ScriptedUi ui;
        scriviModulo(core::columns::ProspettoSTErario, 2, 1,
                     linea(core::columns::ProspettoSTErario, 2, "052016", 10));
        // Key 1 has no rows: with and without the repair the call succeeds, shows no message and
        // leaves key 2's row alone.
        QVERIFY(compattaST770(archivio(), 1, false, utente));
        QVERIFY(compattaST770(archivio(), 1, true, utente));
        QVERIFY(moduli(archivio(), core::columns::ProspettoSTErario, 1).isEmpty());
        QCOMPARE(moduli(archivio(), core::columns::ProspettoSTErario, 2), QStringList{"1: 052016"});
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void nullRepairOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("compatta");
        QTest::addColumn<QVariant>("lineaVuota");
        QTest::newRow("compatta: the empty lines are repaired") << true << QVariant(" ");
        // Without the repair the cell the rebuild leaves empty stays Null; with it, the cell holds
        // the blank an editor would save.
        QTest::newRow("not asked: they stay Null") << false << QVariant();
    }
    void nullRepairOnlyWhenAsked()
    {
        QFETCH(bool, compatta);
        QFETCH(QVariant, lineaVuota);
        const int p = core::columns::ProspettoSV;
        scriviModulo(p, 1, 1, unisci({linea(p, 2, "052016", 10), linea(p, 3, "042016", 10)}));
        ScriptedUi ui;
        QVERIFY(compattaSV770(archivio(), 1, compatta, utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 042016 052016"});
        // SV004001 is the period of the slot after the two lines that remain.
        QVERIFY(uguale(valore(archivio(), p, 1, 1, "SV004001"), lineaVuota));
    }

    // A rebuild with nothing to move, whose Null repair finds the archive held by another
    // workstation: one message, a failure for the caller, and the connection still open.
    void aFailedNullRepairIsSaidOnce()
    {
        const int p = core::columns::ProspettoSV;
        scriviModulo(p, 1, 1, unisci({linea(p, 2, "042016", 10), linea(p, 3, "052016", 10)}));
        ScriptedUi ui;
        // The single message expected, beginning with this text.
        ui.expectMessage("Codice Errore: 3186\r\n");
        {
            // Another connection holds the archive file for this scope only; trattiene confirms
            // that the hold took.
            const testing::ArchivioTrattenuto altra(m_folder->databasePath());
            QVERIFY(altra.trattiene());
            // The lines are already in order, so only the repair would write, and it fails.
            QVERIFY(!compattaSV770(archivio(), 1, true, utente));
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 1);
        // The failure leaves the archive's connection open, so later work can go on with it.
        QVERIFY(core::connection(archivio()).isOpen());
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 042016 052016"});
    }

    // Another workstation saves a line of the declaration after the rebuild read its rows and
    // before it writes them: the rebuild reads them again under the write lock, and the line
    // takes its place among the others instead of being lost.
    void aLineSavedMeanwhileIsKept_data() { tabelle(); }
    void aLineSavedMeanwhileIsKept()
    {
        QFETCH(int, prospetto);
        const int prima = core::columns::firstLine(prospetto);
        scriviModulo(prospetto, 1, 1,
                     unisci({linea(prospetto, prima, "052016", 10),
                             linea(prospetto, prima + 1, "042016", 10)}));
        // The line another workstation saves: the earliest period, in the third slot of the same
        // module row.
        const QVariantMap salvata = linea(prospetto, prima + 2, "012016", 5);
        QStringList assegnazioni;
        for (auto cella = salvata.cbegin(); cella != salvata.cend(); ++cella)
            assegnazioni << "[" + cella.key() + "] = ?";
        testing::AltraPostazione altra;
        // The update runs through AltraPostazione, a separate connection, so the rows the rebuild
        // read earlier cannot contain it.
        const testing::PrimaDellaScrittura salva(archivio(), [&] {
            altra.esegui("UPDATE [" + core::columns::declarationTable(prospetto) + "] SET " +
                             assegnazioni.join(", ") + " WHERE [Key770] = 1 AND [Modulo] = 1",
                         salvata.values());
        });
        ScriptedUi ui;
        QVERIFY(compattaPer(archivio(), prospetto, 1));
        QVERIFY(salva.eseguito());
        // The saved January comes first, ahead of the two lines read before it.
        QCOMPARE(moduli(archivio(), prospetto, 1), QStringList{"1: 012016 042016 052016"});
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void linesSortedAcrossModules_data() { tabelle(); }
    void linesSortedAcrossModules()
    {
        QFETCH(int, prospetto);
        const int prima = core::columns::firstLine(prospetto);
        // December with 300 first and January with 100 second, so the sort must move amounts along
        // with periods.
        scriviModulo(prospetto, 1, 1,
                     unisci({linea(prospetto, prima, "122016", 300),
                             linea(prospetto, prima + 1, "012016", 100)}));
        // A period of five digits is January all the same.
        scriviModulo(prospetto, 1, 2,
                     unisci({linea(prospetto, prima, "032016", 200),
                             linea(prospetto, prima + 4, "22016", 150)}));
        // Another declaration's lines are neither read nor touched.
        scriviModulo(prospetto, 2, 1,
                     unisci({linea(prospetto, prima, "112016", 1),
                             linea(prospetto, prima + 1, "022016", 1)}));

        ScriptedUi ui;
        QVERIFY(compattaPer(archivio(), prospetto, 1));
        // "22016" sorts between "012016" and "032016", as 022016 would, and is written back as
        // typed, without the zero.
        QCOMPARE(moduli(archivio(), prospetto, 1), QStringList{"1: 012016 22016 032016 122016"});
        // The fourth slot holds December with its 300 still, so each line moves as a whole.
        QCOMPARE(valore(archivio(), prospetto, 1, 1,
                        core::columns::cell(core::columns::letters(prospetto), prima + 3, 2))
                     .toDouble(),
                 300.0);
        // Key 2's lines stay out of order: the rebuild reads and writes only the given Key770.
        QCOMPARE(moduli(archivio(), prospetto, 2), QStringList{"1: 112016 022016"});
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void twelveLinesPerModule_data()
    {
        QTest::addColumn<int>("linee");
        QTest::addColumn<QStringList>("attesi");
        const QString dodici = "012016 022016 032016 042016 052016 062016 072016 082016 092016 "
                               "102016 112016 122016";
        QTest::newRow("twelve fill one module") << 12 << QStringList{"1: " + dodici};
        QTest::newRow("the thirteenth opens a second")
            << 13 << QStringList{"1: " + dodici, "2: 122016"};
    }
    void twelveLinesPerModule()
    {
        QFETCH(int, linee);
        QFETCH(QStringList, attesi);
        // Spread over three modules, in reverse order.
        for (int i = 0; i < linee; ++i) {
            // Months run down from 12, so earlier i get later months; with 13 lines, i = 0 and i =
            // 1 both give 12.
            const int mese = qMin(12, linee - i);
            const QVariantMap celle =
                linea(core::columns::ProspettoSTErario, 2 + i % 5,
                      QStringLiteral("%1").arg(mese, 2, 10, QChar('0')) + "2016", 100 + i);
            // Lines fill slots 2 to 6, five per module: i = 0..4 in Modulo 1, 5..9 in Modulo 2,
            // 10..12 in Modulo 3.
            const int modulo = 1 + i / 5;
            // The first line of each module creates its row; later ones update cells of that row.
            if (i % 5 == 0)
                scriviModulo(core::columns::ProspettoSTErario, 1, modulo, celle);
            else
                for (auto it = celle.cbegin(); it != celle.cend(); ++it)
                    core::exec(archivio(),
                               "UPDATE [770STerario] SET [" + it.key() +
                                   "] = ? WHERE [Key770] = 1 AND [Modulo] = ?",
                               {it.value(), modulo});
        }
        QVERIFY(compattaST770(archivio(), 1, false, utente));
        // With 13 lines the two Decembers end up twelfth and thirteenth, so the second opens
        // Modulo 2 by itself.
        QCOMPARE(moduli(archivio(), core::columns::ProspettoSTErario, 1), attesi);
        // No repair was asked, so the second line of Modulo 2 stays Null.
        if (linee == 13) // the rest of the second module is left empty
            QVERIFY(
                valore(archivio(), core::columns::ProspettoSTErario, 1, 2, "ST003002").isNull());
    }

    void sameMonthAndAmount_data()
    {
        QTest::addColumn<QVariant>("dataSeconda");
        QTest::addColumn<QVariant>("noteSeconda");
        // Every stored line is a payment: none is merged into another, whatever it repeats.
        QTest::addColumn<bool>("stessoModulo");
        QTest::newRow("equal in every column, in two modules")
            << QVariant("16022016") << QVariant(" ") << false;
        QTest::newRow("equal in every column, in one module")
            << QVariant("16022016") << QVariant(" ") << true;
        QTest::newRow("paid on another day") << QVariant("16032016") << QVariant(" ") << false;
        QTest::newRow("another note") << QVariant("16022016") << QVariant("BIS") << false;
    }
    void sameMonthAndAmount()
    {
        QFETCH(QVariant, dataSeconda);
        QFETCH(QVariant, noteSeconda);
        QFETCH(bool, stessoModulo);
        const int p = core::columns::ProspettoSTErario;
        // Column 14 holds a date and column 10 a blank; the second line differs in one of them or
        // in nothing.
        const QVariantMap prima = linea(p, 2, "012016", 500, {{14, "16022016"}, {10, " "}});
        const QVariantMap seconda =
            linea(p, stessoModulo ? 3 : 2, "012016", 500, {{14, dataSeconda}, {10, noteSeconda}});
        // Either one module row holding both lines in slots 2 and 3, or two module rows, each with
        // its line in slot 2 and its own ST001001.
        if (stessoModulo) {
            scriviModulo(p, 1, 1, unisci({{{"ST001001", "PRIMO"}}, prima, seconda}));
        } else {
            scriviModulo(p, 1, 1, unisci({{{"ST001001", "PRIMO"}}, prima}));
            scriviModulo(p, 1, 2, unisci({{{"ST001001", "SECONDO"}}, seconda}));
        }
        QVERIFY(compattaST770(archivio(), 1, false, utente));
        // Both, in the order they were typed, under the module row of the first.
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 012016 012016"});
        // The header comes from the module row of the first line.
        QCOMPARE(valore(archivio(), p, 1, 1, "ST001001").toString(), "PRIMO");
        QCOMPARE(valore(archivio(), p, 1, 1, "ST002002").toDouble(), 500.0);
        QCOMPARE(valore(archivio(), p, 1, 1, "ST003002").toDouble(), 500.0);
        // The second slot carries the second line's own date and note, so the two lines were
        // neither swapped nor merged.
        QCOMPARE(valore(archivio(), p, 1, 1, "ST003014"), dataSeconda);
        QCOMPARE(valore(archivio(), p, 1, 1, "ST003010"), noteSeconda);
        // A second run finds the same two lines and keeps them.
        QVERIFY(compattaST770(archivio(), 1, false, utente));
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 012016 012016"});
    }

    void sameMonthSmallerAmountFirst()
    {
        // Two April lines of 80 and 20 and one March line.
        const int p = core::columns::ProspettoSV;
        scriviModulo(p, 1, 1,
                     unisci({linea(p, 2, "042016", 80), linea(p, 3, "042016", 20),
                             linea(p, 4, "032016", 90)}));
        QVERIFY(compattaSV770(archivio(), 1, false, utente));
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 032016 042016 042016"});
        // After March, the April line of 20 comes before the one of 80, though it was typed
        // second.
        QCOMPARE(valore(archivio(), p, 1, 1, "SV003002").toDouble(), 20.0);
        QCOMPARE(valore(archivio(), p, 1, 1, "SV004002").toDouble(), 80.0);
    }

    void linesWithoutPeriod_data()
    {
        QTest::addColumn<QVariant>("periodo");
        QTest::newRow("Null") << QVariant();
        QTest::newRow("empty") << QVariant("");
        QTest::newRow("blank") << QVariant("      ");
        QTest::newRow("000000") << QVariant("000000");
        QTest::newRow("not a number") << QVariant("AB2016");
        QTest::newRow("negative") << QVariant("-12016");
    }
    void linesWithoutPeriod()
    {
        QFETCH(QVariant, periodo);
        const int p = core::columns::ProspettoSTErario;
        // An empty line is dropped; a module left without lines is gone.
        scriviModulo(p, 1, 1, unisci({linea(p, 2, periodo, 0), linea(p, 3, "062016", 10)}));
        // Modulo 2 of key 1 holds only a line without period or amount, so it must disappear.
        scriviModulo(p, 1, 2, linea(p, 2, periodo, 0));
        // A payment whose period is missing is still a payment: it is kept, after the others.
        scriviModulo(p, 2, 1,
                     unisci({linea(p, 2, periodo, 0, {{7, 250.0}}), linea(p, 3, "062016", 10)}));
        // Key 3 has nothing but such a line, so no module row of it remains.
        scriviModulo(p, 3, 1, linea(p, 2, periodo, 0));

        ScriptedUi ui;
        QVERIFY(compattaST770(archivio(), 1, false, utente));
        QVERIFY(compattaST770(archivio(), 2, false, utente));
        QVERIFY(compattaST770(archivio(), 3, false, utente));
        // Key 1 keeps only the June line; its empty line is gone.
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 062016"});
        QCOMPARE(moduli(archivio(), p, 2).size(), 1);
        QCOMPARE(valore(archivio(), p, 2, 1, "ST002001").toString(), "062016");
        // The missing period is stored back as it was: Null stays Null, a blank stays blank.
        QVERIFY(uguale(valore(archivio(), p, 2, 1, "ST003001"), periodo));
        // Key 2's line without a period carries 250 in column 7, so it is kept and placed after
        // 062016.
        QCOMPARE(valore(archivio(), p, 2, 1, "ST003007").toDouble(), 250.0);
        QVERIFY(moduli(archivio(), p, 3).isEmpty());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void regionCodeTravels()
    {
        const int p = core::columns::ProspettoSTRegioni;
        // A single line in slot 15 with 9 in column 13.
        scriviModulo(p, 1, 1, linea(p, 15, "052016", 40, {{13, 9}}));
        QVERIFY(compattaSTRegioni770(archivio(), 1, false, utente));
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 052016"});
        // The line moves to slot 14, its region code with it, and slot 15 is left Null.
        QCOMPARE(valore(archivio(), p, 1, 1, "ST014013").toInt(), 9);
        QVERIFY(valore(archivio(), p, 1, 1, "ST015001").isNull());
    }

    void headerAndAuditFromFirstLine_data()
    {
        QTest::addColumn<QVariant>("dataModulo2");
        QTest::newRow("module 2 saved on a date") << QVariant("2017-03-01 10:00:00");
        QTest::newRow("module 2 without a date") << QVariant();
    }
    void headerAndAuditFromFirstLine()
    {
        QFETCH(QVariant, dataModulo2);
        const int p = core::columns::ProspettoSTErario;
        // Module 1 is marked M, carries a date and holds July; module 2 is marked A and holds
        // January.
        scriviModulo(p, 1, 1,
                     unisci({{{"Creaz", "M"},
                              {"dataVariaz", "2017-02-01 09:00:00"},
                              {"ST001001", "CF1"},
                              {"ST001002", 1}},
                             linea(p, 2, "072016", 10)}));
        scriviModulo(p, 1, 2,
                     unisci({{{"Creaz", "A"},
                              {"dataVariaz", dataModulo2},
                              {"ST001001", "CF2"},
                              {"ST001002", 2}},
                             linea(p, 2, "012016", 10)}));
        QVERIFY(compattaST770(archivio(), 1, false, utente));
        QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 012016 072016"});
        // January comes first, so Creaz, dataVariaz and the header all come from module 2's row, a
        // Null date included.
        QCOMPARE(valore(archivio(), p, 1, 1, "Creaz").toString(), "A");
        QVERIFY(uguale(valore(archivio(), p, 1, 1, "dataVariaz"), dataModulo2));
        QCOMPARE(valore(archivio(), p, 1, 1, "ST001001").toString(), "CF2");
        QCOMPARE(valore(archivio(), p, 1, 1, "ST001002").toInt(), 2);
    }

    void everyColumnTravels_data() { tabelle(); }
    void everyColumnTravels()
    {
        QFETCH(int, prospetto);
        const QString tabella = core::columns::declarationTable(prospetto);
        const QString prefisso = core::columns::letters(prospetto);
        const int prima = core::columns::firstLine(prospetto);
        // Every column of the table's line, as the schema has it: what no editor shows included.
        QVariantMap celle;
        QStringList colonne;
        core::db::Reader info = core::exec(archivio(), "PRAGMA table_info([" + tabella + "])");
        while (info.next()) {
            const QString name = info.value(1).toString();
            if (!name.startsWith(prefisso + QStringLiteral("%1").arg(prima + 3, 3, 10, QChar('0'))))
                continue;
            // mid(5) keeps the three-digit column after a two-letter prefix and a three-digit
            // line.
            colonne << name.mid(5);
            const bool testo = info.value(2).toString().startsWith("TEXT");
            // Each column gets a value traceable to it: a TEXT column holds "T" plus its last two
            // characters, any other its column number plus 0.5, so a numeric ST005007 holds 7.5.
            celle.insert(name, testo ? QVariant("T" + name.right(2))
                                     : QVariant(name.right(3).toInt() + 0.5));
        }
        // Guards against a prefix that matches nothing, which would leave the loop below checking
        // nothing.
        QVERIFY(colonne.size() >= 13);
        // The period is set after the loop, so the map's value, compared below, is "042016".
        celle.insert(core::columns::cell(prefisso, prima + 3, 1), "042016");
        // A later line with September, so the fourth line moves to the first slot and the other
        // follows it.
        scriviModulo(prospetto, 1, 1, unisci({celle, linea(prospetto, prima + 5, "092016", 5)}));

        QVERIFY(compattaPer(archivio(), prospetto, 1));
        QCOMPARE(moduli(archivio(), prospetto, 1), QStringList{"1: 042016 092016"});
        for (const QString &colonna : std::as_const(colonne)) {
            const QString from =
                prefisso + QStringLiteral("%1").arg(prima + 3, 3, 10, QChar('0')) + colonna;
            const QString to =
                prefisso + QStringLiteral("%1").arg(prima, 3, 10, QChar('0')) + colonna;
            // Every column of the moved line must arrive unchanged in the first slot, those no
            // editor shows included.
            QCOMPARE(valore(archivio(), prospetto, 1, 1, to), celle.value(from));
        }
    }

    void failureChangesNothing_data()
    {
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<QString>("cella");
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("ST Erario, Null amount")
            << int(core::columns::ProspettoSTErario) << "ST003007"
            << "Errore in compattaST770 94 - ";
        QTest::newRow("ST Regioni, Null date")
            << int(core::columns::ProspettoSTRegioni) << "ST015014"
            << "Errore in compattaSTRegioni770 94 - ";
        QTest::newRow("SV, Null Creaz") << int(core::columns::ProspettoSV) << "Creaz"
                                        << "Errore in compattaSV770 94 - ";
    }
    void failureChangesNothing()
    {
        QFETCH(int, prospetto);
        QFETCH(QString, cella);
        QFETCH(QString, messaggio);
        const int primaLinea = core::columns::firstLine(prospetto);
        scriviModulo(prospetto, 1, 1,
                     unisci({linea(prospetto, primaLinea, "092016", 1),
                             linea(prospetto, primaLinea + 1, "012016", 2)}));
        // No WHERE: the cell is Null in every row of the table, which is enough to make key 1's
        // rebuild fail.
        core::exec(archivio(), "UPDATE [" + core::columns::declarationTable(prospetto) + "] SET [" +
                                   cella + "] = NULL");
        // Snapshot of every column, compared after the failure.
        const auto before = righe(archivio(), prospetto, 1);

        ScriptedUi ui;
        ui.expectMessage(messaggio);
        QVERIFY(!compattaPer(archivio(), prospetto, 1));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Only the beginning of the message is fixed; its style must be 0.
        QVERIFY(ui.messages.first().text.startsWith(messaggio));
        QCOMPARE(ui.messages.first().style, 0);
        QCOMPARE(righe(archivio(), prospetto, 1), before);
    }

    void failedWriteRestoresRows()
    {
        const int p = core::columns::ProspettoSTErario;
        for (int modulo = 1; modulo <= 2; ++modulo) {
            QVariantMap celle;
            // Modulo 1 gets seven lines and Modulo 2 two, both with months counting down from 12;
            // Modulo 3 adds January to June, fifteen lines in all, more than one module row can
            // hold.
            for (int i = 0; i < 12 - modulo * 5; ++i)
                celle.insert(linea(p, 2 + i,
                                   QStringLiteral("%1").arg(12 - i, 2, 10, QChar('0')) + "2016",
                                   modulo * 10 + i));
            scriviModulo(p, 1, modulo, celle);
        }
        scriviModulo(
            p, 1, 3,
            unisci({linea(p, 2, "012016", 1), linea(p, 3, "022016", 1), linea(p, 4, "032016", 1),
                    linea(p, 5, "042016", 1), linea(p, 6, "052016", 1), linea(p, 7, "062016", 1)}));
        const auto before = righe(archivio(), p, 1);
        // The second module of the new rows cannot be written: the first must not stay alone.
        core::exec(archivio(),
                   "CREATE TRIGGER [rifiuta] BEFORE INSERT ON [770STerario] WHEN NEW.[Modulo] = 2 "
                   "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        ScriptedUi ui;
        ui.expectMessage("Errore in compattaST770 ");
        QVERIFY(!compattaST770(archivio(), 1, false, utente));
        // RAISE(ABORT, ...) fails the insert with the given text, and that text must reach the
        // message; rows equal to the snapshot show that nothing of the rebuild stayed.
        QVERIFY(ui.messages.first().text.contains("disco pieno"));
        QCOMPARE(righe(archivio(), p, 1), before);
    }

    void compattaQuadriRebuildsEveryDeclaration()
    {
        for (int prospetto : {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                              core::columns::ProspettoSV}) {
            const int prima = core::columns::firstLine(prospetto);
            for (qint32 key : {1, 2}) {
                // Keys 1 and 2 of each table get three module rows whose four lines are out of
                // order.
                scriviModulo(prospetto, key, 1, linea(prospetto, prima, "112016", key));
                scriviModulo(prospetto, key, 2,
                             unisci({linea(prospetto, prima, "102016", key),
                                     linea(prospetto, prima + 2, "012016", key)}));
                scriviModulo(prospetto, key, 3, linea(prospetto, prima + 1, "052016", key));
            }
        }
        // Declaration 2 cannot be rebuilt in SV: that one fails, once, and the rest go on.
        core::exec(archivio(), "UPDATE [770SVcomuni] SET [SV004007] = NULL WHERE [Key770] = 2");
        // Snapshot of key 2 in SV after its column 7 is set Null, which makes its rebuild fail, as
        // in failureChangesNothing.
        const auto svFallito = righe(archivio(), core::columns::ProspettoSV, 2);
        ScriptedUi ui;
        // The failure is told once the pass has ended: another workstation writes meanwhile.
        bool libero = false;
        // Runs while the message is shown: if another workstation can write then, no write lock is
        // still held.
        ui.duranteMessaggio = [&](const ScriptedUi::Message &) {
            libero = testing::altraPostazioneScrive(m_folder->databasePath());
        };
        ui.expectMessage("Errore in compattaSV770 94");
        // One declaration's failure does not make compattaQuadri return false.
        QVERIFY(compattaQuadri(archivio(), utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QVERIFY(libero);
        for (int prospetto : {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                              core::columns::ProspettoSV})
            QCOMPARE(moduli(archivio(), prospetto, 1),
                     QStringList{"1: 012016 052016 102016 112016"});
        QCOMPARE(moduli(archivio(), core::columns::ProspettoSTErario, 2),
                 QStringList{"1: 012016 052016 102016 112016"});
        // The failed declaration is left exactly as it was.
        QCOMPARE(righe(archivio(), core::columns::ProspettoSV, 2), svFallito);

        // A second pass finds everything in order.
        const auto dopo = righe(archivio(), core::columns::ProspettoSTRegioni, 1);
        // With the Null replaced, key 2 in SV can now be rebuilt, while key 1 in ST Regioni,
        // already rebuilt, must come through unchanged.
        core::exec(archivio(), "UPDATE [770SVcomuni] SET [SV004007] = 0 WHERE [Key770] = 2");
        QVERIFY(compattaQuadri(archivio(), utente));
        QCOMPARE(righe(archivio(), core::columns::ProspettoSTRegioni, 1), dopo);
    }

    // Given keys, by a range where they follow one another and each by itself where they stand
    // far apart: those not in order are rebuilt, any other declaration is left as it is.
    void compattaQuadriOnlyOverItsKeys()
    {
        const int prospetto = core::columns::ProspettoSTErario;
        const int prima = core::columns::firstLine(prospetto);
        // Key 3 has one module row only, already in order; the other keys have two rows whose
        // lines are out of order.
        for (qint32 key : {1, 2, 3, 500}) {
            scriviModulo(prospetto, key, 1, linea(prospetto, prima, "112016", key));
            if (key != 3)
                scriviModulo(prospetto, key, 2, linea(prospetto, prima, "012016", key));
        }
        const auto fuori = QStringList{"1: 112016", "2: 012016"};
        const auto rifatto = QStringList{"1: 012016 112016"};
        ScriptedUi ui;
        // Keys 1 and 500 are rebuilt; key 2 lies between them but is not in the list, and stays as
        // written.
        QVERIFY(compattaQuadri(archivio(), {1, 3, 500}, utente));
        QCOMPARE(moduli(archivio(), prospetto, 1), rifatto);
        QCOMPARE(moduli(archivio(), prospetto, 2), fuori);
        QCOMPARE(moduli(archivio(), prospetto, 3), QStringList{"1: 112016"});
        QCOMPARE(moduli(archivio(), prospetto, 500), rifatto);
        // A second call reaches key 2; key 3 is in order and stays.
        QVERIFY(compattaQuadri(archivio(), {2, 3}, utente));
        QCOMPARE(moduli(archivio(), prospetto, 2), rifatto);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void declarationInOrderIsNotWritten_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("scritta");
        QTest::newRow("in order") << "in order" << false;
        QTest::newRow("in order, two modules") << "two modules" << false;
        QTest::newRow("in order, empty lines repaired") << "repaired" << false;
        QTest::newRow("empty lines of empty texts") << "empty texts" << true;
        QTest::newRow("an empty line between") << "gap" << true;
        QTest::newRow("a date without a row saved by hand") << "date" << true;
        QTest::newRow("only module 2") << "module 2" << true;
        QTest::newRow("out of order") << "order" << true;
        QTest::newRow("saved by hand on a date") << "by hand" << false;
        QTest::newRow("same month, smaller amount second") << "amount" << true;
        QTest::newRow("amounts stored as texts") << "texts" << false;
        QTest::newRow("a period of five digits") << "five digits" << false;
    }
    void declarationInOrderIsNotWritten()
    {
        QFETCH(QString, caso);
        QFETCH(bool, scritta);
        const int p = core::columns::ProspettoSTErario;
        const int prima = core::columns::firstLine(p);
        // The default case: January and February in the first two slots of Modulo 1.
        QVariantMap modulo1 =
            unisci({linea(p, prima, "012016", 5), linea(p, prima + 1, "022016", 5)});
        if (caso == "gap")
            modulo1 = unisci({linea(p, prima, "012016", 5), linea(p, prima + 2, "022016", 5)});
        // A date together with the default Creaz "A" is enough for the pass to write.
        if (caso == "date")
            modulo1.insert("dataVariaz", "2017-02-01 09:00:00");
        if (caso == "order")
            modulo1 = unisci({linea(p, prima, "022016", 5), linea(p, prima + 1, "012016", 5)});
        if (caso == "by hand") {
            modulo1.insert("Creaz", "M");
            // Creaz "M" with a date marks a row saved by hand, which the pass leaves as it is.
            modulo1.insert("dataVariaz", "2017-02-01 09:00:00");
        }
        if (caso == "amount")
            modulo1 = unisci({linea(p, prima, "012016", 5), linea(p, prima + 1, "012016", 3)});
        // Column 2 stored as the text "5" instead of a number still counts as in order.
        if (caso == "texts")
            modulo1 = unisci({linea(p, prima, "012016", 5, {{2, "5"}}),
                              linea(p, prima + 1, "022016", 5, {{2, "5"}})});
        if (caso == "five digits")
            modulo1 = unisci({linea(p, prima, "12016", 5), linea(p, prima + 1, "022016", 5)});
        // The "module 2" case writes the same lines under Modulo 2, so the rebuild must bring them
        // to Modulo 1.
        scriviModulo(p, 1, caso == "module 2" ? 2 : 1, modulo1);
        if (caso == "two modules") {
            QVariantMap pieno;
            for (int line = prima; line <= core::columns::lastLine(p); ++line)
                pieno.insert(linea(p, line, "012016", line));
            // Replaces the table with a full Modulo 1 of January lines with growing amounts and a
            // Modulo 2 with one February line.
            core::exec(archivio(), "DELETE FROM [770STerario]");
            scriviModulo(p, 1, 1, pieno);
            scriviModulo(p, 1, 2, linea(p, prima, "022016", 1));
        }
        if (caso == "repaired" || caso == "empty texts") {
            // The empty lines as the Null repair leaves them, or with a text it would not write.
            core::ripristinaDatabase(archivio());
            // After the repair, the "empty texts" case puts an empty string into the sixth slot's
            // period, which the repair would not write.
            if (caso == "empty texts")
                core::exec(archivio(),
                           "UPDATE [770STerario] SET [" +
                               core::columns::cell(core::columns::letters(p), prima + 5, 1) +
                               "] = ''");
        }
        const auto righePrima = righe(archivio(), p, 1);
        sqlite3 *db = core::connection(archivio()).handle();
        // sqlite3_total_changes counts every row changed on this connection, so an unchanged count
        // means the pass wrote nothing.
        const int cambiate = sqlite3_total_changes(db);
        QVERIFY(compattaQuadri(archivio(), utente));
        QCOMPARE(sqlite3_total_changes(db) != cambiate, scritta);
        // Unwritten, the rows must equal the snapshot; written, the "amount" case has its 3 first
        // and every other case shows January then February in one module.
        if (!scritta)
            QCOMPARE(righe(archivio(), p, 1), righePrima);
        else if (caso == "amount")
            QCOMPARE(valore(archivio(), p, 1, 1, core::columns::cell("ST", prima, 2)).toDouble(),
                     3.0);
        else
            QCOMPARE(moduli(archivio(), p, 1), QStringList{"1: 012016 022016"});
    }

    void compattaQuadriReportsItsOwnFailure()
    {
        // Without the ST Regioni table, compattaQuadri fails during its pass and tells the failure
        // under its own name.
        core::exec(archivio(), "DROP TABLE [770STregioni]");
        scriviModulo(core::columns::ProspettoSTErario, 1, 1,
                     unisci({linea(core::columns::ProspettoSTErario, 2, "022016", 1),
                             linea(core::columns::ProspettoSTErario, 3, "012016", 1)}));
        ScriptedUi ui;
        ui.expectMessage("In compattaQuadri() 3078 ");
        QVERIFY(!compattaQuadri(archivio(), utente));
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // What was rebuilt before the failure stays rebuilt.
        QCOMPARE(moduli(archivio(), core::columns::ProspettoSTErario, 1),
                 QStringList{"1: 012016 022016"});
    }
};

TELVARO_TEST_GUILESS(TestSequenze)
#include "tst_sequenze.moc"

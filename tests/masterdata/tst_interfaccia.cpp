/*
 * Tests the masterdata grid helpers on QTableWidget: the window caption, clearing and numbering a
 * grid, and sorting one column by mode. It also checks that the UTF-8 text path (chiaveTesto,
 * confrontaTesti, prefissoTesto, ordineTesti) orders names exactly as the string-cell path
 * (chiaveCella, confrontaCelle) does, and how often progress is drawn. fill gives every cell a
 * distinct text and a yellow background, so a test can see whether a cell was moved or reset.
 * testiScomodi feeds the same awkward names to both UTF-8 tests. Each slot builds its own widgets,
 * so no state passes between tests.
 */
#include "masterdata/interfaccia.h"
#include "masterdata/ordinagriglia.h"
#include "support/testregistry.h"

#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// Sets the column count before the row count, then gives each cell the text "r<row>c<col>". For
// example, row 2 column 1 holds "r2c1", which is how later checks tell that a cell kept its place.
void fill(QTableWidget &grid, int rows, int cols)
{
    grid.setColumnCount(cols);
    grid.setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto *item = new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c));
            item->setBackground(Qt::yellow);
            grid.setItem(r, c, item);
        }
}

// Names that test a sort: letter case, accents, blanks, numbers, marks beside the letters, and
// names alike in their first 16 characters or more.
QStringList testiScomodi()
{
    // clang-format off
    return {
        "", " ", "ROSSI", "rossi", "Rossi", "ROSS", "ROSSI MARIO", " ROSSI  MARIO ",
        "EDILIZIA ROMA SRL", "EDILIZIA ROMA SNC", "edilizia roma srl", "EDILIZIA",
        QStringLiteral("CAFFè NERO SRL"), QStringLiteral("CAFFÈ NERO SRL"), "CAFFE NERO SRL",
        QStringLiteral("NICOLÒ"), "NICOLA", "10", " 9", "2x", "+3", "-1", ".5", ".", "1e3",
        "NAN", "INF", "A_B SRL", "AXB SRL", "[ALFA]", "alfa\tbeta", QStringLiteral("ẞ SRL"),
        QStringLiteral("\U0001F600"), QStringLiteral("\uE000"), QStringLiteral("\uFFFD"),
        QStringLiteral("\u00A0ROSSI"), QString(QChar(0)) + "ROSSI",
        // Names alike in their first 16 characters or more, a character beyond one byte
        // before or after the 16th.
        "COSTRUZIONI LOMBARDA S.R.L.", "COSTRUZIONI LOMBARDA S.P.A.", "COSTRUZIONI LOMB",
        "costruzioni lombarda s.r.l.", "COSTRUZIONI LOMBARDA", "COSTRUZIONI LOMBA",
        QStringLiteral("COSTRUZIONI LOMBÀRDA"), QStringLiteral("COSTRUZIONI LOMÀ"),
        QStringLiteral("COSTRUZIONI ŁÓDŹ SRL"), QStringLiteral("COSTRUZIONI LOMBARDŁ"),
        QStringLiteral("COSTRUZIONI LOMBARDÿ"), QStringLiteral("COSTRUZIONI LOMBARDŸ"),
        "@LFA", "`ALFA", "{ALFA}", "ZETA", "zeta", "Zeta", "ZETA ", "ZETA\t",
        "COSTRUZIONI LOMBARDA S.R.L. MILANO", "COSTRUZIONI LOMBARDA S.R.L. milano",
        "COSTRUZIONI LOMBARDA S.R.L. MILANO NORD", "costruzioni lombarda s.r.l. milano"};
    // clang-format on
}

} // namespace

class tst_interfaccia : public QObject
{
    Q_OBJECT
private slots:
    void caption()
    {
        QWidget form;
        // The call is expected to return true for a non-empty title and to put the fixed program
        // caption before it, joined by " --> ".
        QVERIFY(masterdata::titoloFinestra(QStringLiteral("Menu generale"), &form));
        QCOMPARE(form.windowTitle(),
                 QStringLiteral("Telvaro/2017 semplificato del 22/05/2017 --> Menu generale"));
        // Its return value is ignored here: with an empty title only the trailing separator is
        // checked.
        masterdata::titoloFinestra(QString(), &form);
        QVERIFY(form.windowTitle().endsWith(" --> "));
    }

    void pulisciGrigliaEmptiesFilledGrid()
    {
        QTableWidget grid;
        fill(grid, 10, 3);
        // Every row has a filled first cell, so ten rows should shrink to one blank row. Its
        // yellow background from fill must be back to the palette's Base brush.
        masterdata::pulisciGriglia(&grid);
        QCOMPARE(grid.rowCount(), 1); // one data row under the header
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(grid.item(0, c)->text(), QString());
            QCOMPARE(grid.item(0, c)->background(), grid.palette().brush(QPalette::Base));
        }
    }

    void pulisciGrigliaKeepsRowWhoseFirstCellIsEmpty()
    {
        QTableWidget grid;
        fill(grid, 4, 3);
        // Emptying the first cell of row 0 should keep that row's other cells, while the three
        // rows below it are still removed.
        grid.item(0, 0)->setText(QString());
        masterdata::pulisciGriglia(&grid);
        QCOMPARE(grid.rowCount(), 1);
        QCOMPARE(grid.item(0, 2)->text(), QStringLiteral("r0c2"));
    }

    void numeraRighe()
    {
        QTableWidget grid;
        fill(grid, 3, 2);
        // Expected result: 1-based numbers in column 0, other columns untouched, and the current
        // row left on the last row (row 2 of three).
        masterdata::numeraRighe(&grid);
        QCOMPARE(grid.item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(grid.item(2, 0)->text(), QStringLiteral("3"));
        QCOMPARE(grid.item(2, 1)->text(), QStringLiteral("r2c1"));
        QCOMPARE(grid.currentRow(), 2);

        // A grid with columns but no rows must stay empty rather than gain a row.
        QTableWidget empty;
        empty.setColumnCount(2);
        masterdata::numeraRighe(&empty);
        QCOMPARE(empty.rowCount(), 0);
    }

    // Mode 0 puts numbers first and compares them by value ("9" before "10"), then texts; mode 1
    // is its exact reverse. Mode 2 ranks by the number a text begins with, so texts without one
    // come first. Any other mode, such as 7, behaves like mode 0.
    void ordinaGriglia_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("generic: numbers as numbers, first")
            << 0 << QStringList{"9", "10", "2x", "bianchi", "ROSSI"};
        QTest::newRow("generic descending")
            << 1 << QStringList{"ROSSI", "bianchi", "2x", "10", "9"};
        QTest::newRow("numeric: the number a text begins with")
            << 2 << QStringList{"ROSSI", "bianchi", "2x", "9", "10"};
        QTest::newRow("numeric descending")
            << 3 << QStringList{"10", "9", "2x", "ROSSI", "bianchi"};
        QTest::newRow("unknown mode sorts generic ascending")
            << 7 << QStringList{"9", "10", "2x", "bianchi", "ROSSI"};
    }
    void ordinaGriglia()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, sorted);
        // Column 0 holds "x" in every row, and after the sort it must read 1..5. So sorting
        // renumbers the rows, while column 1 carries the sorted texts.
        QTableWidget grid(5, 2);
        const QStringList mixed{"10", "ROSSI", "9", "bianchi", "2x"};
        for (int r = 0; r < mixed.size(); ++r) {
            grid.setItem(r, 0, new QTableWidgetItem(QStringLiteral("x")));
            grid.setItem(r, 1, new QTableWidgetItem(mixed.at(r)));
        }
        masterdata::ordinaGriglia(&grid, 1, mode);
        QStringList texts;
        for (int r = 0; r < grid.rowCount(); ++r) {
            texts << grid.item(r, 1)->text();
            QCOMPARE(grid.item(r, 0)->text(), QString::number(r + 1));
        }
        QCOMPARE(texts, sorted);
    }

    void ordinaGrigliaWordsAreNoNumbers()
    {
        // Names that a number parser would take for "not a number" or "infinity" are names.
        QTableWidget grid(5, 2);
        // "NAN" and "INF" must sort as words, after "BIANCHI" in alphabetical order. The real
        // numbers 2 and 10 still lead, by value.
        const QStringList mixed{"NAN", "10", "INF", "BIANCHI", "2"};
        for (int r = 0; r < mixed.size(); ++r)
            grid.setItem(r, 1, new QTableWidgetItem(mixed.at(r)));
        masterdata::ordinaGriglia(&grid, 1, 0);
        QStringList texts;
        for (int r = 0; r < grid.rowCount(); ++r)
            texts << grid.item(r, 1)->text();
        QCOMPARE(texts, (QStringList{"2", "10", "BIANCHI", "INF", "NAN"}));
    }

    void aTextInUtf8SortsAsItsString()
    {
        // A list sorted before its texts become strings must come out in the order the grid
        // sort gives them: every pair of these compares the same way both roads.
        const QStringList testi = testiScomodi();
        // Reduces any comparison result to -1, 0 or 1, because the two comparers need agree only
        // on sign, not magnitude.
        const auto segno = [](int n) { return (n > 0) - (n < 0); };
        std::vector<QByteArray> utf8;
        for (const QString &testo : testi)
            utf8.push_back(testo.toUtf8());
        for (qsizetype i = 0; i < testi.size(); ++i) {
            for (qsizetype j = 0; j < testi.size(); ++j) {
                const int atteso = masterdata::confrontaCelle(masterdata::chiaveCella(testi[i], 0),
                                                              masterdata::chiaveCella(testi[j], 0));
                // One scratch buffer is passed to chiaveTesto for both keys of a comparison.
                QByteArray piegati;
                const int ottenuto =
                    masterdata::confrontaTesti(masterdata::chiaveTesto(utf8[size_t(i)], piegati),
                                               masterdata::chiaveTesto(utf8[size_t(j)], piegati));
                QVERIFY2(
                    segno(ottenuto) == segno(atteso),
                    qPrintable(QStringLiteral("\"%1\" against \"%2\"").arg(testi[i], testi[j])));
                // Where the first characters of both tell, they tell the same.
                quint64 alto[2];
                // alto and basso are read as the high and low halves of one 128-bit prefix; the
                // comparison below looks at alto first and uses basso only on a tie.
                quint64 basso[2];
                // The prefix check applies only when both texts yield a prefix and the prefixes
                // differ. Equal prefixes decide nothing, but differing ones must order the pair as
                // the full comparison does.
                if (masterdata::prefissoTesto(masterdata::chiaveTesto(utf8[size_t(i)], piegati),
                                              alto[0], basso[0]) &&
                    masterdata::prefissoTesto(masterdata::chiaveTesto(utf8[size_t(j)], piegati),
                                              alto[1], basso[1]) &&
                    (alto[0] != alto[1] || basso[0] != basso[1])) {
                    const bool prima = alto[0] != alto[1] ? alto[0] < alto[1] : basso[0] < basso[1];
                    QVERIFY2(prima == (atteso < 0),
                             qPrintable(QStringLiteral("prefix of \"%1\" against \"%2\"")
                                            .arg(testi[i], testi[j])));
                }
            }
        }
        // Both kinds of text have their first characters there: plain ASCII and accented.
        for (const char *nome : {"COSTRUZIONI LOMBARDA", "CAFFè NERO"}) {
            QByteArray piegati;
            quint64 alto = 0;
            quint64 basso = 0;
            // Asserts that a prefix can be built both for plain ASCII and for a name holding a
            // character longer than one byte.
            QVERIFY(masterdata::prefissoTesto(masterdata::chiaveTesto(nome, piegati), alto, basso));
        }
    }

    void aListInUtf8SortsAsTheGridSortsIt()
    {
        // Every awkward name twice or more, in three orders: the order the grid sort gives their
        // strings, equal names in the order given.
        const QStringList scomodi = testiScomodi();
        // Doubling the list gives every name a duplicate. The extra spellings of ten may compare
        // equal to each other, which tests ties further.
        QStringList avanti = scomodi + scomodi;
        avanti << "ALFA"
               << "alfa"
               << "ALFA"
               << "10"
               << "10.0"
               << "1e1"
               << "10";
        QStringList indietro = avanti;
        std::reverse(indietro.begin(), indietro.end());
        QStringList alterni;
        for (qsizetype i = 0; i < avanti.size(); ++i)
            alterni << avanti.at(i % 2 ? avanti.size() - 1 - i / 2 : i / 2);
        for (const QStringList &testi : {avanti, indietro, alterni}) {
            std::vector<QByteArray> utf8;
            std::vector<quint32> atteso;
            for (const QString &testo : testi) {
                atteso.push_back(quint32(utf8.size()));
                utf8.push_back(testo.toUtf8());
            }
            // stable_sort over the indices keeps equal names in input order, so ordineTesti must
            // match that tie order too, not just the texts.
            std::stable_sort(atteso.begin(), atteso.end(), [&](quint32 a, quint32 b) {
                return masterdata::confrontaCelle(masterdata::chiaveCella(testi.at(a), 0),
                                                  masterdata::chiaveCella(testi.at(b), 0)) < 0;
            });
            const std::vector<quint32> ordine =
                masterdata::ordineTesti(qsizetype(utf8.size()), [&](qsizetype i) {
                    return QByteArrayView(utf8[size_t(i)]);
                });
            QStringList attesi;
            QStringList ottenuti;
            for (size_t i = 0; i < atteso.size(); ++i) {
                // Each index is printed beside its text, so two equal texts swapped out of input
                // order still show as a mismatch.
                attesi << QStringLiteral("%1 %2").arg(atteso[i]).arg(testi.at(atteso[i]));
                ottenuti << QStringLiteral("%1 %2").arg(ordine.at(i)).arg(testi.at(ordine.at(i)));
            }
            QCOMPARE(ottenuti, attesi);
        }
        // A count of zero must give an empty order.
        QVERIFY(masterdata::ordineTesti(0, [](qsizetype) { return QByteArrayView(); }).empty());
    }

    // A run's progress is drawn at its first and last steps, and in between no more than once
    // for each 40 ms it took, however many its steps; a run whose end is not known draws its
    // first step.
    void ritmoAvanzamento()
    {
        // The step count is large, so the loop finishes quickly and the elapsed time stays small,
        // which keeps the allowed number of drawings tight.
        constexpr qint64 passi = 200000;
        masterdata::RitmoAvanzamento ritmo;
        QElapsedTimer durata;
        durata.start();
        QList<qint64> disegnati;
        for (qint64 fatti = 1; fatti <= passi; ++fatti)
            if (ritmo.adesso(fatti, passi))
                disegnati << fatti;
        // Two drawings, the first and the last, are always allowed, plus one per 40 ms elapsed.
        // For example, a 100 ms run allows 2 + 2 = 4 drawings.
        const qint64 limite = 2 + durata.elapsed() / 40;
        QVERIFY2(disegnati.size() <= limite,
                 qPrintable(
                     QStringLiteral("%1 drawings, at most %2").arg(disegnati.size()).arg(limite)));
        QCOMPARE(disegnati.first(), 1);
        QCOMPARE(disegnati.last(), passi);
        // A fresh object called with no arguments (total not known) must report that its first
        // step is drawn.
        QVERIFY(masterdata::RitmoAvanzamento().adesso());
    }
};

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
TELVARO_TEST(tst_interfaccia)
#include "tst_interfaccia.moc"

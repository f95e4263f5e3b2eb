/*
 * Checks the record layouts of the 770 supply. It looks fields up by name in each record type's
 * table, checks the table sizes and the rows at given indexes, and checks which of the
 * 1..LunghezzaRecord byte positions no field covers. initTestCase fills the tables once before any
 * other slot reads them through tracciatoDi or the Tracciato accessors. The helper `uncovered`
 * turns a table into the gaps that the coverage test compares.
 */
#include "declaration/supply/tracciati.h"
#include "support/testregistry.h"

#include <QTest>

#include <vector>

using namespace declaration::supply;

namespace {

// The positions 1..1900 that no field of the table covers, as "a-b" ranges; fields that overlap
// another (other than a repeated row of the same field) are listed in `overlaps`.
QStringList uncovered(const Tracciato &tracciato, QStringList &overlaps)
{
    // The vector has LunghezzaRecord + 1 entries, so a 1-based position indexes it directly and
    // index 0 is never used; an empty name marks a position that no field covers.
    std::vector<QString> owner(declaration::supply::LunghezzaRecord + 1);
    for (const Campo &campo : tracciato) {
        for (int p = campo.posizioneCampo; p < campo.posizioneCampo + campo.lunghezzaCampo; ++p) {
            // A field listed on several rows under one name, such as casellaQuadroDI, writes the
            // same name again and is not reported; only a different name already on the byte
            // counts as an overlap.
            if (!owner[p].isEmpty() && owner[p] != campo.nomeCampo)
                overlaps << campo.nomeCampo + "/" + owner[p];
            owner[p] = campo.nomeCampo;
        }
    }
    QStringList ranges;
    for (int p = 1; p <= declaration::supply::LunghezzaRecord; ++p) {
        if (!owner[p].isEmpty())
            continue;
        // Each run of uncovered positions is read up to its last member. For example, with 1 and
        // 16 owned and 2..15 empty this gives "2-15", and a lone empty 93 gives "93". Setting p to
        // end lets the loop's ++p resume on the next owned position.
        int end = p;
        while (end + 1 <= declaration::supply::LunghezzaRecord && owner[end + 1].isEmpty())
            ++end;
        ranges << (end == p ? QString::number(p) : QStringLiteral("%1-%2").arg(p).arg(end));
        p = end;
    }
    return ranges;
}

} // namespace

class TestTracciati : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { declaration::supply::inizializzaTabelle770(); }

    void lookups_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<int>("posizione");
        QTest::addColumn<int>("lunghezza");
        QTest::addColumn<QString>("codice");
        // casellaQuadroDI sits at rows 77 and 90 of table B (see tablesByRecordType); the lookup
        // is expected to return the field at position 1193.
        QTest::newRow("repeated casellaQuadroDI finds its first row")
            << "B"
            << "casellaQuadroDI" << 1193 << 1 << "CB";
        QTest::newRow("EventiEccez lies away from its neighbours")
            << "B"
            << "EventiEccez" << 260 << 2 << "NU";
        QTest::newRow("NurecI after NurecE") << "Z"
                                             << "NurecI" << 43 << 9 << "NU";
        QTest::newRow("NurecE") << "Z"
                                << "NurecE" << 34 << 9 << "NU";
        QTest::newRow("D header spells its own user field")
            << "D"
            << "SpazioUtenteIdeDichia" << 54 << 20 << "AN";
        // A zero position marks a row where no field is expected, so the code column is empty and
        // unused.
        QTest::newRow("record B's spelling is not in D")
            << "D"
            << "SpazioUtenteIdentDichia" << 0 << 0 << "";
        QTest::newRow("names compare with their case") << "B"
                                                       << "cognome" << 0 << 0 << "";
        QTest::newRow("closing filler of A") << "A"
                                             << "FillerFinale" << 1898 << 3 << "AN";
        QTest::newRow("TipoSostituto") << "B"
                                       << "TipoSostituto" << 91 << 1 << "N1";
        QTest::newRow("province right-aligned") << "B"
                                                << "rapLegaProvNasc" << 987 << 2 << "PN";
    }
    void lookups()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(int, posizione);
        QFETCH(int, lunghezza);
        QFETCH(QString, codice);
        const auto campo =
            declaration::supply::cercaCampo(*declaration::supply::tracciatoDi(tipo), nome);
        // A field must be found exactly when the row expects a positive position.
        QCOMPARE(campo.has_value(), posizione > 0);
        if (campo) {
            QCOMPARE(int(campo->posizioneCampo), posizione);
            QCOMPARE(int(campo->lunghezzaCampo), lunghezza);
            QCOMPARE(campo->tipoCampo, codice);
        }
    }

    void tablesByRecordType()
    {
        // These are row counts, so the repeated casellaQuadroDI rows count twice in B.
        QCOMPARE(declaration::supply::TracciatoA().size(), 8);
        QCOMPARE(declaration::supply::TracciatoB().size(), 92);
        QCOMPARE(declaration::supply::TracciatoD().size(), 6);
        QCOMPARE(declaration::supply::TracciatoZ().size(), 6);
        QCOMPARE(declaration::supply::TracciatoB().at(77).nomeCampo,
                 QStringLiteral("casellaQuadroDI"));
        QCOMPARE(declaration::supply::TracciatoB().at(90).nomeCampo,
                 QStringLiteral("casellaQuadroDI"));
        QCOMPARE(declaration::supply::TracciatoB().at(91).nomeCampo,
                 QStringLiteral("codicePaeseEstero"));
        // Record types are matched with their case, and a type with no table gives a null pointer.
        QVERIFY(declaration::supply::tracciatoDi("a") == nullptr);
        QVERIFY(declaration::supply::tracciatoDi("I") == nullptr);
    }

    // Every byte of a record belongs to the field the layout says, or to none.
    void positionsNoFieldCovers_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QStringList>("atteso");
        // A's last field FillerFinale starts at 1898 and is 3 long, covering 1898..1900, so A's
        // last gap ends at 1897.
        QTest::newRow("A") << "A" << QStringList{"2-15", "39-521", "630-1897"};
        QTest::newRow("B") << "B"
                           << QStringList{"29-53",     "93",        "250-259",   "262",
                                          "381-459",   "463-486",   "502-796",   "823-893",
                                          "1106-1177", "1290-1496", "1499-1712", "1790-1900"};
        QTest::newRow("D header") << "D" << QStringList{"29-53", "90-1900"};
        QTest::newRow("Z") << "Z" << QStringList{"2-15", "61-1900"};
    }
    void positionsNoFieldCovers()
    {
        QFETCH(QString, tipo);
        QFETCH(QStringList, atteso);
        QStringList overlaps;
        QCOMPARE(uncovered(*declaration::supply::tracciatoDi(tipo), overlaps), atteso);
        // Any overlap found is printed as the failure message.
        QVERIFY2(overlaps.isEmpty(), qPrintable(overlaps.join(", ")));
    }
};

TELVARO_TEST_GUILESS(TestTracciati)
#include "tst_tracciati.moc"

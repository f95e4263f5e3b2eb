#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/checks/regolecaselle.h"
#include "support/testregistry.h"
#include "telematictest.h"

#include <QTest>

#include <limits>
#include <memory>
#include <tuple>

using namespace declaration::supply;
using namespace telematictest;

namespace {

// The firm's code of declaration 1, also set in m_stato; at 11 characters it is padded to 16 in
// every header.
const QString Cf = QStringLiteral("01234567890");
// Already 16 characters, so testata appends it unchanged.
const QString Software = QStringLiteral("09876543210     ");

// The header of a D or I record.
QString testata(char tipo, int progrModulo)
{
    // The header is 1 + 16 + 8 + 48 + 16 = 89 characters: type, code padded with blanks,
    // ProgrModulo padded with zeros (4 gives "00000004"), a blank run and the software id.
    return QString(QLatin1Char(tipo)) + Cf.leftJustified(16) +
           QString::number(progrModulo).rightJustified(8, '0') + QString(48, ' ') + Software;
}

// A whole record from its header and its quanti.
QString record(char tipo, int progrModulo, const QString &corpo)
{
    // The body is padded to LunghezzaRecord - 3 so that "A\r\n" brings every record to
    // LunghezzaRecord; leftJustified does not truncate, so an overlong body would give a longer
    // record.
    return (testata(tipo, progrModulo) + corpo)
               .leftJustified(declaration::supply::LunghezzaRecord - 3) +
           "A\r\n";
}

using Builder = QByteArray (*)(core::Archivio &, qint32, StatoFornitura &);

// One D-record section as riempi and continuation need it: its table, the letters that open its
// cell names, its first filled line, the columns filled on each line and its builder.
struct Famiglia
{
    const char *tabella;
    const char *lettere;
    int primoRigo;
    // Column 14 must be present, since riempi moves it.
    QList<int> colonne;
    Builder builder;
};

// Any name but "erario" or "regioni" gives the SV family, which is how the "sv" rows of
// continuation_data reach it.
Famiglia famiglia(const QString &nome)
{
    if (nome == QLatin1String("erario"))
        return {"770STerario",
                "ST",
                2,
                {1, 2, 6, 7, 8, 9, 10, 11, 14},
                declaration::supply::recordDErario};
    if (nome == QLatin1String("regioni"))
        return {"770STregioni",
                "ST",
                14,
                {1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14},
                declaration::supply::recordDRegioni};
    return {"770SVcomuni",
            "SV",
            2,
            {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14},
            declaration::supply::recordDComuni};
}

// Fills module 1 of the family with exactly `quanti` line quanti, line after line.
void riempi(core::Archivio &archivio, const Famiglia &f, qint32 key, int quanti)
{
    // All cell writes go in one transaction, committed only once the count is reached.
    core::db::Transaction transaction(core::connection(archivio));
    // Each line takes its payment date (column 14) before its amounts, so that a line cut short
    // never holds an amount paid without its date.
    QList<int> ordine = f.colonne;
    // Column 1 stays first and 14 becomes second: erario's order turns into 1, 14, 2, 6, 7, 8, 9,
    // 10, 11.
    ordine.move(ordine.indexOf(14), 1);
    for (int rigo = f.primoRigo; quanti > 0; ++rigo) {
        for (int colonna : ordine) {
            if (quanti-- == 0)
                break;
            // Amount columns take 1.0, which is filed; the switch gives the other columns text or
            // numbers of the kinds erarioSlots and regioniAndSvSlots file.
            QVariant valore = 1.0;
            switch (colonna) {
            case 1:
                valore = "012016";
                break;
            case 9:
                valore = "X";
                break;
            case 10:
                valore = "N";
                break;
            case 11:
                valore = "1001";
                break;
            case 13:
                valore = 5;
                break;
            case 14:
                valore = "16022016";
                break;
            default:
                break;
            }
            // Each cell goes into module 1 of the declaration, named from the family's letters,
            // the line and the column.
            cella(archivio, f.tabella, key, 1, core::columns::cell(f.lettere, rigo, colonna),
                  valore);
        }
    }
    transaction.commit();
}

} // namespace

// Each private slot is a QTest case; a slot ending in _data supplies the rows of the slot of the
// same name.
class TestRecordD : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new folder per test keeps each test's modules and cells apart.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(1, 0, Cf, "S", "ALFA SRL");
        // The state starts empty, then takes the code and software id that testata writes, so
        // headers compare equal.
        m_stato = declaration::supply::StatoFornitura();
        m_stato.codFiscDitta = Cf;
        m_stato.idSoftware = Software;
    }
    void cleanup()
    {
        m_stato = declaration::supply::StatoFornitura();
        m_folder.reset();
    }

    // With no modules every builder returns nothing; starting from non-zero counters shows they
    // are left as they were, not reset.
    void noModulesNoRecords()
    {
        m_stato.progrModulo = 2;
        m_stato.numRecordD = 5;
        for (Builder builder :
             {declaration::supply::recordDCompensazione, declaration::supply::recordDErario,
              declaration::supply::recordDRegioni, declaration::supply::recordDComuni,
              declaration::supply::recordIPignoramento})
            QVERIFY(builder(archivio(), 1, m_stato).isEmpty());
        QCOMPARE(m_stato.progrModulo, 2);
        QCOMPARE(m_stato.numRecordD, 5);
        QCOMPARE(m_stato.numRecordI, 0);
    }

    void erarioSlots()
    {
        // Module number 4 is stored, yet the record's header number comes from progrModulo: 3 + 1
        // = 4.
        testing::inserisciModuli("770STerario", 1, {4});
        const QList<std::pair<const char *, QVariant>> celle{
            {"ST001002", 1},          {"ST002001", "52016"},  {"ST002002", 1234.5},
            {"ST002006", 0.0},        {"ST002007", 0.0},      {"ST002008", 10.0},
            {"ST002009", "X"},        {"ST002010", "AB"},     {"ST002011", "1001"},
            {"ST002014", "16062016"}, {"ST003001", "062016"}, {"ST003002", 0.07},
            {"ST003014", "00000000"},
        };
        for (const auto &[nome, valore] : celle)
            cella(archivio(), "770STerario", 1, 4, nome, valore);
        m_stato.progrModulo = 3; // the SX records of the declaration came first
        const QByteArray bytes = declaration::supply::recordDErario(archivio(), 1, m_stato);
        // Zero amounts (ST002006, ST002007) and the all-zero date ST003014 are not filed. Filed
        // values are reshaped: 1 to "01", "52016" to "052016", 1234.5 to "1234,5", 10.0 to "10",
        // "X" to "1".
        const QString corpo = slot("ST001002", "01") + slot("ST002001", "052016") +
                              slot("ST002002", "1234,5") + slot("ST002008", "10") +
                              slot("ST002009", "1") + slot("ST002010", "AB", false) +
                              slot("ST002011", "1001", false) + slot("ST002014", "16062016") +
                              slot("ST003001", "062016") + slot("ST003002", "0,07");
        // One module with few cells fits in a single record, which raises progrModulo by 1 and
        // numRecordD by 1.
        QCOMPARE(records(bytes), QStringList{record('D', 4, corpo)});
        QCOMPARE(m_stato.progrModulo, 4);
        QCOMPARE(m_stato.numRecordD, 1);
    }

    void regioniAndSvSlots()
    {
        testing::inserisciModuli("770STregioni", 1, {1});
        testing::inserisciModuli("770SVcomuni", 1, {1});
        // A region code of 0 is filed as "00", unlike a zero amount; the blank ST016013 and
        // ST016012 do not appear in the expected record.
        const QList<std::pair<const char *, QVariant>> regioni{
            {"ST014001", "012016"}, {"ST014003", 2.0}, {"ST014013", 0},
            {"ST015001", "022016"}, {"ST015013", 21},  {"ST016001", "032016"},
            {"ST016013", " "},      {"ST016012", "X"},
        };
        for (const auto &[nome, valore] : regioni)
            cella(archivio(), "770STregioni", 1, 1, nome, valore);
        const QList<std::pair<const char *, QVariant>> sv{
            {"SV001002", 0},
            {"SV002001", "122016"},
            {"SV002004", 4.5},
            {"SV002005", 5.0},
        };
        for (const auto &[nome, valore] : sv)
            cella(archivio(), "770SVcomuni", 1, 1, nome, valore);
        QCOMPARE(records(declaration::supply::recordDRegioni(archivio(), 1, m_stato)),
                 QStringList{record('D', 1,
                                    slot("ST014001", "012016") + slot("ST014003", "2") +
                                        slot("ST014013", "00") + slot("ST015001", "022016") +
                                        slot("ST015013", "21") + slot("ST016001", "032016"))});
        // The SV record is numbered 2 because the regioni record took 1: both builders advance the
        // same state. SV001002 holding 0 is not filed.
        QCOMPARE(records(declaration::supply::recordDComuni(archivio(), 1, m_stato)),
                 QStringList{record('D', 2,
                                    slot("SV002001", "122016") + slot("SV002004", "4,5") +
                                        slot("SV002005", "5"))});
        QCOMPARE(m_stato.numRecordD, 2);
    }

    // A region code the supply cannot carry is refused, naming the declaration and the cell,
    // rather than the line filed without its region.
    void aRegionCodeAbove21IsRefused_data()
    {
        // The limit is checked on an integer and on text alike.
        QTest::addColumn<QVariant>("regione");
        QTest::newRow("22") << QVariant(22);
        QTest::newRow("25 as text") << QVariant("25");
    }
    void aRegionCodeAbove21IsRefused()
    {
        QFETCH(QVariant, regione);
        testing::inserisciModuli("770STregioni", 1, {1});
        cella(archivio(), "770STregioni", 1, 1, "ST014001", "032016");
        cella(archivio(), "770STregioni", 1, 1, "ST014013", regione);
        try {
            declaration::supply::recordDRegioni(archivio(), 1, m_stato);
            QFAIL("the module was filed");
        } catch (const ErroreTelematico &e) {
            // The message quotes the value as stored, through toString, and spells out line and
            // column beside the cell name.
            QCOMPARE(e.description(),
                     "Dichiarazione 1 (" + Cf +
                         "), prospetto ST Regioni, modulo 1, rigo ST14 colonna 13 (ST014013): \"" +
                         regione.toString() + "\" non è un numero da 0 a 21.");
        }
    }

    // A record takes 58 quanti, the module's header-cell slot included; a further slot goes into a
    // continuation record with the same ProgrModulo, never an empty one.
    void continuation_data()
    {
        QTest::addColumn<QString>("membro");
        QTest::addColumn<int>("testataModulo");
        QTest::addColumn<int>("quanti");
        // With a header cell each record carries it once plus 57 line cells; without it all 58
        // slots go to lines. "erario all 108" splits 57 + 51, "sv all 144" 57 + 57 + 30.
        QTest::addColumn<QList<int>>("perRecord"); // line quanti in each record
        QTest::newRow("regioni 58") << "regioni" << 0 << 58 << QList<int>{58};
        QTest::newRow("regioni 59") << "regioni" << 0 << 59 << QList<int>{58, 1};
        QTest::newRow("regioni 116") << "regioni" << 0 << 116 << QList<int>{58, 58};
        QTest::newRow("regioni 117") << "regioni" << 0 << 117 << QList<int>{58, 58, 1};
        QTest::newRow("regioni all 132") << "regioni" << 0 << 132 << QList<int>{58, 58, 16};
        QTest::newRow("erario 57 with header cell") << "erario" << 1 << 57 << QList<int>{57};
        QTest::newRow("erario 58 with header cell") << "erario" << 1 << 58 << QList<int>{57, 1};
        QTest::newRow("erario 58 without header cell") << "erario" << 0 << 58 << QList<int>{58};
        QTest::newRow("erario all 108") << "erario" << 2 << 108 << QList<int>{57, 51};
        QTest::newRow("sv 114 with header cell") << "sv" << 3 << 114 << QList<int>{57, 57};
        QTest::newRow("sv all 144") << "sv" << 3 << 144 << QList<int>{57, 57, 30};
    }
    void continuation()
    {
        QFETCH(QString, membro);
        QFETCH(int, testataModulo);
        QFETCH(int, quanti);
        QFETCH(QList<int>, perRecord);
        const Famiglia f = famiglia(membro);
        testing::inserisciModuli(f.tabella, 1, {1});
        // A zero testataModulo leaves the header cell unwritten; otherwise its value, such as 3,
        // is expected back as the two-digit slot "03".
        if (testataModulo)
            cella(archivio(), f.tabella, 1, 1, core::columns::cell(f.lettere, 1, 2), testataModulo);
        riempi(archivio(), f, 1, quanti);
        const QStringList scritti = records(f.builder(archivio(), 1, m_stato));
        QCOMPARE(scritti.size(), perRecord.size());
        QCOMPARE(m_stato.numRecordD, perRecord.size());
        // Continuation records share ProgrModulo 1, while numRecordD counts each of them.
        QCOMPARE(m_stato.progrModulo, 1);
        const QString slotTestata =
            slot(core::columns::cell(f.lettere, 1, 2),
                 QStringLiteral("%1").arg(testataModulo, 2, 10, QLatin1Char('0')));
        for (int r = 0; r < scritti.size(); ++r) {
            const QString &scritto = scritti.at(r);
            QCOMPARE(scritto.size(), declaration::supply::LunghezzaRecord);
            QCOMPARE(scritto.left(declaration::supply::LunghezzaTestataD), testata('D', 1));
            QVERIFY(scritto.endsWith("A\r\n"));
            // mid(1481, 416) covers positions 1482–1897, counting from 1.
            QCOMPARE(scritto.mid(1481, 416).trimmed(), QString()); // 1482-1897 always blank
            const QList<telematictest::Slot> letti = telematictest::slotDi(scritto);
            // The header-cell slot is repeated at the head of every record, continuation records
            // included, not only the first.
            QCOMPARE(letti.size(), perRecord.at(r) + (testataModulo ? 1 : 0));
            if (testataModulo)
                QCOMPARE(letti.first().codice + letti.first().valore, slotTestata);
        }
    }

    void blankPeriodEndsTheLines()
    {
        testing::inserisciModuli("770STerario", 1, {1, 2});
        cella(archivio(), "770STerario", 1, 1, "ST002001", "012016");
        cella(archivio(), "770STerario", 1, 1, "ST003001", "   ");
        cella(archivio(), "770STerario", 1, 1, "ST004001", "032016");
        // Module 2 holds only its header cell, still filed as record 2 with "07".
        cella(archivio(), "770STerario", 1, 2, "ST001002",
              7); // a module whose first period is blank
        const QStringList scritti =
            records(declaration::supply::recordDErario(archivio(), 1, m_stato));
        QCOMPARE(scritti, (QStringList{record('D', 1, slot("ST002001", "012016")),
                                       record('D', 2, slot("ST001002", "07"))}));
    }

    void valuesThatCannotBeFiled_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("valore");
        // A fragment the message must contain, beside the prefix and the cell name that the test
        // checks.
        QTest::addColumn<QString>("parte");
        QTest::newRow("period not of digits")
            << "ST002001" << QVariant("1A2016") << "periodo \"1A2016\"";
        QTest::newRow("period of seven digits")
            << "ST002001" << QVariant("0120160") << "periodo \"0120160\" non valido";
        QTest::newRow("note of 17 characters")
            << "ST002010" << QVariant("ABCDEFGHIJKLMNOPQ") << "supera i 16";
        QTest::newRow("letter Windows-1252 lacks")
            << "ST002011" << QVariant(QStringLiteral("Ł01")) << "codice \"Ł01\" non valido";
        QTest::newRow("period of month 13")
            << "ST002001" << QVariant("132016") << "periodo \"132016\" non valido";
        // Amounts are judged by the catalogue's amount rule on the number they hold, quoted with
        // every digit.
        const auto importo = [](const char *riga, const QVariant &valore, const QString &letto) {
            QTest::newRow(riga) << "ST002002" << valore
                                << "(ST002002): l'importo \"" + letto +
                                       "\" supera quanto la fornitura telematica può riportare";
        };
        // 9999999999999999 has no exact double; the nearest is 10^16, which is the number quoted.
        importo("16 nines, with every digit", 9999999999999999.0, "10000000000000000");
        importo("1e300", 1e300, "1E+300");
        importo("infinity", std::numeric_limits<double>::infinity(), "inf");
        QTest::newRow("three decimals")
            << "ST002002" << QVariant(200.456)
            << "(ST002002): importo \"200,456\" con più di due decimali";
        // 17 significant digits are refused whole rather than rounded, and the message carries
        // both decimals.
        importo("17 digits", 123456789012345.67, "123456789012345,67");
        // What is no number is refused as what it is, not for its digits.
        const auto nonImporto = [](const char *riga, const QVariant &valore, const QString &cosa) {
            QTest::newRow(riga) << "ST002002" << valore << cosa + " non è un importo.";
        };
        nonImporto("text with a thousands point", "1.234,56", "il testo \"1.234,56\"");
        nonImporto("text", "abc", "il testo \"abc\"");
        nonImporto("hexadecimal text", "0x10", "il testo \"0x10\"");
        // A blob is named as binary data without its bytes being quoted.
        nonImporto("blob", QByteArray("\x01\x02", 2), "il dato binario");
        QTest::newRow("negative amount")
            << "ST002002" << QVariant(-1234.56) << "(ST002002): importo negativo \"-1234,56\"";
        QTest::newRow("payment date 31 February")
            << "ST002014" << QVariant("31022017") << "data \"31022017\" inesistente";
    }
    void valuesThatCannotBeFiled()
    {
        QFETCH(QString, nome);
        QFETCH(QVariant, valore);
        QFETCH(QString, parte);
        testing::inserisciModuli("770STerario", 1, {3});
        // The line's period is set first so that the line is read (a blank period ends the lines);
        // rows aimed at ST002001 then overwrite it.
        cella(archivio(), "770STerario", 1, 3, "ST002001", "012016");
        cella(archivio(), "770STerario", 1, 3, nome, valore);
        try {
            declaration::supply::recordDErario(archivio(), 1, m_stato);
            QFAIL("the module was filed");
        } catch (const ErroreTelematico &e) {
            QVERIFY2(e.description().startsWith("Dichiarazione 1 (" + Cf +
                                                "), prospetto ST Erario, modulo 3, ") &&
                         e.description().contains(nome),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(parte), qPrintable(e.description()));
        }
    }

    void sx()
    {
        // Module 3 gets no cell, so it yields a record of its header alone.
        testing::inserisciModuli("770SX", 1, {1, 3});
        const QList<std::pair<const char *, QVariant>> celle{
            {"SX001001", 0.0},   {"SX004006", 1500.5}, {"SX004007", 0.0}, {"SX031002", "AB"},
            {"SX031003", "   "}, {"SX033001", -12.25}, {"SX037005", 9.0}, {"SX047005", 9.0},
            {"SX047004", 1.0},   {"SX001006", 8.0},
        };
        for (const auto &[nome, valore] : celle)
            cella(archivio(), "770SX", 1, 1, nome, valore);
        const QStringList scritti =
            records(declaration::supply::recordDCompensazione(archivio(), 1, m_stato));
        // Unlike an erario amount, SX033001 is filed negative, "-12,25". The zero, blank and
        // remaining cells are absent from the expected record.
        QCOMPARE(scritti, (QStringList{
                              record('D', 1,
                                     slot("SX004006", "1500,5") + slot("SX031002", "AB", false) +
                                         slot("SX033001", "-12,25") + slot("SX047004", "1")),
                              record('D', 2, QString()), // every amount 0: the header alone
                          }));
        QCOMPARE(m_stato.numRecordD, 2);
        QCOMPARE(m_stato.progrModulo, 2);

        // A negative amount of 15 digits does not fit its 16 characters.
        cella(archivio(), "770SX", 1, 3, "SX033001", -1234567890123.45);
        // The state is not reset here: the second call starts from the counters the first one
        // left.
        QVERIFY_THROWS_EXCEPTION(ErroreTelematico,
                                 declaration::supply::recordDCompensazione(archivio(), 1, m_stato));
    }

    void sy()
    {
        testing::inserisciModuli("770SY", 1, {1});
        // " 3 " is filed trimmed as "3"; SY002002 at 0.0, SY002005 at "0" and the blank SY002007
        // are not filed.
        const QList<std::pair<const char *, QVariant>> celle{
            {"SY001001", Cf},  {"SY001002", " 3 "}, {"SY002002", 0.0},        {"SY002003", "2"},
            {"SY002005", "0"}, {"SY002007", "  "},  {"SY016004", "01021990"}, {"SY016003", "M"},
            {"SY016008", 3},   {"SY016010", 100.5},
        };
        for (const auto &[nome, valore] : celle)
            cella(archivio(), "770SY", 1, 1, nome, valore);
        m_stato.progrModulo = 4;
        // SY016003 is filed before SY016004 although it was stored after it: slots follow the
        // order of the cells, not of insertion. ProgrModulo 4 gives record number 5.
        QCOMPARE(records(declaration::supply::recordIPignoramento(archivio(), 1, m_stato)),
                 QStringList{record('I', 5,
                                    slot("SY001001", Cf, false) + slot("SY001002", "3") +
                                        slot("SY002003", "2") + slot("SY016003", "M", false) +
                                        slot("SY016004", "01021990", false) +
                                        slot("SY016008", "3") + slot("SY016010", "100,5"))});
        QCOMPARE(m_stato.numRecordI, 1);
        QCOMPARE(m_stato.numRecordD, 0);
        QCOMPARE(m_stato.progrModulo, 5);
    }

    // SY's codes are filed as the page keeps them; what the page would not hold, or the writer
    // cannot file right, is refused, naming the declaration and the cell, never dropped.
    void syCodesAndRefusals()
    {
        testing::inserisciModuli("770SY", 1, {1});
        cella(archivio(), "770SY", 1, 1, "SY001001", "BNGLEM71X02U948E");
        cella(archivio(), "770SY", 1, 1, "SY007002", "RSRLWX43Y41X667P");
        cella(archivio(), "770SY", 1, 1, "SY007003", 12.5);
        QCOMPARE(records(declaration::supply::recordIPignoramento(archivio(), 1, m_stato)),
                 QStringList{record('I', 1,
                                    slot("SY001001", "BNGLEM71X02U948E", false) +
                                        slot("SY007002", "RSRLWX43Y41X667P", false) +
                                        slot("SY007003", "12,5"))});
        const QList<std::tuple<const char *, QVariant, QString>> rifiuti{
            {"SY002006", -50.0, "importo negativo \"-50\""},
            {"SY002003", "a", "\"a\" non è un numero intero senza segno"},
            {"SY002005", "x", "\"x\" non è un numero intero senza segno"},
            {"SY007002", "rssmra80a01h50", "codice fiscale \"RSSMRA80A01H50\" non valido"},
            {"SY016008", -5, "\"-5\" non è un numero intero senza segno"},
            {"SY012003", 200.456, "importo \"200,456\" con più di due decimali"},
        };
        for (const auto &[nome, valore, parte] : rifiuti) {
            // Each refusal uses declaration key 2 with a single module holding only the cell under
            // test.
            testing::inserisciModuli("770SY", 2, {1});
            cella(archivio(), "770SY", 2, 1, nome, valore);
            try {
                declaration::supply::recordIPignoramento(archivio(), 2, m_stato);
                QFAIL(nome);
            } catch (const ErroreTelematico &e) {
                QVERIFY2(
                    e.description().startsWith(
                        QStringLiteral("Dichiarazione 2 (%1), prospetto SY, modulo 1, ").arg(Cf)) &&
                        e.description().contains(nome),
                    qPrintable(e.description()));
                QVERIFY2(e.description().contains(parte), qPrintable(e.description()));
            }
            // Removing key 2's modules lets the next row insert module 1 again without meeting the
            // duplicate handling that duplicateModules checks.
            core::db::exec(core::connection(archivio()), "DELETE FROM [770SY] WHERE [Key770] = 2");
        }
    }

    // An archive whose unique index was dropped may hold a module twice: refused, not filed
    // twice.
    void duplicateModules()
    {
        // Without the index two rows for module 1 can be stored.
        core::db::exec(core::connection(archivio()), "DROP INDEX [ix770STerarioModulo]");
        testing::inserisciModuli("770STerario", 1, {1, 1});
        try {
            declaration::supply::recordDErario(archivio(), 1, m_stato);
            QFAIL("the module was filed twice");
        } catch (const ErroreTelematico &e) {
            QCOMPARE(e.description(), "Dichiarazione 1 (" + Cf +
                                          "), prospetto ST Erario: il modulo 1 compare due volte "
                                          "nell'archivio.");
        }
    }

    void syHeaderCodeZeroIsNotFiled()
    {
        testing::inserisciModuli("770SY", 1, {1});
        // A header code of "0" is not filed, leaving a record with the header only.
        cella(archivio(), "770SY", 1, 1, "SY001002", "0");
        QCOMPARE(records(declaration::supply::recordIPignoramento(archivio(), 1, m_stato)),
                 QStringList{record('I', 1, QString())});
    }

    // The quanti of an I record end by position 1897; a module that needs more continues in a
    // further I record with the same ProgrModulo.
    void syContinuation_data()
    {
        QTest::addColumn<int>("quanti");
        QTest::addColumn<QList<int>>("perRecord");
        QTest::newRow("75 fill the body") << 75 << QList<int>{75};
        QTest::newRow("76 continue") << 76 << QList<int>{75, 1};
        QTest::newRow("all 159") << 159 << QList<int>{75, 75, 9};
    }
    void syContinuation()
    {
        QFETCH(int, quanti);
        QFETCH(QList<int>, perRecord);
        testing::inserisciModuli("770SY", 1, {1});
        // A value its page takes is filed from every cell, text or number (the slots follow the
        // cells' order): "7" where the page takes it.
        core::db::Transaction transaction(core::connection(archivio()));
        // The first quanti cells in syCells order get a value their rule takes: a valid tax code,
        // the first allowed choice, a date, "A" for codes and "7" otherwise.
        for (int i = 0; i < quanti; ++i) {
            const QString codice = core::columns::syCells().at(i);
            const declaration::regole::Regola regola = declaration::regole::regolaCella(codice);
            using declaration::regole::Genere;
            const QString valore = regola.genere == Genere::CodiceFiscale ? "RSRLWX43Y41X667P"
                                   : regola.genere == Genere::Scelta      ? regola.ammessi.first()
                                   : regola.genere == Genere::Data        ? "01011990"
                                   : regola.genere == Genere::Codice      ? "A"
                                                                          : "7";
            cella(archivio(), "770SY", 1, 1, codice, valore);
        }
        transaction.commit();
        const QStringList scritti =
            records(declaration::supply::recordIPignoramento(archivio(), 1, m_stato));
        QCOMPARE(scritti.size(), perRecord.size());
        QCOMPARE(m_stato.numRecordI, perRecord.size());
        for (int r = 0; r < scritti.size(); ++r) {
            QCOMPARE(scritti.at(r).size(), declaration::supply::LunghezzaRecord);
            QCOMPARE(scritti.at(r).left(declaration::supply::LunghezzaTestataD), testata('I', 1));
            QCOMPARE(telematictest::slotDi(scritti.at(r)).size(), perRecord.at(r));
            QCOMPARE(scritti.at(r).mid(1889, 8), QString(8, ' '));
        }
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Shared by every builder call within one test, so numbering and counts carry from one call to
    // the next.
    StatoFornitura m_stato;

    // Valid only between init and cleanup, while m_folder holds a folder.
    core::Archivio &archivio() const { return m_folder->archivio(); }
};

TELVARO_TEST_GUILESS(TestRecordD)
#include "tst_recordd.moc"

/*
 * Checks the catalogue of per-box rules that judges typed and stored values. The main data-driven
 * case looks up a box by table and column and normalizes the typed text. It then judges the result
 * as taken whole, as a valid beginning, or as refused. For imported boxes it also requires the
 * import, the reading of the stored UTF-8 bytes and the encoding for the file to agree with that
 * verdict. Other cases check the code-page test of free text, how leading zeros count in numbers,
 * and that byte and text readings give the same verdict in every box; they also check that
 * catalogue keys are unique, that the stored cells are covered, and how boxes, cells and exclusive
 * pairs are named.
 */
#include "core/columns.h"
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/checks/regolecaselle.h"
#include "declaration/supply/campi.h"
#include "declaration/supply/letturefornitura.h"
#include "support/testregistry.h"

#include <sqlite3.h>

#include <QSet>
#include <QTest>

using namespace declaration::regole;

namespace {

// Returns the rule of the box that casella finds for the pair, or a default-constructed Regola
// when there is none, so an unknown table or column reaches the caller's check on genere instead
// of a null dereference.
Regola regolaDi(const QString &tabella, const QString &colonna)
{
    // casella gives a pointer into the catalogue, null when the pair has no box.
    const Casella *c = casella(tabella, colonna);
    return c ? c->regola : Regola{};
}

} // namespace

// Each slot runs on its own; giudizio runs once per row of giudizio_data, and the row name labels
// any failure.
class TestRegoleCaselle : public QObject
{
    Q_OBJECT
private slots:
    // Each text as a box keeps it, and whether its rule takes it whole, as the beginning of a
    // value, or not at all; at each limit of the rule.
    void giudizio_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("digitato");
        // The text that normalizza must produce from the typed one before any verdict is taken;
        // rows that expect it unchanged, such as "abc1e5", show boxes that fold no case and remove
        // no blanks.
        QTest::addColumn<QString>("tenuto");
        QTest::addColumn<int>("esito"); // 2 taken, 1 a beginning, 0 refused

        // Short names for the table constants, so each row reads as table, column, typed, kept,
        // verdict.
        const QString t = core::columns::Testa;
        const QString sy = core::columns::SY;
        const QString st = core::columns::STErario;
        const QString sx = core::columns::SX;
        // clang-format off
        QTest::newRow("fiscal code typed with blanks, lower case") << t << "rapLegaCodFisc" << " rss mra80a01h501u " << "RSSMRA80A01H501U" << 2;
        // Six letters are not a whole code, so motivo is not empty, yet inizioAmmesso accepts them
        // as the start of one: verdict 1.
        QTest::newRow("fiscal code half typed") << t << "rapLegaCodFisc" << "rss mra" << "RSSMRA" << 1;
        // One character past the longest form is no beginning of anything, so the verdict drops
        // straight to 0.
        QTest::newRow("fiscal code of 17") << t << "CodFiscDichiarante" << "RSSMRA80A01H501UX" << "RSSMRA80A01H501UX" << 0;
        // The same kind of box also takes eleven digits whole, so the rule admits two shapes of
        // value.
        QTest::newRow("fiscal code of 11 digits") << t << "CodFiscDichiarante" << "12345678901" << "12345678901" << 2;
        QTest::newRow("fiscal code with a sign") << t << "CodFiscDichiarante" << "RSS-" << "RSS-" << 0;
        QTest::newRow("11-digit code with a letter") << t << "CoFiEnteDich" << "1234567890A" << "1234567890A" << 0;
        // Blanks inside are removed here, unlike the SY city box further down, where they are
        // kept.
        QTest::newRow("province with a blank") << t << "rapLegaProvNasc" << "p d" << "PD" << 2;
        QTest::newRow("province of three") << t << "rapLegaProvNasc" << "pdx" << "PDX" << 0;
        QTest::newRow("activity code") << t << "CodAttivita" << " 12a456 " << "12A456" << 2;
        QTest::newRow("charge code 15") << t << "rapLegaCodCarica" << "15" << "15" << 2;
        // The charge code is tested at 15 taken and 16 refused; a sign and a decimal comma are
        // refused too.
        QTest::newRow("charge code 16") << t << "rapLegaCodCarica" << "16" << "16" << 0;
        QTest::newRow("charge code negative") << t << "rapLegaCodCarica" << "-3" << "-3" << 0;
        QTest::newRow("charge code decimal") << t << "rapLegaCodCarica" << "12,5" << "12,5" << 0;
        QTest::newRow("foreign state letters") << t << "rapLegaStatoEstero" << "AB1.E+" << "AB1.E+" << 0;
        QTest::newRow("foreign state 999") << t << "rapLegaStatoEstero" << "999" << "999" << 2;
        QTest::newRow("commitment 2") << t << "impegnotrasm" << "2" << "2" << 2;
        QTest::newRow("commitment 5") << t << "impegnotrasm" << "5" << "5" << 0;
        QTest::newRow("sex X") << t << "Sesso" << "x" << "X" << 0;
        QTest::newRow("sex f") << t << "rapLegaSesso" << "f" << "F" << 2;
        QTest::newRow("municipality of 16") << t << "rapLegaComEstero" << "abcdefghijklmnop" << "ABCDEFGHIJKLMNOP" << 2;
        QTest::newRow("municipality of 17") << t << "rapLegaComEstero" << "abcdefghijklmnopq" << "ABCDEFGHIJKLMNOPQ" << 0;
        QTest::newRow("birth 1700") << t << "DataNasc" << "01011700" << "01011700" << 0;
        QTest::newRow("birth 1900") << t << "rapLegaDatNasc" << "01011900" << "01011900" << 2;
        QTest::newRow("exceptional events 12") << t << "EventiEccez" << "12" << "12" << 0;
        QTest::newRow("mark 1") << t << "DichiarCorrett" << "1" << "1" << 2;
        QTest::newRow("amount with letters") << sy << "SY002002" << "abc1e5" << "abc1e5" << 0;
        QTest::newRow("amount 1E5") << sy << "SY003004" << "1E5" << "1E5" << 0;
        QTest::newRow("amount formatted") << st << "ST002002" << "999.999.999.999.990,00" << "999.999.999.999.990,00" << 2;
        QTest::newRow("amount of 16 digits") << st << "ST002002" << "9.999.999.999.999.990,00" << "9.999.999.999.999.990,00" << 0;
        QTest::newRow("amount pasted into the middle") << st << "ST002002" << "999.999.9912,3459.999.990,00" << "999.999.9912,3459.999.990,00" << 0;
        QTest::newRow("amount with two commas") << st << "ST002008" << "5,00,5" << "5,00,5" << 0;
        QTest::newRow("amount with a comma between thousands") << st << "ST002008" << "1,234,56" << "1,234,56" << 0;
        QTest::newRow("amount three decimals after a comma") << st << "ST002008" << "1,234" << "1,234" << 0;
        // Not valid whole, yet accepted as a beginning: the rule tells a value still being typed
        // from one that can never become valid.
        QTest::newRow("amount, a point out of place on the way") << st << "ST002008" << "1234.0567,5" << "1234.0567,5" << 1;
        QTest::newRow("amount, a decimal point on the way") << sy << "SY012002" << "12.5" << "12.5" << 1;
        QTest::newRow("amount three decimals") << st << "ST002008" << "0,001" << "0,001" << 0;
        // The same text "-5" is refused in a typed amount and taken in a computed one, so the sign
        // depends on the box and not on the amount kind alone.
        QTest::newRow("amount negative typed") << sx << "SX001001" << "-5" << "-5" << 0;
        QTest::newRow("amount negative computed") << sx << "SX004007" << "-5" << "-5" << 2;
        QTest::newRow("SY typology x") << sy << "SY002003" << "x" << "x" << 0;
        QTest::newRow("SY typology 0") << sy << "SY002003" << "0" << "0" << 0;
        QTest::newRow("SY typology 1") << sy << "SY002003" << "1" << "1" << 2;
        QTest::newRow("SY typology 12") << sy << "SY002003" << "12" << "12" << 2;
        QTest::newRow("SY typology 100") << sy << "SY002003" << "100" << "100" << 0;
        QTest::newRow("SY surname in capitals") << sy << "SY016001" << "lopez" << "LOPEZ" << 2;
        // Case is folded, the accented letter included, while the inner blanks stay.
        QTest::newRow("SY city keeps its blanks") << sy << "SY016006" << "new york città" << "NEW YORK CITTÀ" << 2;
        QTest::newRow("e-mail in capitals") << t << "Email" << "a.b@c.it" << "A.B@C.IT" << 2;
        QTest::newRow("micro sign kept: its capital is not in the file's code page") << t << "Denominazione" << "5 µm" << "5 µM" << 2;
        QTest::newRow("SY causale") << sy << "SY016009" << "a" << "A" << 2;
        QTest::newRow("SY fiscal code") << sy << "SY007002" << "vrdgpp70b02f205x" << "VRDGPP70B02F205X" << 2;
        // ST014013 is looked up under STRegioni here; ogniCasellaHaUnaRegola checks that the
        // lookup under STErario lands on the same box.
        QTest::newRow("region 21") << core::columns::STRegioni << "ST014013" << "21" << "21" << 2;
        QTest::newRow("region 22") << core::columns::STRegioni << "ST014013" << "22" << "22" << 0;
        QTest::newRow("period 012017") << st << "ST002001" << "012017" << "012017" << 0;
        QTest::newRow("period 122016") << st << "ST002001" << "122016" << "122016" << 2;
        QTest::newRow("payment date 2015") << st << "ST002014" << "31122015" << "31122015" << 0;
        QTest::newRow("date AB") << st << "ST002014" << "AB" << "AB" << 0;
        QTest::newRow("Ravv. mark 7") << st << "ST002009" << "7" << "7" << 0;
        QTest::newRow("tax code lower case") << st << "ST002011" << "10a1" << "10A1" << 2;
        // At each limit, written out here rather than read from the rule.
        QTest::newRow("surname of 24") << t << "Cognome" << "abcdefghijklmnopqrstuvwx" << "ABCDEFGHIJKLMNOPQRSTUVWX" << 2;
        QTest::newRow("surname of 25") << t << "Cognome" << "abcdefghijklmnopqrstuvwxy" << "ABCDEFGHIJKLMNOPQRSTUVWXY" << 0;
        QTest::newRow("first name of 20") << t << "Nome" << QString(20, 'a') << QString(20, 'A') << 2;
        QTest::newRow("first name of 21") << t << "Nome" << QString(21, 'a') << QString(21, 'A') << 0;
        QTest::newRow("company of 60") << t << "Denominazione" << QString(60, 'b') << QString(60, 'B') << 2;
        QTest::newRow("company of 61") << t << "Denominazione" << QString(61, 'b') << QString(61, 'B') << 0;
        QTest::newRow("exceptional events 9") << t << "EventiEccez" << "9" << "9" << 2;
        QTest::newRow("legal nature 99") << t << "NaturaGiuridica" << "99" << "99" << 2;
        QTest::newRow("legal nature 100") << t << "NaturaGiuridica" << "100" << "100" << 0;
        QTest::newRow("registration 99999") << t << "numIscralbo" << "99999" << "99999" << 2;
        QTest::newRow("registration 100000") << t << "numIscralbo" << "100000" << "100000" << 0;
        QTest::newRow("registration with a letter") << t << "numIscralbo" << "0a00" << "0a00" << 0;
        QTest::newRow("11-digit code of 11") << t << "CoFiEnteDich" << "12345678901" << "12345678901" << 2;
        QTest::newRow("11-digit code of 12") << t << "CoFiEnteDich" << "123456789012" << "123456789012" << 0;
        // Birth dates are bounded on both sides: the last day of 1899 and the first of 2017 are
        // refused, the last day of 2016 is taken.
        QTest::newRow("birth 31/12/1899") << t << "DataNasc" << "31121899" << "31121899" << 0;
        QTest::newRow("birth 31/12/2016") << t << "DataNasc" << "31122016" << "31122016" << 2;
        QTest::newRow("birth 01/01/2017") << t << "rapLegaDatNasc" << "01012017" << "01012017" << 0;
        QTest::newRow("payment 01/01/2016") << st << "ST002014" << "01012016" << "01012016" << 2;
        QTest::newRow("period 012016") << st << "ST002001" << "012016" << "012016" << 2;
        QTest::newRow("period 122015") << st << "ST002001" << "122015" << "122015" << 0;
        QTest::newRow("region 0") << core::columns::STRegioni << "ST014013" << "0" << "0" << 2;
        QTest::newRow("amount of 15 digits") << st << "ST002002" << "999999999999999" << "999999999999999" << 2;
        // Sixteen digits are refused whether written bare or with thousands points, as in the
        // formatted row above.
        QTest::newRow("amount of 16 digits bare") << st << "ST002002" << "1000000000000000" << "1000000000000000" << 0;
        QTest::newRow("amount one cent") << st << "ST002002" << "0,01" << "0,01" << 2;
        QTest::newRow("SY typology 99") << sy << "SY002003" << "99" << "99" << 2;
        // Blanks inside are removed first, so "1 2" is judged as "12" and taken.
        QTest::newRow("SY typology with a blank inside") << sy << "SY002003" << "1 2" << "12" << 2;
        // Three characters overflow this box even though the value is 7, while "07" fits;
        // numeroConZeri shows the same: zeros count against the box's length but not against the
        // digits of the number.
        QTest::newRow("SY typology 007") << sy << "SY002003" << "007" << "007" << 0;
        QTest::newRow("SY typology 07") << sy << "SY002003" << "07" << "07" << 2;
        QTest::newRow("SY state 999") << sy << "SY016008" << "999" << "999" << 2;
        QTest::newRow("SY state 1000") << sy << "SY016008" << "1000" << "1000" << 0;
        // Beyond ASCII: capitals where the code page has them, refused where it lacks a character.
        QTest::newRow("accented surname") << t << "Cognome" << "úñez" << "ÚÑEZ" << 2;
        QTest::newRow("euro sign") << t << "Denominazione" << "€uro srl" << "€URO SRL" << 2;
        // The letter keeps its lower case in the kept text, as the micro sign does, and the whole
        // text is still refused.
        QTest::newRow("Polish letter") << t << "Cognome" << "łukasz" << "łUKASZ" << 0;
        QTest::newRow("Greek") << t << "Denominazione" << "αθηνα" << "αθηνα" << 0;
        // The emoji stays as typed and makes the whole name refused.
        QTest::newRow("emoji") << t << "Nome" << "ugo 😀" << "UGO 😀" << 0;
        QTest::newRow("SY name beyond the code page") << sy << "SY016001" << "ŁÓDŹ" << "ŁÓDŹ" << 0;
        QTest::newRow("SY name with umlaut") << sy << "SY016001" << "müller" << "MÜLLER" << 2;
        QTest::newRow("e-mail with an emoji") << t << "Email" << "a@b.it😀" << "A@B.IT😀" << 0;
        QTest::newRow("province with a letter beyond") << t << "ProvNasc" << "pλ" << "Pλ" << 0;
        // The master data's boxes.
        const QString f = core::columns::Forn;
        const QString m = core::columns::Comuni;
        // The inner blank is removed and the case folded, as for the declaration's own codes.
        QTest::newRow("intermediary's code typed with a blank") << f << "CodFiscIncaricato" << "bnc mra80a01h501z" << "BNCMRA80A01H501Z" << 2;
        QTest::newRow("CAF's code of 12 digits") << f << "codicefiscalecaf" << "123456789012" << "123456789012" << 0;
        QTest::newRow("CAF's code with letters") << f << "codicefiscalecaf" << "12345678ABC" << "12345678ABC" << 0;
        QTest::newRow("CAF's registration 0a00") << f << "Numiscrizcaf" << "0a00" << "0a00" << 0;
        QTest::newRow("CAF's registration 0000") << f << "Numiscrizcaf" << "0000" << "0000" << 2;
        QTest::newRow("signature in capitals") << f << "FirmaIncaricato" << "rossi mario" << "ROSSI MARIO" << 2;
        QTest::newRow("signature of 51") << f << "firmaresponsabilecaf" << QString(51, 'r') << QString(51, 'R') << 0;
        QTest::newRow("postal code with a letter") << m << "codavpo" << "30a27" << "30a27" << 0;
        QTest::newRow("postal code 00100") << m << "codavpo" << "00100" << "00100" << 2;
        QTest::newRow("ISTAT in hexadecimal") << m << "codista" << "0x0000" << "0x0000" << 0;
        QTest::newRow("municipality in capitals") << m << "descomu" << "forlì" << "FORLÌ" << 2;
        // clang-format on
    }
    // For each row the normalized text must match tenuto exactly, then the verdict is derived from
    // motivo and inizioAmmesso and compared; for declaration boxes the import and the archive
    // reading are then held to the same verdict.
    void giudizio()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, colonna);
        QFETCH(QString, digitato);
        QFETCH(QString, tenuto);
        QFETCH(int, esito);
        const Regola regola = regolaDi(tabella, colonna);
        // Fails with the column's name when the pair's rule has genere Libero, so a misspelled
        // column in the data cannot pass as accepted.
        QVERIFY2(regola.genere != Genere::Libero, qPrintable(colonna));
        const QString normale = normalizza(regola, digitato);
        QCOMPARE(normale, tenuto);
        // The verdict is taken on the normalized text, not on what was typed.
        const QString perche = motivo(regola, normale);
        // An empty reason means taken (2); otherwise inizioAmmesso decides between 1 and 0.
        // Example: "rss mra" becomes "RSSMRA", which has a reason but is an admitted beginning, so
        // 1.
        const int giudicato = perche.isEmpty() ? 2 : inizioAmmesso(regola, normale) ? 1 : 0;
        // The reason is the failure message, so a wrong verdict shows the rule's own words.
        QVERIFY2(giudicato == esito, qPrintable(perche));

        // The import takes what the page takes whole, and stores it as the page keeps it; the
        // writer takes what the import stored and files it. (The master data are not imported;
        // an amount is imported as a number, which its own tests follow.)
        if (tabella == core::columns::Forn || tabella == core::columns::Comuni)
            return;
        // comeLaPagina starts again from the raw typed text, as an import would, so its own
        // normalization is exercised apart from normalizza.
        const ValorePagina importato = comeLaPagina(regola, digitato);
        // The import must refuse exactly what the page does not take whole: a beginning (1) counts
        // as refused here.
        QVERIFY2(importato.motivo.isEmpty() == (esito == 2), qPrintable(importato.motivo));
        // Only whole values that are not amounts go on to the stored-value checks.
        if (esito != 2 || regola.genere == Genere::Importo)
            return;
        QCOMPARE(importato.tenuto, tenuto);
        const QByteArray utf8 = importato.tenuto.toUtf8();
        // motivoCella gets an empty row, so only the rule and the value itself can decide.
        const core::db::Row nessuna{};
        // letto mimics a TEXT column read from SQLite: the type code plus a view onto the UTF-8
        // bytes; the view does not own them, so utf8 must outlive letto.
        core::db::StoredValue letto;
        letto.type = SQLITE_TEXT;
        letto.text = QByteArrayView(utf8);
        // A value the page kept must read back from the archive without a reason.
        QCOMPARE(declaration::supply::motivoCella(regola, letto, nessuna, 0), QString());
        // The form that codifica returns must have as many units as the kept text has UTF-16
        // units; an AppError it throws becomes a test failure with its description instead of
        // escaping the slot.
        try {
            QCOMPARE(
                declaration::supply::codifica(importato.tenuto, QStringLiteral("prova"), colonna)
                    .size(),
                importato.tenuto.size());
        } catch (const core::errors::AppError &errore) {
            QFAIL(qPrintable(errore.description()));
        }
    }

    // A character that the file's code page lacks is refused by the text rule, named; one it has
    // beyond ASCII is taken.
    void caratteriDellaFornitura_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("nominato"); // empty: taken
        // Characters beyond ASCII that the code page has, such as the euro sign and an accented
        // capital, produce no reason.
        QTest::newRow("euro") << "CAFFÈ €"
                              << "";
        QTest::newRow("typographic quotes and dash") << "“A” – B’"
                                                     << "";
        QTest::newRow("Polish L") << "ŁUKASZ"
                                  << "il carattere \"Ł\" (U+0141)";
        QTest::newRow("Greek after Latin") << "ATENE ΑΘΗΝΑ"
                                           << "il carattere \"Α\" (U+0391)";
        // A character made of a surrogate pair is named once, whole, with its code point, not as
        // two halves.
        QTest::newRow("emoji, one character of two units") << "OK 😀"
                                                           << "il carattere \"😀\" (U+1F600)";
        // The character is not printable, so only its code point is expected in the reason.
        QTest::newRow("byte 0x81 unassigned") << QString(QChar(0x81)) << "(U+0081)";
    }
    void caratteriDellaFornitura()
    {
        QFETCH(QString, testo);
        QFETCH(QString, nominato);
        const QString perche = motivoTesto(testo, 0);
        // An empty expectation means the text must be taken; otherwise the reason must contain the
        // quoted character and its code point as a substring.
        if (nominato.isEmpty())
            QCOMPARE(perche, QString());
        else
            QVERIFY2(perche.contains(nominato), qPrintable(perche));
    }

    // Zeros on the left are no digits of the number: only what follows them counts against
    // the 15 digits that a number holds, and the last zero of a 0 stays.
    void numeroConZeri_data()
    {
        // Box length in characters, leading zeros included; massimo is the largest value taken.
        // Rows passing 0 for both still take 15 significant digits, so 0 there sets no such bound.
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("lunghezza");
        QTest::addColumn<qint64>("massimo");
        QTest::addColumn<bool>("preso");
        QTest::newRow("0") << "0" << 1 << qint64(9) << true;
        // Zeros that fill their box are still the number 0: the last zero stays as a digit.
        QTest::newRow("000") << "000" << 3 << qint64(999) << true;
        QTest::newRow("zeros before 9") << "009" << 3 << qint64(9) << true;
        // Ten is above the maximum of 9, even though its three characters fit the box.
        QTest::newRow("zeros before 10") << "010" << 3 << qint64(9) << false;
        // Twenty characters, but after the five zeros only 15 digits remain, exactly the limit.
        QTest::newRow("15 digits after 5 zeros")
            << "00000123456789012345" << 0 << qint64(0) << true;
        QTest::newRow("16 digits after 4 zeros")
            << "00001234567890123456" << 0 << qint64(0) << false;
        // The value 9 is within bounds, but four characters overflow a box of three.
        QTest::newRow("longer than its box") << "0009" << 3 << qint64(9) << false;
    }
    void numeroConZeri()
    {
        QFETCH(QString, testo);
        QFETCH(int, lunghezza);
        QFETCH(qint64, massimo);
        QFETCH(bool, preso);
        QCOMPARE(motivoNumero(testo, lunghezza, 0, massimo).isEmpty(), preso);
    }

    // A value as the archive holds it, judged from its UTF-8 bytes, has the verdict of its text,
    // in every box of the catalogue: taken, refused in the same words, or kept otherwise.
    void ilGiudizioDeiByteEQuelloDelTesto()
    {
        // Blanks, zeros, signs, separators, codes in both cases, overlong texts, control
        // characters, a non-breaking space and symbols, so each kind of rule meets values it takes
        // and values it refuses.
        const QStringList valori{"",
                                 " ",
                                 "   ",
                                 "0",
                                 "000",
                                 "00000000",
                                 "1",
                                 "X",
                                 "x",
                                 " X ",
                                 "2",
                                 "7",
                                 "12",
                                 "15",
                                 "100",
                                 "-3",
                                 "12,5",
                                 "1,234,56",
                                 "0,001",
                                 "1.234,56",
                                 "1E5",
                                 "M",
                                 "f",
                                 "q",
                                 "PD",
                                 "p d",
                                 "pdx",
                                 "122016",
                                 "012017",
                                 "12016",
                                 " 122016",
                                 "16012017",
                                 "31022016",
                                 "AB",
                                 "01011900",
                                 "1040",
                                 "10a1",
                                 "RSSMRA80A01H501U",
                                 "rssmra80a01h501u",
                                 " RSSMRA80A01H501U ",
                                 "RSS MRA80A01H501U",
                                 "12345678901",
                                 "1234567890A",
                                 "LOGISTICA TIRRENA S.N.C.",
                                 "rossi mario",
                                 "new york città",
                                 "5 µm",
                                 "CAFFè",
                                 "a\tb",
                                 "a\x7f",
                                 QString(17, 'A'),
                                 QString(65, 'B'),
                                 QString(70, ' ') + "c",
                                 QString(QChar(0x00A0)),
                                 "\u00a0X",
                                 "a.b@c.it",
                                 "~`!@#$%^&*()_+{}|:<>?"};
        // Every box of the catalogue against every value: the byte overload must return the same
        // string as the text overload, empty for taken and the same words for refused.
        for (const Casella &c : catalogo())
            for (const QString &valore : valori) {
                // The bytes an archive holds for a text column.
                const QByteArray byte = valore.toUtf8();
                QVERIFY2(motivoTenuto(c.regola, QByteArrayView(byte)) ==
                             motivoTenuto(c.regola, valore),
                         qPrintable(c.colonna + ": " + valore));
            }
    }

    // Every cell a prospetto stores and every column the front page shows has a rule.
    void ogniCasellaHaUnaRegola()
    {
        QSet<QString> chiavi;
        for (const Casella &c : catalogo()) {
            // Keys join table and column; a repeat means two boxes claim the same cell.
            QVERIFY2(!chiavi.contains(c.tabella + c.colonna), qPrintable(c.colonna));
            chiavi.insert(c.tabella + c.colonna);
        }
        // Each SY cell and each stored SX cell must resolve to a rule whose genere is not Libero.
        for (const QString &cella : core::columns::syCells())
            QVERIFY2(regolaCella(cella).genere != Genere::Libero, qPrintable(cella));
        for (const QString &cella : core::columns::sxStoredCells())
            QVERIFY2(regolaCella(cella).genere != Genere::Libero, qPrintable(cella));
        for (const char *colonna : {"rapLegaCodFisc", "CodAttivita", "TipoSostituto"})
            QVERIFY(regolaFrontespizio(colonna).genere != Genere::Libero);
        // The box for ST014013 is reached from the STErario table but belongs to STRegioni, so a
        // lookup under either table finds it.
        QCOMPARE(casella(core::columns::STErario, QStringLiteral("ST014013"))->tabella,
                 core::columns::STRegioni);
    }

    void nomi()
    {
        QCOMPARE(nomeCella(QStringLiteral("ST015008")), QStringLiteral("rigo ST15 colonna 8"));
        QCOMPARE(casella(core::columns::Testa, QStringLiteral("rapLegaCodFisc"))->nome(),
                 QStringLiteral("casella 17 (rapLegaCodFisc)"));
        // Takes the first pair, so the list must not be empty; the pair gives a reason for "1"
        // with "X" and none for "1" with "0".
        const CoppiaEsclusiva &coppia = coppieEsclusive().first();
        QVERIFY(!motivoCoppia(coppia, QStringLiteral("1"), QStringLiteral("X")).isEmpty());
        QVERIFY(motivoCoppia(coppia, QStringLiteral("1"), QStringLiteral("0")).isEmpty());
    }
};

TELVARO_TEST_GUILESS(TestRegoleCaselle)
#include "tst_regolecaselle.moc"

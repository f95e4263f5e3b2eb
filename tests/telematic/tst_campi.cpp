#include "declaration/supply/campi.h"
#include "platform/cp1252.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDate>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>

using namespace declaration::supply;

namespace {

// A record of `tipo` filled with '#' so that a test sees which bytes a write touched.
QByteArray recordSegnato(char tipo)
{
    // A byte that a write leaves alone stays '#', so each expected slice in scriviCampo_data ends
    // with the '#' just past the field.
    QByteArray record(declaration::supply::LunghezzaRecord, '#');
    record[0] = tipo;
    return record;
}

// Writes one field into a blank record of the type's first letter and returns the description of
// the ErroreTelematico it throws, or an empty text when the write succeeds; "Dichiarazione 7" is
// the context that each message must begin with.
QString errore(const QString &tipo, const QString &nome, const QVariant &valore)
{
    QByteArray record = declaration::supply::recordVuoto(tipo.at(0).toLatin1());
    try {
        declaration::supply::ScriviCampo770AA(tipo, nome, valore, record,
                                              QStringLiteral("Dichiarazione 7"));
    } catch (const ErroreTelematico &e) {
        return e.description();
    }
    // An empty text fails every row of valuesThatCannotBeWritten, since each expects some part of
    // a message.
    return QString();
}

} // namespace

// Registered by TELVARO_TEST_GUILESS, so CTest runs it under a plain QCoreApplication.
class TestCampi : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a type code, the value, the field's width and the exact text. The width is
    // applied by type: "3" in NU 9 becomes "000000003", while AN keeps a longer value whole and
    // leaves refusing it to the write.
    void formattaCampo770_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<int>("lunghezza");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("AN pads") << "AN"
                                 << "AB" << 5 << "AB   ";
        QTest::newRow("AN keeps a longer value whole") << "AN"
                                                       << "ABCDE" << 2 << "ABCDE";
        QTest::newRow("AN keeps leading blanks") << "AN"
                                                 << " A" << 3 << " A ";
        QTest::newRow("VU unchanged") << "VU"
                                      << " x" << 5 << " x";
        QTest::newRow("CF unchanged") << "CF"
                                      << "RSSMRA80A01" << 16 << "RSSMRA80A01";
        QTest::newRow("CF empty is a blank") << "CF"
                                             << "" << 16 << " ";
        QTest::newRow("NU zero-fills") << "NU"
                                       << "3" << 9 << "000000003";
        // 2,5 rounds to 3, then zero-fills to width 2: "03".
        QTest::newRow("NU rounds halves away from zero") << "NU"
                                                         << "2,5" << 2 << "03";
        // The minus sign sits outside the width: "-5" in 3 gives "-005", four characters.
        QTest::newRow("NU negative") << "NU"
                                     << "-5" << 3 << "-005";
        // An empty number stays empty; the write then files a single blank, as the "NU 9 empty"
        // row shows.
        QTest::newRow("NU empty") << "NU"
                                  << "" << 4 << "";
        QTest::newRow("NU reads blanks around the number") << "NU"
                                                           << " 7 " << 2 << "07";
        QTest::newRow("NU keeps a text") << "NU"
                                         << "X" << 1 << "X";
        // Only the comma separates decimals; "1.5" is not read as a number and is kept as text.
        QTest::newRow("NU point is no decimal separator") << "NU"
                                                          << "1.5" << 2 << "1.5";
        QTest::newRow("N1 one digit whatever the length") << "N1"
                                                          << "1" << 4 << "1";
        QTest::newRow("CN eleven digits") << "CN"
                                          << "1234567890" << 11 << "01234567890";
        QTest::newRow("CB") << "CB"
                            << "1" << 1 << "1";
        QTest::newRow("DT slashes") << "DT"
                                    << "15/03/1960" << 8 << "15031960";
        // DT takes only the dd/mm/yyyy form; digits without slashes, "//" and a day that does not
        // exist all give eight zeros.
        QTest::newRow("DT eight digits are no date") << "DT"
                                                     << "15031960" << 8 << "00000000";
        QTest::newRow("DT empty") << "DT"
                                  << "" << 8 << "00000000";
        QTest::newRow("DT rebuilt empty date") << "DT"
                                               << "//" << 8 << "00000000";
        QTest::newRow("DT impossible date") << "DT"
                                            << "31/02/2016" << 8 << "00000000";
        QTest::newRow("PN right-aligns") << "PN"
                                         << "R" << 2 << " R";
        QTest::newRow("PR right-aligns") << "PR"
                                         << "AB" << 4 << "  AB";
        QTest::newRow("PI always blank") << "PI"
                                         << "ABC" << 3 << "";
        // DA keeps month and year of a dd/mm/yyyy date: "15/03/1960" gives "031960".
        QTest::newRow("DA month and year") << "DA"
                                           << "15/03/1960" << 6 << "031960";
    }
    void formattaCampo770()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, valore);
        QFETCH(int, lunghezza);
        QFETCH(QString, atteso);
        QCOMPARE(declaration::supply::formattaCampo770(tipo, valore, lunghezza), atteso);
    }

    void testoNumero_data()
    {
        QTest::addColumn<double>("valore");
        QTest::addColumn<QString>("atteso");
        // Each row gives a double and its expected text: a decimal comma, no thousands separator
        // and at most fifteen significant digits. So 0.1 + 0.2 prints "0,3", and 123456789012345.6
        // rounds to "123456789012346".
        QTest::newRow("decimal comma") << 1234.5 << "1234,5";
        QTest::newRow("whole amount") << 100.0 << "100";
        QTest::newRow("small fraction") << 0.07 << "0,07";
        QTest::newRow("negative") << -3.25 << "-3,25";
        QTest::newRow("binary noise of a sum") << 0.1 + 0.2 << "0,3";
        QTest::newRow("no thousands separator") << 1234567.89 << "1234567,89";
        QTest::newRow("fifteen significant digits") << 123456789012345.6 << "123456789012346";
        // Minus zero prints without its sign.
        QTest::newRow("minus zero") << -0.0 << "0";
        QTest::newRow("largest cents read by hand") << 9999999999999.99 << "9999999999999,99";
        QTest::newRow("cents beyond them") << 10000000000000.5 << "10000000000000,5";
        QTest::newRow("ten cents") << -0.1 << "-0,1";
        QTest::newRow("more than cents") << 0.125 << "0,125";
    }
    void testoNumero()
    {
        QFETCH(double, valore);
        QFETCH(QString, atteso);
        QCOMPARE(declaration::supply::testoNumero(valore), atteso);
        // Each expected text, at most 16 characters ("10000000000000,5" is exactly 16), must come
        // out of formattaAllineato whole and right-justified to 16.
        QCOMPARE(declaration::supply::formattaAllineato(atteso, QString(16, '@')),
                 atteso.rightJustified(16));
    }

    // An amount is filed only where its text holds it exactly, in the 16 characters of a slot.
    void testoImporto_data()
    {
        // testoImporto gives no value for a refused amount, and the test compares that as an empty
        // text.
        QTest::addColumn<double>("valore");
        QTest::addColumn<QString>("atteso"); // empty: refused
        QTest::newRow("cents") << 1234.5 << "1234,5";
        QTest::newRow("binary noise of a sum") << 0.1 + 0.2 << "0,3";
        QTest::newRow("sixteen characters") << 9999999999999.99 << "9999999999999,99";
        // "-9999999999999,99" would be 17 characters, one more than a slot holds.
        QTest::newRow("seventeen with the sign") << -9999999999999.99 << "";
        // Sixteen significant digits cannot be written exactly, so the amount is refused.
        QTest::newRow("beyond fifteen digits") << 99999999999999.99 << "";
        QTest::newRow("fifteen digits, one decimal") << 99999999999999.9 << "99999999999999,9";
        QTest::newRow("the same, negative: seventeen characters") << -99999999999999.9 << "";
        // More decimals than cents are refused, not rounded.
        QTest::newRow("three decimals") << 200.456 << "";
        QTest::newRow("too large") << 1e16 << "";
        // The sign and fifteen digits make exactly 16 characters, so this one is accepted.
        QTest::newRow("fifteen whole digits, negative") << -999999999999999.0 << "-999999999999999";
    }
    void testoImporto()
    {
        QFETCH(double, valore);
        QFETCH(QString, atteso);
        QCOMPARE(declaration::supply::testoImporto(valore).value_or(QString()), atteso);
    }

    void marca_data()
    {
        // marca gives 1 for an X in either case with blanks around it, a number for a digit text
        // or a number, and 0 for empty, blank, null and any other text such as "SI".
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<double>("atteso");
        QTest::newRow("X") << QVariant("X") << 1.0;
        QTest::newRow("x with blanks") << QVariant(" x ") << 1.0;
        QTest::newRow("1") << QVariant("1") << 1.0;
        QTest::newRow("0") << QVariant("0") << 0.0;
        QTest::newRow("2 by its number") << QVariant("2") << 2.0;
        QTest::newRow("empty") << QVariant("") << 0.0;
        QTest::newRow("blank") << QVariant(" ") << 0.0;
        QTest::newRow("Null") << QVariant() << 0.0;
        QTest::newRow("number") << QVariant(1) << 1.0;
        QTest::newRow("other text") << QVariant("SI") << 0.0;
    }
    void marca()
    {
        QFETCH(QVariant, valore);
        QFETCH(double, atteso);
        QCOMPARE(declaration::supply::marca(valore), atteso);
    }

    // Where a write puts its bytes, and what it leaves as it was.
    void scriviCampo_data()
    {
        // `da` is the field's 1-based position in the record; `atteso` is the bytes from there,
        // including the first byte past the field.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<int>("da");
        QTest::addColumn<QByteArray>("atteso"); // the bytes from `da` on
        QTest::newRow("supply code")
            << "A"
            << "CodFornitura" << QVariant("77017") << 16 << QByteArray("77017#");
        QTest::newRow("NU 9 with 3") << "Z"
                                     << "NurecB" << QVariant(3) << 16 << QByteArray("000000003#");
        // An empty number writes one blank and leaves the field's other eight bytes as they were.
        QTest::newRow("NU 9 empty: one blank, the rest kept")
            << "Z"
            << "NurecB" << QVariant("") << 16 << QByteArray(" ########");
        QTest::newRow("CB 1") << "B"
                              << "Conferma" << QVariant("1") << 90 << QByteArray("1#");
        QTest::newRow("DT slashes")
            << "B"
            << "DataNasc" << QVariant("15/03/1960") << 241 << QByteArray("15031960#");
        QTest::newRow("DT of a date value")
            << "B"
            << "DataNasc" << QVariant(QDate(1960, 3, 15)) << 241 << QByteArray("15031960#");
        QTest::newRow("DT eight digits")
            << "B"
            << "DataNasc" << QVariant("15031960") << 241 << QByteArray("00000000#");
        // Blanks past the field's width of 1 are dropped, whereas a second letter is refused ("AN
        // too long").
        QTest::newRow("AN blanks beyond the field go")
            << "B"
            << "Sesso" << QVariant("M   ") << 249 << QByteArray("M#");
        QTest::newRow("PN 2 with one letter")
            << "B"
            << "ProvNasc" << QVariant("R") << 239 << QByteArray(" R#");
        // A 12-character code in a 16-wide CF field writes 12 bytes, and the last four keep their
        // '#'.
        QTest::newRow("CF 12 of 16: the last four kept")
            << "B"
            << "rapLegaCodFisc" << QVariant("ABCDEFGHIJKL") << 797
            << QByteArray("ABCDEFGHIJKL####");
        QTest::newRow("N1") << "B"
                            << "TipoSostituto" << QVariant("1") << 91 << QByteArray("1#");
        // A whole double writes as the integer 123, zero-filled to width 5, with no decimal part.
        QTest::newRow("a whole double")
            << "B"
            << "numIscralbo" << QVariant(123.0) << 1731 << QByteArray("00123#");
        QTest::newRow("CB 0 as a number") << "B"
                                          << "Conferma" << QVariant(0) << 90 << QByteArray("0#");
    }
    void scriviCampo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(QVariant, valore);
        QFETCH(int, da);
        QFETCH(QByteArray, atteso);
        QByteArray record = recordSegnato(tipo.at(0).toLatin1());
        const QByteArray prima = record;
        declaration::supply::ScriviCampo770AA(tipo, nome, valore, record, QStringLiteral("prova"));
        // A write replaces bytes in place, so the record keeps its 1900 bytes.
        QCOMPARE(record.size(), declaration::supply::LunghezzaRecord);
        // Subtracting 1 turns the 1-based position into a QByteArray index.
        QCOMPARE(record.mid(da - 1, atteso.size()), atteso);
        // Nothing outside the field changed.
        QCOMPARE(record.left(da - 1), prima.left(da - 1));
    }

    void windows1252Bytes()
    {
        // The field's characters are encoded as single Windows-1252 bytes, not UTF-8, then padded
        // with a blank.
        QByteArray record = declaration::supply::recordVuoto('B');
        declaration::supply::ScriviCampo770AA("B", "Cognome", QStringLiteral("CAFFÈ€"), record,
                                              "prova");
        QCOMPARE(record.mid(94, 7), QByteArray("CAFF\xC8\x80 "));
        QByteArray out;
        // encode returns -1 when every character has a byte; otherwise it returns the index of the
        // first one that has none, here "Ł" at 1.
        QCOMPARE(platform::cp1252::encode(QStringLiteral("ŠŒŸàÿ"), out), qsizetype(-1));
        QCOMPARE(out, QByteArray("\x8A\x8C\x9F\xE0\xFF"));
        // Decoding the bytes gives back the same text.
        QCOMPARE(platform::cp1252::decode(out), QStringLiteral("ŠŒŸàÿ"));
        QCOMPARE(platform::cp1252::encode(QStringLiteral("AŁ"), out), qsizetype(1));
    }

    // Nothing is cut or changed silently: the error names the declaration and the field.
    void valuesThatCannotBeWritten_data()
    {
        // `parte` is a piece of text that the error message must contain.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("parte");
        QTest::newRow("AN too long") << "B"
                                     << "Sesso" << QVariant("MF") << "supera i 1 caratteri";
        QTest::newRow("NU too long") << "B"
                                     << "numIscralbo" << QVariant(123456) << "supera i 5 caratteri";
        // A box holds 0 or 1 and a code a whole number from 0: nothing is rounded into either.
        QTest::newRow("a negative code")
            << "B"
            << "EventiEccez" << QVariant(-5)
            << "campo EventiEccez: il valore \"-5\" non è ammesso (si scrive un numero intero da "
               "0 in su)";
        // The refused value is quoted with a decimal comma, as it is written: "2,5".
        QTest::newRow("a fraction in a code")
            << "B"
            << "EventiEccez" << QVariant(2.5) << "il valore \"2,5\" non è ammesso";
        QTest::newRow("a fraction in a code, as text")
            << "B"
            << "situazioniParticolari" << QVariant("0,4") << "il valore \"0,4\" non è ammesso";
        QTest::newRow("a box of 3.7")
            << "B"
            << "Conferma" << QVariant(3.7)
            << "campo Conferma: il valore \"3,7\" non è ammesso (una casella vale 0 o 1)";
        QTest::newRow("a box of 2 as text")
            << "B"
            << "firmaInca" << QVariant("2") << "il valore \"2\" non è ammesso";
        // A numeric box takes digits only, even though marca counts an X as 1.
        QTest::newRow("mark X in a numeric box")
            << "B"
            << "Conferma" << QVariant("X") << "non è un numero";
        QTest::newRow("text in a number") << "Z"
                                          << "NurecD" << QVariant("12A") << "non è un numero";
        // "Ł" has no Windows-1252 byte, so the whole name is refused.
        QTest::newRow("letter Windows-1252 lacks")
            << "B"
            << "Cognome" << QVariant(QStringLiteral("ŁUKASZ")) << "il carattere \"Ł\"";
        // A control character would be filed unseen; CR or LF would split the record.
        QTest::newRow("CR LF in a name")
            << "B"
            << "Cognome" << QVariant("ROSSI\r\nMARIO") << "carattere di controllo (codice 13)";
        // The length of 9 keeps the NUL in the middle, where a NUL-terminated literal would end.
        QTest::newRow("NUL in a name")
            << "B"
            << "Denominazione" << QVariant(QString::fromUtf16(u"ALFA\0SRL", 9))
            << "carattere di controllo (codice 0)";
        QTest::newRow("tab in a name")
            << "B"
            << "Nome" << QVariant("MARIO\tLUIGI") << "carattere di controllo (codice 9)";
        // U+0085 is refused as a control character, though it lies in the range of single-byte
        // codes.
        QTest::newRow("C1 control in a name")
            << "B"
            << "Cognome" << QVariant(QStringLiteral("ROSSI\u0085")) << "carattere di controllo";
        QTest::newRow("the record's end as a value")
            << "A"
            << "FillerFinale" << QVariant("A\r\n") << "carattere di controllo";
        QTest::newRow("unknown field") << "B"
                                       << "Nessuno" << QVariant("1") << "non ha il campo Nessuno";
        // Record types match case by case; "a" is not "A".
        QTest::newRow("lower-case record type")
            << "a"
            << "CodFornitura" << QVariant("77017") << "tipo record non permesso";
        QTest::newRow("I is written through the D layout")
            << "I"
            << "Tiporecord" << QVariant("I") << "tipo record non permesso";
    }
    void valuesThatCannotBeWritten()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, nome);
        QFETCH(QVariant, valore);
        QFETCH(QString, parte);
        const QString testo = errore(tipo, nome, valore);
        QVERIFY2(testo.contains(parte), qPrintable(testo));
        QVERIFY2(testo.startsWith(QLatin1String("Dichiarazione 7")), qPrintable(testo));
        // The field name is checked only where tracciatoDi finds a layout and cercaCampo finds the
        // field in it.
        if (declaration::supply::tracciatoDi(tipo) &&
            declaration::supply::cercaCampo(*declaration::supply::tracciatoDi(tipo), nome))
            QVERIFY2(testo.contains(nome), qPrintable(testo));
    }

    void reader()
    {
        // Collects whatever the code would show the user; a refused read below must show nothing
        // and only throw.
        testing::ScriptedUi ui;
        QByteArray record = declaration::supply::recordVuoto('A');
        declaration::supply::ScriviCampo770AA("A", "CodFornitura", "77017", record, "prova");
        const QString riga = platform::cp1252::decode(record);
        QCOMPARE(declaration::supply::leggiCampo770("A", "CodFornitura", riga),
                 QStringLiteral("77017"));
        // A field that holds only blanks reads as a single blank, not as an empty text.
        QCOMPARE(declaration::supply::leggiCampo770("A", "CodFiscFornitore", riga),
                 QStringLiteral(" "));
        // A line too short to reach the field also reads as one blank.
        QCOMPARE(
            declaration::supply::leggiCampo770("A", "CodFornitura", QStringLiteral("A123456789")),
            QStringLiteral(" "));
        // The record type is read with its blanks trimmed; Tiporecord is the line's first
        // character.
        QCOMPARE(declaration::supply::leggiCampo770(" B ", "Tiporecord", QStringLiteral("B")),
                 QStringLiteral("B"));

        // Record Z cannot be read field by field: the read throws AppError with "Tipo record non
        // permesso!".
        try {
            declaration::supply::leggiCampo770("Z", "NurecB", riga);
            QFAIL("record Z is not read by field");
        } catch (const core::errors::AppError &e) {
            QCOMPARE(e.description(), QStringLiteral("Tipo record non permesso!"));
        }
        QVERIFY(ui.messages.isEmpty());
        try {
            // A name that the layout lacks throws ItemNotFound instead of reading some bytes.
            declaration::supply::leggiCampo770("B", "Nessuno", riga);
            QFAIL("a name that the layout lacks must not read as a field");
        } catch (const core::errors::AppError &e) {
            QCOMPARE(e.number(), int(core::errors::ItemNotFound));
        }
    }

    // An amount read from a file is the double that the general parser gives for its text; with
    // decimals to the bit, the sign of a zero included (a whole zero has always read as 0).
    void numbersReadAsTheParserReadsThem()
    {
        // The fixed texts cover signed zeros, a leading '+', a trailing comma, a leading comma and
        // the largest whole amount of fifteen digits.
        QStringList testi = QStringLiteral("0 -0 0,00 -0,00 +1,5 12, ,5 1234,56 0,1 -3,33 99999,99 "
                                           "0,000001 1,005 999999999999999 99999999999,9999")
                                .split(' ');
        // Every width of whole part and decimals, with digits that round either way.
        QRandomGenerator generatore(34);
        // 135 pairs of width and decimal count, 200 texts for each, each text also with a minus
        // sign: 54,000 texts in all.
        for (int cifre = 1; cifre <= 15; ++cifre)
            for (int decimali = 0; decimali <= cifre; ++decimali)
                for (int n = 0; n < 200; ++n) {
                    QString testo;
                    for (int i = 0; i < cifre; ++i) {
                        // The comma goes before the last `decimali` digits; when every digit is a
                        // decimal, the text begins with the comma, e.g. ",482".
                        if (i == cifre - decimali && decimali > 0)
                            testo += ',';
                        testo += QChar('0' + generatore.bounded(10));
                    }
                    testi << testo << '-' + testo;
                }
        for (const QString &testo : std::as_const(testi)) {
            const auto letto = declaration::supply::numeroDaTesto(testo);
            QVERIFY2(letto, qPrintable(testo));
            const double atteso = QString(testo).replace(',', '.').toDouble();
            // With a comma, the bits are compared, so "-0,00" must read as -0.0. Without a comma,
            // == is used, which lets "-0" read as 0.
            const bool uguale = testo.contains(',')
                                    ? std::memcmp(&*letto, &atteso, sizeof atteso) == 0
                                    : *letto == atteso;
            // Seventeen significant digits show which bit differs.
            QVERIFY2(uguale, qPrintable(testo + " -> " + QString::number(*letto, 'g', 17) +
                                        ", not " + QString::number(atteso, 'g', 17)));
        }
    }
};

TELVARO_TEST_GUILESS(TestCampi)
#include "tst_campi.moc"

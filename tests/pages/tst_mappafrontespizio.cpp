/*
 * Tests how the title page (frontespizio) moves data between a stored row and a page model:
 * mostraRiga fills page boxes from a row's columns, rigaDaPagina builds a row back from page text
 * for a given subject type, and controllaImpegno checks the commitment box. Each test starts from
 * a page of blank boxes built from descrizione(), writes either a row or one box's text, then
 * checks one conversion rule: flags, codes, sex, dates, trimming, or the split between person and
 * company columns. Conversion failures must come out as exceptions that name the box, and text
 * widths are read from the schema of a program folder's archive.
 */
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/storage/archiviopagine.h"
#include "lib/programfolder.h"
#include "pages/frontespizio/descrizionefrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "support/descrizionepagina.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QSet>
#include <QTest>

using namespace pages::frontespizio;

namespace {

// Builds a page from the description's boxes and sets every box to an empty string, so a test sees
// only the one box it writes and each box starts blank.
pages::PageModel paginaVuota()
{
    pages::PageModel page(descrizione().boxes);
    for (const pages::PageBox &box : page.boxes())
        page.setText(box.name(), QString());
    return page;
}

// A complete row as the Null repair leaves it, every kind of column filled.
QVariantMap rigaCompleta(const QString &tipo)
{
    QVariantMap r;
    // Every read column starts as an empty string, so the row has each key even where valori gives
    // none; the loop below then overwrites these with the real values.
    for (const QString &c : colonneLette())
        r.insert(c, QString());
    // Only the exact text "P" gives a person; any other type, "S" included, leaves the personal
    // fields empty and fills Denominazione instead.
    const bool persona = tipo == QLatin1String("P");
    const QVariantMap valori{
        {"Tipodit", tipo},
        {"DichiarCorrett", "1"},
        {"DichiarIntegr", "0"},
        {"EventiEccez", "3"},
        {"Denominazione", persona ? "" : "BETA SRL"},
        {"Cognome", persona ? "VERDI" : ""},
        {"Nome", persona ? "LUCA" : ""},
        {"ComuneNasc", persona ? "ROMA" : ""},
        {"ProvNasc", persona ? "RM" : ""},
        {"DataNasc", persona ? "05031970" : QVariant()},
        {"Sesso", persona ? "M" : ""},
        {"CodFiscDichiarante", "VRDLCU70C05H501X"},
        {"CodAttivita", "692000"},
        {"Telefono", "06123456"},
        {"Email", "INFO@EXAMPLE.IT"},
        {"Stato", "1"},
        {"NaturaGiuridica", "12"},
        {"Situazione", "0"},
        {"CodFiscDicastero", "80012345678"},
        {"rapLegaCodFisc", "RSSMRA80A01H501U"},
        {"rapLegaCodCarica", "1"},
        {"rapLegaDataCarica", "01022015"},
        {"rapLegaCogn", "ROSSI"},
        {"rapLegaNome", "MARIO"},
        {"rapLegaSesso", "F"},
        {"rapLegaDatNasc", "29021980"},
        {"rapLegaComEstero", "ROMA"},
        {"rapLegaProvNasc", "RM"},
        {"rapLegaStatoEstero", "0"},
        {"rapLegaStatoContea", "X"},
        {"rapLegaResid", "  LUGANO"},
        {"rapLegaIndEstero", "VIA 1"},
        {"rapLegaTel", "0041"},
        {"rapLegaDataFall", QVariant()},
        {"CoFiEnteDich", "01234567890"},
        {"CertifLavDip", "1"},
        {"CertifLavAut", "0"},
        {"CasellaProspettoST", "1"},
        {"CasellaProspettoSV", "0"},
        {"CasellaProspettoSX", "1"},
        {"CasellaProspettoSY", "0"},
        {"firmaDichiarante", "1"},
        {"gruppo1codFisc", "GRPPRM80A01H501U"},
        {"gruppo1Firma", "X"},
        {"Casellaattesta", "X"},
        {"avvisoTelematicoInvio", "1"},
        {"avvisoTelematicoRicezione", "0"},
        {"codFiscInca", "NCRCLD70A01F205Y"},
        {"numIscralbo", "54321"},
        {"impegnotrasm", "2"},
        {"dataimpegno", "10042017"},
        {"firmaInca", "1"},
        {"firmaIncaEstesa", "CLAUDIO INCARICATO"},
        {"codFiscRespCaf", "RSPCAF70A01F205Y"},
        {"codFiscCAF", "01234567890"},
        {"codFiscProfessionista", "PRFSSN70A01F205Y"},
        {"firmaConform", "1"},
        {"firmaConformEstesa", "PAOLO CONFORME"},
        {"NonTrasmissioneQuadriST_SV_SX", "2"},
        {"AltreRitenute", "1"},
        {"TipoSostituto", "1"},
    };
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        r.insert(it.key(), it.value());
    // Groups 2 to 5 get empty signature strings, so only group 1 carries a signature mark.
    for (int g = 2; g <= 5; ++g)
        r.insert(QStringLiteral("gruppo%1Firma").arg(g), QString());
    return r;
}

// QVariantMap keys come back sorted, so two rows with the same set of columns give equal lists
// whatever order they were filled in.
QStringList colonneScritte(const QVariantMap &riga)
{
    return riga.keys();
}

} // namespace

class tst_mappafrontespizio : public QObject
{
    Q_OBJECT

private slots:
    // Checks that the description and the map agree. Each map column must be a read column. Each
    // box must be shown by exactly one entry whose mostra is not Nulla. An empty page must write
    // the same columns for a person and a company.
    void descriptionAndMapCoverEveryBox()
    {
        const pages::PageDescription &page = descrizione();
        QCOMPARE(testing::problemiDescrizione({page}), QStringList());
        QCOMPARE(page.boxes.size(), 67 + 5);
        // Each box and picker is shown by exactly one entry of the map.
        QHash<QString, int> shown;
        for (const Voce &v : mappa()) {
            QVERIFY2(colonneLette().contains(v.colonna), qPrintable(v.colonna));
            if (v.mostra != Mostra::Nulla)
                ++shown[v.casella];
        }
        for (const pages::PageBox &box : page.boxes)
            QVERIFY2(shown.value(box.name()) == 1, qPrintable(box.name()));
        // Every page box already counted exactly once, so equal sizes mean no map entry shows a
        // box name the page lacks.
        QCOMPARE(shown.size(), page.boxes.size());
        // A person and a company each write the same 68 columns, never the eight the page only
        // reads, nor the signatories' subject codes and the special situations.
        const QStringList persona = colonneScritte(rigaDaPagina(paginaVuota(), "P"));
        QCOMPARE(persona.size(), 68);
        QCOMPARE(colonneScritte(rigaDaPagina(paginaVuota(), "S")), persona);
        for (const char *mai : {"Key770", "NumInvio", "ProgrModulo", "SpazioUtente",
                                "SpazioUtenteIdentDichia", "CodFiscSoftware", "Conferma", "Tipodit",
                                "situazioniParticolari", "gruppo1Soggetto", "gruppo5Soggetto"})
            QVERIFY2(!persona.contains(mai), mai);
    }

    // Each row gives a stored column and value, the box to read, and the text it must show; box -1
    // stands for the DataNascita picker instead of a numbered box.
    void loadShowsEachKind_data()
    {
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("atteso");
        auto row = [](const char *name, const char *col, const QVariant &v, int box,
                      const char *e) {
            QTest::newRow(name) << QString::fromLatin1(col) << v << box << QString::fromUtf8(e);
        };
        // Flags tick only on "1": a stored "0" or even a stored "X" leaves the box empty.
        row("flag 1 ticks", "DichiarCorrett", "1", 0, "X");
        row("flag 0 is empty", "DichiarCorrett", "0", 0, "");
        row("flag stored X is empty", "CasellaProspettoSX", "X", 33, "");
        row("flag 1 on prospetto SX", "CasellaProspettoSX", "1", 33, "X");
        row("signature flag 0", "firmaDichiarante", "0", 41, "");
        // Codes show as numbers, so an empty code shows "0" and an integer 0 shows "0", while a
        // commitment of "0" shows nothing.
        row("empty code shows 0", "EventiEccez", "", 2, "0");
        row("code", "NaturaGiuridica", "12", 14, "12");
        row("type 0 shows 0", "TipoSostituto", 0, 68, "0");
        row("commitment 0 is empty", "impegnotrasm", "0", 59, "");
        row("commitment 2", "impegnotrasm", "2", 59, "2");
        // Sex is split over boxes 7 and 8: "F" ticks box 8 only, lower-case "f" ticks neither, and
        // the representative's value is trimmed before it is matched, so " M " ticks box 21.
        row("sex F ticks box 8", "Sesso", "F", 8, "X");
        row("sex F leaves box 7", "Sesso", "F", 7, "");
        row("sex f is no sex", "Sesso", "f", 8, "");
        row("representative sex M", "rapLegaSesso", " M ", 21, "X");
        // An all-zero ministry code shows empty; any other code is shown trimmed.
        row("ministry zeros are empty", "CodFiscDicastero", "00000000000", 16, "");
        row("ministry code trimmed", "CodFiscDicastero", " 80012345678 ", 16, "80012345678");
        row("personal fiscal code in full", "codFiscRespCaf", "RSSMRA80A01H501U", 62,
            "RSSMRA80A01H501U");
        // Residence text is shown verbatim, leading blanks included.
        row("text as stored", "rapLegaResid", "  LUGANO", 27, "  LUGANO");
        row("subject 2 ticks", "gruppo3Soggetto", 2, 48, "X");
        row("subject 0 is empty", "gruppo3Soggetto", 0, 48, "");
        // 54321 is above 32767 yet loads, so the register number is not held to the 16-bit range
        // that Stato fails on below.
        row("register number of five digits", "numIscralbo", 54321, 58, "54321");
        // The extended intermediary signature shows trimmed even without firmaInca, while the
        // compliance signature stays hidden unless firmaConform is set.
        row("intermediary signature whatever firmaInca", "firmaIncaEstesa", " ANNA ", 61, "ANNA");
        row("compliance signature without firmaConform", "firmaConformEstesa", "PAOLO", 65, "");
        // Dates are stored as ddMMyyyy and shown as dd/MM/yyyy; null, all-zero and impossible
        // dates such as 31 February show empty.
        row("date of birth", "DataNasc", "05031970", -1, "05/03/1970");
        row("Null date", "DataNasc", QVariant(), -1, "");
        row("zero date", "DataNasc", "00000000", -1, "");
        row("31 February", "DataNasc", "31021970", -1, "");
    }
    void loadShowsEachKind()
    {
        QFETCH(QString, colonna);
        QFETCH(QVariant, valore);
        QFETCH(int, box);
        QFETCH(QString, atteso);
        // The row holds only the column under test, so mostraRiga must cope with every other
        // column being absent.
        QVariantMap riga{{colonna, valore}};
        pages::PageModel page = paginaVuota();
        mostraRiga(riga, page);
        QCOMPARE(page.text(box >= 0 ? casella(box) : DataNascita), atteso);
    }

    // Box 3 shows the trimmed company name when one is present, otherwise the trimmed surname.
    void loadBoxThreePrefersTheCompanyName()
    {
        pages::PageModel page = paginaVuota();
        mostraRiga({{"Cognome", "  VERDI  "}, {"Denominazione", ""}}, page);
        QCOMPARE(page.text(casella(3)), QStringLiteral("VERDI"));
        // The second load on the same page overwrites box 3 rather than keeping the surname.
        mostraRiga({{"Cognome", "VERDI"}, {"Denominazione", " BETA SRL "}}, page);
        QCOMPARE(page.text(casella(3)), QStringLiteral("BETA SRL"));
    }

    void loadOfACodeBeyondSixteenBitsFails()
    {
        pages::PageModel page = paginaVuota();
        try {
            // 40000 is above 32767, so loading Stato must throw an Overflow error; QFAIL is
            // reached only if nothing is thrown.
            mostraRiga({{"Stato", "40000"}}, page);
            QFAIL("no error");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), int(core::errors::Overflow));
        }
    }

    // A canonical row shown and stored again gives back the values it was loaded from.
    void roundTripKeepsEveryWrittenValue_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("person") << "P";
        QTest::newRow("company") << "S";
    }
    // Only columns written back are compared: both values null, or equal as strings. A written
    // column absent from the canonical row reads as an invalid QVariant, so it must come back
    // null.
    void roundTripKeepsEveryWrittenValue()
    {
        QFETCH(QString, tipo);
        const QVariantMap riga = rigaCompleta(tipo);
        pages::PageModel page = paginaVuota();
        mostraRiga(riga, page);
        const QVariantMap scritta = rigaDaPagina(page, tipo);
        for (auto it = scritta.cbegin(); it != scritta.cend(); ++it) {
            const QVariant prima = riga.value(it.key());
            if (prima.isNull() || it.value().isNull())
                QVERIFY2(prima.isNull() == it.value().isNull(), qPrintable(it.key()));
            else
                QVERIFY2(prima.toString() == it.value().toString(),
                         qPrintable(it.key() + ": " + prima.toString() + " -> " +
                                    it.value().toString()));
        }
    }

    // Each row gives a box, the text typed into it, the column it writes to, and the value
    // expected there.
    void saveConvertsEachKind_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QVariant>("atteso");
        auto row = [](const char *name, int box, const char *t, const char *col,
                      const QVariant &e) {
            QTest::newRow(name) << box << QString::fromUtf8(t) << QString::fromLatin1(col) << e;
        };
        // Box 0 writes "1" for any non-blank text and "0" for blanks. The certification boxes 35
        // and 36 write "1" only for an exact upper-case "X", so "x" or " X" write "0".
        row("flag from any text", 0, "A", "DichiarCorrett", "1");
        row("flag of blanks", 31, "   ", "CasellaProspettoST", "0");
        row("flag on X only", 35, "X", "CertifLavDip", "1");
        row("flag on X, lower case", 35, "x", "CertifLavDip", "0");
        row("flag on X, blanks around", 36, " X", "CertifLavAut", "0");
        // Signature flags follow the text of their signature box: a filled box writes "1", but a
        // blank one writes an empty string, not "0".
        row("signature flag filled", 61, "ANNA", "firmaInca", "1");
        row("signature flag blank", 65, " ", "firmaConform", "");
        // Most text is trimmed, but residence keeps leading blanks unless the whole text is blank,
        // which writes empty.
        row("trimmed text", 19, "  ROSSI ", "rapLegaCogn", "ROSSI");
        row("text keeps its blanks", 27, "  LUGANO", "rapLegaResid", "  LUGANO");
        row("blank text is empty", 27, "   ", "rapLegaResid", "");
        // Small integers are trimmed before conversion and blanks become 0, so " 12 " writes 12.
        row("small integer", 13, "2", "Stato", 2);
        row("small integer of blanks", 18, "  ", "rapLegaCodCarica", 0);
        row("small integer, blanks around", 25, " 12 ", "rapLegaStatoEstero", 12);
        row("register number beyond 16 bits", 58, "54321", "numIscralbo", 54321);
        row("register number blank", 58, "", "numIscralbo", 0);
        // A blank commitment is written as "0", while the representative's sex box writes "M" when
        // ticked and empty otherwise.
        row("commitment 2", 59, "2", "impegnotrasm", "2");
        row("commitment blank", 59, "", "impegnotrasm", "0");
        row("representative sex M", 21, "X", "rapLegaSesso", "M");
        row("representative no sex", 21, "", "rapLegaSesso", "");
    }
    // A code that is no whole number of its range is refused, naming its box.
    void aCodeThatIsNoWholeNumberIsRefused_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("testo");
        // A decimal comma, trailing letters, an exponent, a point, a minus sign and 99999, which
        // is beyond 16 bits, must all be refused.
        QTest::newRow("a half") << 2 << "2,5";
        QTest::newRow("a leading number") << 25 << "12AB";
        QTest::newRow("an exponent") << 13 << "1e3";
        QTest::newRow("a point") << 18 << "1.5";
        QTest::newRow("a sign") << 25 << "-5";
        QTest::newRow("beyond 16 bits") << 18 << "99999";
    }
    void aCodeThatIsNoWholeNumberIsRefused()
    {
        QFETCH(int, box);
        QFETCH(QString, testo);
        pages::PageModel page = paginaVuota();
        // Only the box under test holds text; every other box stays blank, so any refusal comes
        // from this box alone.
        page.setText(casella(box), testo);
        try {
            rigaDaPagina(page, "P");
            QFAIL("no refusal");
        } catch (const pages::CasellaNonValida &errore) {
            QCOMPARE(errore.casella, casella(box));
            // The refusal carries the box name, and its description begins "Casella N (" with N
            // the box number.
            QVERIFY(errore.description().startsWith(QStringLiteral("Casella %1 (").arg(box)));
        }
    }

    void saveConvertsEachKind()
    {
        QFETCH(int, box);
        QFETCH(QString, testo);
        QFETCH(QString, colonna);
        QFETCH(QVariant, atteso);
        pages::PageModel page = paginaVuota();
        page.setText(casella(box), testo);
        const QVariant scritto = rigaDaPagina(page, "P").value(colonna);
        // Values are compared as strings, so the integer 2 and the text "2" match. The next check
        // requires even empty results to be empty strings rather than nulls.
        QCOMPARE(scritto.toString(), atteso.toString());
        QCOMPARE(scritto.isNull(), false);
    }

    // The same page is written as a person, a company and an unknown subject, to check which
    // columns each subject type gets.
    void saveFollowsThePersonOrCompanyRule()
    {
        pages::PageModel page = paginaVuota();
        page.setText(casella(3), "  VERDI ");
        page.setText(casella(4), "LUCA");
        page.setText(casella(5), " ROMA");
        page.setText(casella(6), "RM");
        page.setText(casella(7), "X");
        page.setText(casella(8), "X");
        page.setText(DataNascita, "05/03/1970");
        // " p " still selects the person columns, so the subject type is trimmed and matched
        // regardless of case.
        const QVariantMap persona = rigaDaPagina(page, " p ");
        QCOMPARE(persona.value("Cognome").toString(), QStringLiteral("VERDI"));
        QCOMPARE(persona.value("Denominazione").toString(), QString());
        // Birthplace keeps its leading blank while the surname in box 3 is trimmed.
        QCOMPARE(persona.value("ComuneNasc").toString(), QStringLiteral(" ROMA"));
        QCOMPARE(persona.value("Sesso").toString(), QStringLiteral("F")); // both ticked: F
        QCOMPARE(persona.value("DataNasc").toString(), QStringLiteral("05031970"));
        // For a company, box 3 fills Denominazione. The personal columns become empty strings
        // rather than nulls, while the birth date becomes null.
        const QVariantMap societa = rigaDaPagina(page, "S");
        QCOMPARE(societa.value("Denominazione").toString(), QStringLiteral("VERDI"));
        for (const char *vuota : {"Cognome", "Nome", "ComuneNasc", "ProvNasc", "Sesso"}) {
            QVERIFY2(societa.value(vuota).toString().isEmpty(), vuota);
            QVERIFY2(!societa.value(vuota).isNull(), vuota);
        }
        QVERIFY(societa.value("DataNasc").isNull());
        // An unknown subject type writes none of these columns.
        const QVariantMap ignoto = rigaDaPagina(page, "");
        for (const char *colonna : {"Cognome", "Denominazione", "Nome", "DataNasc", "Sesso"})
            QVERIFY2(!ignoto.contains(colonna), colonna);
    }

    // An empty page writes null for the four date-picker columns, but dataimpegno is written as an
    // empty string.
    void savePickersWithoutADate()
    {
        const QVariantMap riga = rigaDaPagina(paginaVuota(), "P");
        for (const char *colonna :
             {"DataNasc", "rapLegaDataCarica", "rapLegaDatNasc", "rapLegaDataFall"})
            QVERIFY2(riga.value(colonna).isNull(), colonna);
        QVERIFY(!riga.value("dataimpegno").isNull());
        QCOMPARE(riga.value("dataimpegno").toString(), QString());
    }

    void saveRefusesATextThatDoesNotConvert_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("nome");
        // Each row gives a box, its text, the expected error number, and the start of the error
        // description, which names the box and its column.
        QTest::newRow("code beyond 16 bits")
            << 13 << "99999" << int(core::errors::Overflow) << "Casella 13 (Stato)";
        QTest::newRow("register number not a number")
            << 58 << "12A" << int(core::errors::TypeMismatch) << "Casella 58 (numIscralbo)";
        QTest::newRow("register number beyond 32 bits")
            << 58 << "9999999999" << int(core::errors::Overflow) << "Casella 58 (numIscralbo)";
    }
    void saveRefusesATextThatDoesNotConvert()
    {
        QFETCH(int, box);
        QFETCH(QString, testo);
        QFETCH(int, numero);
        QFETCH(QString, nome);
        pages::PageModel page = paginaVuota();
        page.setText(casella(box), testo);
        try {
            // The subject type is "S" here, so the failure comes from the code or number columns,
            // not from the personal ones.
            rigaDaPagina(page, "S");
            QFAIL("no error");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), numero);
            QVERIFY2(error.description().startsWith(nome), qPrintable(error.description()));
        }
    }

    // Empty, 0 and 2 pass silently. 3 and 7 fail and must show the commitment message, while 99999
    // fails without showing it.
    void checkOfTheCommitment_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("messaggio");
        QTest::newRow("empty") << "" << true << false;
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("2") << "2" << true << false;
        QTest::newRow("3") << "3" << false << true;
        QTest::newRow("7") << "7" << false << true;
        QTest::newRow("beyond 16 bits") << "99999" << false << false;
    }
    void checkOfTheCommitment()
    {
        QFETCH(QString, testo);
        QFETCH(bool, valido);
        QFETCH(bool, messaggio);
        // The scripted UI queues the expected message; allConsumed fails the test if the check
        // never shows it.
        testing::ScriptedUi ui;
        if (messaggio)
            ui.expectMessage(
                "La casella 'Impegno a presentare in via telematica la dichiarazione' "
                "deve essere sempre compilata.\r\n1 = dichiarazione predisposta dal "
                "sostituto.\r\n2 = dichiarazione predisposta da chi effettua l'invio.");
        pages::PageModel page = paginaVuota();
        page.setText(casella(59), testo);
        QCOMPARE(controllaImpegno(page), valido);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        if (messaggio)
            QCOMPARE(ui.messages.first().style, 16);
    }

    // The widths the save checks are the declared widths of the columns.
    void textWidthsComeFromTheSchema()
    {
        // Opens a program folder whose archive supplies the schema for the Testa columns.
        testing::ProgramFolder folder;
        folder.open();
        // Only text columns get a width, so the numeric numIscralbo is absent from the map.
        const QHash<QString, int> widths =
            declaration::pagine::larghezzeTesto(folder.archivio(), core::columns::Testa);
        QCOMPARE(widths.value("Cognome"), 24);
        QCOMPARE(widths.value("Denominazione"), 60);
        QCOMPARE(widths.value("ProvNasc"), 2);
        QCOMPARE(widths.value("gruppo1Firma"), 1);
        QCOMPARE(widths.value("Email"), 100);
        QVERIFY(!widths.contains("numIscralbo"));
        // "ROM" is three characters against a width of 2, so the result names ProvNasc and its
        // width. LUCA fits, and the null string date raises nothing.
        const auto lungo =
            pages::testoTroppoLungo(folder.archivio(), core::columns::Testa,
                                    {{"Nome", "LUCA"},
                                     {"ProvNasc", "ROM"},
                                     {"DataNasc", QVariant(QMetaType::fromType<QString>())}});
        QVERIFY(lungo);
        QCOMPARE(lungo->column, QStringLiteral("ProvNasc"));
        QCOMPARE(lungo->width, 2);
        // Column descriptions use the same "Casella N (column)" form that save errors start with.
        QCOMPARE(descrizioneColonna("ProvNasc"), QStringLiteral("Casella 6 (ProvNasc)"));
    }
};

TELVARO_TEST(tst_mappafrontespizio)
#include "tst_mappafrontespizio.moc"

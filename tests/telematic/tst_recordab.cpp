/*
 * Tests the building of the fixed-length records of a telematic supply: record A, one record B per
 * declaration, and record Z with the counts. It also tests preparaTestataTelematico, which writes
 * the intermediary and prospect boxes into a declaration's front page. init builds a folder with
 * three declarations (a company with a representative, a person, a company without one) and two
 * intermediaries, a CAF and a professional. It also sets the software code in the shared
 * StatoFornitura; recordB fills in that state's firm code and warnings, and Rec770_Z reads its
 * counts. Fields of B are read back through campo by name, and refusals are checked by the exact
 * text of the exception.
 */
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "telematictest.h"

#include <QTest>

#include <memory>

using namespace declaration::supply;
using namespace telematictest;

namespace {

// The company's eleven-digit fiscal code; the next three are the 16-character codes of its
// representative, of the person and of the CAF intermediary.
const QString CfAzienda = QStringLiteral("01234567890");
const QString CfRappresentante = QStringLiteral("RPPLGL70A01H501X");
const QString CfPersona = QStringLiteral("RSSMRA80A01H501U");
const QString CfCaf = QStringLiteral("CAFCAF60A01F205Z");

// Decodes the record from Windows-1252 before reading it, so the named field is compared as text;
// tipo picks the record layout, e.g. "B".
QString campo(const QString &tipo, const QString &nome, const QByteArray &record)
{
    return declaration::supply::leggiCampo770(tipo, nome, platform::cp1252::decode(record));
}

} // namespace

class TestRecordAB : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(1, 0, CfAzienda, "S", "ALFA SRL");
        // Only declaration 1 gets a representative, so declaration 3 can test a company without
        // one.
        testing::impostaTesta(1, "rapLegaCodFisc", CfRappresentante);
        testing::inserisciDichiarazione(2, 0, CfPersona, "p", " ", "ROSSI", "MARIO");
        testing::inserisciDichiarazione(3, 0, "02222222222", "S", "SENZA RAPPRESENTANTE SRL");
        // The CAF has key 1 and registration "00123"; the professional has key 2 and registration
        // "999". Both are found again in intermediaryData and commitmentWithIntermediary.
        fornitore(m_folder->archivio(), 1, "C", CfCaf, "CAF NORD", "00123");
        fornitore(m_folder->archivio(), 2, "P", "PRFPRF60A01F205Q", "DOTT. BIANCHI", "999");
        // Padded to 16 characters; person reads CodFiscSoftware back as the 11 digits.
        m_stato.idSoftware = QStringLiteral("09876543210").leftJustified(16);
    }
    void cleanup()
    {
        // Reset so that counts, warnings and the firm's code do not carry from one test to the
        // next.
        m_stato = declaration::supply::StatoFornitura();
        m_folder.reset();
    }

    void recordA_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("intermediario");
        QTest::addColumn<QString>("fornitore"); // positions 23-38, trimmed
        // A company sending its own declaration is named by its representative's code, a person by
        // its own code.
        QTest::newRow("01 company: its legal representative")
            << "01" << 1 << "" << CfRappresentante;
        QTest::newRow("01 person: its own fiscal code") << "01" << 2 << "" << CfPersona;
        QTest::newRow("10 intermediary") << "10" << 1 << CfCaf << CfCaf;
        QTest::newRow("06 as 10") << "06" << 1 << CfCaf << CfCaf;
        // An intermediary item is the code followed by its name; only its first 16 characters
        // become the sender.
        QTest::newRow("intermediary item: its first 16 characters")
            << "10" << 1 << CfCaf + " CAF NORD" << CfCaf;
    }
    void recordA()
    {
        QFETCH(QString, tipo);
        QFETCH(int, key);
        QFETCH(QString, intermediario);
        QFETCH(QString, fornitore);
        // A null QDate is enough here, since record A is checked without a commitment date.
        const QByteArray record = declaration::supply::FormatVP(
            m_folder->archivio(), {tipo, key, intermediario, QDate()});
        QCOMPARE(record.size(), declaration::supply::LunghezzaRecord);
        // The first 38 bytes: "A", 14 blanks, "77017", the two-character type, and the sender's
        // code padded to 16 (1+14+5+2+16 = 38).
        QCOMPARE(record.left(38), "A" + QByteArray(14, ' ') + "77017" + tipo.toLatin1() +
                                      fornitore.leftJustified(16).toLatin1());
        QCOMPARE(record.mid(38, 483), QByteArray(483, ' '));
        // The rest of the record: bytes 38-520 blank, 521-528 zeros, 529-1896 blank, then the
        // closing "A\r\n".
        QCOMPARE(record.mid(521, 8), QByteArray("00000000"));
        QCOMPARE(record.mid(529, 1368), QByteArray(1368, ' ')); // CampoUtente and after
        QVERIFY(record.endsWith("A\r\n"));
    }

    void recordAWithoutSenderIsRefused_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("intermediario");
        QTest::addColumn<QString>("messaggio");
        // The firm sending its own declaration is told which box of its front page to fill.
        QTest::newRow("01 company without representative")
            << "01" << 3 << ""
            << "Per la ditta SENZA RAPPRESENTANTE SRL manca il codice fiscale del fornitore (tipo "
               "fornitore 01): compilare nel frontespizio la casella \"Codice fiscale\" del "
               "riquadro \"RAPPRESENTANTE FIRMATARIO DELLA DICHIARAZIONE\". Il file telematico "
               "non può essere prodotto.";
        // Declaration 4, added by the test body, is a person whose fiscal code is blank, so its
        // box is the one of the substitute's own data.
        QTest::newRow("01 person without a code")
            << "01" << 4 << ""
            << "Per la ditta VERDI LUCA manca il codice fiscale del fornitore (tipo fornitore 01): "
               "compilare nel frontespizio la casella \"Codice fiscale\" del riquadro \"DATI "
               "RELATIVI AL SOSTITUTO\". Il file telematico non può essere prodotto.";
        // A key with no declaration gives the archive read error with the key, not a missing-code
        // message.
        QTest::newRow("01 missing declaration")
            << "01" << 99 << ""
            << "Errore nella lettura dell'archivio DITTE !!\nDichiarazione 99 non trovata.";
        const QString manca = QStringLiteral("Manca il codice fiscale del fornitore (tipo "
                                             "fornitore %1): il file telematico non può essere "
                                             "prodotto.");
        // An intermediary of two blanks counts as missing, so it is trimmed before it is checked.
        QTest::newRow("10 without intermediary") << "10" << 1 << "  " << manca.arg("10");
        QTest::newRow("06 without intermediary") << "06" << 1 << "" << manca.arg("06");
        // Type 07 is refused even though an intermediary is given.
        QTest::newRow("unknown sender type")
            << "07" << 1 << CfCaf << "Tipo fornitore non previsto: \"07\".";
    }
    void recordAWithoutSenderIsRefused()
    {
        QFETCH(QString, tipo);
        QFETCH(int, key);
        QFETCH(QString, intermediario);
        QFETCH(QString, messaggio);
        testing::inserisciDichiarazione(4, 0, " ", "P", " ", "VERDI", "LUCA");
        try {
            declaration::supply::FormatVP(m_folder->archivio(),
                                          {tipo, key, intermediario, QDate()});
            QFAIL("record A was built");
        } catch (const ErroreTelematico &e) {
            QCOMPARE(e.description(), messaggio);
        }
    }

    // A fiscal code that an older archive holds in lower case is filed as its page keeps it, in
    // capitals; one that its page refuses leaves the declaration out, naming the box.
    void codesInLowerCaseAreFiledInCapitals()
    {
        // A 16-character code in lower case is filed in capitals.
        testing::impostaTesta(1, "codFiscProfessionista", "prfprf60a01f205q");
        const QByteArray record =
            declaration::supply::recordB(m_folder->archivio(), 1, {"01", 1, {}, {}}, m_stato);
        QCOMPARE(campo("B", "codFiscProfessionista", record), QStringLiteral("PRFPRF60A01F205Q"));
        // The 15-character code fails the check, and the message quotes it already in capitals
        // along with box 64.
        testing::impostaTesta(1, "codFiscProfessionista", "prfprf60a01f205");
        try {
            // This refusal is caught as DichiarazioneRifiutata, while the other failures in this
            // file are caught as ErroreTelematico.
            declaration::supply::recordB(m_folder->archivio(), 1, {"01", 1, {}, {}}, m_stato);
            QFAIL("record B was built");
        } catch (const DichiarazioneRifiutata &e) {
            QCOMPARE(e.description(), "Dichiarazione 1 (" + CfAzienda +
                                          "), casella 64 (codFiscProfessionista): codice fiscale "
                                          "\"PRFPRF60A01F205\" non valido (16 lettere maiuscole e "
                                          "cifre, o 11 cifre).");
        }
    }

    // A date that the calendar lacks is refused, naming the declaration and the field, not
    // filed as zeros.
    void datesThatDoNotExist()
    {
        // Dates are written day, month, year: 31 February 2016 and 30 February 2017 do not exist.
        testing::impostaTesta(2, "DataNasc", "31022016");
        testing::impostaTesta(1, "rapLegaDataCarica", "30022017");
        // Key 2 (the person's birth date) is tried first, then key 1 (the representative's date);
        // each throws a message with its own declaration and field.
        for (qint32 key : {2, 1}) {
            try {
                declaration::supply::recordB(m_folder->archivio(), key, {"01", key, {}, {}},
                                             m_stato);
                QFAIL("record B was built");
            } catch (const ErroreTelematico &e) {
                QCOMPARE(e.description(), key == 2 ? "Dichiarazione 2 (" + CfPersona +
                                                         "), campo DataNasc: data \"31022016\" "
                                                         "inesistente."
                                                   : "Dichiarazione 1 (" + CfAzienda +
                                                         "), campo rapLegaDataCarica: data "
                                                         "\"30022017\" inesistente.");
            }
        }
    }

    void recordZ()
    {
        m_stato.numRecordB = 3;
        m_stato.numRecordD = 7;
        m_stato.numRecordI = 2;
        // The five nine-digit counts after "Z" and 14 blanks read 3, 7, 0, 2, 0 (14+1+45 = 60
        // bytes): this 5 is not written.
        m_stato.numRecordE = 5; // never carried: E and J are always 0
        const QByteArray record = declaration::supply::Rec770_Z(m_stato);
        QCOMPARE(record.size(), declaration::supply::LunghezzaRecord);
        QCOMPARE(record.left(60), "Z" + QByteArray(14, ' ') +
                                      "000000003000000007000000000"
                                      "000000002000000000");
        // Bytes 60-1896 are blank before the closing "A\r\n".
        QCOMPARE(record.mid(60, 1837), QByteArray(1837, ' '));
        QVERIFY(record.endsWith("A\r\n"));
        // Rec770_Z also sets numRecordE back to 0 in the state.
        QCOMPARE(m_stato.numRecordE, 0);
    }

    void prospettoBoxesFromModules()
    {
        // Declaration 1 has a module in 770STregioni and one in 770SY, so boxes ST and SY become
        // "1" while SV and SX stay "0".
        testing::inserisciModuli("770STregioni", 1, {1});
        testing::inserisciModuli("770SY", 1, {2});
        declaration::supply::preparaTestataTelematico(m_folder->archivio(), 1, QString(), QDate());
        QCOMPARE(testa(m_folder->archivio(), 1, "CasellaProspettoST").toString(),
                 QStringLiteral("1"));
        QCOMPARE(testa(m_folder->archivio(), 1, "CasellaProspettoSV").toString(),
                 QStringLiteral("0"));
        QCOMPARE(testa(m_folder->archivio(), 1, "CasellaProspettoSX").toString(),
                 QStringLiteral("0"));
        QCOMPARE(testa(m_folder->archivio(), 1, "CasellaProspettoSY").toString(),
                 QStringLiteral("1"));
        // Declaration 2 has no modules, so all four boxes are "0".
        declaration::supply::preparaTestataTelematico(m_folder->archivio(), 2, QString(), QDate());
        for (const char *casella : {"CasellaProspettoST", "CasellaProspettoSV",
                                    "CasellaProspettoSX", "CasellaProspettoSY"})
            QCOMPARE(testa(m_folder->archivio(), 2, casella).toString(), QStringLiteral("0"));
    }

    void intermediaryData()
    {
        testing::impostaTesta(1, "numIscralbo", 77);
        testing::impostaTesta(1, "impegnotrasm", "1");
        // The code is given with spaces around it; codFiscInca gets it trimmed, and the date is
        // written as 30062017.
        declaration::supply::preparaTestataTelematico(m_folder->archivio(), 1, "  " + CfCaf + " ",
                                                      QDate(2017, 6, 30));
        QCOMPARE(testa(m_folder->archivio(), 1, "codFiscInca").toString(), CfCaf);
        // The 77 set above is replaced by the CAF's registration "00123", read as the number 123.
        QCOMPARE(testa(m_folder->archivio(), 1, "numIscralbo").toInt(),
                 123); // a CAF: its registration number
        QCOMPARE(testa(m_folder->archivio(), 1, "firmaInca").toString(), QStringLiteral("1"));
        QCOMPARE(testa(m_folder->archivio(), 1, "firmaIncaEstesa").toString(),
                 QStringLiteral("CAF NORD"));
        QCOMPARE(testa(m_folder->archivio(), 1, "dataimpegno").toString(),
                 QStringLiteral("30062017"));
        QCOMPARE(testa(m_folder->archivio(), 1, "impegnotrasm").toString(), QStringLiteral("1"));

        // The professional's registration 999 is not copied: numIscralbo keeps the CAF's 123, and
        // only the signature changes.
        declaration::supply::preparaTestataTelematico(m_folder->archivio(), 1, "PRFPRF60A01F205Q",
                                                      QDate(2017, 7, 1));
        QCOMPARE(testa(m_folder->archivio(), 1, "numIscralbo").toInt(),
                 123); // not a CAF: left as it was
        QCOMPARE(testa(m_folder->archivio(), 1, "firmaIncaEstesa").toString(),
                 QStringLiteral("DOTT. BIANCHI"));

        // With no intermediary every intermediary field is cleared: code and signature empty,
        // registration 0, commitment "0", date all zeros.
        declaration::supply::preparaTestataTelematico(m_folder->archivio(), 1, QString(),
                                                      QDate(2017, 7, 1)); // the firm sends itself
        QCOMPARE(testa(m_folder->archivio(), 1, "codFiscInca").toString(), QString());
        QCOMPARE(testa(m_folder->archivio(), 1, "numIscralbo").toInt(), 0);
        QCOMPARE(testa(m_folder->archivio(), 1, "impegnotrasm").toString(), QStringLiteral("0"));
        QCOMPARE(testa(m_folder->archivio(), 1, "dataimpegno").toString(),
                 QStringLiteral("00000000"));
        QCOMPARE(testa(m_folder->archivio(), 1, "firmaInca").toString(), QString());
    }

    // A failed lookup stops record B: it never carries a previous supply's intermediary.
    void intermediaryLookupFailures_data()
    {
        QTest::addColumn<QString>("codFisc");
        QTest::newRow("no row") << "XXXXXX00X00X000X";
        // A second CAF row is added whose code is CfCaf followed by two blanks, so this lookup
        // finds two rows and must fail.
        QTest::newRow("two rows") << CfCaf;
        // A code with quotes and comment marks must find no row rather than match every row.
        QTest::newRow("quotes stay a value") << "\" OR 1=1 --";
    }
    void intermediaryLookupFailures()
    {
        QFETCH(QString, codFisc);
        fornitore(m_folder->archivio(), 3, "C", CfCaf + "  ", "CAF DOPPIO", "1");
        // Writes the professional into the front page first, so the test shows that record B does
        // not fall back on it when the lookup fails.
        declaration::supply::preparaTestataTelematico(m_folder->archivio(), 1, "PRFPRF60A01F205Q",
                                                      QDate(2017, 6, 30)); // a previous supply
        try {
            declaration::supply::recordB(m_folder->archivio(), 1,
                                         {"10", 0, codFisc, QDate(2017, 6, 30)}, m_stato);
            QFAIL("record B was built");
        } catch (const ErroreTelematico &e) {
            QVERIFY(e.description().startsWith(
                QLatin1String("Errore nella lettura dell'archivio Fornitori !!")));
            // The message also names the company's fiscal code.
            QVERIFY(e.description().contains(CfAzienda));
        }
    }

    void missingDeclaration()
    {
        QVERIFY_THROWS_EXCEPTION(
            ErroreTelematico,
            declaration::supply::recordB(m_folder->archivio(), 42, {"01", 42, {}, {}}, m_stato));
    }

    void person()
    {
        // Every field set here either is filed as given or is blanked because the declarant is a
        // person.
        testing::impostaTesta(2, "DataNasc", "01011980");
        testing::impostaTesta(2, "ComuneNasc", "ROMA");
        testing::impostaTesta(2, "ProvNasc", "RM");
        testing::impostaTesta(2, "Sesso", "M");
        // A person's Denominazione and representative fields are filed blank, and its Stato 3 as
        // "0".
        testing::impostaTesta(2, "Denominazione", "NON SCRITTA");
        testing::impostaTesta(2, "rapLegaCogn", "NON SCRITTO");
        testing::impostaTesta(2, "Stato", 3);
        const QByteArray record =
            declaration::supply::recordB(m_folder->archivio(), 2, {"01", 2, {}, {}}, m_stato);
        QCOMPARE(record.size(), declaration::supply::LunghezzaRecord);
        QVERIFY(record.endsWith("A\r\n"));
        const QList<std::pair<const char *, QString>> attesi{
            {"Tiporecord", "B"},
            {"CodFiscDichiarante", CfPersona},
            {"Cognome", "ROSSI"},
            {"Nome", "MARIO"},
            {"ComuneNasc", "ROMA"},
            {"ProvNasc", "RM"},
            {"DataNasc", "01011980"},
            {"Sesso", "M"},
            {"Denominazione", " "},
            {"rapLegaCodFisc", " "},
            {"rapLegaCogn", " "},
            {"Stato", "0"},
            {"Situazione", "0"},
            {"NaturaGiuridica", "00"},
            {"rapLegaCodCarica", "00"},
            {"rapLegaStatoEstero", "000"},
            {"rapLegaDataCarica", "00000000"},
            {"rapLegaDatNasc", "00000000"},
            {"rapLegaDataFall", "00000000"},
            {"CoFiEnteDich", "00000000000"},
            {"TipoSostituto", "1"},
            {"SpazioUtente", " "},
            {"CodFiscSoftware", "09876543210"},
            {"codicePaeseEstero", "000"},
            {"codFiscCAF", "00000000000"},
            {"codFiscInca", " "},
            {"impegnotrasm", "0"},
            {"dataimpegno", "00000000"},
            {"casellaQuadroDI", "0"},
            {"casellaQuadroSS", "0"},
        };
        for (const auto &[nome, valore] : attesi)
            QCOMPARE(campo("B", nome, record), valore);
        // recordB leaves the declarant's fiscal code in the shared state.
        QCOMPARE(m_stato.codFiscDitta, CfPersona);
    }

    void company()
    {
        // Values for declaration 1, the company: some are of the wrong kind for a company, some
        // need padding, and some are overridden when the firm sends itself.
        const QList<std::pair<const char *, QVariant>> colonne{
            {"Cognome", "NON SCRITTO"},
            {"DataNasc", "01011980"},
            {"Stato", "1"},
            {"Situazione", 2},
            {"NaturaGiuridica", 7},
            {"rapLegaCodCarica", 5},
            {"rapLegaDataCarica", "15032010"},
            {"rapLegaDatNasc", "01121970"},
            {"rapLegaDataFall", ""},
            {"rapLegaCogn", "VERDI"},
            {"rapLegaProvNasc", "MI"},
            {"CoFiEnteDich", "12345678901"},
            {"codFiscCAF", "98765432109"},
            {"impegnotrasm", "2"},
            {"dataimpegno", "31052017"},
            {"TipoSostituto", 3},
            {"SpazioUtente", "ABC"},
            {"EventiEccez", 4},
            {"situazioniParticolari", 12},
            {"gruppo2codFisc", CfPersona},
            {"gruppo2Soggetto", 3},
        };
        for (const auto &[nome, valore] : colonne)
            testing::impostaTesta(1, nome, valore);
        const QByteArray record =
            declaration::supply::recordB(m_folder->archivio(), 1, {"01", 1, {}, {}}, m_stato);
        const QList<std::pair<const char *, QString>> attesi{
            {"Denominazione", "ALFA SRL"},
            {"Cognome", " "},
            {"DataNasc", "00000000"},
            {"Stato", "1"},
            {"Situazione", "2"},
            {"NaturaGiuridica", "07"},
            {"rapLegaCodFisc", CfRappresentante},
            {"rapLegaCodCarica", "05"},
            {"rapLegaDataCarica", "15032010"},
            {"rapLegaDatNasc", "01121970"},
            {"rapLegaDataFall", "00000000"},
            {"rapLegaCogn", "VERDI"},
            {"rapLegaProvNasc", "MI"},
            {"CoFiEnteDich", "12345678901"},
            {"codFiscCAF", "98765432109"},
            {"impegnotrasm", "0"}, // the firm sends itself: no commitment
            {"TipoSostituto", "1"},
            {"SpazioUtente", " "},
            {"EventiEccez", "04"},
            {"situazioniParticolari", "12"},
            {"gruppo2codFisc", CfPersona},
            {"gruppo2Soggetto", "3"},
            {"gruppo1codFisc", " "},
        };
        for (const auto &[nome, valore] : attesi)
            QCOMPARE(campo("B", nome, record), valore);
    }

    void commitmentWithIntermediary_data()
    {
        QTest::addColumn<QString>("impegno");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("1") << "1"
                           << "1";
        QTest::newRow("2") << "2"
                           << "2";
        QTest::newRow("0") << "0"
                           << "0";
        // An empty commitment is filed as "0"; 1, 2 and 0 are filed as given.
        QTest::newRow("empty") << ""
                               << "0";
    }
    void commitmentWithIntermediary()
    {
        QFETCH(QString, impegno);
        QFETCH(QString, atteso);
        testing::impostaTesta(1, "impegnotrasm", impegno);
        const QByteArray record = declaration::supply::recordB(
            m_folder->archivio(), 1, {"10", 0, CfCaf, QDate(2017, 6, 30)}, m_stato);
        QCOMPARE(campo("B", "impegnotrasm", record), atteso);
        QCOMPARE(campo("B", "dataimpegno", record), QStringLiteral("30062017"));
        QCOMPARE(campo("B", "codFiscInca", record), CfCaf);
        // The CAF's registration keeps its five digits "00123" in the record.
        QCOMPARE(campo("B", "numIscralbo", record), QStringLiteral("00123"));
        // firmaInca is "1" whenever an intermediary is given.
        QCOMPARE(campo("B", "firmaInca", record), QStringLiteral("1"));
    }

    // A front-page mark "X" is filed as "1", any other value by its number.
    void marks()
    {
        // Marks of each kind: "X", " X " with blanks, "1", "0", empty, and the integers 1 and 2.
        const QList<std::pair<const char *, QVariant>> colonne{
            {"firmaDichiarante", "X"},
            {"gruppo3Firma", "1"},
            {"Casellaattesta", " X "},
            {"CertifLavDip", "X"},
            {"CertifLavAut", ""},
            {"AltreRitenute", "1"},
            {"firmaConform", "0"},
            {"Conferma", 1},
            {"avvisoTelematicoInvio", "X"},
            {"avvisoTelematicoRicezione", "X"},
            {"NonTrasmissioneQuadriST_SV_SX", 2},
        };
        for (const auto &[nome, valore] : colonne)
            testing::impostaTesta(1, nome, valore);
        // No preparaTestataTelematico call is made here, yet CasellaProspettoSX reads "1" because
        // of this module.
        testing::inserisciModuli("770SX", 1, {1});
        const QByteArray record =
            declaration::supply::recordB(m_folder->archivio(), 1, {"01", 1, {}, {}}, m_stato);
        const QList<std::pair<const char *, QString>> attesi{
            {"firmaDichiarante", "1"},
            {"gruppo3Firma", "1"},
            {"gruppo1Firma", "0"},
            {"Casellaattesta", "1"},
            {"CertifLavDip", "1"},
            {"CertifLavAut", "0"},
            {"casellaAltreRitenute", "1"},
            {"firmaConform", "0"},
            {"Conferma", "1"},
            {"avvisoTelematicoInvio", "1"},
            {"avvisoTelematicoRicezione", "1"},
            {"casiNonTrasmissioneST_SV_SX", "2"},
            {"CasellaProspettoSX", "1"},
            {"CasellaProspettoST", "0"},
            {"DichiarCorrett", "0"},
        };
        for (const auto &[nome, valore] : attesi)
            QCOMPARE(campo("B", nome, record), valore);
        // No warning is added, since both the sending and the receiving box are set.
        QVERIFY(m_stato.avvisi.isEmpty());
    }

    void receptionWithoutSending()
    {
        // Receiving set without sending: the record is still built with both values as given.
        testing::impostaTesta(1, "avvisoTelematicoInvio", "0");
        testing::impostaTesta(1, "avvisoTelematicoRicezione", "1");
        const QByteArray record =
            declaration::supply::recordB(m_folder->archivio(), 1, {"01", 1, {}, {}}, m_stato);
        QCOMPARE(campo("B", "avvisoTelematicoInvio", record), QStringLiteral("0"));
        QCOMPARE(campo("B", "avvisoTelematicoRicezione", record), QStringLiteral("1"));
        // A single warning is added, naming the firm, and the file is still produced.
        QCOMPARE(m_stato.avvisi.size(), 1);
        QCOMPARE(m_stato.avvisi.first(),
                 QStringLiteral("Attenzione! Per ALFA SRL la casella Ricezione avviso telematico  "
                                "può essere impostata solo se impostata la relativa casella Invio "
                                "avviso telematico!\r\nIl telematico prodotto non sarà accettato "
                                "dal controllo formale."));
    }

    void valuesThatDoNotFit_data()
    {
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("campo");
        QTest::newRow("AN longer than its field")
            << "Telefono" << QVariant("0612345678901") << "Telefono";
        // EventiEccez is filed with two digits (4 becomes "04" in company), so 123 does not fit.
        QTest::newRow("number longer than its field")
            << "EventiEccez" << QVariant(123) << "EventiEccez";
        QTest::newRow("character Windows-1252 lacks")
            << "Denominazione" << QVariant(QStringLiteral("ŁÓDŹ SP. Z O.O.")) << "Denominazione";
    }
    void valuesThatDoNotFit()
    {
        QFETCH(QString, colonna);
        QFETCH(QVariant, valore);
        QFETCH(QString, campo);
        testing::impostaTesta(1, colonna, valore);
        try {
            declaration::supply::recordB(m_folder->archivio(), 1, {"01", 1, {}, {}}, m_stato);
            QFAIL("record B was built");
        } catch (const ErroreTelematico &e) {
            // The message must name both the declaration with its fiscal code and the field.
            QVERIFY2(e.description().contains("Dichiarazione 1 (" + CfAzienda + ")"),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains(campo), qPrintable(e.description()));
        }
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    // Shared by each test's recordB and Rec770_Z calls; init sets its software code and cleanup
    // resets it.
    StatoFornitura m_stato;
};

TELVARO_TEST_GUILESS(TestRecordAB)
#include "tst_recordab.moc"

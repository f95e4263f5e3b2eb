/*
 * Tests the declaration lookups over the fixture archive: the next declaration key, names and
 * fiscal codes looked up by code or by key, the highest module number of a prospetto table, supply
 * membership and state, and the ddmmyyyy date text. Each test opens a fresh program folder and
 * fills it with creaArchivioDiProva, whose named keys and codes (AlfaPrimoInvio, Rossi,
 * CodFiscAlfa and the others) the data rows refer to. Cleanup drops the folder. Data-driven slots
 * fetch each column their _data function declares. The last group drops tables under the open
 * archive and expects DbError instead of a nothing-found answer.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/storage/lookups.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"

#include <QDate>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace declaration;
using namespace testing::fixture;

class TestLookups : public QObject
{
    Q_OBJECT

    // The archive that the test's folder opened.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
    }
    void cleanup() { m_folder.reset(); }

    // Every declaration table and the supply detail are emptied, so no key remains anywhere and
    // numbering starts at 1.
    void keysOfAnEmptyArchive()
    {
        for (const QString &tabella : core::columns::declarationTables())
            core::exec(archivio(), "DELETE FROM [" + tabella + "]");
        exec("DELETE FROM [TelematicoDettaglio]");
        QCOMPARE(declaration::prossimaChiave770(archivio()), 1);
    }

    // The next key is expected one above the key each row plants, wherever it sits. A row in
    // 770Testa, a detail row in TelematicoDettaglio pointing at a deleted declaration, or a 770SY
    // module without its declaration all count. Keys past 32767 stay whole. For example, a detail
    // naming 50000 gives 50001. A zero column plants nothing, so the fixture row expects Caffe +
    // 1.
    void keysAreThirtyTwoBitAndCountSupplies_data()
    {
        QTest::addColumn<qint32>("inTesta");
        QTest::addColumn<qint32>("inDettaglio");
        QTest::addColumn<qint32>("inSY"); // a module left without its 770Testa row
        QTest::addColumn<qint32>("ultima");
        QTest::newRow("fixture") << 0 << 0 << 0 << qint32(Caffe);
        QTest::newRow("key above 32767") << 40000 << 0 << 0 << 40000;
        QTest::newRow("a supply names a deleted declaration's key") << 0 << 50000 << 0 << 50000;
        QTest::newRow("prospetto rows without a declaration") << 0 << 0 << 60000 << 60000;
    }
    void keysAreThirtyTwoBitAndCountSupplies()
    {
        QFETCH(qint32, inTesta);
        QFETCH(qint32, inDettaglio);
        QFETCH(qint32, inSY);
        QFETCH(qint32, ultima);
        // Each nonzero column adds exactly one row with that key. Detail rows go under the sent
        // supply, and the 770SY row is module 1.
        if (inTesta)
            testing::inserisciDichiarazione(inTesta, 0, "99999999999", "S", "ALTA SRL");
        if (inDettaglio)
            testing::inserisciDettaglio(FornituraInviata, inDettaglio, "88888888888");
        if (inSY)
            testing::inserisciModuli("770SY", inSY, {1});
        QCOMPARE(declaration::prossimaChiave770(archivio()), ultima + 1);
    }

    // One code is checked three ways: the name found for it, whether a declaration exists, and the
    // latest sending. Only letter case is ignored. A code stored with trailing blanks still gives
    // its name but neither of the other two. Codes carrying quotes or an apostrophe match nothing.
    void byFiscalCode_data()
    {
        QTest::addColumn<QString>("codFisc");
        QTest::addColumn<QString>("denominazione");
        QTest::addColumn<bool>("esiste");
        QTest::addColumn<qint32>("ultimoNumInvio");
        QTest::addColumn<qint32>("ultimaChiave");
        QTest::newRow("two sendings: the latest sending")
            << CodFiscAlfa << "ALFA COSTRUZIONI SRL" << true << 1 << qint32(AlfaSecondoInvio);
        QTest::newRow("person: surname and name trimmed apart")
            << CodFiscRossi << "ROSSI MARIO" << true << 0 << qint32(Rossi);
        QTest::newRow("letter case does not count")
            << CodFiscRossi.toLower() << "ROSSI MARIO" << true << 0 << qint32(Rossi);
        QTest::newRow("stored with trailing blanks: only the name is found")
            << CodFiscBianchi << "BIANCHI ANNA" << false << 0 << 0;
        QTest::newRow("unknown code") << "ZZZZZZ00Z00Z000Z"
                                      << "" << false << 0 << 0;
        QTest::newRow("quotes in the code are plain characters") << "X\" OR \"1\"=\"1"
                                                                 << "" << false << 0 << 0;
        QTest::newRow("apostrophe in the code") << "X' OR '1'='1"
                                                << "" << false << 0 << 0;
    }
    void byFiscalCode()
    {
        QFETCH(QString, codFisc);
        QFETCH(QString, denominazione);
        QFETCH(bool, esiste);
        QFETCH(qint32, ultimoNumInvio);
        QFETCH(qint32, ultimaChiave);
        QCOMPARE(declaration::denominazioneDaCodFisc(archivio(), codFisc), denominazione);
        QCOMPARE(declaration::leggiEsisteCodFisc(archivio(), codFisc), esiste);
        // Index 0 is the sending number and index 1 the declaration key; both are 0 when nothing
        // matches.
        const std::array<qint32, 2> ultimo = declaration::ultimoInvio(archivio(), codFisc);
        QCOMPARE(ultimo[0], ultimoNumInvio);
        QCOMPARE(ultimo[1], ultimaChiave);
    }

    // The code stored with both an apostrophe and a double quote is matched literally by all three
    // lookups, and ultimoInvio points at the declaration just added under key 40.
    void quotesInAStoredCodeAreFound()
    {
        const QString codice = QStringLiteral("O'BRIEN\"X");
        testing::inserisciDichiarazione(40, 0, codice, "S", "O'BRIEN \"IRLANDA\" LTD");
        QVERIFY(declaration::leggiEsisteCodFisc(archivio(), codice));
        QCOMPARE(declaration::denominazioneDaCodFisc(archivio(), codice),
                 QStringLiteral("O'BRIEN \"IRLANDA\" LTD"));
        QCOMPARE(declaration::ultimoInvio(archivio(), codice)[1], 40);
    }

    // For each key the row gives several expected values. These are the full name, the
    // surname-only name, the company name, the fiscal code, the representative's code, the type P
    // or S, and the sending number. A missing declaration and key 0 give empty texts and sending
    // 0.
    void byKey_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cognome");
        QTest::addColumn<QString>("ditta");
        QTest::addColumn<QString>("codFisc");
        QTest::addColumn<QString>("rappresentante");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("invio");
        QTest::newRow("company, second sending")
            << qint32(AlfaSecondoInvio) << "ALFA COSTRUZIONI SRL"
            << "ALFA COSTRUZIONI SRL"
            << "ALFA COSTRUZIONI SRL" << CodFiscAlfa << ""
            << "S" << 1;
        QTest::newRow("company with a representative")
            << qint32(AlfaPrimoInvio) << "ALFA COSTRUZIONI SRL"
            << "ALFA COSTRUZIONI SRL"
            << "ALFA COSTRUZIONI SRL" << CodFiscAlfa << "LGLRPP60C10F205Z"
            << "S" << 0;
        // Denominazione one blank, " ROSSI " and "MARIO " stored with their blanks.
        QTest::newRow("person: trimmed as one text, or stored blanks kept")
            << qint32(Rossi) << "ROSSI  MARIO"
            << "ROSSI"
            << " ROSSI  MARIO " << CodFiscRossi << ""
            << "P" << 0;
        // With Denominazione Null, the full name is built from the stored surname and name, while
        // the company name stays empty.
        QTest::newRow("person with a Null Denominazione") << qint32(Bianchi) << "BIANCHI ANNA"
                                                          << "BIANCHI"
                                                          << "" << CodFiscBianchi << ""
                                                          << "P" << 0;
        QTest::newRow("missing declaration") << 999 << ""
                                             << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "" << 0;
        QTest::newRow("key 0") << 0 << ""
                               << ""
                               << ""
                               << ""
                               << ""
                               << "" << 0;
    }
    void byKey()
    {
        QFETCH(qint32, key);
        QFETCH(QString, nome);
        QFETCH(QString, cognome);
        QFETCH(QString, ditta);
        QFETCH(QString, codFisc);
        QFETCH(QString, rappresentante);
        QFETCH(QString, tipo);
        QFETCH(int, invio);
        // The flag false asks for the whole name and true for the surname alone. The Rossi row
        // shows the difference: ROSSI  MARIO against ROSSI.
        QCOMPARE(declaration::denominazione770(archivio(), key, false), nome);
        QCOMPARE(declaration::denominazione770(archivio(), key, true), cognome);
        QCOMPARE(declaration::denominazioneDitta(archivio(), key), ditta);
        QCOMPARE(declaration::codFisc770(archivio(), key), codFisc);
        QCOMPARE(declaration::codFiscRappresentante(archivio(), key), rappresentante);
        QCOMPARE(declaration::tipoDitta(archivio(), key), tipo);
        // numeroInvioDi converts the raw NumInvio scalar. The missing and key-0 rows show that a
        // key with no row reads as 0.
        QCOMPARE(declaration::numeroInvioDi(core::scalar(
                     archivio(), "SELECT [NumInvio] FROM [770Testa] WHERE [Key770] = ?", {key})),
                 invio);
    }

    // leggiMaxModulo answers the key's highest module number in the named table, or 0 when it has
    // none. The table name is matched regardless of case, as 770STERARIO and 770svcomuni show.
    // 770Testa and a name carrying SQL both answer 0.
    void modules_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<int>("massimo");
        QTest::newRow("ST Erario 1 and 3") << qint32(AlfaPrimoInvio) << "770STERARIO" << 3;
        QTest::newRow("ST Regioni none") << qint32(AlfaPrimoInvio) << "770STregioni" << 0;
        QTest::newRow("SV only module 2") << qint32(AlfaPrimoInvio) << "770svcomuni" << 2;
        QTest::newRow("SX 1, 2 and 5") << qint32(AlfaPrimoInvio) << "770SX" << 5;
        QTest::newRow("SY") << qint32(AlfaPrimoInvio) << "770SY" << 1;
        QTest::newRow("no modules") << qint32(Bianchi) << "770STerario" << 0;
        QTest::newRow("front page is no prospetto table")
            << qint32(AlfaPrimoInvio) << "770Testa" << 0;
        QTest::newRow("a table name carrying SQL is refused")
            << qint32(AlfaPrimoInvio) << "770SX] WHERE 1=1; --" << 0;
    }
    void modules()
    {
        QFETCH(qint32, key);
        QFETCH(QString, tabella);
        QFETCH(int, massimo);
        QCOMPARE(declaration::leggiMaxModulo(archivio(), key, tabella), massimo);
    }

    // inTelematico answers whether the key is in any supply. leggiStatoTelematico answers the same
    // and, when true, replaces the list with four texts: supply number, description, processing
    // date and sending date as dd/mm/yyyy. The sending date is empty for a supply not yet sent.
    // When it answers false the list is left as passed. The Gamma row shows the supply is found by
    // Key770, not by the fiscal code stored in the detail.
    void supplies_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<bool>("inFornitura");
        QTest::addColumn<QStringList>("stato");
        QTest::newRow("sent") << qint32(AlfaPrimoInvio) << true
                              << QStringList{"1", "FORNITURA APRILE", "10/04/2017", "20/04/2017"};
        QTest::newRow("processed, not sent")
            << qint32(Rossi) << true << QStringList{"2", "FORNITURA MAGGIO", "02/05/2017", ""};
        QTest::newRow("fiscal code changed after processing: still by key")
            << qint32(Gamma) << true << QStringList{"2", "FORNITURA MAGGIO", "02/05/2017", ""};
        QTest::newRow("in no supply")
            << qint32(AlfaSecondoInvio) << false << QStringList{"untouched"};
        QTest::newRow("key 0") << 0 << false << QStringList{"untouched"};
    }
    void supplies()
    {
        QFETCH(qint32, key);
        QFETCH(bool, inFornitura);
        QFETCH(QStringList, stato);
        QCOMPARE(declaration::inTelematico(archivio(), key), inFornitura);
        QStringList letto{"untouched"};
        QCOMPARE(declaration::leggiStatoTelematico(archivio(), key, letto), inFornitura);
        QCOMPARE(letto, stato);
    }

    void supplyNumberedAbove32767StillBlocks()
    {
        // A supply numbered 40000, processed and sent, now also holds Alfa's second sending, which
        // the fixture leaves in no supply.
        testing::inserisciFornitura(40000, "FORNITURA ESTIVA", "2017-06-01 00:00:00",
                                    "2017-06-02 00:00:00");
        testing::inserisciDettaglio(40000, AlfaSecondoInvio, CodFiscAlfa);
        QStringList stato;
        QVERIFY(declaration::leggiStatoTelematico(archivio(), AlfaSecondoInvio, stato));
        // The supply number is read back whole, and the stored date-times come back as dd/mm/yyyy
        // dates.
        QCOMPARE(stato, (QStringList{"40000", "FORNITURA ESTIVA", "01/06/2017", "02/06/2017"}));
    }

    void supplyWithoutHeaderOrNumber()
    {
        // A detail whose header is missing still counts as a supply, and leggiStatoTelematico
        // answers true with four empty texts.
        testing::inserisciDettaglio(77, AlfaSecondoInvio, CodFiscAlfa); // header 77 missing
        // A detail with supply number 0 counts for inTelematico but not for leggiStatoTelematico,
        // which then answers false and keeps the list.
        testing::inserisciDettaglio(0, Bianchi, CodFiscBianchi);        // no supply number
        QStringList stato{"untouched"};
        QVERIFY(declaration::leggiStatoTelematico(archivio(), AlfaSecondoInvio, stato));
        QCOMPARE(stato, QStringList(4));
        stato = QStringList{"untouched"};
        QVERIFY(!declaration::leggiStatoTelematico(archivio(), Bianchi, stato));
        QCOMPARE(stato, QStringList{"untouched"});
        QVERIFY(declaration::inTelematico(archivio(), Bianchi));
    }

    // The statuses of a whole list, asked one after the other in any order, are each the one
    // that leggiStatoTelematico answers.
    void manyStatusesEachAsItsLookup()
    {
        testing::inserisciDettaglio(77, Alba, CodFiscAlfa);                 // header 77 missing
        testing::inserisciDettaglio(0, Bianchi, CodFiscBianchi);            // no supply number
        testing::inserisciDettaglio(FornituraInviata, Rossi, CodFiscRossi); // a second supply
        // Keys 0 and 99 are added to every key from AlfaPrimoInvio to Caffe, then asked in
        // ascending order, in descending order, and in a mixed order that repeats Rossi.
        QList<qint32> chiavi{0, 99};
        for (qint32 key = AlfaPrimoInvio; key <= Caffe; ++key)
            chiavi << key;
        std::sort(chiavi.begin(), chiavi.end());
        QList<qint32> indietro(chiavi.crbegin(), chiavi.crend());
        const QList<qint32> alterne{Gamma, 0, Rossi, Caffe, AlfaPrimoInvio, 99, Rossi, Alba, 1};
        for (const QList<qint32> &ordine : {chiavi, indietro, alterne}) {
            // A new StatiTelematici is built for each order, so each order starts from its own
            // object.
            declaration::StatiTelematici stati(archivio());
            for (const qint32 key : ordine) {
                QStringList atteso;
                const bool inFornitura = declaration::leggiStatoTelematico(archivio(), key, atteso);
                // fornitura answers an index into forniture(), or a negative value for a key in no
                // supply. The entry at that index must equal the four texts leggiStatoTelematico
                // gives for the same key.
                const int fornitura = stati.fornitura(key);
                QCOMPARE(fornitura >= 0, inFornitura);
                if (inFornitura)
                    QCOMPARE(stati.forniture().at(fornitura), atteso);
            }
        }
    }

    // A lookup whose read fails passes the failure on: none answers its nothing-found value
    // ("", False, no supply) for it, which a screen, a supply or a printout would take as read.
    void failedReadThrows_data()
    {
        QTest::addColumn<QString>("tabella"); // dropped under the open archive
        QTest::addColumn<int>("lookup");      // of failedReadThrows' list
        QTest::newRow("tipoDitta") << "770Testa" << 0;
        QTest::newRow("ultimoInvio") << "770Testa" << 1;
        QTest::newRow("inTelematico") << "TelematicoDettaglio" << 2;
        QTest::newRow("the list's supply numbers") << "TelematicoDettaglio" << 3;
        QTest::newRow("the list's supply of a row") << "TelematicoTestata" << 3;
    }
    // Each row drops one table and then calls one lookup chosen by index. The last two rows both
    // use the StatiTelematici lambda: once without the detail table and once without the supply
    // header.
    void failedReadThrows()
    {
        QFETCH(QString, tabella);
        QFETCH(int, lookup);
        // The order fixes the data column lookup: 0 tipoDitta, 1 ultimoInvio, 2 inTelematico, 3 a
        // StatiTelematici asked for one key.
        const std::function<void()> lookups[] = {
            [this] { declaration::tipoDitta(archivio(), AlfaPrimoInvio); },
            [this] { declaration::ultimoInvio(archivio(), CodFiscAlfa); },
            [this] { declaration::inTelematico(archivio(), AlfaPrimoInvio); },
            [this] {
                declaration::StatiTelematici stati(archivio());
                stati.fornitura(AlfaPrimoInvio);
            },
        };
        core::exec(archivio(), "DROP TABLE [" + tabella + "]");
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, lookups[lookup]());
    }

    // The lookups that return a name, a code or a key, and those that a guard reads, pass a
    // failure on.
    void failuresPassedOn()
    {
        exec("DROP TABLE [TelematicoDettaglio]");
        // The list must come back as passed when the read throws, not half filled.
        QStringList stato{"untouched"};
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, declaration::leggiStatoTelematico(
                                                            archivio(), AlfaPrimoInvio, stato));
        QCOMPARE(stato, QStringList{"untouched"});
        // prossimaChiave770 also reads the supply detail, so it throws once that table is gone.
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError, declaration::prossimaChiave770(archivio()));

        exec("DROP TABLE [770SX]");
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::leggiMaxModulo(archivio(), AlfaPrimoInvio, "770SX"));

        // With 770Testa gone, the existence, name and code lookups each throw rather than
        // answering empty or false.
        exec("DROP TABLE [770Testa]");
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::leggiEsisteCodFisc(archivio(), CodFiscAlfa));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::denominazioneDaCodFisc(archivio(), CodFiscAlfa));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::denominazione770(archivio(), AlfaPrimoInvio, false));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::denominazioneDitta(archivio(), AlfaPrimoInvio));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::codFisc770(archivio(), AlfaPrimoInvio));
        QVERIFY_THROWS_EXCEPTION(core::errors::DbError,
                                 declaration::codFiscRappresentante(archivio(), AlfaPrimoInvio));
    }

    void sendingNumberOutOfRangeReadsAsZero()
    {
        // NumInvio of Alfa's second sending is set to 40000, a value numeroInvioDi does not keep.
        testing::impostaTesta(AlfaSecondoInvio, "NumInvio", 40000);
        QCOMPARE(declaration::numeroInvioDi(core::scalar(
                     archivio(), "SELECT [NumInvio] FROM [770Testa] WHERE [Key770] = ?",
                     {AlfaSecondoInvio})),
                 0);
    }

    // dataGGMMAAAA turns a date, a date-time, a d/m/yyyy text or a stored yyyy-mm-dd hh:mm:ss text
    // into ddmmyyyy and drops any time. Empty, Null, non-date texts and impossible dates such as
    // 31/02 all give eight zeros.
    void dataGGMMAAAA_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("testo");
        QTest::newRow("date") << QVariant(QDate(2016, 3, 5)) << "05032016";
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2016, 12, 31), QTime(23, 59))) << "31122016";
        QTest::newRow("short date text") << QVariant("5/3/2016") << "05032016";
        QTest::newRow("stored date text") << QVariant("2016-03-05 10:00:00") << "05032016";
        QTest::newRow("empty") << QVariant("") << "00000000";
        QTest::newRow("Null") << QVariant() << "00000000";
        QTest::newRow("no date") << QVariant("domani") << "00000000";
        QTest::newRow("impossible day") << QVariant("31/02/2016") << "00000000";
    }
    void dataGGMMAAAA()
    {
        QFETCH(QVariant, valore);
        QFETCH(QString, testo);
        QCOMPARE(declaration::dataGGMMAAAA(valore), testo);
    }

private:
    // Runs parameterless SQL on the test's archive. It is used for the plain DELETE and DROP
    // statements.
    void exec(const char *sql) { core::exec(archivio(), QString::fromUtf8(sql)); }

    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST_GUILESS(TestLookups)
#include "tst_lookups.moc"

/*
 * Tests how the birth characters of a fiscal code are decoded: month names by number, the five
 * year-month-day characters into date, sex and validity, and the place code through the
 * municipalities form against the fixture table. In init, each test gets a fresh program folder
 * loaded from the comuni JSON fixture and a new scripted UI. In cleanup, the test fails if a
 * queued message was never shown or if any box held up another workstation's save. Each
 * data-driven slot pairs a _data table with a fetching slot of the same name.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "lib/programfolder.h"
#include "masterdata/anagrafiche.h"
#include "masterdata/codicefiscale.h"
#include "masterdata/comuni.h"
#include "declaration/storage/comunidati.h"
#include "masterdata/mesi.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using testing::ScriptedUi;

class tst_codicefiscale : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<ScriptedUi> m_ui;
    QStringList m_bloccati; // boxes during which another workstation could not save

private slots:
    void initTestCase() { masterdata::caricaMesiProvince(); }

    void init()
    {
        // A new folder for each test keeps inserts and other changes from reaching the next test.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        declaration::caricaComuniDaJson(core::connection(m_folder->archivio()),
                                        QStringLiteral(TELVARO_FIXTURES "/comuni.json"));
        m_ui.reset(); // one that a failed cleanup left goes first
        m_ui = std::make_unique<ScriptedUi>();
        // While any box of the form waits for the clerk, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
    }
    void cleanup()
    {
        // Fails here if a message the test queued was never shown, and lists the ones left.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_ui.reset();
        m_folder.reset();
    }

    void monthNames()
    {
        QCOMPARE(masterdata::mesi(1), QStringLiteral("Gennaio"));
        QCOMPARE(masterdata::mesi(12), QStringLiteral("Dicembre"));
        // Numbers outside 1 to 12, on either side, give an empty string and do not fail.
        QCOMPARE(masterdata::mesi(13), QString());
        QCOMPARE(masterdata::mesi(0), QString());
    }

    void dataSesso_data()
    {
        // caratteri is the year, month letter and day; data and sesso are the decoded texts;
        // valida is the validity flag.
        QTest::addColumn<QString>("caratteri");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("sesso");
        QTest::addColumn<bool>("valida");
        QTest::newRow("man born 1980") << "80A01"
                                       << "01/Gennaio/1980"
                                       << "Maschile" << true;
        QTest::newRow("07 is this century") << "07T15"
                                            << "15/Dicembre/2007"
                                            << "Maschile" << true;
        // These two rows place the century pivot: 07 reads as 2007, while 08 reads as 1908.
        QTest::newRow("08 is the last century") << "08B15"
                                                << "15/Febbraio/1908"
                                                << "Maschile" << true;
        // A day above 40 marks a woman. So 45 - 40 = 5, and it is written without a leading zero,
        // while a man's 05 keeps its zero.
        QTest::newRow("45 is a woman born on the 5th") << "75M45"
                                                       << "5/Agosto/1975"
                                                       << "Femminile" << true;
        QTest::newRow("05 keeps its zero") << "75M05"
                                           << "05/Agosto/1975"
                                           << "Maschile" << true;
        // 40 is not above 40, so it stays a man's day. The day is passed through as 40 with no
        // range check.
        QTest::newRow("40 is a man's day 40") << "75M40"
                                              << "40/Agosto/1975"
                                              << "Maschile" << true;
        // A letter outside the month table leaves the month as -- but the row stays valid. Letters
        // are not folded to capitals, so a lower-case a counts as unknown too.
        QTest::newRow("unknown month letter") << "75X12"
                                              << "12/--/1975"
                                              << "Maschile" << true;
        QTest::newRow("lower-case month letter") << "75a12"
                                                 << "12/--/1975"
                                                 << "Maschile" << true;
        // Any invalid row gives -- for both date and sex.
        QTest::newRow("day not numeric") << "80A0X"
                                         << "--"
                                         << "--" << false;
        QTest::newRow("year not numeric") << "XXXXX"
                                          << "--"
                                          << "--" << false;
        QTest::newRow("blank in the year") << " 8A01"
                                           << "--"
                                           << "--" << false;
        // A homonym's code: L M N P Q R S T U V stand for the digits 0 to 9.
        QTest::newRow("homonym: every digit a letter") << "ULALM"
                                                       << "01/Gennaio/1980"
                                                       << "Maschile" << true;
        // By the same table, U L A L M reads as 8 0 A 0 1 = 80A01 in the row above, and T R M Q R
        // as 7 5 M 4 5 = 75M45, so this row decodes like the woman born on the 5th.
        QTest::newRow("homonym: woman's day") << "TRMQR"
                                              << "5/Agosto/1975"
                                              << "Femminile" << true;
        // A is neither a digit nor one of the homonym letters, so in the year it makes the code
        // invalid.
        QTest::newRow("homonym: a letter that is no digit") << "8AA01"
                                                            << "--"
                                                            << "--" << false;
        // Fewer than five characters is invalid, not read in part.
        QTest::newRow("too short") << "80A"
                                   << "--"
                                   << "--" << false;
    }
    void dataSesso()
    {
        QFETCH(QString, caratteri);
        QFETCH(QString, data);
        QFETCH(QString, sesso);
        QFETCH(bool, valida);
        // The result is compared field by field, so a valid date with the wrong sex still fails.
        const masterdata::DataSesso risultato = masterdata::decodificaDataSesso(caratteri);
        QCOMPARE(risultato.data, data);
        QCOMPARE(risultato.sesso, sesso);
        QCOMPARE(risultato.valida, valida);
    }

    void decodesThroughTheForm_data()
    {
        QTest::addColumn<QString>("anno");
        QTest::addColumn<QString>("luogo");
        // messaggi are the message boxes expected in order on the click; an empty list means none
        // is shown.
        QTest::addColumn<QStringList>("messaggi");
        QTest::addColumn<QString>("etichetta");
        // Typed in lower case: the boxes turn the letters into capitals.
        QTest::newRow("ROMA, 1 January 1980, man")
            << "80a01"
            << "h501" << QStringList()
            << "Nato a: ROMA (RM)\n\nIl: 01/Gennaio/1980\n\nSesso: Maschile\n";
        // Here 52 - 40 = 12 makes a woman, C is Marzo, and A345 is L'AQUILA, whose apostrophe
        // reaches the label as stored.
        QTest::newRow("a name with an apostrophe")
            << "62C52"
            << "A345" << QStringList()
            << "Nato a: L'AQUILA (AQ)\n\nIl: 12/Marzo/1962\n\nSesso: Femminile\n";
        // Homonym letters work in the place code too: H5LM reads as H501, ROMA.
        QTest::newRow("homonym of ROMA, 1 January 1980")
            << "ULALM"
            << "H5LM" << QStringList()
            << "Nato a: ROMA (RM)\n\nIl: 01/Gennaio/1980\n\nSesso: Maschile\n";
        // An empty anno leaves both boxes untouched. Their initial XXXXX and XXXX then give both
        // messages and dashes in every part of the label.
        QTest::newRow("the boxes as loaded")
            << ""
            << ""
            << QStringList{"Caratteri 7-11 non hanno valori validi",
                           "Caratteri 12-15 non hanno valore valido"}
            << "Nato a: ----\n\nIl: --\n\nSesso: --\n";
        QTest::newRow("unknown place, valid date")
            << "80A01"
            << "Z999" << QStringList{"Caratteri 12-15 non hanno valore valido"}
            << "Nato a: ----\n\nIl: 01/Gennaio/1980\n\nSesso: Maschile\n";
        // The quote is searched as plain text: the code finds nothing and shows only the not-valid
        // message.
        QTest::newRow("a quote in the place code is only text")
            << "80A01"
            << "H5'1" << QStringList{"Caratteri 12-15 non hanno valore valido"}
            << "Nato a: ----\n\nIl: 01/Gennaio/1980\n\nSesso: Maschile\n";
    }
    void decodesThroughTheForm()
    {
        QFETCH(QString, anno);
        QFETCH(QString, luogo);
        QFETCH(QStringList, messaggi);
        QFETCH(QString, etichetta);
        ScriptedUi &ui = *m_ui;
        // The expectations go in before the form exists, because the messages come during the
        // click below.
        for (const QString &m : messaggi)
            ui.expectMessage(m);
        masterdata::Comuni form(m_folder->archivio());
        form.show();
        // Keys and clicks reach only the active window, so the test stops here if the form could
        // not be brought to the front.
        QVERIFY(testing::utente::attiva(&form));
        auto *annoBox = form.findChild<QLineEdit *>("anno");
        auto *luogoBox = form.findChild<QLineEdit *>("luogo");
        // The boxes open holding these placeholders, which are not valid codes.
        QCOMPARE(annoBox->text(), QStringLiteral("XXXXX"));
        QCOMPARE(luogoBox->text(), QStringLiteral("XXXX"));
        if (!anno.isEmpty()) {
            testing::utente::scrivi(annoBox, anno);
            testing::utente::scrivi(luogoBox, luogo);
        }
        // SSCommand1 decodes both boxes and writes the label.
        QTest::mouseClick(form.findChild<QPushButton *>("SSCommand1"), Qt::LeftButton);
        QCOMPARE(form.findChild<QLabel *>("lblSfondo")->text(), etichetta);
        // Every message the form showed must have style 0.
        for (const auto &m : std::as_const(ui.messages))
            QCOMPARE(m.style, 0);
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    void fullTextKeepsCarriageReturns()
    {
        // decodificaCF keeps \r\n line ends, while the form's label in decodesThroughTheForm shows
        // \n for the same text.
        QCOMPARE(masterdata::decodificaCF(m_folder->archivio(), "80A01", "H501"),
                 QStringLiteral("Nato a: ROMA (RM)\r\n\r\nIl: 01/Gennaio/1980\r\n\r\n"
                                "Sesso: Maschile\r\n"));
    }
};

TELVARO_TEST(tst_codicefiscale)
#include "tst_codicefiscale.moc"

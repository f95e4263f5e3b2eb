#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/editore_prova.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/paymentlineseditor.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"
#include "pages/sx/frmpagsx.h"
#include "pages/sy/frmpagsy.h"
#include "support/archivioprova.h"
#include "support/dichiarazionidadigitare.h"
#include "support/paginaprova.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QComboBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

#include <memory>

using pages::PageEditor;

namespace {

constexpr qint32 Ditta = 1;
constexpr qint32 Persona = 2;

const QString domanda1 = QStringLiteral("Vuoi confermare la sua modifica?");
const QString domanda2 = QStringLiteral("Vuoi continuare?");
const QString completata = QStringLiteral("Memorizzazione completata!");
// Asked when the window closes on typing that was not stored.
const QString domandaUscita =
    QStringLiteral("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?");

// What a person does: clicks into the box, empties it, types, leaves it with Tab and clicks
// the save button.
void digitaEMemorizza(PageEditor *form, const QString &casella, const QString &digitato)
{
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *box = form->findChild<pages::InputBox *>(casella);
    QVERIFY2(box, qPrintable(casella));
    if (auto *tabs = form->findChild<QTabWidget *>("SSTab1"))
        tabs->setCurrentIndex(casella.contains(QRegularExpression("SY(1[6-9]|20)")) ? 1 : 0);
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, digitato);
    QTest::keyClick(box, Qt::Key_Tab);
    QTest::mouseClick(form->findChild<QPushButton *>("SSC_Memorizza"), Qt::LeftButton);
}

} // namespace

// What the user types is what the archive holds: each kind of box typed as a person types it,
// saved with the button, and read back.
class TestValoriDigitati : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        m_ui = std::make_unique<testing::ScriptedUi>();
        core::setSchermoPiccolo(false);
        // ST and SV have a declaration of their own: without ST lines and without SX, neither
        // save asks about the other prospetto.
        testing::dichiarazioniDaDigitare(Ditta, Persona);
        testing::inserisciModuloRiparato(
            "770STregioni", Persona, 1,
            {{"ST014001", "052016"}, {"ST014007", 100.0}, {"ST014014", "16062016"}});
        testing::inserisciModuloRiparato(
            "770SVcomuni", Persona, 1,
            {{"SV002001", "052016"}, {"SV002007", 100.0}, {"SV002014", "16062016"}});
    }
    void cleanup()
    {
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_ui.reset();
        m_folder.reset();
        QVERIFY2(consumed, qPrintable(pending));
    }

    // An amount box of every module editor, typed: a point stays a point while typed and is read
    // on leaving as the user means it, before three digits a thousands point, else, the last one
    // with no comma, the decimal one. What typing cannot give (letters, a sign, a second comma)
    // never gets in: the catalogue's tests and the editors' doors test it.
    void amounts_data()
    {
        QTest::addColumn<QString>("editore");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<double>("archiviato");
        QTest::addColumn<QString>("rifiuto"); // empty: saved
        const auto salvato = [](const char *nome, const char *editore, const char *casella,
                                const char *digitato, const char *colonna, double valore) {
            QTest::newRow(nome) << editore << casella << digitato << colonna << valore << QString();
        };
        salvato("SY grouped", "sy", "txtInputSY12(2)", "1.234,56", "SY012002", 1234.56);
        salvato("SY comma", "sy", "txtInputSY12(2)", "1234,56", "SY012002", 1234.56);
        salvato("SY whole", "sy", "txtInputSY12(2)", "1234", "SY012002", 1234);
        salvato("SY emptied", "sy", "txtInputSY12(2)", "", "SY012002", 0);
        salvato("SY thousands point", "sy", "txtInputSY12(2)", "1.234", "SY012002", 1234);
        salvato("SY decimal point", "sy", "txtInputSY12(2)", "12.5", "SY012002", 12.5);
        salvato("SY decimal point after four digits", "sy", "txtInputSY12(2)", "1500.75",
                "SY012002", 1500.75);
        salvato("SY second page", "sy", "txtInputSY16(10)", "1500.75", "SY016010", 1500.75);
        salvato("SX decimal point", "sx", "txtInputSX47(1)", "1234.5", "SX047001", 1234.5);
        salvato("SX grouped needs no point", "sx", "txtInputSX47(1)", "1234,56", "SX047001",
                1234.56);
        salvato("ST decimal point", "erario", "txtInputErarioST2(2)", "12.5", "ST002002", 12.5);
        salvato("SV decimal point", "sv", "txtInputSV2(2)", "12.5", "SV002002", 12.5);
        salvato("ST grouped", "erario", "txtInputErarioST2(2)", "1.234,56", "ST002002", 1234.56);
        salvato("ST Regioni grouped", "regioni", "txtInputRegioniST14(8)", "1.234,56", "ST014008",
                1234.56);
        salvato("SV grouped", "sv", "txtInputSV2(2)", "1.234,56", "SV002002", 1234.56);
        salvato("SX grouped", "sx", "txtInputSX47(1)", "1.234.567,8", "SX047001", 1234567.8);
    }
    void amounts()
    {
        QFETCH(QString, editore);
        QFETCH(QString, casella);
        QFETCH(QString, digitato);
        QFETCH(QString, colonna);
        QFETCH(double, archiviato);
        QFETCH(QString, rifiuto);
        if (rifiuto.isEmpty()) {
            m_ui->expectMessage(domanda1, platform::vbYes);
            m_ui->expectMessage(domanda2, platform::vbYes);
            m_ui->expectMessage(completata);
        } else {
            m_ui->expectMessage(rifiuto);
            // The refused typing is still on the page when the window closes: leave it unsaved.
            m_ui->expectMessage(domandaUscita, platform::vbNo);
        }
        const QString tabella = editore == "sy"        ? "770SY"
                                : editore == "sx"      ? "770SX"
                                : editore == "erario"  ? "770STerario"
                                : editore == "regioni" ? "770STregioni"
                                                       : "770SVcomuni";
        const qint32 chiave = editore == "sy" || editore == "sx" ? Ditta : Persona;
        // A box emptied over an amount: a box that showed 0,00 and shows it again is unchanged.
        if (digitato.isEmpty())
            core::exec(archivio(),
                       QStringLiteral("UPDATE [%1] SET [%2] = 5 WHERE [Key770] = ? AND "
                                      "[Modulo] = 1")
                           .arg(tabella, colonna),
                       {chiave});
        apriModulo(editore, [&](PageEditor *form) {
            digitaEMemorizza(form, casella, digitato);
            QCOMPARE(form->isVisible(), !rifiuto.isEmpty()); // a refused save stays open
        });
        if (!rifiuto.isEmpty()) {
            QCOMPARE(m_ui->messages.size(), 2);
            QCOMPARE(m_ui->messages.first().style, 48);
        }
        const QVariant valore = testing::cella(tabella, colonna, chiave, 1);
        QVERIFY(!valore.isNull());
        QCOMPARE(valore.toDouble(), archiviato);
        QCOMPARE(testing::cella(tabella, "Creaz", chiave, 1).toString() == "M", rifiuto.isEmpty());
    }

    // A period typed into the mask of an empty line: six digits, the line kept by the rebuild.
    void aTypedPeriod()
    {
        m_ui->expectMessage(domanda1, platform::vbYes);
        m_ui->expectMessage(domanda2, platform::vbYes);
        m_ui->expectMessage(completata);
        apriModulo("erario", [](PageEditor *form) {
            digitaEMemorizza(form, "mskInputErarioST3(1)", "072016");
        });
        QCOMPARE(testing::cella("770STerario", "ST002001", Persona, 1).toString(), "052016");
        QCOMPARE(testing::cella("770STerario", "ST003001", Persona, 1).toString(), "072016");
    }

    // An SX box that is no amount is refused before the check asks anything or rewrites a box.
    void sxRefusesBeforeItAsks()
    {
        core::exec(archivio(),
                   "UPDATE [770SX] SET [SX004006] = 40 WHERE [Key770] = ? AND [Modulo] = 1",
                   {Ditta});
        m_ui->expectMessage("Importo non valido nel rigo SX1 colonna 1!");
        m_ui->expectMessage(domandaUscita, platform::vbNo);
        apriModulo("sx", [](PageEditor *form) {
            // An amount from before the boxes refused such a text.
            testing::pagina::setText(form, "txtInputSX1(1)", "1,2,3");
            digitaEMemorizza(form, "txtInputSX47(1)", "5");
            QCOMPARE(form->findChild<pages::InputBox *>("txtInputSX1(1)")->text(), "1,2,3");
            QCOMPARE(form->findChild<pages::InputBox *>("txtInputSX4(6)")->text(), "40,00");
            QCOMPARE(form->findChild<pages::InputBox *>("txtInputSX4(3)")->text(), "0,00");
        });
        QCOMPARE(m_ui->messages.size(), 2);
        QCOMPARE(testing::cella("770SX", "SX004006", Ditta, 1).toDouble(), 40.0);
    }

    // The front page: what a box stores when typed, and the empty text (never Null) of every
    // text column that the page leaves empty or that the type of subject does not use. Only a
    // birth date without a date stays Null.
    void frontPage_data()
    {
        QTest::addColumn<qint32>("chiave");
        QTest::addColumn<int>("casella");
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("archiviato");
        QTest::newRow("text upper-cased") << Persona << 12 << "a.b@c.it"
                                          << "Email"
                                          << "A.B@C.IT";
        QTest::newRow("text with its blanks") << Persona << 27 << "  roma"
                                              << "rapLegaResid"
                                              << "  ROMA";
        QTest::newRow("trimmed text") << Persona << 20 << "  anna "
                                      << "rapLegaNome"
                                      << "ANNA";
        QTest::newRow("small number") << Persona << 13 << "1"
                                      << "Stato"
                                      << "1";
        QTest::newRow("yes/no: any key") << Persona << 35 << "k"
                                         << "CertifLavDip"
                                         << "1";
        QTest::newRow("company name") << Ditta << 3 << "gamma srl"
                                      << "Denominazione"
                                      << "GAMMA SRL";
    }
    void frontPage()
    {
        QFETCH(qint32, chiave);
        QFETCH(int, casella);
        QFETCH(QString, digitato);
        QFETCH(QString, colonna);
        QFETCH(QString, archiviato);
        m_ui->expectMessage(domanda1, platform::vbYes);
        m_ui->expectMessage(domanda2, platform::vbYes);
        m_ui->expectMessage(completata);
        m_ui->expectModal([&](QWidget *widget) {
            auto *form = static_cast<PageEditor *>(widget);
            digitaEMemorizza(form, pages::frontespizio::casella(casella), digitato);
            QVERIFY(!form->isVisible());
        });
        pages::frontespizio::frmPagFrontespizio editor(archivio());
        pages::apriPagina("NOME", "CF", chiave, editor, "Frontespizio", nullptr, 0);
        QCOMPARE(testing::cella("770Testa", colonna, chiave, 0).toString(), archiviato);
        const QStringList vuote =
            chiave == Persona
                ? QStringList{"Denominazione", "dataimpegno",  "firmaInca",
                              "firmaConform",  "gruppo1Firma", "Casellaattesta"}
                : QStringList{"Cognome", "Nome", "ComuneNasc", "ProvNasc", "Sesso", "dataimpegno"};
        for (const QString &vuota : vuote) {
            const QVariant valore = testing::cella("770Testa", vuota, chiave, 0);
            QVERIFY2(!valore.isNull(), qPrintable(vuota + " is Null"));
            QCOMPARE(valore.toString(), QString());
        }
        QVERIFY(testing::cella("770Testa", "DataNasc", chiave, 0).isNull());
    }

private:
    core::Archivio &archivio() const { return m_folder->archivio(); }
    template <typename User> void apriModulo(const QString &editore, User user)
    {
        QComboBox moduli;
        testing::riempiListaModuli(moduli, {1});
        moduli.setCurrentIndex(0);
        m_ui->expectModal([user](QWidget *form) { user(static_cast<PageEditor *>(form)); });
        std::unique_ptr<PageEditor> form;
        if (editore == "sy")
            form = std::make_unique<pages::frmPagSY>(archivio());
        else if (editore == "sx")
            form = std::make_unique<pages::sx::frmPagSX>(archivio());
        else if (editore == "erario")
            form = std::make_unique<pages::PaymentLinesEditor>(archivio(),
                                                               pages::descrizioneSTErario());
        else if (editore == "regioni")
            form = std::make_unique<pages::PaymentLinesEditor>(archivio(),
                                                               pages::descrizioneSTRegioni());
        else
            form = std::make_unique<pages::PaymentLinesEditor>(archivio(), pages::descrizioneSV());
        const bool persona = editore != "sy" && editore != "sx";
        pages::apriPagina("NOME", "CF", persona ? Persona : Ditta, *form, "Quadro", &moduli, 1);
    }

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::ScriptedUi> m_ui;
};

TELVARO_TEST(TestValoriDigitati)
#include "tst_valoridigitati.moc"

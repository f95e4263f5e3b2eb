/*
 * Tests that the register's print buttons act only on the declaration selected in it. With nothing
 * selected, the buttons print nothing, show no box and open no folder. Once a declaration is
 * selected, the prospetto and master buttons each save a PDF and open its folder, and the
 * payment-list button opens a viewer whose report follows the order chosen in the combo box. Each
 * test starts on a fresh test archive, and cleanup checks that every scripted box was answered and
 * that no other workstation was kept from saving while a box waited.
 */
#include "lib/dichiarazione_compilata.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "printing/versame.h"
#include "printing/viewer.h"
#include "registry/frmscelta770.h"
#include "registry/registro.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/registroprova.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testing::fixture;

// The printouts that the register's buttons start, on the declaration selected there.
class TestStampeDalRegistro : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ArchivioDiProva> m_prova;
    QStringList m_bloccati; // boxes during which another workstation could not save

    testing::ScriptedUi &ui() { return m_prova->ui(); }

private slots:
    void init()
    {
        m_prova = std::make_unique<testing::ArchivioDiProva>();
        testing::apriRapporti(m_prova->folder());
        // While any box waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // The list is cleared before the probe is set up because it outlives each test's archive,
        // and cleanup compares it against an empty list.
        testing::sondaAltraPostazione(ui(), m_bloccati);
    }

    void cleanup()
    {
        // These checks run before the reset because ui() reaches the ScriptedUi through m_prova.
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_prova.reset();
    }

    void theButtonsPrintTheSelectedDeclaration()
    {
        // The second sending of a company, two modules of every prospetto.
        const qint32 chiave = AlfaSecondoInvio;
        // This name serves as both the folder and the prefix of each file, so pdf("770Master")
        // gives "770_PDF/<cartella>/<cartella>_770Master.pdf".
        const QString cartella = QStringLiteral("01234567890_ALFA COSTRUZIONI SRL_2_Versione_1");
        const auto pdf = [&](const QString &radice) {
            return m_prova->folder().file("770_PDF/" + cartella + "/" + cartella + "_" + radice +
                                          ".pdf");
        };
        testing::compilaDichiarazione(chiave, 2);
        QVERIFY(registry::mostraScelta770(testing::archivio(), testing::rapporti()));
        registry::frmScelta770 *form = registry::scelta770();
        QVERIFY(testing::utente::attiva(form));
        // Nothing selected as the register opens: no print, no message, no folder.
        QCOMPARE(form->findChild<QLineEdit *>("k770")->text(), QString());
        // No box is scripted before these clicks, so any box they raised would be left unconsumed
        // for cleanup to report.
        for (const char *bottone : {"cmdStampa(0)", "cmdStampa(4)", "SSC_Stampa770"})
            QTest::mouseClick(form->findChild<QPushButton *>(bottone), Qt::LeftButton);
        QVERIFY(ui().openedFolders.isEmpty());
        QVERIFY(!QDir(m_prova->folder().file("770_PDF")).exists() ||
                QDir(m_prova->folder().file("770_PDF")).isEmpty());

        testing::selezionaNelRegistro(form, chiave);
        ui().expectMessage("Il PDF è stato salvato in:");
        // Each save is expected to show one "Il PDF è stato salvato in:" box, scripted just before
        // the click that raises it.
        QTest::mouseClick(form->findChild<QPushButton *>("cmdStampa(3)"), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf("77017_ProspettoSX")));
        ui().expectMessage("Il PDF è stato salvato in:");
        QTest::mouseClick(form->findChild<QPushButton *>("SSC_Stampa770"), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf("770Master")));
        // One folder is opened for each PDF saved.
        QCOMPARE(ui().openedFolders.size(), 2);
        delete form;
    }

    void theRegisterChoosesTheOrderOfThePaymentList()
    {
        QVERIFY(registry::mostraScelta770(testing::archivio(), testing::rapporti()));
        registry::frmScelta770 *form = registry::scelta770();
        QVERIFY(testing::utente::attiva(form));
        auto *cbStampa = form->findChild<QComboBox *>("cbStampa");
        auto *avvia = form->findChild<QPushButton *>("SSC_Stampa");
        // Nothing selected as the register opens: nothing shown.
        QCOMPARE(form->findChild<QLineEdit *>("k770")->text(), QString());
        QTest::mouseClick(avvia, Qt::LeftButton);
        QVERIFY(ui().messages.isEmpty());

        testing::selezionaNelRegistro(form, Rossi);
        // Each pair gives the combo index and the report name that the viewer opened by that
        // choice must carry.
        const std::pair<int, const char *> scelte[] = {{1, "ElencoxMese"}, {0, "ElencoxCodi"}};
        for (const auto &[indice, nome] : scelte) {
            testing::utente::scegli(cbStampa, indice);
            QString report;
            // The handler reads the report name while the modal viewer is open, since the viewer
            // is gone once the click returns.
            ui().expectModal([&](QWidget *viewer) {
                report = static_cast<printing::Viewer *>(viewer)->nomeReport();
            });
            QTest::mouseClick(avvia, Qt::LeftButton);
            QCOMPARE(report, QString::fromLatin1(nome));
        }
        // Another order rebuilds the list and shows nothing.
        printing::StaVersame(m_prova->folder().archivio(), testing::rapporti(), Rossi, 3);
        // Each test deletes the form it opened, so the next test's mostraScelta770 starts from no
        // register.
        delete form;
    }
};

TELVARO_TEST(TestStampeDalRegistro)
#include "tst_stampedalregistro.moc"

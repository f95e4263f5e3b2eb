/*
 * Tests the storage of 770 prospetto modules on the fixture archive in three parts.
 * eliminaModuliVuoti purges the empty modules of one quadro, cancellaModulo deletes one module
 * after two confirmations, and rinumeraModuli numbers each key's modules from 1. Each test builds
 * a ScriptedUi that answers message boxes from messages queued with expectMessage, then a program
 * folder filled by creaArchivioDiProva. Cleanup fails the test if a queued message was never
 * shown. The helpers moduli and imposta read a key's module numbers and set columns of one module.
 * AltraPostazione and PrimaDellaScrittura write from another connection at the moment the code
 * writes. Triggers that abort a delete or an update check that a failed step leaves every table as
 * it was.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/storage/moduli.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "primadellascrittura.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QTest>

#include <memory>

using namespace declaration::checks;
using namespace testing::fixture;

namespace {

// The messages go to the scripted user.
const declaration::Domande utente{platform::chiedi};

// Lists the key's module numbers in ascending order. The table name is pasted into the SQL, so it
// has to name an existing table.
QList<int> moduli(const core::Archivio &archivio, const QString &table, qint32 key)
{
    core::db::Reader query = core::exec(
        archivio, "SELECT [Modulo] FROM [" + table + "] WHERE [Key770] = ? ORDER BY [Modulo]",
        {key});
    QList<int> found;
    while (query.next())
        found << query.value(0).toInt();
    return found;
}

// Sets columns of one module, with assignments inserted as raw SQL after SET. An empty text leaves
// the module as inserted, which stands for a module never saved.
void imposta(const core::Archivio &archivio, const QString &table, qint32 key, int modulo,
             const QString &assignments)
{
    if (!assignments.isEmpty())
        core::exec(archivio,
                   "UPDATE [" + table + "] SET " + assignments +
                       " WHERE [Key770] = ? AND [Modulo] = ?",
                   {key, modulo});
}

} // namespace

// Purge, deletion and renumbering of modules on the fixture archive.
class TestModuli : public QObject
{
    Q_OBJECT

    // The archive that the test's folder opened.
    core::Archivio &archivio() const { return m_folder->archivio(); }

private slots:
    void init()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
    }
    // The folder is reset before the scripted UI is checked for unshown messages, so the archive
    // is closed first.
    void cleanup()
    {
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    // quadro 0 is ST Erario, 1 ST Regioni, 2 SV and 3 SX. A module is empty when it carries no
    // payment. Zero periods, blanks, notes, tax codes and amounts under a cent leave it empty. Any
    // amount, payment date or period keeps it. This covers amounts that cancel out and SX lines
    // beyond the editor's 18.
    void aModuleIsEmptyOnlyWithoutPayments_data()
    {
        QTest::addColumn<int>("quadro");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("purged");
        QTest::newRow("ST Erario, never saved") << 0 << "770STerario"
                                                << "" << true;
        QTest::newRow("ST Erario, the empty period and a blank")
            << 0 << "770STerario"
            << "[ST002001] = '000000', [ST003001] = ' '" << true;
        QTest::newRow("ST Erario, only a note and a tax code")
            << 0 << "770STerario"
            << "[ST002010] = 'NOTA', [ST002011] = '1001'" << true;
        QTest::newRow("ST Erario, less than a cent") << 0 << "770STerario"
                                                     << "[ST002007] = 0.004" << true;
        QTest::newRow("ST Erario, no period on line 2 but a payment on line 3")
            << 0 << "770STerario"
            << "[ST003007] = 50" << false;
        QTest::newRow("ST Erario, only a payment date on line 13")
            << 0 << "770STerario"
            << "[ST013014] = '16062016'" << false;
        QTest::newRow("ST Erario, a period on line 4") << 0 << "770STerario"
                                                       << "[ST004001] = '052016'" << false;
        QTest::newRow("ST Regioni, never saved") << 1 << "770STregioni"
                                                 << "" << true;
        QTest::newRow("ST Regioni, interest on line 25") << 1 << "770STregioni"
                                                         << "[ST025008] = 1.5" << false;
        QTest::newRow("SV, never saved") << 2 << "770SVcomuni"
                                         << "" << true;
        QTest::newRow("SV, an amount of column 4") << 2 << "770SVcomuni"
                                                   << "[SV005004] = 10" << false;
        QTest::newRow("SX, all zero") << 3 << "770SX"
                                      << "[SX001001] = 0, [SX004006] = 0" << true;
        QTest::newRow("SX, amounts that cancel out") << 3 << "770SX"
                                                     << "[SX001001] = 5, [SX001002] = -5" << false;
        QTest::newRow("SX, an amount beyond the editor's 18") << 3 << "770SX"
                                                              << "[SX035001] = 3" << false;
    }
    void aModuleIsEmptyOnlyWithoutPayments()
    {
        QFETCH(int, quadro);
        QFETCH(QString, table);
        QFETCH(QString, content);
        QFETCH(bool, purged);
        // Module 3 is added for Bianchi and then given the row's content.
        testing::inserisciModuli(table, Bianchi, {3});
        imposta(archivio(), table, Bianchi, 3, content);
        // A module that should go needs the purge to answer true. One that should stay may still
        // see true from other empty fixture modules, so only its own presence is checked.
        QVERIFY(eliminaModuliVuoti(archivio(), quadro) || !purged);
        QCOMPARE(moduli(archivio(), table, Bianchi).isEmpty(), purged);
    }

    void oneWarningForEveryEmptyModuleOfAllDeclarations()
    {
        // Rossi's declaration is already in a supply: its empty module goes all the same.
        testing::inserisciModuli("770STregioni", Bianchi, {1});
        // Warnings are appended to avvisi instead of being shown, one per quadro however many
        // declarations have empty modules. Here Rossi and Bianchi both lose a module and one text
        // appears.
        QStringList avvisi;
        QVERIFY(eliminaModuliVuoti(archivio(), 1, &avvisi));
        QCOMPARE(avvisi,
                 QStringList{"Per il quadro ST Regioni sono stati trovati del record nulli! "
                             "Probabilmente hai creato un nuovo modulo ma non hai immesso "
                             "nessun dato significativo. Questi saranno eliminati."});
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(moduli(archivio(), "770STregioni", Rossi).isEmpty());
        QVERIFY(moduli(archivio(), "770STregioni", Bianchi).isEmpty());
        // A second purge finds nothing. It answers false and adds no warning.
        QVERIFY(!eliminaModuliVuoti(archivio(), 1, &avvisi)); // nothing left: no warning
        QCOMPARE(avvisi.size(), 1);
    }

    void theSxWarningComesOnlyWhenAModuleGoes()
    {
        // Modules 1 and 2 of Alfa's first sending get amounts. Its module 5 stays empty and is the
        // one that goes, bringing the single SX warning. The second sending's module 1 is kept by
        // its column SX047005.
        imposta(archivio(), "770SX", AlfaPrimoInvio, 1, "[SX001001] = 100");
        imposta(archivio(), "770SX", AlfaPrimoInvio, 2, "[SX004006] = 7");
        imposta(archivio(), "770SX", AlfaSecondoInvio, 1, "[SX047005] = 1");
        QStringList avvisi;
        QVERIFY(eliminaModuliVuoti(archivio(), 3, &avvisi));
        QCOMPARE(avvisi.size(), 1);
        QVERIFY(avvisi.at(0).startsWith("Per il quadro SX sono stati trovati del record nulli!"));
        QCOMPARE(moduli(archivio(), "770SX", AlfaPrimoInvio), QList<int>({1, 2}));
        QVERIFY(!eliminaModuliVuoti(archivio(), 3, &avvisi));
        QCOMPARE(avvisi.size(), 1);
    }

    void syAndOtherIndexesAreNeverPurged()
    {
        QStringList avvisi;
        // Index 4 and indexes outside 0 to 4 purge nothing and warn nothing. The fixture's SY
        // module therefore survives.
        for (int quadro : {4, -1, 5, 7})
            QVERIFY(!eliminaModuliVuoti(archivio(), quadro, &avvisi));
        QVERIFY(avvisi.isEmpty());
        QCOMPARE(moduli(archivio(), "770SY", AlfaPrimoInvio), QList<int>({1}));
    }

    // Another workstation fills the empty module after the purge found it and before it
    // deletes: the module is found again under the write lock, no longer empty, and stays.
    void aModuleFilledMeanwhileStays()
    {
        testing::inserisciModuli("770STerario", Bianchi, {3});
        testing::AltraPostazione altra;
        // riempi runs its action just before the purge writes. The other workstation fills
        // Bianchi's module 3 with a period and an amount at that moment.
        const testing::PrimaDellaScrittura riempi(archivio(), [&] {
            altra.esegui("UPDATE [770STerario] SET [ST004001] = '052016', [ST004007] = 80 "
                         "WHERE [Key770] = ? AND [Modulo] = 3",
                         {qint32(Bianchi)});
        });
        // The purge still answers true because Alfa's empty modules go.
        QVERIFY(eliminaModuliVuoti(archivio(), 0));
        QVERIFY(riempi.eseguito());
        QCOMPARE(moduli(archivio(), "770STerario", Bianchi), QList<int>({3}));
        // The other empty modules are purged as ever.
        QVERIFY(moduli(archivio(), "770STerario", AlfaPrimoInvio).isEmpty());
    }

    void aFailingPurgeDeletesNothing()
    {
        // The trigger aborts the delete of any module 3 in 770STerario. The whole purge answers
        // false and Alfa's modules 1 and 3 both remain, though 1 is empty too.
        core::exec(
            archivio(),
            "CREATE TRIGGER [nonCancellare] BEFORE DELETE ON [770STerario] WHEN OLD.[Modulo] = 3 "
            "BEGIN SELECT RAISE(ABORT, 'bloccato'); END");
        QVERIFY(!eliminaModuliVuoti(archivio(), 0));
        QCOMPARE(moduli(archivio(), "770STerario", AlfaPrimoInvio), QList<int>({1, 3}));
    }

    void cancellaModuloAsksTwice_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("question");
        // Table names are given in upper case, and the question still names the quadro.
        QTest::newRow("ST Erario") << "770STERARIO"
                                   << " del quadro ST Erario?";
        QTest::newRow("ST Regioni") << "770STREGIONI"
                                    << " del quadro ST Regioni?";
        QTest::newRow("SV") << "770SVCOMUNI"
                            << " del quadro SV Comuni?";
        QTest::newRow("SX") << "770SX"
                            << " del quadro SX?";
        QTest::newRow("SY") << "770SY"
                            << " del quadro SY?";
    }
    void cancellaModuloAsksTwice()
    {
        QFETCH(QString, table);
        QFETCH(QString, question);
        testing::inserisciModuli(table, AlfaSecondoInvio, {6});
        const QString first = "Vuoi veramente cancellare il modulo 6" + question;
        const QString second = "Vuoi VERAMENTE proseguire con la cancellazione?";
        // No to either question deletes nothing, silently.
        m_ui->expectMessage(first, platform::vbNo);
        QVERIFY(!cancellaModulo(archivio(), AlfaSecondoInvio, 6, table, utente));
        m_ui->expectMessage(first, platform::vbYes);
        m_ui->expectMessage(second, platform::vbNo);
        QVERIFY(!cancellaModulo(archivio(), AlfaSecondoInvio, 6, table, utente));
        QVERIFY(moduli(archivio(), table, AlfaSecondoInvio).contains(6));
        m_ui->expectMessage(first, platform::vbYes);
        m_ui->expectMessage(second, platform::vbYes);
        m_ui->expectMessage("Operazione completata");
        // Two yeses delete module 6 and end with the completion message.
        QVERIFY(cancellaModulo(archivio(), AlfaSecondoInvio, 6, table, utente));
        QVERIFY(!moduli(archivio(), table, AlfaSecondoInvio).contains(6));
        QCOMPARE(m_ui->messages.at(0).style, 292);
        QCOMPARE(m_ui->messages.last().style, 64);
        // A module that is no longer there ends the same way.
        m_ui->expectMessage(first, platform::vbYes);
        m_ui->expectMessage(second, platform::vbYes);
        m_ui->expectMessage("Operazione completata");
        // Deleting the now absent module 6 asks both questions and reports completion all the
        // same.
        cancellaModulo(archivio(), AlfaSecondoInvio, 6, table, utente);
    }

    void cancellaModuloRefusesAProcessedDeclaration()
    {
        // Rossi's declaration is in a processed supply. The delete is refused with one message and
        // no question.
        m_ui->expectMessage("Impossibile cancellare un 770 già elaborato!");
        QVERIFY(!cancellaModulo(archivio(), Rossi, 1, "770STREGIONI", utente));
        QCOMPARE(moduli(archivio(), "770STregioni", Rossi), QList<int>({1}));
        QCOMPARE(m_ui->messages.at(0).style, 48);
    }

    // The declaration is filed into a processed supply by another workstation while the first
    // question waits: the module stays. A state that cannot be read refuses as a failure.
    void cancellaModuloReadsTheStateAgainAsItDeletes()
    {
        testing::AltraPostazione postazione;
        // duranteMessaggio runs while each message is shown. At the first question the other
        // workstation files Alfa's second sending into the processed supply, so the state read at
        // deletion refuses it.
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            if (m.text.startsWith("Vuoi veramente cancellare"))
                postazione.esegui("INSERT INTO [TelematicoDettaglio] ([keyTestata], [Key770], "
                                  "[DA000000]) VALUES (?, ?, ?)",
                                  {FornituraElaborata, qint32(AlfaSecondoInvio), CodFiscAlfa});
        };
        m_ui->expectMessage("Vuoi veramente cancellare il modulo 1", platform::vbYes);
        m_ui->expectMessage("Vuoi VERAMENTE proseguire", platform::vbYes);
        m_ui->expectMessage("Impossibile cancellare un 770 già elaborato!");
        QVERIFY(!cancellaModulo(archivio(), AlfaSecondoInvio, 1, "770SX", utente));
        m_ui->duranteMessaggio = {};
        QCOMPARE(m_ui->messages.last().style, 48);
        QCOMPARE(moduli(archivio(), "770SX", AlfaSecondoInvio), QList<int>({1}));

        // With the supply detail dropped, the state cannot be read. A message starting with Errore
        // nr. is shown and module 1 stays.
        core::exec(archivio(), "DROP TABLE [TelematicoDettaglio]");
        m_ui->expectMessage("Errore nr. ");
        QVERIFY(!cancellaModulo(archivio(), AlfaSecondoInvio, 1, "770SX", utente));
        QCOMPARE(moduli(archivio(), "770SX", AlfaSecondoInvio), QList<int>({1}));
    }

    void rinumeraModuliNumbersFromOne()
    {
        // Each row keeps its own data: the old number is written into it first.
        for (const char *table : {"770STerario", "770SX", "770SY"}) {
            core::exec(archivio(), QStringLiteral("DELETE FROM [%1]").arg(table));
            // Bianchi's modules 9, 2 and 5 must become 1, 2 and 3 by ascending old number. Alba's
            // single module 4 becomes 1.
            testing::inserisciModuli(table, Bianchi, {9, 2, 5});
            testing::inserisciModuli(table, Alba, {4});
        }
        // Each SX module stores its old number in SX001001. New modules 1, 2 and 3 must then hold
        // 2, 5 and 9, showing the rows moved with their data.
        for (int old : {2, 5, 9})
            imposta(archivio(), "770SX", Bianchi, old, QStringLiteral("[SX001001] = %1").arg(old));
        QVERIFY(rinumeraModuli(archivio()));
        for (const char *table : {"770STerario", "770SX", "770SY"}) {
            QCOMPARE(moduli(archivio(), table, Bianchi), QList<int>({1, 2, 3}));
            QCOMPARE(moduli(archivio(), table, Alba), QList<int>({1}));
        }
        for (auto [modulo, old] : {std::pair{1, 2}, {2, 5}, {3, 9}})
            QCOMPARE(
                core::scalar(archivio(),
                             "SELECT [SX001001] FROM [770SX] WHERE [Key770] = ? AND [Modulo] = ?",
                             {Bianchi, modulo})
                    .toInt(),
                old);
        // 770SVcomuni was not cleared, so the fixture's single module 2 of Alfa's first sending is
        // renumbered too.
        QCOMPARE(moduli(archivio(), "770SVcomuni", AlfaPrimoInvio),
                 QList<int>({1})); // the fixture's module 2
    }

    void aFailingRenumberingChangesNothing()
    {
        // The trigger aborts any change of Modulo in 770SY. The renumbering of all tables answers
        // false, 770SX keeps 1, 2 and 5, and Bianchi's SY module keeps 3.
        core::exec(archivio(),
                   "CREATE TRIGGER [nonRinumerare] BEFORE UPDATE OF [Modulo] ON [770SY] "
                   "BEGIN SELECT RAISE(ABORT, 'bloccato'); END");
        testing::inserisciModuli("770SY", Bianchi, {3});
        QVERIFY(!rinumeraModuli(archivio()));
        QCOMPARE(moduli(archivio(), "770SX", AlfaPrimoInvio), QList<int>({1, 2, 5}));
        QCOMPARE(moduli(archivio(), "770SY", Bianchi), QList<int>({3}));
    }

private:
    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST_GUILESS(TestModuli)
#include "tst_moduli.moc"

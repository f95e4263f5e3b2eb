#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/riparazione.h"
#include "lib/fixture_archive.h"
#include "pages/common/editori.h"
#include "pages/common/moduleeditor.h"
#include "pages/common/routinepagina.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "pages/sx/paginasx.h"
#include "support/altrapostazione.h"
#include "support/altroutente.h"
#include "support/archivioprova.h"
#include "support/paginaprova.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using namespace testing::fixture;
using pages::EsitoSalvataggio;
using pages::PageEditor;

namespace {

const QString domanda1 = QStringLiteral("Vuoi confermare la sua modifica?");
const QString domanda2 = QStringLiteral("Vuoi continuare?");
const QString cambiato = QStringLiteral("da un'altra postazione dopo che è stato aperto: nessun "
                                        "dato memorizzato.");

} // namespace

// Two workstations on the same page of the same declaration: a save never writes over what the
// other stored after this page was loaded.
class TestSalvataggiConcorrenti : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // A period on line 1, so that leaving a module purges nothing.
        testing::inserisciModulo(core::columns::STErario, AlfaSecondoInvio, 1,
                                 {{"ST001001", CodFiscAlfa}, {"ST002001", "032016"}});
        testing::inserisciModulo(core::columns::SY, AlfaSecondoInvio, 1,
                                 {{"SY001001", CodFiscAlfa}});
        core::ripristinaDatabase(archivio());
    }
    void cleanup()
    {
        QVERIFY2(ui().allConsumed(), qPrintable(ui().pendingDescription()));
        m_archivio.reset();
    }

    // The other workstation stores its change while this one's first question waits.
    void aSaveOverAnotherWorkstationsChangeWritesNothing_data()
    {
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<QStringList>("digitati"); // box=keys
        QTest::addColumn<QString>("altra");        // the other workstation's column=value
        QTest::addColumn<QString>("nostra");       // a column this save would have written
        QTest::newRow("ST Erario: the other stored notes in ST2 and ST3")
            << int(core::columns::ProspettoSTErario)
            << QStringList{"txtInputErarioST2(10)=SOLO ST2"} << "ST003010=NOTA ST3"
            << "ST002010";
        QTest::newRow("front page")
            << int(core::columns::Frontespizio)
            << QStringList{pages::frontespizio::casella(3) + "=ALFA NUOVA SRL",
                           pages::frontespizio::casella(59) + "=02"}
            << "Denominazione=ALFA ALTRA SRL"
            << "impegnotrasm";
        QTest::newRow("SX") << int(core::columns::ProspettoSX)
                            << QStringList{pages::sx::casellaSX(1, 1) + "=200"} << "SX047001=7"
                            << "SX001001";
        QTest::newRow("SY") << int(core::columns::ProspettoSY)
                            << QStringList{"txtInputSY3(4)=1234,56"} << "SY002002=9"
                            << "SY003004";
    }
    void aSaveOverAnotherWorkstationsChangeWritesNothing()
    {
        QFETCH(int, prospetto);
        QFETCH(QStringList, digitati);
        QFETCH(QString, altra);
        QFETCH(QString, nostra);
        const QString tabella = core::columns::declarationTable(prospetto);
        const int modulo = prospetto == core::columns::Frontespizio ? 0 : 1;
        const QString colonnaAltra = altra.section('=', 0, 0);
        const QString valoreAltra = altra.section('=', 1);
        const QVariant nostraPrima = cella(tabella, nostra, modulo);

        std::unique_ptr<PageEditor> editor = apri(prospetto);
        for (const QString &voce : std::as_const(digitati))
            testing::pagina::scrivi(editor.get(), voce.section('=', 0, 0), voce.section('=', 1));
        testing::AltraPostazione postazione;
        ui().duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            if (m.text.contains(domanda1))
                postazione.esegui(
                    QStringLiteral("UPDATE [%1] SET [%2] = ?, [Creaz] = 'M', "
                                   "[dataVariaz] = '2017-05-10 10:00:00' "
                                   "WHERE [Key770] = ?%3")
                        .arg(tabella, colonnaAltra,
                             modulo ? QStringLiteral(" AND [Modulo] = 1") : QString()),
                    {valoreAltra, qint32(AlfaSecondoInvio)});
        };
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage(cambiato);
        QSignalSpy annunci(&archivio(), &core::Archivio::cambiato);
        testing::pagina::click(editor.get(), "SSC_Memorizza");
        ui().duranteMessaggio = {};
        QCOMPARE(annunci.count(), 0); // nothing written, nothing to read again
        QVERIFY(ui().messages.last().text.startsWith(
            modulo ? "Il modulo è stato modificato" : "Il frontespizio è stato modificato"));
        QCOMPARE(ui().messages.last().style, platform::vbExclamation);
        // The editor stays open with what was typed; the archive holds the other's change.
        QVERIFY(editor->isVisible());
        QCOMPARE(cella(tabella, colonnaAltra, modulo).toString(), valoreAltra);
        QCOMPARE(cella(tabella, nostra, modulo), nostraPrima);
        QCOMPARE(cella(tabella, "dataVariaz", modulo).toString(),
                 QStringLiteral("2017-05-10 10:00:00"));
    }

    // The other workstation changed the row before this one's save: the save says so before its
    // questions, writes nothing and keeps the editor open with what was typed.
    void aChangeMadeBeforeTheSaveIsSaidBeforeTheQuestions_data()
    {
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("altra"); // the other workstation's statement, by key
        QTest::addColumn<QString>("messaggio");
        QTest::newRow("ST Erario changed")
            << int(core::columns::ProspettoSTErario) << "txtInputErarioST2(10)"
            << "UPDATE [770STerario] SET [Creaz] = 'M', [dataVariaz] = '2017-05-10 10:00:00' "
               "WHERE [Key770] = ?"
            << "Il modulo è stato modificato" + (" " + cambiato);
        QTest::newRow("front page changed")
            << int(core::columns::Frontespizio) << pages::frontespizio::casella(3)
            << "UPDATE [770Testa] SET [Denominazione] = 'ALFA ALTRA SRL' WHERE [Key770] = ?"
            << "Il frontespizio è stato modificato" + (" " + cambiato);
    }
    void aChangeMadeBeforeTheSaveIsSaidBeforeTheQuestions()
    {
        QFETCH(int, prospetto);
        QFETCH(QString, casella);
        QFETCH(QString, altra);
        QFETCH(QString, messaggio);
        std::unique_ptr<PageEditor> editor = apri(prospetto);
        testing::pagina::scrivi(editor.get(), casella, QStringLiteral("NUOVA"));
        testing::AltraPostazione().esegui(altra, {qint32(AlfaSecondoInvio)});
        ui().expectMessage(messaggio);
        QSignalSpy annunci(&archivio(), &core::Archivio::cambiato);
        testing::pagina::click(editor.get(), "SSC_Memorizza");
        QCOMPARE(ui().messages.size(), 1);
        QCOMPARE(annunci.count(), 0);
        QVERIFY(editor->isVisible());
        QVERIFY(!pages::confrontaTag(editor.get(), false)); // the typing is still there
    }

    // A supply made from the declaration while its front page was open: the save that follows
    // is refused for that, whether the supply came before the save or while its questions
    // waited. A front page opened on a processed declaration is still told a clerk's change.
    void aFrontPageProcessedMeanwhileIsRefusedAsProcessed_data()
    {
        QTest::addColumn<bool>("giaElaborata");
        QTest::addColumn<bool>("duranteLeDomande");
        QTest::addColumn<QString>("messaggio");
        const QString elaborato = "Impossibile modificare un 770 già elaborato!";
        QTest::newRow("processed before the save") << false << false << elaborato;
        QTest::newRow("processed while the questions waited") << false << true << elaborato;
        QTest::newRow("processed before it was opened")
            << true << false << "Il frontespizio è stato modificato" + (" " + cambiato);
    }
    void aFrontPageProcessedMeanwhileIsRefusedAsProcessed()
    {
        QFETCH(bool, giaElaborata);
        QFETCH(bool, duranteLeDomande);
        QFETCH(QString, messaggio);
        testing::AltraPostazione postazione;
        // As the supply does: its row in the processed supply, the front page brought up to date.
        const auto elabora = [&] {
            postazione.esegui("INSERT INTO [TelematicoDettaglio] ([keyTestata], [Key770], "
                              "[DA000000]) VALUES (?, ?, ?)",
                              {FornituraElaborata, qint32(AlfaSecondoInvio), CodFiscAlfa});
        };
        const auto aggiorna = [&] {
            postazione.esegui("UPDATE [770Testa] SET [CasellaProspettoST] = CASE "
                              "[CasellaProspettoST] WHEN '1' THEN '0' ELSE '1' END "
                              "WHERE [Key770] = ?",
                              {qint32(AlfaSecondoInvio)});
        };
        if (giaElaborata)
            elabora();
        std::unique_ptr<PageEditor> editor = apri(core::columns::Frontespizio);
        testing::pagina::scrivi(editor.get(), pages::frontespizio::casella(3), "ALFA NUOVA SRL");
        if (!giaElaborata && !duranteLeDomande)
            elabora();
        if (!duranteLeDomande) {
            aggiorna();
        } else {
            ui().duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
                if (m.text.contains(domanda1)) {
                    elabora();
                    aggiorna();
                }
            };
            ui().expectMessage(domanda1, platform::vbYes);
            ui().expectMessage(domanda2, platform::vbYes);
        }
        ui().expectMessage(messaggio);
        testing::pagina::click(editor.get(), "SSC_Memorizza");
        ui().duranteMessaggio = {};
        QVERIFY(editor->isVisible());
        QVERIFY(cella(core::columns::Testa, "Denominazione", 0).toString() != "ALFA NUOVA SRL");
    }

    // Two instances on ST Erario module 1: the first stores notes in ST2 and ST3, the second,
    // opened before, then stores a note in ST2 only. The first can go on saving what it wrote.
    void theLaterOfTwoEditorsIsRefused()
    {
        std::unique_ptr<PageEditor> prima = apri(core::columns::ProspettoSTErario);
        std::unique_ptr<PageEditor> seconda = apri(core::columns::ProspettoSTErario);
        QVERIFY(testing::utente::attiva(prima.get()));
        testing::pagina::scrivi(prima.get(), "txtInputErarioST2(10)", "PRIMA ST2");
        testing::pagina::scrivi(prima.get(), "txtInputErarioST3(10)", "PRIMA ST3");
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        QSignalSpy annunci(&archivio(), &core::Archivio::cambiato);
        QCOMPARE(prima->memorizzaDati(), EsitoSalvataggio::Salvato);
        // What shows the table hears of the save once it is committed.
        QVERIFY(!annunci.isEmpty());
        QCOMPARE(annunci.first().first().toStringList(), QStringList{core::columns::STErario});
        const qsizetype dopoLaPrima = annunci.count();

        QVERIFY(testing::utente::attiva(seconda.get()));
        testing::pagina::scrivi(seconda.get(), "txtInputErarioST2(10)", "SECONDA ST2");
        ui().expectMessage(cambiato); // nothing asked first
        testing::pagina::click(seconda.get(), "SSC_Memorizza");
        QVERIFY(seconda->isVisible());
        QCOMPARE(annunci.count(), dopoLaPrima);
        QCOMPARE(cella(core::columns::STErario, "ST002010", 1).toString(), "PRIMA ST2");
        QCOMPARE(cella(core::columns::STErario, "ST003010", 1).toString(), "PRIMA ST3");

        // What the first one wrote is what it now compares with.
        QVERIFY(testing::utente::attiva(prima.get()));
        testing::pagina::scrivi(prima.get(), "txtInputErarioST3(10)", "PRIMA ANCORA");
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("Memorizzazione completata!");
        QCOMPARE(prima->memorizzaDati(), EsitoSalvataggio::Salvato);
        QCOMPARE(cella(core::columns::STErario, "ST003010", 1).toString(), "PRIMA ANCORA");
    }

    // Filed into a processed supply by another workstation while the questions waited: the
    // module is not written.
    void aModuleFiledMeanwhileIsNotWritten()
    {
        std::unique_ptr<PageEditor> editor = apri(core::columns::ProspettoSTErario);
        testing::pagina::scrivi(editor.get(), "txtInputErarioST2(10)", "NON SALVATO");
        testing::AltraPostazione postazione;
        ui().duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            if (m.text.contains(domanda1))
                postazione.esegui("INSERT INTO [TelematicoDettaglio] ([keyTestata], [Key770], "
                                  "[DA000000]) VALUES (?, ?, ?)",
                                  {FornituraElaborata, qint32(AlfaSecondoInvio), CodFiscAlfa});
        };
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("Impossibile modificare un 770 già elaborato!");
        QCOMPARE(editor->memorizzaDati(), EsitoSalvataggio::Bloccato);
        ui().duranteMessaggio = {};
        QVERIFY(cella(core::columns::STErario, "ST002010", 1).toString().trimmed().isEmpty());
        QVERIFY(cella(core::columns::STErario, "Creaz", 1).toString() != "M");
    }

    // The data folder made unwritable while the page is open (a share turned read-only): the
    // save cannot make its journal, says that the folder refuses it, not that a file is missing,
    // writes nothing and keeps what was typed.
    void aFolderThatCannotBeWrittenIsSaidAsSuch()
    {
        std::unique_ptr<PageEditor> editor = apri(core::columns::ProspettoSTErario);
        testing::pagina::scrivi(editor.get(), "txtInputErarioST2(10)", "NON SALVATO");
        const QString dati = m_archivio->folder().dataFolder();
        std::optional<testing::ComeAltroUtente> altroUtente;
        const auto ripristina = qScopeGuard([&] {
            altroUtente.reset();
            QFile::setPermissions(dati, QFileDevice::Permissions(0x7700));
        });
        // Everyone may reach the archive; only its folder refuses writes.
        QVERIFY(
            QFile::setPermissions(m_archivio->folder().path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(m_archivio->folder().databasePath(),
                                      QFileDevice::Permissions(0x6666)));
        ui().duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            if (!m.text.contains(domanda1))
                return;
            QFile::setPermissions(dati, QFileDevice::Permissions(0x5555));
            altroUtente.emplace();
        };
        ui().expectMessage(domanda1, platform::vbYes);
        ui().expectMessage(domanda2, platform::vbYes);
        ui().expectMessage("Errore nr. 70 Permesso negato (la cartella " + dati +
                           " non permette di scrivere)");
        QVERIFY(editor->memorizzaDati() != EsitoSalvataggio::Salvato);
        ui().duranteMessaggio = {};
        altroUtente.reset();
        QFile::setPermissions(dati, QFileDevice::Permissions(0x7700));
        QCOMPARE(testing::pagina::text(editor.get(), "txtInputErarioST2(10)"),
                 QStringLiteral("NON SALVATO"));
        QVERIFY(cella(core::columns::STErario, "ST002010", 1).toString().trimmed().isEmpty());
    }

private:
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    QVariant cella(const QString &tabella, const QString &colonna, int modulo) const
    {
        QString sql =
            QStringLiteral("SELECT [%1] FROM [%2] WHERE [Key770] = ?").arg(colonna, tabella);
        QVariantList valori{qint32(AlfaSecondoInvio)};
        if (modulo > 0) {
            sql += QStringLiteral(" AND [Modulo] = ?");
            valori << modulo;
        }
        return core::scalar(archivio(), sql, valori);
    }

    // The editor of `prospetto` on the first module of AlfaSecondoInvio, as the register opens
    // it, on screen and active.
    std::unique_ptr<PageEditor> apri(int prospetto)
    {
        std::unique_ptr<PageEditor> editor = pages::creaEditore(archivio(), prospetto);
        editor->setTag(QStringLiteral("Pagina"));
        editor->setChiave(AlfaSecondoInvio);
        if (auto *moduli = qobject_cast<pages::ModuleEditor *>(editor.get()))
            moduli->setModuliPagina({1}, 0);
        editor->caricadati();
        pages::confrontaTag(editor.get(), true);
        editor->show();
        if (!testing::utente::attiva(editor.get()))
            qFatal("the editor does not become active");
        return editor;
    }

    testing::ScriptedUi &ui() { return m_archivio->ui(); }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
};

TELVARO_TEST(TestSalvataggiConcorrenti)
#include "tst_salvataggiconcorrenti.moc"

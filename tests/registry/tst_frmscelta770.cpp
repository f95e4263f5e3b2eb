#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/riparazione.h"
#include "lib/fixture_archive.h"
#include "lib/modulo_sy.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "registry/frmscelta770.h"
#include "registry/modelloelenco770.h"
#include "registry/registro.h"
#include "support/altrapostazione.h"
#include "support/griglie.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QAccessible>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

#include <sqlite3.h>

using namespace testing::fixture;
using registry::frmScelta770;

namespace {

// The archive that the test's program folder opened.
core::Archivio *aperto = nullptr;
core::Archivio &archivio()
{
    return *aperto;
}

const QColor giallo(255, 255, 128);
const QColor rosso(255, 128, 128);

// Holds every read of the archive back a little while it lives, so that the fill of a long list
// gives the interface its turns however fast the machine reads.
class LettureLente
{
public:
    LettureLente()
        : m_handle(core::connection(archivio()).handle())
    {
        sqlite3_progress_handler(m_handle, 100, &attendi, nullptr);
    }
    ~LettureLente() { sqlite3_progress_handler(m_handle, 0, nullptr, nullptr); }
    LettureLente(const LettureLente &) = delete;
    LettureLente &operator=(const LettureLente &) = delete;

private:
    static int attendi(void *)
    {
        QThread::usleep(20);
        return 0;
    }
    sqlite3 *m_handle;
};

} // namespace

class TestFrmScelta770 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::apriRapporti(*m_folder);
        aperto = &m_folder->archivio();
        testing::creaArchivioDiProva();
        QVERIFY(registry::mostraScelta770(archivio(), testing::rapporti()));
        m_form = registry::scelta770();
        QVERIFY(m_form);
        m_grid = control<QTableView>("grid770");
        // Every refill tells the view each row that comes, goes or changes.
        new QAbstractItemModelTester(
            m_grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_form);
    }

    void cleanup()
    {
        delete registry::scelta770();
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    void opensWithTheWholeListSortedByName()
    {
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Telvaro/2017 semplificato del 22/05/2017 --> Seleziona 770"));
        QCOMPARE(m_grid->model()->columnCount(), 11);
        const QStringList titoli{
            "Nr.",        "Key770",     "Vers.",      "CF/PI",
            "Denomin",    "P/S",        "KeyTestata", "Descrizione file telematico",
            "Data Elab.", "Data Invio", "Bl."};
        for (int col = 0; col < 11; ++col) {
            QCOMPARE(m_grid->model()->headerData(col, Qt::Horizontal).toString(), titoli.at(col));
            QCOMPARE(m_grid->isColumnHidden(col), col == 1 || col == 6);
        }
        // The name takes the room the other columns leave, so that all fit a small screen.
        QCOMPARE(m_grid->horizontalHeader()->sectionResizeMode(4), QHeaderView::Stretch);
        QVERIFY(m_grid->columnWidth(4) >= 300);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate 12 dichiarazioni"));
        // A leading blank (a person whose Denominazione is one blank) sorts first; letter case
        // does not decide the order; equal names keep key order.
        const QStringList nomi{" ROSSI  MARIO ",
                               "A_B SRL",
                               "ALFA COSTRUZIONI SRL",
                               "ALFA COSTRUZIONI SRL",
                               "AXB SRL",
                               "BIANCHI ANNA",
                               QStringLiteral("CAFFè NERO SRL"),
                               "GAMMA SRL",
                               "L'ALBA \"DEI FIORI\" SNC",
                               "ROSSI TRASPORTI SPA",
                               "SCONTO 100% SRL",
                               "SCONTO 1000 SRL"};
        QCOMPARE(colonna(4), nomi);
        QCOMPARE(colonna(0),
                 (QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}));
        QCOMPARE(testo(rigaDi(AlfaPrimoInvio), 1), QStringLiteral("1"));
        QCOMPARE(testo(rigaDi(AlfaSecondoInvio), 1), QStringLiteral("2"));
        QVERIFY(m_grid->selectionModel()->selectedIndexes().isEmpty());

        auto *cbStampa = control<QComboBox>("cbStampa");
        QCOMPARE(cbStampa->count(), 2);
        QCOMPARE(cbStampa->itemText(0), QStringLiteral("Stampa per codice"));
        QCOMPARE(cbStampa->itemText(1), QStringLiteral("Stampa per mese"));
        QCOMPARE(cbStampa->currentIndex(), 0);
        QVERIFY(!control<QWidget>("fraAttendi")->isVisible());
        QVERIFY(!control<QLineEdit>("k770")->isVisible());
    }

    // A screen reader names each list and button of a page's row by the page, not by the frame
    // around them all.
    void aScreenReaderNamesEachRowsControls()
    {
        auto detto = [this](const char *name) {
            return QAccessible::queryAccessibleInterface(control<QWidget>(name))
                ->text(QAccessible::Name);
        };
        for (const char *prospetto : {"ST Erario", "ST Regioni", "SV", "SX", "SY"}) {
            const QString nome = QString::fromLatin1(prospetto);
            const QString compatto = QString(nome).remove(' ');
            QCOMPARE(detto(qPrintable("cbModuli_" + compatto)), "Moduli del Prospetto " + nome);
            QCOMPARE(detto(qPrintable("cmdInserisci" + compatto)), "Ins. Prospetto " + nome);
        }
        QCOMPARE(detto("cmdStampa(4)"), QStringLiteral("Sta. Prospetto SY"));
        QCOMPARE(detto("txtSearch"), QStringLiteral("Ricerca 770"));
        QCOMPARE(detto("cmdUnder"), QStringLiteral("Riduci a icona"));
    }

    void wholeColumnsOnASmallScreen()
    {
        QCOMPARE(testing::testiTagliati(m_grid), QStringList());
        // Whatever letters a 16-character fiscal code holds.
        const QFontMetrics metriche(m_grid->font());
        QVERIFY(m_grid->columnWidth(3) > metriche.horizontalAdvance("MMMWWW80M41W501W"));
        QVERIFY(m_form->width() <= 1024);
        QVERIFY(m_form->height() <= 768);
    }

    // The headings are measured once for all registers, but again in a larger font.
    void headingsFollowTheFont()
    {
        QHeaderView *intestazione = m_grid->horizontalHeader();
        const int prima = intestazione->sectionSizeHint(registry::ModelloElenco770::ColDenomin);
        QFont grande = intestazione->font();
        grande.setPointSizeF(grande.pointSizeF() * 2);
        intestazione->setFont(grande);
        QVERIFY(intestazione->sectionSizeHint(registry::ModelloElenco770::ColDenomin) >
                prima * 3 / 2);
    }

    void rowsShowSendingAndSupplyStatus()
    {
        const int primo = rigaDi(AlfaPrimoInvio);
        QCOMPARE(riga(primo).mid(2),
                 (QStringList{"0", CodFiscAlfa, "ALFA COSTRUZIONI SRL", "S", "1",
                              "FORNITURA APRILE", "10/04/2017", "20/04/2017", "*"}));
        QCOMPARE(sfondo(primo, 7), rosso);
        QCOMPARE(sfondo(primo, 4), QColor());
        // The version on the right; every cell of a row at one height.
        QCOMPARE(allineamento(primo, 2) & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        for (int col = 0; col < m_grid->model()->columnCount(); ++col) {
            const int verticale = allineamento(primo, col) & Qt::AlignVertical_Mask;
            QVERIFY2(verticale == 0 || verticale == Qt::AlignVCenter,
                     qPrintable(testo(primo, col)));
        }

        const int secondo = rigaDi(AlfaSecondoInvio);
        QCOMPARE(riga(secondo).mid(2, 4),
                 (QStringList{"1", CodFiscAlfa, "ALFA COSTRUZIONI SRL", "S"}));
        QCOMPARE(sfondo(secondo, 4), giallo);
        QCOMPARE(sfondo(secondo, 2), giallo);
        QCOMPARE(sfondo(secondo, 3), QColor());
        QCOMPARE(riga(secondo).mid(6), (QStringList{"", "", "", "", ""}));

        // Processed but not sent: the description and the date, neither "*" nor colour.
        const int rossi = rigaDi(Rossi);
        QCOMPARE(riga(rossi).mid(6), (QStringList{"2", "FORNITURA MAGGIO", "02/05/2017", "", ""}));
        QCOMPARE(sfondo(rossi, 7), QColor());
        // The fiscal code as stored, trailing blanks included.
        QCOMPARE(testo(rigaDi(Bianchi), 3), CodFiscBianchi + "  ");
        // Supply membership by key: a changed fiscal code does not free the declaration.
        QCOMPARE(testo(rigaDi(Gamma), 7), QStringLiteral("FORNITURA MAGGIO"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QStringList>("nomi");
        QTest::newRow("lower case, part of the name")
            << "struz" << QStringList{"ALFA COSTRUZIONI SRL", "ALFA COSTRUZIONI SRL"};
        QTest::newRow("companies first, persons only when no company matches")
            << "rossi" << QStringList{"ROSSI TRASPORTI SPA"};
        QTest::newRow("a first name") << "Mario" << QStringList{" ROSSI  MARIO "};
        QTest::newRow("a surname") << "bianchi" << QStringList{"BIANCHI ANNA"};
        QTest::newRow("% is a plain character") << "100%" << QStringList{"SCONTO 100% SRL"};
        QTest::newRow("_ is a plain character") << "a_b" << QStringList{"A_B SRL"};
        QTest::newRow("apostrophe") << "l'alba" << QStringList{"L'ALBA \"DEI FIORI\" SNC"};
        QTest::newRow("double quote") << "\"dei" << QStringList{"L'ALBA \"DEI FIORI\" SNC"};
        QTest::newRow("accented letter in either case")
            << QStringLiteral("caffÈ") << QStringList{QStringLiteral("CAFFè NERO SRL")};
        QTest::newRow("blanks around the text are trimmed")
            << "  gamma " << QStringList{"GAMMA SRL"};
    }
    void search()
    {
        QFETCH(QString, testo);
        QFETCH(QStringList, nomi);
        cerca(testo);
        QCOMPARE(colonna(4), nomi);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate %1 dichiarazioni").arg(nomi.size()));
        QCOMPARE(colonna(0).last(), QString::number(nomi.size()));
        QVERIFY(m_ui->allConsumed()); // a broken statement would have shown an error
    }

    // The search's upper-casing lives on the connection: an archive closed and opened again (the
    // Null repair does so) searches as before.
    void searchAfterTheArchiveIsReopened()
    {
        cerca(QStringLiteral("caffÈ"));
        QCOMPARE(colonna(4), QStringList{QStringLiteral("CAFFè NERO SRL")});
        core::ripristinaDatabase(archivio());
        cerca(QStringLiteral("caffÈ"));
        QCOMPARE(colonna(4), QStringList{QStringLiteral("CAFFè NERO SRL")});
        cerca("struz");
        QCOMPARE(colonna(4), (QStringList{"ALFA COSTRUZIONI SRL", "ALFA COSTRUZIONI SRL"}));
    }

    void nothingFoundAndEmptyArchive()
    {
        cerca("nessuno");
        QCOMPARE(righe(), 1);
        QCOMPARE(colonna(0), QStringList{""});
        QCOMPARE(label("lbCont"), QStringLiteral("Nessuna dichiarazione 770 da visualizzare"));

        core::exec(archivio(), "DELETE FROM [770Testa]");
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        QCOMPARE(righe(), 1);
        QCOMPARE(riga(0), QStringList(11));
        QCOMPARE(label("lbCont"), QStringLiteral("Nessuna dichiarazione 770 da visualizzare"));
        // "Tutti" keeps the search text.
        QCOMPARE(control<QLineEdit>("txtSearch")->text(), QStringLiteral("nessuno"));

        // Clicking the empty row selects key 0: nothing named, every module list empty.
        clickRow(0);
        QCOMPARE(control<QLineEdit>("k770")->text(), QStringLiteral("0"));
        QCOMPARE(label("lb770"), QString());
        QCOMPARE(label("lbCodFiscPI"), QString());
        for (const char *name : {"cbModuli_STErario", "cbModuli_STRegioni", "cbModuli_SV",
                                 "cbModuli_SX", "cbModuli_SY"})
            QCOMPARE(moduli(name), QStringList{"Nessun Modulo memorizzato!|0|grey"});
    }

    void filterTakesEffectAtTheNextRebuild()
    {
        auto *filtro = control<QCheckBox>("chkSoloNonElab");
        QTest::mouseClick(filtro, Qt::LeftButton);
        QVERIFY(filtro->isChecked());
        QCOMPARE(righe(), 12);
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate 9 dichiarazioni"));
        QCOMPARE(righe(), 9);
        for (qint32 key : {AlfaPrimoInvio, Rossi, Gamma})
            QCOMPARE(rigaDi(key), -1);
        QCOMPARE(colonna(0).last(), QStringLiteral("9"));

        // Every row filtered out: the list stays empty and the label says so.
        cerca("alfa costruzioni");
        QCOMPARE(colonna(4), QStringList{"ALFA COSTRUZIONI SRL"});
        cerca("gamma"); // found, but in a supply
        QCOMPARE(righe(), 1);
        QCOMPARE(colonna(0), QStringList{""});
        QCOMPARE(label("lbCont"), QStringLiteral("Nessuna dichiarazione 770 da visualizzare"));
    }

    void clickSelectsAndFillsModuleLists()
    {
        clickRow(rigaDi(AlfaPrimoInvio));
        QCOMPARE(control<QLineEdit>("k770")->text(), QStringLiteral("1"));
        QCOMPARE(label("lb770"), QStringLiteral("ALFA COSTRUZIONI SRL"));
        QCOMPARE(label("lbCodFiscPI"), CodFiscAlfa);
        QCOMPARE(label("lbDescrTelema"), QStringLiteral("FORNITURA APRILE"));
        QCOMPARE(label("lbDataElab"), QStringLiteral("10/04/2017"));
        QCOMPARE(label("lbDataInvio"), QStringLiteral("20/04/2017"));
        QCOMPARE(label("lbBloccato"), QStringLiteral("*"));
        QVERIFY(!m_form->modificabile());
        // Modules numbered with gaps: counted 1..n in module order, the number as item data.
        QCOMPARE(moduli("cbModuli_SX"),
                 (QStringList{"Modulo nr. 1 di 3|1|white", "Modulo nr. 2 di 3|2|white",
                              "Modulo nr. 3 di 3|5|white"}));
        QCOMPARE(moduli("cbModuli_STErario"),
                 (QStringList{"Modulo nr. 1 di 2|1|white", "Modulo nr. 2 di 2|3|white"}));
        QCOMPARE(moduli("cbModuli_STRegioni"), QStringList{"Nessun Modulo memorizzato!|0|grey"});
        QCOMPARE(moduli("cbModuli_SV"), QStringList{"Modulo nr. 1 di 1|2|white"});
        QCOMPARE(moduli("cbModuli_SY"), QStringList{"Modulo nr. 1 di 1|1|white"});
        QCOMPARE(control<QComboBox>("cbModuli_SX")->currentIndex(), 0);

        // Another row without "*" unblocks; a person's name is trimmed as one text.
        clickRow(rigaDi(Rossi));
        QCOMPARE(control<QLineEdit>("k770")->text(), QStringLiteral("3"));
        QCOMPARE(label("lb770"), QStringLiteral("ROSSI  MARIO"));
        QCOMPARE(label("lbCodFiscPI"), CodFiscRossi);
        QCOMPARE(label("lbBloccato"), QString());
        QVERIFY(m_form->modificabile());
        QCOMPARE(moduli("cbModuli_STRegioni"), QStringList{"Modulo nr. 1 di 1|1|white"});
        QCOMPARE(moduli("cbModuli_SX"), QStringList{"Nessun Modulo memorizzato!|0|grey"});
    }

    // The highlighted row is the selection, however the keys moved it there: the labels, the
    // module lists and the key the commands read are the row's.
    void keysSelectTheHighlightedRow_data()
    {
        QTest::addColumn<QString>("tasti"); // a key's name, or letters typed on the list
        QTest::newRow("Down") << "Down";
        QTest::newRow("Up") << "Up";
        QTest::newRow("Page Down") << "PgDown";
        QTest::newRow("Page Up") << "PgUp";
        QTest::newRow("Home") << "Home";
        QTest::newRow("End") << "End";
        QTest::newRow("letters typed") << "gam";
    }
    void keysSelectTheHighlightedRow()
    {
        QFETCH(QString, tasti);
        m_form->resize(1010, 420); // a list longer than its window: Page Down moves
        QVERIFY(testing::utente::attiva(m_form));
        const int partenza = rigaDi(AlfaSecondoInvio);
        clickRow(partenza);
        QCOMPARE(control<QLineEdit>("k770")->text(), QString::number(AlfaSecondoInvio));
        const QKeySequence sequenza(tasti);
        if (tasti.size() == 3 && tasti.at(0).isLower())
            QTest::keyClicks(m_grid, tasti);
        else
            QTest::keyClick(m_grid, Qt::Key(sequenza[0].key()));
        const int riga = m_grid->currentIndex().row();
        QVERIFY2(riga != partenza, "the keys moved no highlight");
        QCOMPARE(m_grid->selectionModel()->selectedRows(),
                 QModelIndexList{m_grid->model()->index(riga, 0)});
        const qint32 key = testo(riga, 1).toInt();
        QCOMPARE(control<QLineEdit>("k770")->text(), QString::number(key));
        QCOMPARE(label("lbCodFiscPI"), testo(riga, 3).trimmed());
        QCOMPARE(label("lbDescrTelema"), testo(riga, 7));
        QCOMPARE(label("lbBloccato"), testo(riga, 10));
        QCOMPARE(m_form->modificabile(), testo(riga, 10).isEmpty());
        // The module lists are the row's: as many items as its SY modules, or the grey one.
        const int sy =
            core::scalar(archivio(), "SELECT COUNT(*) FROM [770SY] WHERE [Key770] = ?", {key})
                .toInt();
        QCOMPARE(control<QComboBox>("cbModuli_SY")->count(), qMax(sy, 1));
        if (tasti == QLatin1String("gam"))
            QCOMPARE(key, qint32(Gamma));
    }

    // Enter in the search box searches, as "Ricerca x stringa" does.
    void enterInTheSearchBoxSearches()
    {
        QVERIFY(testing::utente::attiva(m_form));
        auto *ricerca = control<QLineEdit>("txtSearch");
        QTest::mouseClick(ricerca, Qt::LeftButton);
        QTest::keyClicks(ricerca, "gamma");
        QTest::keyClick(ricerca, Qt::Key_Return);
        QCOMPARE(colonna(1), QStringList{QString::number(Gamma)});
    }

    // A firm's very long name is shown shortened (the whole name as its tool tip): selecting it
    // never makes the window wider than the screen.
    void aVeryLongNameNeverWidensTheWindow()
    {
        const QString nome =
            QString("COSTRUZIONI E RISTRUTTURAZIONI GENERALI ").repeated(6).trimmed();
        core::exec(archivio(), "UPDATE [770Testa] SET [Denominazione] = ? WHERE [Key770] = ?",
                   {nome, qint32(AlfaPrimoInvio)});
        m_form->show();
        QApplication::processEvents();
        const int larghezza = m_form->width();
        clickRow(rigaDi(AlfaPrimoInvio));
        QCOMPARE(label("lb770"), nome);
        QApplication::processEvents();
        QCOMPARE(m_form->width(), larghezza);
        QVERIFY(m_form->minimumSizeHint().width() <= 1024);
    }

    void rebuildClearsTheSelection()
    {
        clickRow(rigaDi(AlfaPrimoInvio));
        QVERIFY(!m_form->modificabile());
        cerca("alfa");
        QCOMPARE(control<QLineEdit>("k770")->text(), QString());
        QVERIFY(m_form->modificabile());
        for (const char *name :
             {"lb770", "lbCodFiscPI", "lbDescrTelema", "lbDataElab", "lbDataInvio", "lbBloccato"})
            QCOMPARE(label(name), QString());
        QCOMPARE(control<QComboBox>("cbModuli_SX")->count(), 0);
    }

    // Another screen commits what the list shows (a name changed, a declaration added, a supply
    // sent): the open register lists it for the search it shows, the declaration selected still
    // selected, its name and status read again, and the list scrolled where it was.
    void aCommitElsewhereRefreshesTheOpenRegister()
    {
        const int molte = aggiungiDichiarazioni(2000);
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        clickRow(rigaDi(Rossi));
        QVERIFY(m_form->modificabile());
        m_grid->verticalScrollBar()->setValue(700);
        {
            core::UnitaDiLavoro lavoro(archivio(), {"770Testa", "TelematicoTestata"});
            core::exec(archivio(), "UPDATE [770Testa] SET [Cognome] = 'ROSSINI' WHERE [Key770] = ?",
                       {Rossi});
            testing::inserisciDichiarazione(5000, 0, "99999999999", "S", "NUOVA SRL");
            core::exec(archivio(),
                       "UPDATE [TelematicoTestata] SET [dataInvio] = '2017-05-20' "
                       "WHERE [keyTestata] = ?",
                       {FornituraElaborata});
            lavoro.commit();
        }
        QTRY_COMPARE(righe(), 12 + molte + 1);
        QCOMPARE(control<QLineEdit>("k770")->text(), QString::number(Rossi));
        QCOMPARE(m_grid->currentIndex().row(), rigaDi(Rossi));
        QVERIFY(m_grid->selectionModel()->isRowSelected(rigaDi(Rossi)));
        QVERIFY(label("lb770").contains("ROSSINI"));
        QCOMPARE(label("lbDataInvio"), QStringLiteral("20/05/2017"));
        QVERIFY(!m_form->modificabile());
        QCOMPARE(m_grid->verticalScrollBar()->value(), 700);
    }

    // A module committed elsewhere to the selected declaration shows in its list at once; a
    // table the register does not show leaves the list as it is.
    void aCommitOfAModuleShowsInItsListAtOnce()
    {
        clickRow(rigaDi(AlfaSecondoInvio));
        QCOMPARE(moduli("cbModuli_SY"), QStringList{"Nessun Modulo memorizzato!|0|grey"});
        QSignalSpy riletto(m_grid->model(), &QAbstractItemModel::dataChanged);
        {
            core::UnitaDiLavoro lavoro(archivio(), {"770SY"});
            testing::inserisciModuloSY(AlfaSecondoInvio, 4);
            lavoro.commit();
        }
        QCOMPARE(moduli("cbModuli_SY"), QStringList{"Modulo nr. 1 di 1|4|white"});
        QSignalSpy azzerato(m_grid->model(), &QAbstractItemModel::modelReset);
        QSignalSpy cambiato(&archivio(), &core::Archivio::cambiato);
        {
            core::UnitaDiLavoro lavoro(archivio(), {"ditte"});
            core::exec(archivio(), "DELETE FROM [ditte]");
            lavoro.commit();
        }
        // The commit is told, and whatever the register does about it, now or once the command
        // is over (a posted call), is done by the time the posted events have run.
        QCOMPARE(cambiato.count(), 1);
        QCOMPARE(cambiato.at(0).at(0).toStringList(), QStringList{"ditte"});
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(riletto.count(), 0);
        QCOMPARE(azzerato.count(), 0);
        QCOMPARE(control<QLineEdit>("k770")->text(), QString::number(AlfaSecondoInvio));
    }

    void myComboFillShowsItsFailure()
    {
        // A table that fails is told once, and the lists of this declaration stay as they were.
        m_form->riempiCombo(AlfaPrimoInvio);
        const QStringList sy = moduli("cbModuli_SY");
        QCOMPARE(sy, QStringList{"Modulo nr. 1 di 1|1|white"});
        core::exec(archivio(), "DROP TABLE [770SVcomuni]");
        m_ui->expectMessage("in myComboFill()");
        m_form->riempiCombo(AlfaPrimoInvio);
        QVERIFY(m_ui->messages.last().text.startsWith(QStringLiteral("Error 3078 (")));
        QCOMPARE(m_ui->messages.last().style, 0);
        QCOMPARE(moduli("cbModuli_SY"), sy);
    }

    void failedModuleListHoldsNoOtherDeclarationsModules()
    {
        clickRow(rigaDi(AlfaPrimoInvio));
        QCOMPARE(moduli("cbModuli_SX").size(), 3);
        testing::inserisciModuli("770SX", Rossi, {1, 70000}); // 70000: out of a module's range
        m_ui->expectMessage("Error 6 (Overflow) in myComboFill()");
        clickRow(rigaDi(Rossi));
        for (const char *lista : {"cbModuli_STErario", "cbModuli_STRegioni", "cbModuli_SV",
                                  "cbModuli_SX", "cbModuli_SY"})
            QCOMPARE(moduli(lista), QStringList());
    }

    void rientraSaysSoAndUnloads()
    {
        QSignalSpy chiuso(m_form, &frmScelta770::chiuso);
        QTest::mouseClick(control<QPushButton>("SSC_Exit"), Qt::LeftButton);
        QCOMPARE(chiuso.count(), 1);
        QTRY_VERIFY(!registry::scelta770());
    }

    // SX has a test of its own below: its fixture modules are purged on leaving.
    void pageButtonOpensItsEditorOnTheChosenModule_data()
    {
        QTest::addColumn<QString>("prospetto");
        QTest::addColumn<QString>("titolo");
        QTest::addColumn<QString>("purge"); // the message of the exit's purge, if any
        QTest::newRow("SV") << "SV"
                            << "Quadro SV"
                            << "Per il quadro SV sono stati trovati del record nulli!";
        // SY modules are never purged on leaving.
        QTest::newRow("SY") << "SY"
                            << "Prospetto SY"
                            << "";
    }
    void pageButtonOpensItsEditorOnTheChosenModule()
    {
        QFETCH(QString, prospetto);
        QFETCH(QString, titolo);
        QFETCH(QString, purge);
        if (prospetto == QLatin1String("SY"))
            testing::inserisciModuloSY(AlfaSecondoInvio, 4);
        else
            testing::inserisciModulo(QStringLiteral("770SVcomuni"), AlfaSecondoInvio, 4,
                                     {{"SV002001", "052016"}});
        clickRow(rigaDi(AlfaSecondoInvio));
        QString caption;
        m_ui->expectModal([&](QWidget *editor) {
            QCOMPARE(editor->objectName(), "frmPag" + prospetto);
            caption = editor->windowTitle();
        });
        // Leaving purges the fixture's modules that hold no period.
        if (!purge.isEmpty())
            m_ui->expectMessage(purge);
        QTest::mouseClick(control<QPushButton>(qPrintable("SSC_Prospetto" + prospetto)),
                          Qt::LeftButton);
        QCOMPARE(caption, titolo + QStringLiteral(" Ditta: ALFA COSTRUZIONI SRL (") + CodFiscAlfa +
                              QStringLiteral(") Modulo 1 di 1"));
        QCOMPARE(moduli(qPrintable("cbModuli_" + prospetto)),
                 QStringList{"Modulo nr. 1 di 1|4|white"});
    }

    void aModuleDeletedInItsEditorLeavesTheListAtOnce()
    {
        testing::inserisciModuloSY(AlfaSecondoInvio, 4);
        testing::inserisciModuloSY(AlfaSecondoInvio, 6);
        clickRow(rigaDi(AlfaSecondoInvio));
        m_ui->expectMessage("Vuoi veramente cancellare il modulo 4 del quadro SY?",
                            platform::vbYes);
        m_ui->expectMessage("Vuoi VERAMENTE proseguire con la cancellazione?", platform::vbYes);
        m_ui->expectMessage("Operazione completata");
        QStringList mentreEsce;
        m_ui->expectModal([&](QWidget *editor) {
            editor->findChild<QCheckBox *>("chkCancella")->setChecked(true);
            QTest::mouseClick(editor->findChild<QPushButton *>("SSC_Memorizza"), Qt::LeftButton);
            mentreEsce = moduli("cbModuli_SY");
        });
        QTest::mouseClick(control<QPushButton>("SSC_ProspettoSY"), Qt::LeftButton);
        QCOMPARE(mentreEsce, QStringList{"Modulo nr. 1 di 1|6|white"});
        QCOMPARE(moduli("cbModuli_SY"), QStringList{"Modulo nr. 1 di 1|6|white"});
    }

    // Another workstation holds the archive while the clerk leaves an editor, opened by the
    // page button or by "Ins.": the busy archive is told once, and the five lists stay as they
    // were while the editor was open.
    void leavingAnEditorBesideABusyArchiveTellsItOnce_data()
    {
        QTest::addColumn<QString>("bottone");
        QTest::addColumn<qint32>("dichiarazione");
        QTest::newRow("the page button") << "SSC_ProspettoSY" << qint32(AlfaSecondoInvio);
        // Rossi: processed, not sent, so that a module can be added.
        QTest::newRow("Ins.") << "cmdInserisciSY" << qint32(Rossi);
    }
    void leavingAnEditorBesideABusyArchiveTellsItOnce()
    {
        QFETCH(QString, bottone);
        QFETCH(qint32, dichiarazione);
        const bool inserisce = bottone.startsWith("cmdInserisci");
        testing::inserisciModuloSY(dichiarazione, 4);
        clickRow(rigaDi(dichiarazione));
        const char *const liste[] = {"cbModuli_STErario", "cbModuli_STRegioni", "cbModuli_SV",
                                     "cbModuli_SX", "cbModuli_SY"};
        auto tutte = [&] {
            QStringList voci;
            for (const char *lista : liste)
                voci << moduli(lista);
            return voci;
        };
        core::setAttesaArchivio(100);
        core::db::Connection altra;
        altra.openOrCreate(m_folder->databasePath());
        if (inserisce) {
            m_ui->expectMessage("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?",
                                platform::vbYes);
            m_ui->expectMessage("Impossibile modificare un 770 già elaborato!");
        }
        QStringList prima;
        m_ui->expectModal([&](QWidget *) {
            prima = tutte();
            core::db::exec(altra, "BEGIN EXCLUSIVE");
        });
        m_ui->expectMessage("Error 3186 (L'archivio è in uso da un'altra postazione: riprovare "
                            "tra poco.) in myComboFill()");
        QTest::mouseClick(control<QPushButton>(qPrintable(bottone)), Qt::LeftButton);
        core::db::exec(altra, "ROLLBACK");
        altra.close();
        core::setAttesaArchivio(5000);
        QCOMPARE(m_ui->unexpected, QStringList());
        QCOMPARE(tutte(), prima);
        QCOMPARE(moduli("cbModuli_SY").size(), inserisce ? 2 : 1);
    }

    void sxButtonOpensTheSxEditorOnTheChosenModule()
    {
        clickRow(rigaDi(AlfaSecondoInvio));
        QString titolo;
        m_ui->expectModal([&](QWidget *editor) {
            QCOMPARE(editor->objectName(), QStringLiteral("frmPagSX"));
            titolo = editor->windowTitle();
        });
        // The fixture's SX modules hold no amount: leaving the editor purges them.
        m_ui->expectMessage("sono stati trovati del record nulli!");
        QTest::mouseClick(control<QPushButton>("SSC_ProspettoSX"), Qt::LeftButton);
        QCOMPARE(titolo, QStringLiteral("Quadro SX Ditta: ALFA COSTRUZIONI SRL (") + CodFiscAlfa +
                             QStringLiteral(") Modulo 1 di 1"));
        QCOMPARE(moduli("cbModuli_SX"), QStringList{"Nessun Modulo memorizzato!|0|grey"});
    }

    // Names alike in their first words sort by the whole name: letter case after the letters,
    // accented letters after the plain ones wherever they stand; one name keeps key order.
    void namesAlikeInTheirFirstWordsSortByTheWholeName()
    {
        const QStringList nomi{
            "COSTRUZIONI LOMBARDA S.R.L.",      "COSTRUZIONI LOMBARDA S.P.A.",
            "costruzioni lombarda s.r.l.",      QStringLiteral("COSTRUZIONI LOMBÀRDA"),
            QStringLiteral("COSTRUZIONI LOMÀ"), QStringLiteral("COSTRUZIONI ŁÓDŹ SRL"),
            "COSTRUZIONI LOMBARDA S.R.L.",      "COSTRUZIONI LOMBARDA"};
        for (qsizetype i = 0; i < nomi.size(); ++i)
            testing::inserisciDichiarazione(qint32(50 + i), 0, "0100000000" + QString::number(i),
                                            "S", nomi.at(i));
        cerca("costruzioni");
        QCOMPARE(
            colonna(4),
            (QStringList{"ALFA COSTRUZIONI SRL", "ALFA COSTRUZIONI SRL", "COSTRUZIONI LOMBARDA",
                         "COSTRUZIONI LOMBARDA S.P.A.", "COSTRUZIONI LOMBARDA S.R.L.",
                         "COSTRUZIONI LOMBARDA S.R.L.", "costruzioni lombarda s.r.l.",
                         QStringLiteral("COSTRUZIONI LOMBÀRDA"), QStringLiteral("COSTRUZIONI LOMÀ"),
                         QStringLiteral("COSTRUZIONI ŁÓDŹ SRL")}));
        QCOMPARE(colonna(1).mid(4, 2), (QStringList{"50", "56"}));
    }

    // A list that cannot be read leaves the emptied list, not the one before it.
    void anUnreadableArchiveEmptiesTheList()
    {
        cerca("nessuno");
        const QImage vuota = m_grid->grab().toImage();
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        QCOMPARE(righe(), 12);
        clickRow(rigaDi(AlfaPrimoInvio));
        core::exec(archivio(), "ALTER TABLE [770Testa] RENAME TO [Via]");
        m_ui->expectMessage("770Testa");
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        QVERIFY(m_ui->allConsumed());
        QCOMPARE(righe(), 1);
        QCOMPARE(riga(0), QStringList(11));
        QCOMPARE(m_grid->grab().toImage(), vuota);
        QCOMPARE(label("lbCont"), QStringLiteral("Nessuna dichiarazione 770 da visualizzare"));
    }

    void tuttiListsEveryDeclaration()
    {
        cerca("gamma");
        QCOMPARE(righe(), 1);
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        QCOMPARE(righe(), 12);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate 12 dichiarazioni"));
    }

    // A front page whose key or sending number is out of range is named once and left out;
    // every other declaration is listed, those after it in name order too.
    void aBadRowIsNamedAndLeftOut()
    {
        core::exec(archivio(), "UPDATE [770Testa] SET [NumInvio] = 9e999 WHERE [Key770] = ?",
                   {Bianchi});
        testing::inserisciDichiarazione(0, 0, "09999999999", "S", "FUORI SCALA SRL");
        core::exec(archivio(), "UPDATE [770Testa] SET [Key770] = 3000000000 WHERE [Key770] = 0");
        m_ui->expectMessage("Dichiarazioni non elencate, perché un loro dato non è leggibile:\n"
                            "BIANCHI ANNA (BNCNNA75B41F205X), Key770 4, campo NumInvio: "
                            "Errore nr. 6 Overflow\n"
                            "FUORI SCALA SRL (09999999999), Key770 3000000000, campo Key770: "
                            "Errore nr. 6 Overflow");
        // While the box is open the new list already stands behind it, and the fill holds no
        // lock: another workstation can save.
        int righeSotto = -1;
        bool altraScrive = false;
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &) {
            righeSotto = righe();
            altraScrive = testing::altraPostazioneScrive(m_folder->databasePath());
        };
        QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
        QCOMPARE(righeSotto, 11);
        QVERIFY(altraScrive);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().style, 48);
        QCOMPARE(righe(), 11);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate 11 dichiarazioni"));
        QCOMPARE(colonna(4).mid(5, 2),
                 QStringList({QStringLiteral("CAFFè NERO SRL"), "GAMMA SRL"}));
        QCOMPARE(colonna(0).last(), QStringLiteral("11"));
        QVERIFY(!colonna(1).contains(QString::number(Bianchi)));
    }

    // Input that arrives while a long list fills is held back, then handled, not dropped; but
    // "Tutti" clicked meanwhile asks for no second fill.
    void inputHeldBackWhileTheListFills()
    {
        const int molte = aggiungiDichiarazioni(20000);
        cerca("nessuno");
        int righeAlClic = -1;
        bool trattenuto = false;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (righe() < 3)
                return;
            timer.stop();
            righeAlClic = righe();
            QTest::keyClicks(control<QLineEdit>("txtSearch"), "X");
            QTest::mouseClick(control<QCheckBox>("chkSoloNonElab"), Qt::LeftButton);
            clickRow(0);
            QTest::mouseClick(control<QPushButton>("cmdTutti"), Qt::LeftButton);
            trattenuto = control<QLineEdit>("txtSearch")->text() == "nessuno" &&
                         !control<QCheckBox>("chkSoloNonElab")->isChecked();
            // A second fill would list this one too.
            testing::inserisciDichiarazione(99999, 0, "01111111111", "S", "ULTIMA SRL");
        });
        timer.start();
        {
            const LettureLente lente;
            m_form->ricerca770(QString());
        }
        QVERIFY(righeAlClic >= 3 && righeAlClic < 12 + molte);
        QVERIFY(trattenuto);
        QCOMPARE(control<QLineEdit>("txtSearch")->text(), QStringLiteral("nessunoX"));
        QVERIFY(control<QCheckBox>("chkSoloNonElab")->isChecked());
        QCOMPARE(control<QLineEdit>("k770")->text(), testo(0, 1)); // the row clicked, selected
        QCOMPARE(righe(), 12 + molte);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate %1 dichiarazioni").arg(12 + molte));
    }

    // A long list grows in sight from the top, its first row current where the emptied list's
    // blank row stood, never mixed with the list before it; complete, it has nothing selected.
    void aLongListGrowsInSightFromTheTop()
    {
        const int tutte = 12 + aggiungiDichiarazioni(20000);
        cerca("ditta");
        QCOMPARE(testo(0, 4), QStringLiteral("DITTA 100"));
        m_grid->verticalScrollBar()->setValue(5000);
        clickRow(5005);
        int inVista = -1;
        bool inAlto = false;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (testo(0, 4) == QStringLiteral("DITTA 100"))
                return; // the list before, until the fill shows its first rows
            timer.stop();
            inVista = righe();
            inAlto = testo(0, 4) == QStringLiteral(" ROSSI  MARIO ") &&
                     testo(1, 4) == QStringLiteral("A_B SRL") &&
                     m_grid->verticalScrollBar()->value() == 0 &&
                     m_grid->currentIndex().row() == 0 &&
                     m_grid->selectionModel()->isRowSelected(0) &&
                     m_grid->selectionModel()->selectedRows().size() == 1 &&
                     label("lbCont") == QStringLiteral("Trovate %1 dichiarazioni").arg(inVista);
        });
        timer.start();
        {
            const LettureLente lente;
            m_form->ricerca770(QString());
        }
        QVERIFY(inVista > 1 && inVista < tutte);
        QVERIFY(inAlto);
        QCOMPARE(righe(), tutte);
        QCOMPARE(testo(tutte - 1, 4), QStringLiteral("SCONTO 1000 SRL"));
        QVERIFY(!m_grid->currentIndex().isValid());
        QVERIFY(m_grid->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(m_grid->verticalScrollBar()->value(), 0);
    }

    void closingWaitsWhileTheListFills()
    {
        const int molte = aggiungiDichiarazioni(20000);
        cerca("nessuno");
        // Halfway through the fill, the user closes the window from its title bar.
        QSignalSpy detto(m_form, &frmScelta770::chiuso);
        bool chiuso = true;
        QTimer timer;
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [&] {
            if (righe() < 3)
                return;
            timer.stop();
            chiuso = m_form->close();
        });
        timer.start();
        {
            const LettureLente lente;
            m_form->ricerca770(QString());
        }
        QVERIFY(!chiuso);
        // Whatever the refused close might have left for later (a queued call, a deferred
        // delete) runs now, whatever the machine's speed.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(registry::scelta770() == m_form); // a form gone would be no pointer to print
        QVERIFY(m_form->isVisible());
        QCOMPARE(detto.count(), 0);
        QCOMPARE(label("lbCont"), QStringLiteral("Trovate %1 dichiarazioni").arg(12 + molte));
    }

private:
    template <typename Widget> Widget *control(const char *name) const
    {
        auto *widget = m_form->findChild<Widget *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("control %s not found", name);
        return widget;
    }

    QString label(const char *name) const { return control<QLabel>(name)->text(); }

    // Companies "DITTA n" with keys from 100: a list long enough to fill in several turns.
    static int aggiungiDichiarazioni(int numero)
    {
        core::exec(archivio(),
                   "INSERT INTO [770Testa] ([Key770], [NumInvio], [CodFiscDichiarante], [Tipodit], "
                   "[Denominazione], [Cognome], [Nome], [Creaz]) "
                   "WITH RECURSIVE k(x) AS (SELECT 100 UNION ALL SELECT x + 1 FROM k WHERE x < ?) "
                   "SELECT x, 0, printf('%011d', x), 'S', 'DITTA ' || x, '', '', 'M' FROM k",
                   {100 + numero - 1});
        return numero;
    }

    void cerca(const QString &testo)
    {
        control<QLineEdit>("txtSearch")->setText(testo);
        QTest::mouseClick(control<QPushButton>("cmdSearch"), Qt::LeftButton);
    }

    int righe() const { return m_grid->model()->rowCount(); }

    QString testo(int row, int col) const
    {
        return m_grid->model()->index(row, col).data().toString();
    }

    int allineamento(int row, int col) const
    {
        return m_grid->model()->index(row, col).data(Qt::TextAlignmentRole).toInt();
    }

    QStringList colonna(int col) const
    {
        QStringList result;
        for (int row = 0; row < righe(); ++row)
            result << testo(row, col);
        return result;
    }

    QStringList riga(int row) const
    {
        QStringList result;
        for (int col = 0; col < m_grid->model()->columnCount(); ++col)
            result << testo(row, col);
        return result;
    }

    int rigaDi(qint32 key) const { return colonna(1).indexOf(QString::number(key)); }

    QColor sfondo(int row, int col) const
    {
        const QBrush brush =
            m_grid->model()->index(row, col).data(Qt::BackgroundRole).value<QBrush>();
        return brush.style() == Qt::NoBrush ? QColor() : brush.color();
    }

    void clickRow(int row)
    {
        const QModelIndex index = m_grid->model()->index(row, 4);
        m_grid->scrollTo(index);
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {},
                          m_grid->visualRect(index).center());
    }

    // "text|module|white" or "...|grey" for each item of a module list.
    QStringList moduli(const char *name) const
    {
        auto *combo = control<QComboBox>(name);
        const QColor base = combo->palette().color(QPalette::Base);
        const QString colore = base == QColor(255, 255, 255)   ? "white"
                               : base == QColor(192, 192, 192) ? "grey"
                                                               : base.name();
        QStringList result;
        for (int i = 0; i < combo->count(); ++i)
            result << combo->itemText(i) + '|' + combo->itemData(i).toString() + '|' + colore;
        return result;
    }

    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
    frmScelta770 *m_form = nullptr;
    QTableView *m_grid = nullptr;
};

TELVARO_TEST(TestFrmScelta770)
#include "tst_frmscelta770.moc"

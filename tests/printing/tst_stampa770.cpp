/*
 * Tests the printing of the 770 declaration: the PDF of the whole declaration and of one
 * prospetto, the folder and file names they are written under, the errors that stop a print, and
 * the box and folder opener that follow a print. Each slot runs on a fresh printing environment
 * built by init, which fills the declaration with two modules of every prospetto and arms a probe
 * that records any box during which another workstation could not save. Cleanup then requires
 * every scripted message to have been shown and no such box. Most prints go through the stampa
 * helper, and their PDFs are read back as pages of positioned words and matched to the archive's
 * values by row, column and label. Tests that expect a failure script the exact boxes they wait
 * for and check that no PDF or folder was produced.
 */
#include "attese.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "pdfparole.h"

#include "ambiente.h"
#include "lib/dichiarazione_compilata.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "lib/fixture_archive.h"
#include "printing/reporttemplate.h"
#include "printing/stampa770.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "printing/viewer.h"
#include "support/altrapostazione.h"
#include "support/testregistry.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPushButton>
#include <QRectF>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <limits>
#include <memory>

using namespace testing::fixture;

namespace {

// The declaration printed: the second sending of a company, two modules of every prospetto.
constexpr qint32 chiave = AlfaSecondoInvio;
// The folder name expected for chiave, of the shape folderNames checks: fiscal code, name, key and
// version joined by underscores.
const QString cartella = QStringLiteral("01234567890_ALFA COSTRUZIONI SRL_2_Versione_1");
// The heading's words one by one, since a page is read back word by word and each is looked for on
// its own.
const QStringList intestazione{"01234567890", "ALFA", "COSTRUZIONI", "SRL"};

struct Prospetto
{
    int indice;
    const char *radice;
};

// The cells of a module that the page shows in its grid, and those it shows as labelled fields.
QStringList celleGriglia(int prospetto)
{
    // SX and SY take their cells from their own lists in columns, not from a product of lines and
    // columns.
    if (prospetto == core::columns::ProspettoSX)
        return core::columns::sxStoredCells();
    if (prospetto == core::columns::ProspettoSY)
        return core::columns::syCells();
    // For the other prospetti every stored column of every line from first to last, named from the
    // prospetto's letters, the line and the column, in the shape that verificaModulo takes apart.
    QStringList celle;
    for (int line = core::columns::firstLine(prospetto); line <= core::columns::lastLine(prospetto);
         ++line)
        for (int column : core::columns::storedLineColumns(prospetto))
            celle << core::columns::cell(core::columns::letters(prospetto), line, column);
    return celle;
}

// The front page takes one page, its values at a readable size; a module of SY two pages, as
// on the screen; the others one.
constexpr int pagineFrontespizio = 1;

// Used both to cut a prospetto's PDF into its modules and to total the pages of the whole
// declaration.
int paginePerModulo(int prospetto)
{
    return prospetto == core::columns::ProspettoSY ? 2 : 1;
}

int contaRighe(const QString &tabella)
{
    // Counts rows in the report database, not in the archive. The table name is bracketed so that
    // names such as 770Testa, which begin with a digit, are taken as names.
    return core::db::scalar(testing::rapporti().connection(),
                            "SELECT COUNT(*) FROM [" + tabella + "]")
        .toInt();
}

} // namespace

// Each private slot is one test run between init and cleanup; a slot ending in _data gives the
// rows of the slot of the same name.
class TestStampa770 : public QObject
{
    Q_OBJECT

private:
    // Rebuilt for every test: a program folder with its archive and report templates, and a
    // scripted UI that records the boxes shown, the folders opened and the modals run.
    std::unique_ptr<testing::AmbienteStampa> m_env;
    // Filled by the probe that init arms, and required to be empty by cleanup.
    QStringList m_bloccati; // boxes during which another workstation could not save

    // A print that writes its PDF: the box that says where it is comes once it is in place.
    void stampa(qint32 key, int indice = -1)
    {
        // Queued before the print because the scripted UI matches each box against what it expects
        // as the box comes; only the part of the text that does not depend on the path is given.
        m_env->ui.expectMessage("Il PDF è stato salvato in:");
        // A negative index prints the whole declaration; any other prints that prospetto alone.
        if (indice < 0)
            printing::stampa770(m_env->folder.archivio(), testing::rapporti(), key);
        else
            printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), key, indice);
    }

    // Each declaration has its own folder under 770_PDF, and each file is named after that folder,
    // an underscore and the report's stem: pdf(cartella, "770Master") is
    // 770_PDF/<cartella>/<cartella>_770Master.pdf.
    QString pdf(const QString &nomeCartella, const QString &radice) const
    {
        return m_env->folder.file("770_PDF/" + nomeCartella + "/" + nomeCartella + "_" + radice +
                                  ".pdf");
    }

    // Every page of one module: the firm's heading, the module, each cell's value at its row and
    // column (and the header cells beside their labels).
    void verificaModulo(const QList<testing::Pagina> &pagine, int prospetto, int modulo)
    {
        // The heading and the module's number are looked for on the module's first page only; a
        // cell may be on any of the module's pages, as SY takes two.
        const testing::Pagina &pagina = pagine.first();
        const QString testo = testing::testoPagina(pagina);
        for (const QString &parola : intestazione)
            QVERIFY2(!testing::trova(pagina, parola).isEmpty(), qPrintable(parola));
        // The sending's number must print beside its label as 1, as the front page test also
        // expects for NumInvio.
        QVERIFY(testing::accanto(pagina, "Invio", "1"));
        QVERIFY2(testo.contains(QStringLiteral("Modulo n. %1").arg(modulo)), qPrintable(testo));
        for (const QString &cella : celleGriglia(prospetto)) {
            // The archive's value for this cell and module in the form the page prints it: an
            // amount of 1234567890123.45 reads "1.234.567.890.123,45".
            const QString atteso =
                testing::formaItaliana(cella, testing::valoreCella(cella, modulo));
            // A cell name holds two letters, three digits of line and the column after them:
            // "ST002002" is looked for at row "ST2", column 2, and "SY016013" at row "SY16",
            // column 13.
            const QString riga = cella.left(2) + QString::number(cella.mid(2, 3).toInt());
            QVERIFY2(std::any_of(pagine.begin(), pagine.end(),
                                 [&](const testing::Pagina &p) {
                                     return testing::nellaCella(p, riga, cella.mid(5).toInt(),
                                                                atteso);
                                 }),
                     qPrintable(cella + " " + atteso));
        }
        // Header cells print beside labels instead of in the grid, so they are checked apart and
        // only for the prospetti up to SV.
        const QStringList testata = core::columns::headerCells(prospetto);
        if (prospetto <= core::columns::ProspettoSV) {
            for (const QString &cella : testata) {
                // The label is the two letters, "1 colonna " and the cell's last character, so an
                // ST header cell ending in 3 is looked for beside "ST1 colonna 3".
                const QString etichetta = cella.left(2) + "1 colonna " + cella.right(1);
                QVERIFY2(testing::accanto(pagina, etichetta,
                                          testing::valoreCella(cella, modulo).toString()),
                         qPrintable(cella));
            }
        }
    }

private slots:
    void init()
    {
        // A new environment for every test, so that no PDF, folder or report row of one test is
        // seen by the next.
        m_env = std::make_unique<testing::AmbienteStampa>();
        // Two modules of every prospetto: the page counts of the tests below, 2 * perModulo and 4
        // * 2, rest on this two.
        testing::compilaDichiarazione(chiave, 2);
        // While any box waits for the user, another workstation saves at once.
        m_bloccati.clear();
        // Armed after the list is cleared, so the list holds only this test's boxes.
        testing::sondaAltraPostazione(m_env->ui, m_bloccati);
    }

    void cleanup()
    {
        // A message still awaited fails the test, and pendingDescription says which.
        QVERIFY2(m_env->ui.allConsumed(), qPrintable(m_env->ui.pendingDescription()));
        // No box of this test may have kept another workstation from saving.
        QCOMPARE(m_bloccati, QStringList());
        // Released here so that its folder and UI do not outlive the test.
        m_env.reset();
    }

    void eachProspettoPrintsEveryValueAtItsRowAndColumn_data()
    {
        // The index stampaProspetto takes and declarationTable maps to the prospetto's table.
        QTest::addColumn<int>("indice");
        // The stem of the prospetto's PDF, as pdf() joins it to the folder's name.
        QTest::addColumn<QString>("radice");
        // Headings that tell a reader what each column holds, without the screen beside it.
        QTest::addColumn<QStringList>("intestazioni");
        // The indices follow the order of the prospetti, SX at 3 and SY at 4, as celleGriglia and
        // paginePerModulo compare them.
        QTest::newRow("ST Erario") << 0 << "77017_ProspettoSTErario"
                                   << QStringList{"Periodo di riferimento", "Codice tributo"};
        QTest::newRow("ST Regioni") << 1 << "77017_ProspettoSTRegioni"
                                    << QStringList{"Codice regione", "Data di versamento"};
        QTest::newRow("SV") << 2 << "77017_ProspettoSV"
                            << QStringList{"Importi utilizzati a scomputo", "Importo versato"};
        QTest::newRow("SX") << 3 << "77017_ProspettoSX"
                            << QStringList{"Versamenti in eccesso (prospetti ST e SV)",
                                           "Credito dell'anno precedente",
                                           "Credito di cui si chiede il rimborso", "Altri crediti",
                                           "Versamenti"};
        QTest::newRow("SY") << 4 << "77017_ProspettoSY"
                            << QStringList{"Eventi eccezionali",
                                           "Sezione I - Riservata al debitore principale",
                                           "Codice fiscale del creditore pignoratizio",
                                           "Tipologia",
                                           "Codice fiscale del beneficiario",
                                           "Ritenute operate",
                                           "Cognome o denominazione",
                                           "Data di nascita",
                                           "Località di residenza estera",
                                           "Ritenute sospese"};
    }
    void eachProspettoPrintsEveryValueAtItsRowAndColumn()
    {
        QFETCH(int, indice);
        QFETCH(QString, radice);
        QFETCH(QStringList, intestazioni);
        stampa(chiave, indice);
        // The folder opened is the 770_PDF root with its trailing slash, not the declaration's own
        // folder, and only once.
        QCOMPARE(m_env->ui.openedFolders, QStringList{m_env->folder.file("770_PDF") + "/"});
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, radice));
        const int perModulo = paginePerModulo(indice);
        // Two modules, each perModulo pages: 2 pages for a prospetto of one page a module, 4 for
        // SY.
        QCOMPARE(pagine.size(), 2 * perModulo);
        for (int modulo = 1; modulo <= 2; ++modulo)
            verificaModulo(pagine.mid((modulo - 1) * perModulo, perModulo), indice, modulo);
        // The first module's pages without blanks, joined, so a heading that wraps over lines or
        // words is still found once its own blanks are removed below.
        const QString testi =
            testing::testoSenzaSpazi(pdf(cartella, radice)).mid(0, perModulo).join(QString());
        for (QString intestazione : intestazioni)
            QVERIFY2(testi.contains(intestazione.remove(' ')), qPrintable(intestazione));
        // Only that prospetto and the heading's front page were refreshed.
        QCOMPARE(contaRighe(core::columns::declarationTable(indice)), 2);
        QCOMPARE(contaRighe("770Testa"), 1);
        QCOMPARE(contaRighe(core::columns::declarationTable((indice + 1) % 5)), 0);
    }

    void theWholeDeclarationHoldsTheFrontPageAndEveryModule()
    {
        stampa(chiave);
        // The whole declaration opens the root folder once, as a prospetto does.
        QCOMPARE(m_env->ui.openedFolders.size(), 1);
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, "770Master"));
        // One front page, four prospetti of two modules of one page, and two SY modules of two
        // pages each: 1 + 8 + 4 = 13 pages.
        QCOMPARE(pagine.size(),
                 pagineFrontespizio + 4 * 2 + 2 * paginePerModulo(core::columns::ProspettoSY));
        // The front page: every column beside its label.
        const QList<testing::Pagina> frontespizio = pagine.mid(0, pagineFrontespizio);
        // The front page's fields are taken from its template, so a field added there is checked
        // without a change here.
        const printing::report::Template modello =
            printing::report::readTemplate(m_env->folder.file("REPORT/77017_Frontespizio.rpt"));
        int campi = 0;
        for (const printing::report::Field &campo :
             modello.sections.front().blocks.front().fields) {
            // A field with no column prints fixed text, not a value of the archive.
            if (campo.column.isEmpty())
                continue;
            ++campi;
            // By default the value the archive stores in 770Testa, as text.
            QString atteso = testing::valoreTesta(campo.column).toString();
            // For these columns the printed value is given here directly instead of read through
            // valoreTesta.
            if (campo.column == "CodFiscDichiarante" || campo.column == "Denominazione")
                atteso = campo.column == "Denominazione" ? "ALFA COSTRUZIONI SRL" : "01234567890";
            else if (campo.column == "NumInvio")
                atteso = "1";
            else if (campo.column == "Tipodit")
                atteso = "S";
            else if (campo.column == "Cognome" || campo.column == "Nome")
                continue; // a company has none
            else if (campo.kind == printing::report::Kind::Date)
                atteso = atteso.left(2) + '/' + atteso.mid(2, 2) + '/' + atteso.mid(4);
            // Beside its label, or right below it where the value needs the page's width.
            const auto sotto = [&](const testing::Pagina &p) {
                for (const testing::Parola &e : testing::trovaFrase(p, campo.label))
                    for (const testing::Parola &v : testing::trovaFrase(p, atteso))
                        if (std::abs(v.x0 - e.x0) < 4 && v.y0 > e.y1 && v.y0 - e.y1 < 8)
                            return true;
                return false;
            };
            QVERIFY2(std::any_of(frontespizio.begin(), frontespizio.end(),
                                 [&](const testing::Pagina &p) {
                                     return testing::accanto(p, campo.label, atteso) || sotto(p);
                                 }),
                     qPrintable(campo.column + " " + atteso));
        }
        // Cognome and Nome are counted before they are skipped, so campi covers every column the
        // template places, which must be every column of 770Testa but one.
        QCOMPARE(campi, core::columns::testaRead().size() - 1); // all but the key
        // Walks the PDF after the front page in the order of the prospetti, module 1 before 2,
        // moving on by each module's page count.
        qsizetype pagina = pagineFrontespizio;
        for (int prospetto = 0; prospetto < 5; ++prospetto) {
            for (int modulo = 1; modulo <= 2; ++modulo) {
                verificaModulo(pagine.mid(pagina, paginePerModulo(prospetto)), prospetto, modulo);
                pagina += paginePerModulo(prospetto);
            }
        }
    }

    void aFailedCopyStopsThePrint()
    {
        // An earlier print left another declaration's rows in the report tables.
        stampa(AlfaPrimoInvio);
        m_env->ui.openedFolders.clear();
        // Its three SX modules are in the report table, which the failed print below must leave
        // alone.
        QCOMPARE(contaRighe("770SX"), 3);
        // The report table of SV lacks a column of the main table.
        core::db::exec(testing::rapporti().connection(),
                       "ALTER TABLE [770SVcomuni] DROP COLUMN [SV002014]");

        // The table the copy fails on is named in capitals, with the advice to call support.
        m_env->ui.expectMessage("Errore nella generazione della stampa 770SVCOMUNI! Chiamare "
                                "assistenza tecnica!");
        // The whole declaration, printed directly since no "saved" box is expected.
        printing::stampa770(m_env->folder.archivio(), testing::rapporti(), chiave);
        // The refusal carries style 16, as every refusal checked here does.
        QCOMPARE(m_env->ui.messages.last().style, 16);
        // Neither the declaration's folder nor any opened folder appears when the copy fails.
        QVERIFY(!QDir(m_env->folder.file("770_PDF/" + cartella)).exists());
        QVERIFY(m_env->ui.openedFolders.isEmpty());
        // The failed table holds no rows of either declaration; the later ones were not touched.
        QCOMPARE(contaRighe("770SVcomuni"), 0);
        // The earlier declaration's key is still the smallest in 770SX, so SX, copied after SV,
        // was not refreshed with this declaration's rows.
        QCOMPARE(
            core::db::scalar(testing::rapporti().connection(), "SELECT MIN([Key770]) FROM [770SX]")
                .toInt(),
            int(AlfaPrimoInvio));

        // The prospetto alone fails on the same table; here the box is matched on its first
        // sentence only.
        m_env->ui.expectMessage("Errore nella generazione della stampa 770SVCOMUNI!");
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), chiave,
                                  core::columns::ProspettoSV);
        QVERIFY(!QDir(m_env->folder.file("770_PDF/" + cartella)).exists());
        QVERIFY(m_env->ui.openedFolders.isEmpty());
    }

    // The printout reads the page tables as strictly as the supply: a value that is no amount
    // its field can hold, a column the archive lacks or a module held twice stops it, naming
    // the declaration and the cell, and no PDF is written.
    void aValueThatCannotBePrintedStopsThePrint_data()
    {
        // The SQL run on the archive, the value bound to its placeholder, and the part of the
        // refusal expected.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("messaggio");
        // One cell of every module of this declaration, so whichever module is read first meets
        // the bad value.
        const QString cella =
            "UPDATE [770STerario] SET [ST002002] = ? WHERE [Key770] = " + QString::number(chiave);
        // For values that are numbers but too large to print; letto is the value as the refusal
        // writes it.
        const auto importo = [&](const char *riga, const QVariant &valore, const QString &letto) {
            QTest::newRow(riga) << cella << valore
                                << ", campo ST002002: l'importo \"" + letto +
                                       "\" non è un numero che si possa scrivere";
        };
        // Sixteen nines are past what a double holds exactly, and the nearest double is
        // 10000000000000000, which is how the refusal shows it.
        importo("16 nines, with every digit", 9999999999999999.0, "10000000000000000");
        importo("1e300", 1e300, "1E+300");
        importo("infinity", std::numeric_limits<double>::infinity(), "inf");
        // What is no number is refused as what it is, not for its digits.
        const auto nonImporto = [&](const char *riga, const QVariant &valore, const QString &cosa) {
            QTest::newRow(riga) << cella << valore
                                << ", campo ST002002: " + cosa + " non è un importo.";
        };
        // An amount in the Italian form stored as text is still text, and is refused as such
        // instead of being read as 1234.56.
        nonImporto("text with a thousands point", "1.234,56", "il testo \"1.234,56\"");
        nonImporto("text", "abc", "il testo \"abc\"");
        nonImporto("blob", QByteArray("\x01\x02", 2), "il dato binario");
        // A dropped column names the declaration and the table, with nothing bound.
        QTest::newRow("a column the archive lacks")
            << "ALTER TABLE [770STerario] DROP COLUMN [ST002007]" << QVariant()
            << "Dichiarazione " + QString::number(chiave) +
                   ", tabella 770STerario: la colonna ST002007 manca dall'archivio.";
        // Copies every module row of this declaration once more with its key and module, so each
        // module is held twice.
        QTest::newRow("a module held twice")
            << "INSERT INTO [770STerario] ([Key770], [Modulo]) SELECT [Key770], [Modulo] FROM "
               "[770STerario] WHERE [Key770] = " +
                   QString::number(chiave)
            << QVariant() << ": il modulo compare due volte nell'archivio.";
    }
    void aValueThatCannotBePrintedStopsThePrint()
    {
        QFETCH(QString, sql);
        QFETCH(QVariant, valore);
        QFETCH(QString, messaggio);
        // Dropped before any row's SQL runs, so that the duplicated rows of the last row can be
        // inserted.
        core::exec(m_env->folder.archivio(), "DROP INDEX [ix770STerarioModulo]");
        // A value is bound only when the row gives one; the ALTER and the INSERT take none.
        core::exec(m_env->folder.archivio(), sql,
                   valore.isValid() ? QVariantList{valore} : QVariantList{});
        m_env->ui.expectMessage(messaggio);
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), chiave,
                                  core::columns::ProspettoSTErario);
        // The refusal opens naming the declaration and the table, holds the row's message in its
        // middle and closes with a line saying no print was made.
        QVERIFY2(m_env->ui.messages.last().text.startsWith(
                     "Dichiarazione " + QString::number(chiave) + ", tabella 770STerario"),
                 qPrintable(m_env->ui.messages.last().text));
        QVERIFY(m_env->ui.messages.last().text.endsWith("\nLa stampa non è stata prodotta."));
        QCOMPARE(m_env->ui.messages.last().style, 16);
        QVERIFY(!QDir(m_env->folder.file("770_PDF/" + cartella)).exists());
        QVERIFY(m_env->ui.openedFolders.isEmpty());
    }

    // SQL does not tell a column's name from the same name in another case, and neither does
    // the copy: an archive that spells a column otherwise still prints every value of it.
    void columnsSpelledInAnotherCaseStillPrint()
    {
        // One column of a prospetto table and one of 770Testa, whose name verificaModulo looks for
        // in the heading.
        core::exec(m_env->folder.archivio(),
                   "ALTER TABLE [770STerario] RENAME COLUMN [ST002002] TO [st002002]");
        core::exec(m_env->folder.archivio(),
                   "ALTER TABLE [770Testa] RENAME COLUMN [Denominazione] TO [DENOMINAZIONE]");
        stampa(chiave, core::columns::ProspettoSTErario);
        const QList<testing::Pagina> pagine =
            testing::leggiPdf(pdf(cartella, "77017_ProspettoSTErario"));
        // One page for each of the two modules, each then checked cell by cell.
        QCOMPARE(pagine.size(), 2);
        for (int modulo = 1; modulo <= 2; ++modulo)
            verificaModulo(pagine.mid(modulo - 1, 1), core::columns::ProspettoSTErario, modulo);
    }

    void aProspettoCarriesTheHeadingOfItsOwnFirm()
    {
        // Another firm's whole declaration is printed first, so the report tables hold its heading
        // when the SX prospetto is printed.
        stampa(Rossi);
        stampa(chiave, core::columns::ProspettoSX);
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, "77017_ProspettoSX"));
        QVERIFY(!pagine.isEmpty());
        // The page's heading is the printed declaration's fiscal code, not the earlier
        // declaration's name.
        QVERIFY(!testing::trova(pagine.first(), "01234567890").isEmpty());
        QVERIFY(testing::trova(pagine.first(), "ROSSI").isEmpty());
    }

    void anEmptyProspettoStillGivesItsPdf()
    {
        // This declaration has no SV modules.
        stampa(Bianchi, core::columns::ProspettoSV);
        // Its own folder name, which here is not cartella.
        const QString nome = "BNCNNA75B41F205X_BIANCHI ANNA_4_Versione_0";
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(nome, "77017_ProspettoSV"));
        // An empty prospetto still gives one page.
        QCOMPARE(pagine.size(), 1);
        // The page still says what it is and whose.
        const QString testo = testing::testoPagina(pagine.first());
        QVERIFY2(testo.contains("Nessun dato da stampare"), qPrintable(testo));
        QVERIFY2(testo.contains("Prospetto SV - Addizionale comunale"), qPrintable(testo));
        QVERIFY(testing::accanto(pagine.first(), "Codice fiscale", CodFiscBianchi));
        QVERIFY(testing::accanto(pagine.first(), "Denominazione", "BIANCHI ANNA"));
        // Printing it again writes the same file.
        stampa(Bianchi, core::columns::ProspettoSV);
        // A second print writes over the first file instead of adding another.
        QCOMPARE(QDir(m_env->folder.file("770_PDF/" + nome)).entryList(QDir::Files).size(), 1);
    }

    void theLongestValueOfEveryColumnPrintsWhole()
    {
        // One module, every text column filled to its full width.
        testing::compilaDichiarazioneLunga(chiave, 1);
        stampa(chiave);
        const QString nome = printing::cartellaDichiarazione(m_env->folder.archivio(), chiave);
        // Every page's text without blanks, joined into one string.
        const QString tutto = testing::testoSenzaSpazi(pdf(nome, "770Master")).join(QString());
        QVERIFY(!tutto.isEmpty());
        const printing::report::Template modello =
            printing::report::readTemplate(m_env->folder.file("REPORT/770Master.rpt"));
        int valori = 0;
        for (const printing::report::Section &sezione : modello.sections) {
            // The front page's table is read by key alone and every other table by key and module
            // 1, the one module filled above.
            QString filtro = " WHERE [Key770] = ?";
            if (sezione.table != "770TESTA")
                filtro += " AND [Modulo] = 1";
            core::db::Reader riga =
                core::exec(m_env->folder.archivio(),
                           "SELECT * FROM [" + sezione.table + "]" + filtro, {chiave});
            QVERIFY(riga.next());
            QStringList testi;
            // The text values of a section: labelled fields of kind Text and grid cells whose kind
            // is Text.
            for (const printing::report::Block &blocco : sezione.blocks) {
                for (const printing::report::Field &campo : blocco.fields)
                    if (!campo.column.isEmpty() && campo.kind == printing::report::Kind::Text)
                        testi << campo.column;
                for (const printing::report::GridLine &linea : blocco.lines)
                    for (int colonna : linea.columns)
                        if (const QString cella =
                                core::columns::cell(blocco.prefix, linea.line, colonna);
                            core::columns::kindOf(cella) == core::columns::Kind::Text)
                            testi << cella;
            }
            for (const QString &colonna : testi) {
                QString valore = riga.value(colonna).toString().trimmed();
                // A value of one letter could be found anywhere in the text, so it proves nothing.
                if (valore.size() < 2)
                    continue; // a one-letter code
                // Blanks are removed from the value, as the printed text has none.
                QVERIFY2(tutto.contains(valore.remove(' ')),
                         qPrintable(sezione.table + " " + colonna + " " + valore));
                ++valori;
            }
        }
        // More than 150 values must have been checked, so that a template read wrong or a table of
        // empty columns cannot pass.
        QVERIFY2(valori > 150, qPrintable(QString::number(valori)));
    }

    // The widest values the archive holds and the supply files, on every page kind: every text
    // column full, every amount of fifteen whole digits, every number of five digits and a sign.
    // Each prints at 6 points or more, on one line at its row and column.
    void noValuePrintsBelowSixPoints()
    {
        testing::compilaDichiarazioneLunga(chiave, 1);
        // Fifteen nines with thousands points and two decimals, as an amount of 999999999999999.0
        // prints.
        const QString piuLargo = "999.999.999.999.999,00";
        QList<std::pair<QString, QString>> attesi; // cell, as printed
        for (int prospetto = core::columns::ProspettoSTErario;
             prospetto <= core::columns::ProspettoSY; ++prospetto) {
            for (const QString &cella :
                 celleGriglia(prospetto) + core::columns::headerCells(prospetto)) {
                QVariant valore;
                // Amounts take fifteen nines and integers -32768, the widest values of their
                // fields; text columns keep the full values set above.
                if (core::columns::kindOf(cella) == core::columns::Kind::Amount)
                    valore = 999999999999999.0;
                else if (core::columns::kindOf(cella) == core::columns::Kind::Integer)
                    valore = -32768;
                else
                    continue;
                core::exec(m_env->folder.archivio(),
                           "UPDATE [" + core::columns::declarationTable(prospetto) + "] SET [" +
                               cella + "] = ? WHERE [Key770] = ?",
                           {valore, chiave});
                // Header cells are set but checked only for their size, since they print beside
                // labels and not at a row and column.
                if (!core::columns::headerCells(prospetto).contains(cella))
                    attesi << std::pair(cella, valore.toInt() == -32768 ? "-32768" : piuLargo);
            }
        }
        // A foreign payee's fiscal code and name, as the supply files them.
        core::exec(
            m_env->folder.archivio(),
            "UPDATE [770SY] SET [SY016001] = 'MRNELH68B04J463B', [SY016002] = 'MORETTI MARCO' "
            "WHERE [Key770] = ?",
            {chiave});
        attesi << std::pair("SY016001", "MRNELH68B04J463B")
               << std::pair("SY016002", "MORETTI MARCO");
        m_env->ui.expectMessage("Il PDF è stato salvato in:");
        printing::stampa770(m_env->folder.archivio(), testing::rapporti(), chiave);
        const QString nome = printing::cartellaDichiarazione(m_env->folder.archivio(), chiave);
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(nome, "770Master"));
        QVERIFY(!pagine.isEmpty());

        const printing::report::Template modello =
            printing::report::readTemplate(m_env->folder.file("REPORT/770Master.rpt"));
        // A page's kind is the title of the template section found in its top 60 points.
        QMap<QString, double> minimo; // each page kind's smallest word
        QStringList piccole;
        for (const testing::Pagina &pagina : pagine) {
            QString tipo; // the title at the page's top
            for (const printing::report::Section &sezione : modello.sections)
                for (const testing::Parola &titolo : testing::trovaFrase(pagina, sezione.title))
                    if (titolo.y0 < 60)
                        tipo = sezione.title;
            QVERIFY2(!tipo.isEmpty(), qPrintable(testing::testoPagina(pagina)));
            for (const testing::Parola &parola : pagina) {
                const double punti = testing::corpo(parola);
                minimo[tipo] = std::min(minimo.value(tipo, punti), punti);
                // Just under 6 points, so a size of 6 read back from the PDF with rounding is not
                // taken as smaller.
                if (punti < 5.95)
                    piccole << tipo + ": " + parola.testo + " " + QString::number(punti, 'f', 2);
            }
        }
        // The smallest size of each kind is logged, passing or not, to show how near to 6 points
        // each one comes.
        for (auto it = minimo.begin(); it != minimo.end(); ++it)
            qInfo("%s: smallest %.2f pt (of %lld pages)", qPrintable(it.key()), it.value(),
                  qlonglong(pagine.size()));
        // Each of six titled page kinds must be seen, so none escaped the check by not being
        // recognised.
        QCOMPARE(minimo.size(), 6);
        QVERIFY2(piccole.isEmpty(), qPrintable(piccole.mid(0, 20).join('\n')));
        // Each value read back as one word at its row and column: neither broken nor moved.
        for (const auto &[cella, stampato] : attesi) {
            const QString riga = cella.left(2) + QString::number(cella.mid(2, 3).toInt());
            QVERIFY2(std::any_of(pagine.begin(), pagine.end(),
                                 [&](const testing::Pagina &p) {
                                     return testing::nellaCella(p, riga, cella.mid(5).toInt(),
                                                                stampato);
                                 }),
                     qPrintable(cella + " " + stampato));
        }
    }

    // Every column of a payment line or of SY that prints a value is captioned, as on the form;
    // SV's column 13 too, which the form's ST lines caption "Codice regione".
    void everyPrintedColumnIsCaptioned()
    {
        // The templates of the payment lines and of SY; every grid column they place needs a
        // caption.
        for (const char *file :
             {"77017_ST_Erario.rpt", "77017_ST_Regioni.rpt", "77017_SV.rpt", "77017_SY.rpt"}) {
            const printing::report::Template modello =
                printing::report::readTemplate(m_env->folder.file(QString("REPORT/") + file));
            for (const printing::report::Block &blocco : modello.sections.front().blocks)
                for (const printing::report::GridLine &linea : blocco.lines)
                    for (int colonna : linea.columns)
                        QVERIFY2(!blocco.captions.value(colonna - blocco.firstColumn).isEmpty(),
                                 qPrintable(QString(file) + " " + QString::number(colonna)));
        }
        // A value in column 13 so that SV prints that column.
        core::exec(m_env->folder.archivio(),
                   "UPDATE [770SVcomuni] SET [SV002013] = 21 WHERE [Key770] = ?", {chiave});
        m_env->ui.expectMessage("Il PDF è stato salvato in:");
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), chiave,
                                  core::columns::ProspettoSV);
        const testing::Pagina pagina =
            testing::leggiPdf(pdf(cartella, "77017_ProspettoSV")).value(0);
        // Row SV2, column 13, as the cell's name SV002013 gives.
        QVERIFY(testing::nellaCella(pagina, "SV2", 13, "21"));
        // The caption stands centred over that column's number.
        const QList<testing::Parola> numero = testing::trova(pagina, "13");
        const QList<testing::Parola> didascalia = testing::trovaFrase(pagina, "Codice regione");
        // The caption is printed once, so the word below it can only be the right column.
        QCOMPARE(didascalia.size(), 1);
        QVERIFY(std::any_of(numero.begin(), numero.end(), [&](const testing::Parola &n) {
            // Centres within 2 points, the number below the caption's bottom.
            return std::abs(n.cx() - didascalia.first().cx()) < 2 && n.y0 > didascalia.first().y1;
        }));
    }

    // A number or a code is never broken inside, however wide: its column has room for the
    // widest value the field can hold, and a wider one prints smaller. Each is read back whole,
    // as one word, at its row and column; the front page's name in its field and in the heading.
    void aValueIsNeverBrokenInside_data()
    {
        // Rows of one prospetto or of the front page: the cell to set, the value stored and the
        // text it must print as.
        QTest::addColumn<int>("prospetto");
        QTest::addColumn<QString>("cella");
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<QString>("stampato");
        const int st = core::columns::ProspettoSTErario;
        const int sy = core::columns::ProspettoSY;
        QTest::newRow("ST: fifteen digits")
            << st << "ST002002" << QVariant(1234567890123.45) << "1.234.567.890.123,45";
        // Fourteen whole digits, more than the supply files allow, still print whole.
        QTest::newRow("ST: beyond the supply's digits")
            << st << "ST004006" << QVariant(12345678901234.0) << "12.345.678.901.234,00";
        QTest::newRow("ST: fourteen digits and a minus")
            << st << "ST005007" << QVariant(-123456789012.34) << "-123.456.789.012,34";
        QTest::newRow("SY section I: beyond the supply's digits")
            << sy << "SY002002" << QVariant(12345678901234.0) << "12.345.678.901.234,00";
        QTest::newRow("SY section I: a fiscal code")
            << sy << "SY003001" << QVariant("RMNMRC55C06L219I") << "RMNMRC55C06L219I";
        QTest::newRow("SY section IV: an amount")
            << sy << "SY016013" << QVariant(9876543210.98) << "9.876.543.210,98";
        QTest::newRow("SY section IV: fifteen digits")
            << sy << "SY020015" << QVariant(9999999999999.99) << "9.999.999.999.999,99";
        QTest::newRow("SY section IV: a fiscal code")
            << sy << "SY017005" << QVariant("MRNELH68B04J463B") << "MRNELH68B04J463B";
        QTest::newRow("SY section IV: an accented name")
            << sy << "SY018001" << QVariant("GARCÍA-MÁRQUEZ") << "GARCÍA-MÁRQUEZ";
        QTest::newRow("SY section IV: a surname of sixteen letters")
            << sy << "SY019001" << QVariant("SCHWARZENBERGERS") << "SCHWARZENBERGERS";
        QTest::newRow("SY section IV: a surname of sixteen W")
            << sy << "SY016001" << QVariant(QString(16, 'W')) << QString(16, 'W');
        QTest::newRow("SY section IV: a first name of sixteen M")
            << sy << "SY020002" << QVariant(QString(16, 'M')) << QString(16, 'M');
        // Front page rows go through 770Testa and the whole declaration, not a prospetto table.
        const int testa = core::columns::Frontespizio;
        // A name of sixty letters without a blank: the thirteen letters repeated five times make
        // 65, cut to 60.
        const QString nome = QString("GARCÍAMÁRQUEZ").repeated(5).left(60);
        QTest::newRow("front page: sixty letters without a blank")
            << testa << "Denominazione" << QVariant(nome) << nome;
        QTest::newRow("front page: sixty W")
            << testa << "Denominazione" << QVariant(QString(60, 'W')) << QString(60, 'W');
        QTest::newRow("front page: the representative's name of twenty M")
            << testa << "rapLegaNome" << QVariant(QString(20, 'M')) << QString(20, 'M');
        // The identifier is tried with two wide letters, W and M.
        for (const char lettera : {'W', 'M'})
            QTest::addRow("front page: the declaration's identifier of twenty %c", lettera)
                << testa << "SpazioUtenteIdentDichia" << QVariant(QString(20, lettera))
                << QString(20, lettera);
        // 88 letters and 12 characters of domain: 100 characters in all.
        const QString posta = QString(88, 'W') + "@EXAMPLE.COM";
        QTest::newRow("front page: an e-mail of a hundred characters")
            << testa << "Email" << QVariant(posta) << posta;
        const QString minuscola = QString(88, 'm') + "@example.com";
        QTest::newRow("front page: an e-mail of a hundred small letters")
            << testa << "Email" << QVariant(minuscola) << minuscola;
    }
    void aValueIsNeverBrokenInside()
    {
        QFETCH(int, prospetto);
        QFETCH(QString, cella);
        QFETCH(QVariant, valore);
        QFETCH(QString, stampato);
        if (prospetto == core::columns::Frontespizio) {
            // Stored in 770Testa for this declaration, then the whole declaration printed.
            testing::impostaTesta(chiave, cella, valore);
            stampa(chiave);
            const QString nome = printing::cartellaDichiarazione(m_env->folder.archivio(), chiave);
            const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(nome, "770Master"));
            QVERIFY(!pagine.isEmpty());
            // The page's heading and the field; whole, readable, clear of every other word.
            const QList<testing::Parola> trovate = testing::trova(pagine.first(), stampato);
            // The firm's name prints twice, in the heading and in its field; every other value
            // once.
            QCOMPARE(trovate.size(), cella == "Denominazione" ? 2 : 1);
            for (const testing::Parola &parola : trovate) {
                // At least 6 points, with the same allowance for rounding as
                // noValuePrintsBelowSixPoints.
                QVERIFY2(testing::corpo(parola) >= 5.95,
                         qPrintable(QString::number(testing::corpo(parola))));
                // The right edge stays within the 595-point width of an A4 page less a 28-point
                // margin: 567.5 points with half a point's allowance.
                QVERIFY(parola.x1 <= 595 - 28 + 0.5);
                // The box is shrunk by half a point on each side, so words that only touch are not
                // taken as overlapping; the value's other copy is exempt.
                const QRectF box(QPointF(parola.x0, parola.y0), QPointF(parola.x1, parola.y1));
                for (const testing::Parola &altra : pagine.first())
                    QVERIFY2(altra.testo == stampato ||
                                 !QRectF(QPointF(altra.x0, altra.y0), QPointF(altra.x1, altra.y1))
                                      .intersects(box.adjusted(0.5, 0.5, -0.5, -0.5)),
                             qPrintable(altra.testo));
            }
            return;
        }
        // Only module 1 is changed, so the other module's values stay as filled.
        core::exec(m_env->folder.archivio(),
                   "UPDATE [" + core::columns::declarationTable(prospetto) + "] SET [" + cella +
                       "] = ? WHERE [Key770] = ? AND [Modulo] = 1",
                   {valore, chiave});
        stampa(chiave, prospetto);
        const QList<testing::Pagina> pagine =
            testing::leggiPdf(pdf(cartella, printing::radicePDF(core::TabelleDB().at(prospetto))));
        // Row and column from the cell's name, as verificaModulo takes them.
        const QString riga = cella.left(2) + QString::number(cella.mid(2, 3).toInt());
        QVERIFY2(std::any_of(pagine.begin(), pagine.end(),
                             [&](const testing::Pagina &p) {
                                 return testing::nellaCella(p, riga, cella.mid(5).toInt(),
                                                            stampato);
                             }),
                 qPrintable(stampato));
    }

    // Captions, labels and titles wrap only at their blanks: each of their words prints whole
    // ("Ravvedimento", "Tesoreria", "denominazione", not a piece of one on each line).
    void theWordsOfCaptionsAndLabelsPrintWhole()
    {
        stampa(chiave);
        // Every word of every page of the whole declaration, as split by the PDF reader.
        QSet<QString> stampate;
        for (const testing::Pagina &pagina : testing::leggiPdf(pdf(cartella, "770Master")))
            for (const testing::Parola &parola : pagina)
                stampate << parola.testo;
        QVERIFY(!stampate.isEmpty());
        const printing::report::Template modello =
            printing::report::readTemplate(m_env->folder.file("REPORT/770Master.rpt"));
        // A word of a title, caption or label must appear whole among the printed words; one
        // broken over two lines would appear only as its pieces.
        for (const printing::report::Section &sezione : modello.sections) {
            QStringList testi{sezione.title};
            for (const printing::report::Block &blocco : sezione.blocks) {
                testi << blocco.captions;
                for (const printing::report::Field &campo : blocco.fields)
                    testi << campo.label;
            }
            for (const QString &testo : testi)
                for (const QString &parola : testo.split(' ', Qt::SkipEmptyParts))
                    QVERIFY2(stampate.contains(parola), qPrintable(parola + " in " + testo));
        }
    }

    // A section's title stands on the page of its grid, above the grid's first line: never
    // alone at the foot of a page, whatever the lines before it take.
    void aSectionTitleStandsOnThePageOfItsGrid_data()
    {
        // Names of one to four lines, each line pushing the grids below further down by its own
        // amount.
        QTest::addColumn<int>("righe"); // lines of text in each name of sections I and III
        for (int righe = 1; righe <= 4; ++righe)
            QTest::addRow("names of %d lines", righe) << righe;
    }
    void aSectionTitleStandsOnThePageOfItsGrid()
    {
        QFETCH(int, righe);
        // Long names push the grids below them down the page, each by its own amount.
        for (const QString &cella : core::columns::syCells())
            if (cella.endsWith("001") && cella != "SY001001")
                core::exec(m_env->folder.archivio(),
                           "UPDATE [770SY] SET [" + cella + "] = ? WHERE [Key770] = ?",
                           {QStringList(righe, "ROSSI MARIA").join(' '), chiave});
        stampa(chiave, core::columns::ProspettoSY);
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, "77017_ProspettoSY"));
        const printing::report::Template modello =
            printing::report::readTemplate(m_env->folder.file("REPORT/77017_SY.rpt"));
        int titoli = 0;
        for (const printing::report::Section &sezione : modello.sections) {
            // A title is the last field of a block of fields, with no column, when a grid block
            // follows it.
            for (size_t b = 0; b + 1 < sezione.blocks.size(); ++b) {
                const printing::report::Block &blocco = sezione.blocks.at(b);
                const printing::report::Block &griglia = sezione.blocks.at(b + 1);
                if (blocco.type != printing::report::Block::Fields ||
                    !blocco.fields.back().column.isEmpty() ||
                    griglia.type != printing::report::Block::Grid)
                    continue;
                ++titoli;
                const QString &titolo = blocco.fields.back().label;
                // The label of the grid's first line, its prefix and line number.
                const QString prima = griglia.prefix + QString::number(griglia.lines.front().line);
                int volte = 0;
                for (const testing::Pagina &pagina : pagine) {
                    for (const testing::Parola &t : testing::trovaFrase(pagina, titolo)) {
                        ++volte;
                        // The grid's first line: in its first band, right below the title.
                        const QList<testing::Parola> linea = testing::trova(pagina, prima);
                        // The line's first appearance on the page must be below the title; were
                        // the title left at a page's foot, the line would be on the next page or
                        // above it.
                        QVERIFY2(!linea.isEmpty() && linea.first().y0 > t.y1, qPrintable(titolo));
                    }
                }
                // Two modules, so each title appears twice.
                QCOMPARE(volte, 2); // once a module
            }
        }
        // SY's template must have four such titles, so a change to the template cannot leave the
        // check with nothing to test.
        QCOMPARE(titoli, 4);
    }

    void marksPrintAsTheScreenShowsThem_data()
    {
        QTest::addColumn<QString>("valore");
        QTest::addColumn<bool>("segnata");
        QTest::newRow("1, as the front page stores a tick") << "1" << true;
        QTest::newRow("0, an empty box") << "0" << false;
        QTest::newRow("X, as the prospetto pages store it") << "X" << true;
        QTest::newRow("blank") << " " << false;
    }
    void marksPrintAsTheScreenShowsThem()
    {
        QFETCH(QString, valore);
        QFETCH(bool, segnata);
        // Three marks of the front page, all set to the row's value.
        const QStringList colonne{"CertifLavDip", "CertifLavAut", "firmaDichiarante"};
        for (const QString &colonna : colonne)
            testing::impostaTesta(chiave, colonna, valore);
        stampa(chiave);
        const testing::Pagina frontespizio = testing::leggiPdf(pdf(cartella, "770Master")).first();
        for (const char *etichetta : {"Certificazioni lavoro dipendente",
                                      "Certificazioni lavoro autonomo", "Firma del dichiarante"}) {
            // A marked box prints X, an empty one nothing, and the stored 0 or 1 is never printed
            // beside the label.
            QCOMPARE(testing::accanto(frontespizio, etichetta, "X"), segnata);
            for (const char *cifra : {"0", "1"})
                QVERIFY2(!testing::accanto(frontespizio, etichetta, cifra), qPrintable(etichetta));
        }
    }

    void aPreviewAfterAFailedPrintShowsOnlyItsOwnFirm()
    {
        // The report tables hold every module of another firm.
        stampa(chiave);
        // Bianchi has no modules; a file stands where its folder goes.
        QFile blocco(m_env->folder.file(
            "770_PDF/" + printing::cartellaDichiarazione(m_env->folder.archivio(), Bianchi)));
        QVERIFY(blocco.open(QIODevice::WriteOnly));
        blocco.close();
        // The boxes in order: preparing the data, the folder that cannot be made, and the offer of
        // a preview, answered Yes.
        m_env->ui.expectMessage("predispongo dati preliminari 770 x stampa");
        m_env->ui.expectMessage("Impossibile creare la cartella");
        m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbYes);
        int pagine = 0;
        QString testo;
        // The viewer's page count and text are read while the preview is open.
        m_env->ui.expectModal([&](QWidget *form) {
            QPdfDocument *documento = static_cast<printing::Viewer *>(form)->documento();
            pagine = documento->pageCount();
            for (int i = 0; i < pagine; ++i)
                testo += documento->getAllText(i).text();
        });
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), Bianchi,
                                  core::columns::ProspettoSX);
        // The preview holds the front page of the second declaration only, none of the earlier
        // firm's modules.
        QCOMPARE(pagine, pagineFrontespizio); // the front page alone
        QVERIFY2(testo.contains("BIANCHI ANNA"), qPrintable(testo));
        QVERIFY2(!testo.contains(CodFiscAlfa) && !testo.contains("Modulo"), qPrintable(testo));
    }

    void longNamesAreShortenedToTheFileSystemLimit()
    {
        // Two names of 214 characters that differ only at their end; an accented letter takes
        // two bytes.
        const QString inizio = QString("È").repeated(100) + QString("W").repeated(110);
        testing::impostaTesta(AxB, "Denominazione", inizio + "AAAA");
        testing::impostaTesta(AyB, "Denominazione", inizio + "BBBB");
        for (const qint32 key : {qint32(AxB), qint32(AyB)}) {
            // The longest stem of all.
            stampa(key, core::columns::ProspettoSTRegioni);
            // Each declaration then gets two files: its ST Regioni prospetto and its whole
            // declaration.
            stampa(key);
        }
        const QStringList cartelle =
            QDir(m_env->folder.file("770_PDF")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(cartelle.size(), 2);
        for (const QString &nome : cartelle) {
            // After the eleven digits of the fiscal code the name follows, kept from its start.
            QVERIFY2(nome.mid(11).startsWith("_ÈÈÈ"), qPrintable(nome));
            const QStringList files =
                QDir(m_env->folder.file("770_PDF/" + nome)).entryList(QDir::Files);
            QCOMPARE(files.size(), 2);
            for (const QString &file : files) {
                // No file name may take more than 255 bytes in UTF-8, the limit of a name on
                // common file systems.
                QVERIFY2(file.toUtf8().size() <= 255, qPrintable(file));
                // Each file still begins with its folder's name, so the cut is the same for both.
                QVERIFY(file.startsWith(nome + "_"));
            }
        }
        // Each keeps its own key, and as much of its name as fits.
        QVERIFY(cartelle.first().endsWith("_10_Versione_0") ^
                cartelle.last().endsWith("_10_Versione_0"));
        QVERIFY(cartelle.first().endsWith("_11_Versione_0") ^
                cartelle.last().endsWith("_11_Versione_0"));
        // The name is cut no more than it needs to be: at least 225 bytes kept.
        QVERIFY(cartelle.first().toUtf8().size() >= 255 - 30);
    }

    void pdfsAndTheirFoldersAreTheOwnersOnly()
    {
        // The root folder is removed so that the print makes it anew.
        QVERIFY(QDir(m_env->folder.file("770_PDF")).removeRecursively());
        stampa(chiave, core::columns::ProspettoSX);
        // A PDF written before, readable by all, is written again owner-only.
        QVERIFY(QFile::setPermissions(pdf(cartella, "77017_ProspettoSX"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        stampa(chiave, core::columns::ProspettoSX);
        stampa(chiave);
        // Every bit of group and others; none may remain on the root, the declaration's folder or
        // either PDF.
        const QFile::Permissions altri = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        for (const QString &percorso :
             {m_env->folder.file("770_PDF"), m_env->folder.file("770_PDF/" + cartella),
              pdf(cartella, "77017_ProspettoSX"), pdf(cartella, "770Master")}) {
            QVERIFY2(QFile::exists(percorso), qPrintable(percorso));
            QCOMPARE(QFile::permissions(percorso) & altri, QFile::Permissions());
        }
    }

    // The box that says where the PDF is comes once the file is in place, the folder already
    // asked to open: whether a file manager takes it is not waited for.
    void theMessageSaysWhereThePdfIsOnceItIsWritten_data()
    {
        QTest::addColumn<bool>("apre");
        QTest::newRow("a file manager takes the folder") << true;
        QTest::newRow("none does") << false;
    }
    void theMessageSaysWhereThePdfIsOnceItIsWritten()
    {
        QFETCH(bool, apre);
        // Whether the scripted opener reports that a file manager took the folder.
        m_env->ui.folderOpens = apre;
        QStringList visti; // at each box: the PDF's place, whether it was there, folders opened
        // The probe init armed is kept and still called, so cleanup's check of blocked saves holds
        // here too.
        const auto altraPostazione = m_env->ui.duranteMessaggio;
        m_env->ui.duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            altraPostazione(m);
            // The path is what follows the box's first line.
            const QString percorso = m.text.section('\n', 1);
            // Each box records its path, whether the file was there (1 or 0) and how many folders
            // had been opened.
            visti << QStringLiteral("%1 %2 %3")
                         .arg(percorso)
                         .arg(QFile::exists(percorso))
                         .arg(m_env->ui.openedFolders.size());
        };
        m_env->ui.expectMessage("Il PDF è stato salvato in:\n" +
                                pdf(cartella, "77017_ProspettoSX"));
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), chiave,
                                  core::columns::ProspettoSX);
        // The "saved" box has style 64, not the 16 of a refusal.
        QCOMPARE(m_env->ui.messages.last().style, 64);
        m_env->ui.expectMessage("Il PDF è stato salvato in:\n" + pdf(cartella, "770Master"));
        printing::stampa770(m_env->folder.archivio(), testing::rapporti(), chiave);
        // At each box the file exists and its folder has already been asked to open, one at the
        // first box and two at the second, whatever the opener answered.
        QCOMPARE(visti, (QStringList{pdf(cartella, "77017_ProspettoSX") + " 1 1",
                                     pdf(cartella, "770Master") + " 1 2"}));
    }

    // The box that says where the PDF went shows a long path whole, no line end put into it: as
    // the clerk selects it all in the box and copies it, the path is the file's.
    void aLongPathCopiedFromTheBoxIsThePath()
    {
        // Sixty wide letters in the name make the path longer than 150 characters.
        testing::impostaTesta(chiave, "Denominazione", QString(60, 'W'));
        stampa(chiave, core::columns::ProspettoSX);
        const testing::ScriptedUi::Message messaggio = m_env->ui.messages.last();
        const QString percorso = messaggio.text.section('\n', 1);
        QVERIFY2(QFileInfo(percorso).isFile(), qPrintable(percorso));
        QVERIFY(percorso.size() > 150);
        // A real box built from the message's text and style, with no buttons given.
        platform::MessageBox box = platform::creaMessageBox(messaggio.text, messaggio.style, {});
        box.box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.box.get()));
        // The text sits in an editable field, so it can be selected and copied.
        auto *campo = box.box->findChild<QTextEdit *>("testoMessaggio");
        QVERIFY(campo && campo->isVisible());
        QTest::mouseClick(campo->viewport(), Qt::LeftButton);
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(campo, Qt::Key_C, Qt::ControlModifier);
        // Click, select all and copy: the clipboard holds the whole message unchanged, its path
        // without a line end put into it.
        QCOMPARE(QGuiApplication::clipboard()->text(), messaggio.text);
        // Shown whole on the screen, above the box's button, which Enter still presses.
        const QRect schermo = box.box->screen()->availableGeometry();
        QVERIFY(schermo.contains(box.box->frameGeometry()));
        // The field's bottom is above the first button's top.
        QVERIFY(campo->mapTo(box.box.get(), QPoint(0, campo->height())).y() <
                box.buttons.first()->mapTo(box.box.get(), QPoint(0, 0)).y());
        // Return, sent to the box, presses that first button.
        QTest::keyClick(box.box.get(), Qt::Key_Return);
        QCOMPARE(box.box->clickedButton(), box.buttons.first());
    }

    // A refused print leaves the PDF of an earlier print where the new one would have gone: the
    // refusal says so, naming the file, which is the earlier one still.
    void aRefusedPrintSaysThatThePdfThereIsAnEarlierOne_data()
    {
        QTest::addColumn<bool>("copia"); // the copy is refused, else the export fails
        QTest::newRow("the copy refused") << true;
        QTest::newRow("the export failed") << false;
    }
    void aRefusedPrintSaysThatThePdfThereIsAnEarlierOne()
    {
        QFETCH(bool, copia);
        // An earlier print leaves a PDF where the refused one would go.
        stampa(chiave, core::columns::ProspettoSV);
        const QString file = pdf(cartella, "77017_ProspettoSV");
        QFile letto(file);
        QVERIFY(letto.open(QIODevice::ReadOnly));
        const QByteArray prima = letto.readAll();
        letto.close();
        // The warning a refusal ends with when a PDF is already at the file's place.
        const QString avviso = "\n\nAttenzione: il PDF che si trova in\n" + file +
                               "\nè quello di una stampa precedente e non è stato aggiornato.";
        if (copia) {
            // The copy is refused by a column missing from the report table.
            core::db::exec(testing::rapporti().connection(),
                           "ALTER TABLE [770SVcomuni] DROP COLUMN [SV002014]");
            m_env->ui.expectMessage("Errore nella generazione della stampa 770SVCOMUNI! Chiamare "
                                    "assistenza tecnica!" +
                                    avviso);
        } else {
            // Without the template the export fails: the report's name, the warning, then the
            // preview offer declined.
            QVERIFY(QFile::remove(m_env->folder.file("REPORT/77017_SV.rpt")));
            m_env->ui.expectMessage("CRYSTAMPA = 770SVCOMUNI");
            m_env->ui.expectMessage(avviso);
            m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbNo);
        }
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), chiave,
                                  core::columns::ProspettoSV);
        // The warning ends the refusal's last box for a refused copy, and the box before the
        // preview offer for a failed export.
        QVERIFY(m_env->ui.messages
                    .at(copia ? m_env->ui.messages.size() - 1 : m_env->ui.messages.size() - 2)
                    .text.endsWith(avviso));
        QVERIFY(letto.open(QIODevice::ReadOnly));
        // The earlier PDF is untouched, byte for byte.
        QCOMPARE(letto.readAll(), prima);
        // Without an earlier PDF the refusal says nothing of one.
        QVERIFY(QFile::remove(file));
        if (copia) {
            m_env->ui.expectMessage("Errore nella generazione della stampa 770SVCOMUNI!");
        } else {
            m_env->ui.expectMessage("CRYSTAMPA = 770SVCOMUNI");
            // Without an earlier PDF a box beginning with 53 stands where the warning stood.
            m_env->ui.expectMessage("53 ");
            m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbNo);
        }
        printing::stampaProspetto(m_env->folder.archivio(), testing::rapporti(), chiave,
                                  core::columns::ProspettoSV);
        // The last box, or the last three, say nothing of an earlier PDF.
        for (const testing::ScriptedUi::Message &m :
             m_env->ui.messages.mid(m_env->ui.messages.size() - (copia ? 1 : 3)))
            QVERIFY2(!m.text.contains("Attenzione"), qPrintable(m.text));
    }

    // The front page's last group goes on the first page where it fits, its title never apart
    // from its fields: all on one page for a declaration of usual values, and with the longest
    // values on the page that holds its title.
    void theFrontPageKeepsItsLastGroupWhereItFits_data()
    {
        QTest::addColumn<bool>("lunga");
        QTest::newRow("usual values") << false;
        QTest::newRow("the longest values") << true;
    }
    void theFrontPageKeepsItsLastGroupWhereItFits()
    {
        QFETCH(bool, lunga);
        if (lunga)
            testing::compilaDichiarazioneLunga(chiave, 1);
        stampa(chiave);
        const QString nome = printing::cartellaDichiarazione(m_env->folder.archivio(), chiave);
        QList<testing::Pagina> frontespizio;
        // The pages of the front page are those with its title in their top 60 points.
        for (const testing::Pagina &pagina : testing::leggiPdf(pdf(nome, "770Master")))
            for (const testing::Parola &titolo : testing::trovaFrase(pagina, "Frontespizio"))
                if (titolo.y0 < 60)
                    frontespizio << pagina;
        QVERIFY(!frontespizio.isEmpty());
        // With usual values the front page fits on one page.
        if (!lunga)
            QCOMPARE(frontespizio.size(), 1);
        // The last group's title and fields must all be on the last front page, each once.
        const testing::Pagina &ultima = frontespizio.last();
        for (const char *testo :
             {"Visto di conformità", "Codice fiscale del responsabile del CAF",
              "Codice fiscale del CAF", "Codice fiscale del professionista", "Firma (per esteso)"})
            QVERIFY2(testing::trovaFrase(ultima, testo).size() == 1, testo);
    }

    // The desktop's opener, as the program calls it, runs by itself: the program goes on while
    // it is still running, and the answer is only whether it started.
    void theOpenerIsNotWaitedFor()
    {
        QTemporaryDir bin;
        QFile opener(bin.filePath("xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\ntouch \"$1/partito\"\n"
                     "while [ ! -e \"$1/via\" ]; do sleep 0.05; done\n"
                     "touch \"$1/finito\"\nexit 4\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        // Its folder is put first on PATH, so the program's call finds it before any other opener.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        const bool partito = platform::qtUserInterface().openFolder(bin.path());
        // PATH is restored at once, so only this call sees the script.
        qputenv("PATH", path);
        // The call answers true though the script ends with 4: it reports only that the opener
        // started.
        QVERIFY(partito);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bin.filePath("partito")), 60000);
        // It waits to be let go, and the program is already past it.
        QVERIFY(!QFile::exists(bin.filePath("finito")));
        QFile via(bin.filePath("via"));
        QVERIFY(via.open(QIODevice::WriteOnly));
        via.close();
        // Released, it runs to its end on its own.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bin.filePath("finito")), 60000);
    }

    void folderNames_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QVariant>("denominazione");
        QTest::addColumn<QString>("atteso");
        // An invalid value keeps the name the archive already holds.
        const QVariant comeArchivio;
        QTest::newRow("company") << qint32(AlfaPrimoInvio) << comeArchivio
                                 << "01234567890_ALFA COSTRUZIONI SRL_1_Versione_0";
        // A person's name is surname and first name, here with two blanks between them.
        QTest::newRow("person: surname and name")
            << qint32(Rossi) << comeArchivio << "RSSMRA80A01H501U_ROSSI  MARIO_3_Versione_0";
        // Double quotes become underscores while the apostrophe stays.
        QTest::newRow("apostrophe kept, quotes replaced")
            << qint32(Alba) << comeArchivio << "09876543210_L'ALBA _DEI FIORI_ SNC_5_Versione_0";
        QTest::newRow("percent replaced")
            << qint32(Sconto100) << comeArchivio << "03333333333_SCONTO 100_ SRL_6_Versione_0";
        QTest::newRow("accented letter kept")
            << qint32(Caffe) << comeArchivio << "08888888888_CAFFè NERO SRL_12_Versione_0";
        QTest::newRow("stars removed, separators replaced")
            << qint32(AxB) << QVariant("*A*/B\\C..") << "06666666666_A_B_C.._10_Versione_0";
        // The tab becomes an underscore: "..\t." gives ".._.".
        QTest::newRow("dots and control characters")
            << qint32(AxB) << QVariant("..\t.") << "06666666666_.._._10_Versione_0";
        // A key with no declaration gives empty fiscal code and name, its key, and version -1.
        QTest::newRow("missing key") << qint32(99) << comeArchivio << "__99_Versione_-1";
    }
    void folderNames()
    {
        QFETCH(qint32, key);
        QFETCH(QVariant, denominazione);
        QFETCH(QString, atteso);
        if (denominazione.isValid())
            testing::impostaTesta(key, "Denominazione", denominazione);
        QCOMPARE(printing::cartellaDichiarazione(m_env->folder.archivio(), key), atteso);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("kept") << "L'A.B-C_D 1"
                              << "L'A.B-C_D 1";
        QTest::newRow("separators") << "a/b\\c"
                                    << "a_b_c";
        // Each of the line end, colon, star, question mark, angle brackets, bar and double quote
        // becomes an underscore: six after z.
        QTest::newRow("control and symbols") << "x\ny:z*?<>|\""
                                             << "x_y_z______";
        // A name of one or two dots alone is refused as empty; three dots are kept.
        QTest::newRow("dot refused") << "."
                                     << "";
        QTest::newRow("dot dot refused") << ".."
                                         << "";
        QTest::newRow("three dots kept") << "..."
                                         << "...";
        QTest::newRow("empty") << ""
                               << "";
    }
    void safeNames()
    {
        QFETCH(QString, nome);
        QFETCH(QString, atteso);
        QCOMPARE(printing::nomeFileSicuro(nome), atteso);
    }

    void aFolderThatCannotBeCreatedStopsTheExport()
    {
        // A file stands where the PDF root folder should be.
        QDir(m_env->folder.path()).rmdir("770_PDF");
        QFile blocco(m_env->folder.file("770_PDF"));
        QVERIFY(blocco.open(QIODevice::WriteOnly));
        blocco.close();
        // The boxes in order: preparing the folders, the folder that cannot be made, and the
        // preview offer, declined.
        m_env->ui.expectMessage("predispongo indirizzi cartella report e pfd");
        m_env->ui.expectMessage("Impossibile creare la cartella");
        m_env->ui.expectMessage("Non riesco a generare il PDF. Vuoi comunque vedere l'anteprima? "
                                "(Potrai comunque salvarla come PDF)",
                                platform::vbNo);
        // The export answers false when the folder cannot be made.
        QVERIFY(
            !printing::esportaPDF(m_env->folder.archivio(), testing::rapporti(), chiave, "770SX"));
        // The second box begins with the code 75.
        QCOMPARE(m_env->ui.messages.at(1).text.left(3), QStringLiteral("75 "));
    }

    void aMissingTemplateIsReported()
    {
        // The SX template removed, the export stops at the report.
        QVERIFY(QFile::remove(m_env->folder.file("REPORT/77017_SX.rpt")));
        m_env->ui.expectMessage("CRYSTAMPA = 770SX");
        m_env->ui.expectMessage("53 ");
        m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbNo);
        QVERIFY(
            !printing::esportaPDF(m_env->folder.archivio(), testing::rapporti(), chiave, "770SX"));
        // No file is written in the declaration's folder.
        QVERIFY(QDir(m_env->folder.file("770_PDF/" + cartella)).isEmpty());
    }

    void aFailedExportOffersThePreviewOfTheWholeDeclaration()
    {
        stampa(chiave);
        // Something that is no file stands where the PDF goes.
        QVERIFY(QFile::remove(pdf(cartella, "770Master")));
        QVERIFY(QDir().mkpath(pdf(cartella, "770Master")));
        // Exporting, the write that fails, then the preview offer answered Yes.
        m_env->ui.expectMessage("esporto il report");
        m_env->ui.expectMessage("Impossibile scrivere");
        m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbYes);
        int pagine = 0;
        QString report;
        // The modal must be the viewer, and its report's name and page count are kept.
        m_env->ui.expectModal([&](QWidget *form) {
            QCOMPARE(form->objectName(), QStringLiteral("Viewer"));
            report = static_cast<printing::Viewer *>(form)->nomeReport();
            pagine = static_cast<printing::Viewer *>(form)->documento()->pageCount();
        });
        QVERIFY(!printing::esportaPDF(m_env->folder.archivio(), testing::rapporti(), chiave,
                                      "770Master"));
        // The preview of the whole declaration is the 770Completo report, with all 13 pages.
        QCOMPARE(report, QStringLiteral("770Completo"));
        QCOMPARE(pagine,
                 pagineFrontespizio + 4 * 2 + 2 * paginePerModulo(core::columns::ProspettoSY));
    }

    void aReportOutsideTheMapIsRefused()
    {
        // A name whose letters do not match a report of the map is refused by name.
        m_env->ui.expectMessage("Report richiesto (770stERARIO) inesistente!");
        QVERIFY(!printing::esportaPDF(m_env->folder.archivio(), testing::rapporti(), chiave,
                                      "770stERARIO"));
        // Only that box is shown: nothing else is attempted.
        QCOMPARE(m_env->ui.messages.size(), 1);
        QCOMPARE(m_env->ui.messages.first().style, 16);
    }
};

TELVARO_TEST(TestStampa770)
#include "tst_stampa770.moc"

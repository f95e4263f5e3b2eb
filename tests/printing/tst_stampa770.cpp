#include "attese.h"
#include "pdfparole.h"

#include "lib/dichiarazione_compilata.h"
#include "ambiente.h"

#include "lib/fixture_archive.h"
#include "printing/reporttemplate.h"
#include "printing/stampa770.h"
#include "printing/viewer.h"
#include "register/frmscelta770.h"
#include "register/registro.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "shell/globals.h"
#include "shell/mainwindow.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testing::fixture;

namespace {

// The declaration printed: the second sending of a company, two modules of every prospetto.
constexpr qint32 chiave = AlfaSecondoInvio;
const QString cartella = QStringLiteral("01234567890_ALFA COSTRUZIONI SRL_2_Versione_1");
const QStringList intestazione{"01234567890", "ALFA", "COSTRUZIONI", "SRL"};

struct Prospetto
{
    int indice;
    const char *radice;
};

// The cells of a module that the page shows in its grid, and those it shows as labelled fields.
QStringList celleGriglia(int prospetto)
{
    if (prospetto == columns::ProspettoSX)
        return columns::sxStoredCells();
    if (prospetto == columns::ProspettoSY)
        return columns::syCells();
    QStringList celle;
    for (int line = columns::firstLine(prospetto); line <= columns::lastLine(prospetto); ++line)
        for (int column : columns::storedLineColumns(prospetto))
            celle << columns::cell(columns::letters(prospetto), line, column);
    return celle;
}

int contaRighe(const QString &tabella)
{
    return db::scalar(shell::cnStampe(), "SELECT COUNT(*) FROM [" + tabella + "]").toInt();
}

} // namespace

class TestStampa770 : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testing::AmbienteStampa> m_env;

    QString pdf(const QString &nomeCartella, const QString &radice) const
    {
        return m_env->folder.file("770_PDF/" + nomeCartella + "/" + nomeCartella + "_" + radice +
                                  ".pdf");
    }

    // Every page of one module: the firm's heading, the module, each cell's value at its row and
    // column (and the header cells beside their labels).
    void verificaModulo(const testing::Pagina &pagina, int prospetto, int modulo)
    {
        const QString testo = testing::testoPagina(pagina);
        for (const QString &parola : intestazione)
            QVERIFY2(!testing::trova(pagina, parola).isEmpty(), qPrintable(parola));
        QVERIFY(testing::accanto(pagina, "Invio", "1"));
        QVERIFY2(testo.contains(QStringLiteral("Modulo n. %1").arg(modulo)), qPrintable(testo));
        for (const QString &cella : celleGriglia(prospetto)) {
            const QString atteso =
                testing::formaItaliana(cella, testing::valoreCella(cella, modulo));
            const QString riga = cella.left(2) + QString::number(cella.mid(2, 3).toInt());
            QVERIFY2(testing::nellaCella(pagina, riga, cella.mid(5).toInt(), atteso),
                     qPrintable(cella + " " + atteso));
        }
        const QStringList testata = columns::headerCells(prospetto);
        if (prospetto <= columns::ProspettoSV) {
            for (const QString &cella : testata) {
                if (prospetto == columns::ProspettoSTRegioni && cella.endsWith("002"))
                    continue; // the Regioni page carries the fiscal code only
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
        m_env = std::make_unique<testing::AmbienteStampa>();
        testing::compilaDichiarazione(chiave, 2);
    }

    void cleanup()
    {
        QVERIFY2(m_env->ui.allConsumed(), qPrintable(m_env->ui.pendingDescription()));
        m_env.reset();
    }

    void eachProspettoPrintsEveryValueAtItsRowAndColumn_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<QString>("radice");
        QTest::newRow("ST Erario") << 0 << "77017_ProspettoSTErario";
        QTest::newRow("ST Regioni") << 1 << "77017_ProspettoSTRegioni";
        QTest::newRow("SV") << 2 << "77017_ProspettoSV";
        QTest::newRow("SX") << 3 << "77017_ProspettoSX";
        QTest::newRow("SY") << 4 << "77017_ProspettoSY";
    }
    void eachProspettoPrintsEveryValueAtItsRowAndColumn()
    {
        QFETCH(int, indice);
        QFETCH(QString, radice);
        stampe::stampaProspetto(chiave, indice);
        QCOMPARE(m_env->ui.openedFolders, QStringList{m_env->folder.file("770_PDF") + "/"});
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, radice));
        QCOMPARE(pagine.size(), 2); // one page per module
        for (int modulo = 1; modulo <= 2; ++modulo)
            verificaModulo(pagine.at(modulo - 1), indice, modulo);
        // Only that prospetto and the heading's front page were refreshed.
        QCOMPARE(contaRighe(columns::declarationTable(indice)), 2);
        QCOMPARE(contaRighe("770Testa"), 1);
        QCOMPARE(contaRighe(columns::declarationTable((indice + 1) % 5)), 0);
    }

    void theWholeDeclarationHoldsTheFrontPageAndEveryModule()
    {
        stampe::stampa770(chiave);
        QCOMPARE(m_env->ui.openedFolders.size(), 1);
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, "770Master"));
        QCOMPARE(pagine.size(), 1 + 5 * 2);
        // The front page: every column beside its label.
        const testing::Pagina &frontespizio = pagine.first();
        const report::Template modello =
            report::readTemplate(m_env->folder.file("REPORT/77017_Frontespizio.rpt"));
        int campi = 0;
        for (const report::Field &campo : modello.sections.front().blocks.front().fields) {
            if (campo.column.isEmpty())
                continue;
            ++campi;
            QString atteso = testing::valoreTesta(campo.column).toString();
            if (campo.column == "CodFiscDichiarante" || campo.column == "Denominazione")
                atteso = campo.column == "Denominazione" ? "ALFA COSTRUZIONI SRL" : "01234567890";
            else if (campo.column == "NumInvio")
                atteso = "1";
            else if (campo.column == "Tipodit")
                atteso = "S";
            else if (campo.column == "Cognome" || campo.column == "Nome")
                continue; // a company has none
            else if (campo.kind == report::Kind::Date)
                atteso = atteso.left(2) + '/' + atteso.mid(2, 2) + '/' + atteso.mid(4);
            QVERIFY2(testing::accanto(frontespizio, campo.label, atteso),
                     qPrintable(campo.column + " " + atteso));
        }
        QCOMPARE(campi, columns::testaRead().size() - 1); // all but the key
        for (int prospetto = 0; prospetto < 5; ++prospetto)
            for (int modulo = 1; modulo <= 2; ++modulo)
                verificaModulo(pagine.at(1 + prospetto * 2 + modulo - 1), prospetto, modulo);
    }

    void aFailedCopyStopsThePrint()
    {
        // An earlier print left another declaration's rows in the report tables.
        stampe::stampa770(AlfaPrimoInvio);
        m_env->ui.openedFolders.clear();
        QCOMPARE(contaRighe("770SX"), 3);
        // The report table of SV lacks a column of the main table.
        db::exec(shell::cnStampe(), "ALTER TABLE [770SVcomuni] DROP COLUMN [SV002014]");

        m_env->ui.expectMessage("Errore nella generazione della stampa 770SVCOMUNI! Chiamare "
                                "assistenza tecnica!");
        stampe::stampa770(chiave);
        QCOMPARE(m_env->ui.messages.last().style, 16);
        QVERIFY(!QDir(m_env->folder.file("770_PDF/" + cartella)).exists());
        QVERIFY(m_env->ui.openedFolders.isEmpty());
        // The failed table holds no rows of either declaration; the later ones were not touched.
        QCOMPARE(contaRighe("770SVcomuni"), 0);
        QCOMPARE(db::scalar(shell::cnStampe(), "SELECT MIN([Key770]) FROM [770SX]").toInt(),
                 int(AlfaPrimoInvio));

        m_env->ui.expectMessage("Errore nella generazione della stampa 770SVCOMUNI!");
        stampe::stampaProspetto(chiave, columns::ProspettoSV);
        QVERIFY(!QDir(m_env->folder.file("770_PDF/" + cartella)).exists());
        QVERIFY(m_env->ui.openedFolders.isEmpty());
    }

    void aProspettoCarriesTheHeadingOfItsOwnFirm()
    {
        stampe::stampa770(Rossi);
        stampe::stampaProspetto(chiave, columns::ProspettoSX);
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(cartella, "77017_ProspettoSX"));
        QVERIFY(!pagine.isEmpty());
        QVERIFY(!testing::trova(pagine.first(), "01234567890").isEmpty());
        QVERIFY(testing::trova(pagine.first(), "ROSSI").isEmpty());
    }

    void anEmptyProspettoStillGivesItsPdf()
    {
        stampe::stampaProspetto(Bianchi, columns::ProspettoSV);
        const QString nome = "BNCNNA75B41F205X_BIANCHI ANNA_4_Versione_0";
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf(nome, "77017_ProspettoSV"));
        QCOMPARE(pagine.size(), 1);
        QVERIFY(testing::testoPagina(pagine.first()).contains("Nessun dato da stampare"));
        // Printing it again writes the same file.
        stampe::stampaProspetto(Bianchi, columns::ProspettoSV);
        QCOMPARE(QDir(m_env->folder.file("770_PDF/" + nome)).entryList(QDir::Files).size(), 1);
    }

    void folderNames_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QVariant>("denominazione");
        QTest::addColumn<QString>("atteso");
        const QVariant comeArchivio;
        QTest::newRow("company") << qint32(AlfaPrimoInvio) << comeArchivio
                                 << "01234567890_ALFA COSTRUZIONI SRL_1_Versione_0";
        QTest::newRow("person: surname and name")
            << qint32(Rossi) << comeArchivio << "RSSMRA80A01H501U_ROSSI  MARIO_3_Versione_0";
        QTest::newRow("apostrophe kept, quotes replaced")
            << qint32(Alba) << comeArchivio << "09876543210_L'ALBA _DEI FIORI_ SNC_5_Versione_0";
        QTest::newRow("percent replaced")
            << qint32(Sconto100) << comeArchivio << "03333333333_SCONTO 100_ SRL_6_Versione_0";
        QTest::newRow("accented letter kept")
            << qint32(Caffe) << comeArchivio << "08888888888_CAFFè NERO SRL_12_Versione_0";
        QTest::newRow("stars removed, separators replaced")
            << qint32(AxB) << QVariant("*A*/B\\C..") << "06666666666_A_B_C.._10_Versione_0";
        QTest::newRow("dots and control characters")
            << qint32(AxB) << QVariant("..\t.") << "06666666666_.._._10_Versione_0";
        QTest::newRow("missing key") << qint32(99) << comeArchivio << "__99_Versione_-1";
    }
    void folderNames()
    {
        QFETCH(qint32, key);
        QFETCH(QVariant, denominazione);
        QFETCH(QString, atteso);
        if (denominazione.isValid())
            testing::impostaTesta(key, "Denominazione", denominazione);
        QCOMPARE(stampe::cartellaDichiarazione(key), atteso);
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("kept") << "L'A.B-C_D 1"
                              << "L'A.B-C_D 1";
        QTest::newRow("separators") << "a/b\\c"
                                    << "a_b_c";
        QTest::newRow("control and symbols") << "x\ny:z*?<>|\""
                                             << "x_y_z______";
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
        QCOMPARE(stampe::nomeFileSicuro(nome), atteso);
    }

    void aFolderThatCannotBeCreatedStopsTheExport()
    {
        // A file stands where the PDF root folder should be.
        QDir(m_env->folder.path()).rmdir("770_PDF");
        QFile blocco(m_env->folder.file("770_PDF"));
        QVERIFY(blocco.open(QIODevice::WriteOnly));
        blocco.close();
        stampe::setNomeReport("770SX");
        m_env->ui.expectMessage("predispongo indirizzi cartella report e pfd");
        m_env->ui.expectMessage("Impossibile creare la cartella");
        m_env->ui.expectMessage("Non riesco a generare il PDF. Vuoi comunque vedere l'anteprima? "
                                "(Potrai comunque salvarla come PDF)",
                                platform::vbNo);
        QVERIFY(!stampe::esportaPDF(chiave));
        QCOMPARE(m_env->ui.messages.at(1).text.left(3), QStringLiteral("75 "));
    }

    void aMissingTemplateIsReported()
    {
        QVERIFY(QFile::remove(m_env->folder.file("REPORT/77017_SX.rpt")));
        stampe::setNomeReport("770SX");
        m_env->ui.expectMessage("CRYSTAMPA = 770SX");
        m_env->ui.expectMessage("53 ");
        m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbNo);
        QVERIFY(!stampe::esportaPDF(chiave));
        QVERIFY(QDir(m_env->folder.file("770_PDF/" + cartella)).isEmpty());
    }

    void aFailedExportOffersThePreviewOfTheWholeDeclaration()
    {
        stampe::stampa770(chiave);
        // Something that is no file stands where the PDF goes.
        QVERIFY(QFile::remove(pdf(cartella, "770Master")));
        QVERIFY(QDir().mkpath(pdf(cartella, "770Master")));
        stampe::setNomeReport("770Master");
        m_env->ui.expectMessage("esporto il report");
        m_env->ui.expectMessage("Impossibile scrivere");
        m_env->ui.expectMessage("Non riesco a generare il PDF", platform::vbYes);
        int pagine = 0;
        m_env->ui.expectModal([&](QWidget *form) {
            QCOMPARE(form->objectName(), QStringLiteral("Viewer"));
            pagine = static_cast<stampe::Viewer *>(form)->documento()->pageCount();
        });
        QVERIFY(!stampe::esportaPDF(chiave));
        QCOMPARE(stampe::nomeReport(), QStringLiteral("770Completo"));
        QCOMPARE(pagine, 11);
    }

    void aReportOutsideTheMapIsRefused()
    {
        stampe::setNomeReport("770stERARIO");
        m_env->ui.expectMessage("Report richiesto (770stERARIO) inesistente!");
        QVERIFY(!stampe::esportaPDF(chiave));
        QCOMPARE(m_env->ui.messages.size(), 1);
        QCOMPARE(m_env->ui.messages.first().style, 16);
    }

    void theRegisterButtonsPrintTheSelectedDeclaration()
    {
        QVERIFY(registro::mostraScelta770());
        registro::frmScelta770 *form = registro::scelta770();
        auto *k770 = form->findChild<QLineEdit *>("k770");
        // Nothing selected: no print, no message, no folder.
        k770->clear();
        for (const char *bottone : {"cmdStampa(0)", "cmdStampa(4)", "SSC_Stampa770"})
            QTest::mouseClick(form->findChild<QPushButton *>(bottone), Qt::LeftButton);
        QVERIFY(m_env->ui.openedFolders.isEmpty());
        QVERIFY(!QDir(m_env->folder.file("770_PDF")).exists() ||
                QDir(m_env->folder.file("770_PDF")).isEmpty());

        k770->setText(QString::number(chiave));
        QTest::mouseClick(form->findChild<QPushButton *>("cmdStampa(3)"), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf(cartella, "77017_ProspettoSX")));
        QTest::mouseClick(form->findChild<QPushButton *>("SSC_Stampa770"), Qt::LeftButton);
        QVERIFY(QFile::exists(pdf(cartella, "770Master")));
        QCOMPARE(m_env->ui.openedFolders.size(), 2);
        delete form;
        shell::scaricaMenuGenerale();
    }
};

TELVARO_TEST(TestStampa770)
#include "tst_stampa770.moc"

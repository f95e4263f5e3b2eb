/*
 * Checks printing::Viewer and the helpers around it against a fixture archive: init writes three
 * lines for company Gamma and rebuilds the Versame list from them, so every test reads the same
 * data. The tests open the viewer by report name and compare its window, zoom and text. They also
 * render a list template straight to PDF to measure its layout, and drive the modal dialog and the
 * printer. Expected messages and dialogs are queued on m_env->ui before the call that raises them,
 * and cleanup fails if any was never raised.
 */
#include "lib/rapportiprova.h"
#include "pdfparole.h"

#include "ambiente.h"

#include "core/database.h"
#include "core/sql.h"
#include "lib/fixture_archive.h"
#include "printing/reportrenderer.h"
#include "printing/reporttemplate.h"
#include "printing/stampa770.h"
#include "printing/versame.h"
#include "printing/viewer.h"
#include "support/testregistry.h"

#include <QLayout>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfView>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testing::fixture;

namespace {

// Joins every page's text with line breaks, then simplified() turns each run of whitespace into
// one space, so a heading or total line can be matched even where the PDF splits it across lines.
QString testo(QPdfDocument *documento)
{
    QString tutto;
    for (int i = 0; i < documento->pageCount(); ++i)
        tutto += documento->getAllText(i).text() + '\n';
    return tutto.simplified();
}

} // namespace

class TestViewer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testing::AmbienteStampa> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<testing::AmbienteStampa>();
        testing::inserisciModuli("770STerario", Gamma, {1});
        testing::inserisciModuli("770SVcomuni", Gamma, {1});
        // Field 7 carries the amount paid. By month, 02/2016 holds only 1040 at 100, and 06/2016
        // holds 1001 at 1234.5 plus 3848 at 10, giving 100,00 and 1.244,50, with a grand total of
        // 1.344,50. By code the groups total 1.234,50, 100,00 and 10,00.
        testing::scriviRiga(m_env->folder.archivio(), "770STerario", Gamma, 1, 2,
                            {{"1", "062016"}, {"11", "1001"}, {"7", 1234.5}});
        testing::scriviRiga(m_env->folder.archivio(), "770STerario", Gamma, 1, 3,
                            {{"1", "022016"}, {"11", "1040"}, {"7", 100}});
        testing::scriviRiga(m_env->folder.archivio(), "770SVcomuni", Gamma, 1, 2,
                            {{"1", "062016"}, {"11", "3848"}, {"7", 10}});
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), Gamma));
    }

    void cleanup()
    {
        QVERIFY2(m_env->ui.allConsumed(), qPrintable(m_env->ui.pendingDescription()));
        m_env.reset();
    }

    void showsTheListInItsOrder_data()
    {
        // Each row gives the report name, the group headings in their required order, and each
        // group's paid total followed by the grand total.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("gruppi");
        QTest::addColumn<QStringList>("totali");
        QTest::newRow("by month") << "ElencoxMese"
                                  << QStringList{"Mese di riferimento: 02/2016",
                                                 "Mese di riferimento: 06/2016"}
                                  << QStringList{"100,00", "1.244,50", "1.344,50"};
        // Given in capitals: the by-code list must be found whatever the letter case of its name.
        QTest::newRow("by tax code, any letter case")
            << "ELENCOXCODI"
            << QStringList{"Codice tributo: 1001", "Codice tributo: 1040", "Codice tributo: 3848"}
            << QStringList{"1.234,50", "100,00", "10,00", "1.344,50"};
    }
    void showsTheListInItsOrder()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, gruppi);
        QFETCH(QStringList, totali);
        printing::Viewer viewer(nome, testing::rapporti());
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Stampe di Ketrel"));
        QCOMPARE(viewer.vista()->zoomFactor(), 1.2);
        QCOMPARE(viewer.documento()->pageCount(), 1);
        const QString t = testo(viewer.documento());
        QVERIFY2(t.contains("Ditta: GAMMA SRL"), qPrintable(t));
        qsizetype dove = 0;
        for (const QString &gruppo : gruppi) {
            // Searching from the previous match makes the check order-sensitive, because indexOf
            // returns -1 when the text is missing or only appears earlier, and -1 fails qui >=
            // dove.
            const qsizetype qui = t.indexOf(gruppo, dove);
            QVERIFY2(qui >= dove, qPrintable(gruppo + " in " + t));
            dove = qui;
        }
        // The amounts paid of each group, then of the whole list (the other totals are 0).
        dove = 0;
        for (qsizetype i = 0; i < totali.size(); ++i) {
            // Only the last entry is labelled as the grand total; for "100,00" in the by-month row
            // this builds "Totale 0,00 0,00 100,00 0,00".
            const QString riga = (i + 1 < totali.size() ? "Totale " : "Totale generale ") +
                                 QStringLiteral("0,00 0,00 ") + totali.at(i) + " 0,00";
            const qsizetype qui = t.indexOf(riga, dove);
            QVERIFY2(qui >= dove, qPrintable(riga + " in " + t));
            dove = qui;
        }
    }

    void theListTakesTheWidthOfItsLandscapePage()
    {
        const printing::report::Template modello =
            printing::report::readTemplate(m_env->folder.file("REPORT/ElencoVersMe.rpt"));
        QTemporaryDir cartella;
        QFile pdf(cartella.filePath("elenco.pdf"));
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        printing::report::writePdf(modello, testing::rapporti(), pdf);
        pdf.close();
        const QList<testing::Pagina> pagine = testing::leggiPdf(pdf.fileName());
        QCOMPARE(pagine.size(), 1);
        // The caption of the last column, "Data versamento", ends near the right margin of the
        // page (842 points wide) and keeps its size.
        const QList<testing::Parola> parole = testing::trova(pagine.first(), "versamento");
        QCOMPARE(parole.size(), 1);
        // A right edge past 700 points on the 842-point page rules out a template laid out for a
        // narrower page, and a box taller than 6.5 points shows the caption was not shrunk to fit.
        QVERIFY2(parole.first().x1 > 700, qPrintable(QString::number(parole.first().x1)));
        QVERIFY2(parole.first().y1 - parole.first().y0 > 6.5,
                 qPrintable(QString::number(parole.first().y1 - parole.first().y0)));
    }

    void anotherNameShowsNothing()
    {
        // Queued before the constructor, which raises it on a name it has no report for.
        m_env->ui.expectMessage("Nessun report da visualizzare");
        printing::Viewer viewer("770Master", testing::rapporti());
        QCOMPARE(m_env->ui.messages.first().style, 16);
        QCOMPARE(viewer.documento()->pageCount(), 0);
    }

    void theViewerFillsTheWindow()
    {
        printing::Viewer viewer("ElencoxMese", testing::rapporti());
        viewer.resize(640, 480);
        viewer.layout()->activate();
        QCOMPARE(viewer.findChild<QWidget *>("CrViewer1")->geometry(), viewer.rect());
    }

    // The viewer is modal: "Chiudi", or Escape wherever the focus is, gives the register back.
    void closesWithChiudiOrEscape_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Chiudi") << false;
        QTest::newRow("Escape on the pages") << true;
    }
    void closesWithChiudiOrEscape()
    {
        QFETCH(bool, escape);
        // The callback runs while the dialog is shown and must close it; mostraViewer returns once
        // it is closed.
        m_env->ui.expectModalShown({[escape](QWidget *form) {
            auto *chiudi = form->findChild<QPushButton *>("cmdChiudi");
            QVERIFY(chiudi && chiudi->isVisible());
            QCOMPARE(chiudi->text(), QStringLiteral("Chiudi"));
            if (escape) {
                auto *vista = form->findChild<QPdfView *>("vista");
                // Focus goes to the page view first, so Escape is tested from a child widget and
                // not only from the dialog itself.
                vista->setFocus();
                QTest::keyClick(vista, Qt::Key_Escape);
            } else {
                QTest::mouseClick(chiudi, Qt::LeftButton);
            }
        }});
        printing::mostraViewer("ElencoxMese", testing::rapporti());
    }

    void printsEveryPage()
    {
        // Copies company AlfaPrimoInvio's SX modules and front page, which 770Completo then draws
        // as one front page and three module pages.
        QVERIFY(printing::copiaPerStampa(m_env->folder.archivio(), testing::rapporti(),
                                         AlfaPrimoInvio, "770SX"));
        QVERIFY(printing::copiaPerStampa(m_env->folder.archivio(), testing::rapporti(),
                                         AlfaPrimoInvio, "770TESTA"));
        printing::Viewer viewer("770Completo", testing::rapporti());
        QCOMPARE(viewer.documento()->pageCount(), 1 + 3); // the front page, three SX modules
        QTemporaryDir cartella;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(cartella.filePath("stampa.pdf"));
        // Printing to a PDF file lets the pages actually sent be read back and counted.
        QVERIFY(viewer.stampa(printer));
        QCOMPARE(testing::leggiPdf(cartella.filePath("stampa.pdf")).size(), 1 + 3);
    }
};

TELVARO_TEST(TestViewer)
#include "tst_viewer.moc"

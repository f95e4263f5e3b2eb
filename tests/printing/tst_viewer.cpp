#include "pdfparole.h"

#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "platform/scripted_ui.h"
#include "printing/stampa770.h"
#include "printing/versame.h"
#include "printing/viewer.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "support/testregistry.h"

#include <QLayout>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfView>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testing::fixture;

namespace {

void riga(const QString &tabella, int modulo, int line, const QString &periodo,
          const QString &codice, double versato)
{
    const QString p = tabella == "770SVcomuni" ? "SV" : "ST";
    const QString l = QStringLiteral("%1").arg(line, 3, 10, QLatin1Char('0'));
    db::exec(shell::cnArchivio(),
             "UPDATE [" + tabella + "] SET [" + p + l + "001] = ?, [" + p + l + "011] = ?, [" + p
                 + l + "007] = ? WHERE [Key770] = ? AND [Modulo] = ?",
             {periodo, codice, versato, int(Gamma), modulo});
}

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
    std::unique_ptr<platform::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;

private slots:
    void init()
    {
        m_ui = std::make_unique<platform::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::creaArchivioDiProva();
        testing::inserisciModuli("770STerario", Gamma, {1});
        testing::inserisciModuli("770SVcomuni", Gamma, {1});
        riga("770STerario", 1, 2, "062016", "1001", 1234.5);
        riga("770STerario", 1, 3, "022016", "1040", 100);
        riga("770SVcomuni", 1, 2, "062016", "3848", 10);
        QVERIFY(stampe::rigeneraVersame(Gamma));
    }

    void cleanup()
    {
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    void showsTheListInItsOrder_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("gruppi");
        QTest::addColumn<QStringList>("totali");
        QTest::newRow("by month") << "ElencoxMese"
                                  << QStringList{"Mese di riferimento: 02/2016",
                                                 "Mese di riferimento: 06/2016"}
                                  << QStringList{"100,00", "1.244,50", "1.344,50"};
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
        stampe::setNomeReport(nome);
        stampe::Viewer viewer;
        QCOMPARE(viewer.windowTitle(), QStringLiteral("Stampe di Ketrel"));
        QCOMPARE(viewer.vista()->zoomFactor(), 1.2);
        QCOMPARE(viewer.documento()->pageCount(), 1);
        const QString t = testo(viewer.documento());
        QVERIFY2(t.contains("Ditta: GAMMA SRL"), qPrintable(t));
        qsizetype dove = 0;
        for (const QString &gruppo : gruppi) {
            const qsizetype qui = t.indexOf(gruppo, dove);
            QVERIFY2(qui >= dove, qPrintable(gruppo + " in " + t));
            dove = qui;
        }
        // The amounts paid of each group, then of the whole list (the other totals are 0).
        dove = 0;
        for (qsizetype i = 0; i < totali.size(); ++i) {
            const QString riga = (i + 1 < totali.size() ? "Totale " : "Totale generale ")
                                 + QStringLiteral("0,00 0,00 ") + totali.at(i) + " 0,00";
            const qsizetype qui = t.indexOf(riga, dove);
            QVERIFY2(qui >= dove, qPrintable(riga + " in " + t));
            dove = qui;
        }
    }

    void anotherNameShowsNothing()
    {
        stampe::setNomeReport("770Master");
        m_ui->expectMessage("Nessun report da visualizzare");
        stampe::Viewer viewer;
        QCOMPARE(m_ui->messages.first().style, 16);
        QCOMPARE(viewer.documento()->pageCount(), 0);
    }

    void theViewerFillsTheWindow()
    {
        stampe::setNomeReport("ElencoxMese");
        stampe::Viewer viewer;
        viewer.resize(640, 480);
        viewer.layout()->activate();
        QCOMPARE(viewer.findChild<QWidget *>("CrViewer1")->geometry(), viewer.rect());
    }

    void printsEveryPage()
    {
        stampe::setNomeReport("770Completo");
        QVERIFY(stampe::copiaPerStampa(AlfaPrimoInvio, "770SX"));
        QVERIFY(stampe::copiaPerStampa(AlfaPrimoInvio, "770TESTA"));
        stampe::Viewer viewer;
        QCOMPARE(viewer.documento()->pageCount(), 1 + 3); // the front page, three SX modules
        QTemporaryDir cartella;
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(cartella.filePath("stampa.pdf"));
        QVERIFY(viewer.stampa(printer));
        QCOMPARE(testing::leggiPdf(cartella.filePath("stampa.pdf")).size(), 4);
    }
};

TELVARO_TEST(TestViewer)
#include "tst_viewer.moc"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "lib/synthetic_archive.h"
#include "masterdata/ordinagriglia.h"
#include "registry/frmscelta770.h"
#include "registry/registro.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

// The archive that the test's program folder opened.
core::Archivio *aperto = nullptr;
core::Archivio &archivio()
{
    return *aperto;
}

} // namespace

// The register on an office's season: a few thousand declarations fill the list at once.
class TestRiempimento : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        QVERIFY(QFile::remove(m_folder->databasePath()));
        synthetic::generaArchivio(m_folder->databasePath(), dichiarazioni, 2017);
        m_folder->open();
        testing::apriRapporti(*m_folder);
        aperto = &m_folder->archivio();
        testing::fornitureOgniTreDichiarazioni(dichiarazioni);
        // One firm that a search finds alone.
        core::exec(archivio(), "UPDATE [770Testa] SET [Denominazione] = 'ZETA UNICA SRL' "
                               "WHERE [Key770] = (SELECT MAX([Key770]) FROM [770Testa])");
    }

    void cleanupTestCase()
    {
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
    }

    void cleanup() { delete registry::scelta770(); }

    // How fast it fills is measured by bench/bench_riempimento, not here.
    void fillsAGeneratedArchive()
    {
        QVERIFY(registry::mostraScelta770(
            archivio(), testing::rapporti())); // the form fills its list while it loads
        registry::frmScelta770 *form = registry::scelta770();
        const QAbstractItemModel *model = form->findChild<QTableView *>("grid770")->model();
        const int righe = model->rowCount();
        QVERIFY(righe >= dichiarazioni); // a few firms send twice
        QCOMPARE(form->findChild<QLabel *>("lbCont")->text(),
                 QStringLiteral("Trovate %1 dichiarazioni").arg(righe));
        // By name as the grid sort orders it; the same name in key order.
        for (int r = 1; r < righe; ++r) {
            const int ordine = masterdata::confrontaCelle(
                masterdata::chiaveCella(model->index(r - 1, 4).data().toString(), 0),
                masterdata::chiaveCella(model->index(r, 4).data().toString(), 0));
            QVERIFY2(ordine < 0 || (ordine == 0 && model->index(r - 1, 1).data().toInt() <
                                                       model->index(r, 1).data().toInt()),
                     qPrintable(model->index(r, 4).data().toString()));
        }
    }

    void aRefillDrawsTheListOnce()
    {
        registry::frmScelta770 *form = registry::mostraScelta770(archivio(), testing::rapporti());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *grid = form->findChild<QTableView *>("grid770");
        QScrollBar *barra = grid->verticalScrollBar();
        QVERIFY(barra->isVisible());
        const int righe = grid->model()->rowCount();
        const QImage aperta = grid->grab().toImage();
        Disegni disegni(grid, righe);

        QTest::mouseClick(form->findChild<QPushButton *>("cmdTutti"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(disegni.quanti, 1);
        QVERIFY(barra->isVisible());
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        QCOMPARE(grid->grab().toImage(), aperta); // as the list that the form opened with

        // A list that fits loses its scroll bar.
        auto *txtSearch = form->findChild<QLineEdit *>("txtSearch");
        QTest::mouseClick(txtSearch, Qt::LeftButton);
        QTest::keyClicks(txtSearch, "zeta unica");
        QTest::mouseClick(form->findChild<QPushButton *>("cmdSearch"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QStringLiteral("ZETA UNICA SRL"));
        QVERIFY(!barra->isVisible());
        QCOMPARE(grid->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    }

    // A refill shows the list as the register showed it when it opened: whatever was selected,
    // scrolled or listed before it, nothing of it is left in sight.
    void aRefillShowsTheListAsItOpened()
    {
        registry::frmScelta770 *form = registry::mostraScelta770(archivio(), testing::rapporti());
        QVERIFY(QTest::qWaitForWindowExposed(form));
        auto *grid = form->findChild<QTableView *>("grid770");
        // As drawn into the window, not drawn again for the test.
        auto inVista = [form, grid] {
            QCoreApplication::processEvents();
            return form->screen()
                ->grabWindow(form->winId())
                .toImage()
                .copy(QRect(grid->mapTo(form, QPoint(0, 0)), grid->size()));
        };
        const QImage aperta = inVista();
        auto *tutti = form->findChild<QPushButton *>("cmdTutti");

        grid->verticalScrollBar()->setValue(1500);
        const QModelIndex lontana = grid->model()->index(1503, 4);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(lontana).center());
        QVERIFY(grid->selectionModel()->isRowSelected(lontana.row()));
        QTest::mouseClick(tutti, Qt::LeftButton);
        QCOMPARE(inVista(), aperta);

        auto *txtSearch = form->findChild<QLineEdit *>("txtSearch");
        for (const char *testo : {"zeta unica", "nessuna ditta"}) {
            QTest::mouseClick(txtSearch, Qt::LeftButton);
            QTest::keyClick(txtSearch, Qt::Key_A, Qt::ControlModifier); // typed over
            QTest::keyClicks(txtSearch, testo);
            QCOMPARE(txtSearch->text(), QString::fromLatin1(testo));
            QTest::mouseClick(form->findChild<QPushButton *>("cmdSearch"), Qt::LeftButton);
            QCOMPARE(grid->model()->rowCount(), 1);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(0, 4)).center());
            QTest::mouseClick(tutti, Qt::LeftButton);
            QCOMPARE(inVista(), aperta);
        }
    }

private:
    // Counts the times a list is drawn complete (while it fills, it is drawn now and then).
    struct Disegni : QObject
    {
        Disegni(QTableView *grid, int righe)
            : m_grid(grid)
            , m_righe(righe)
        {
            grid->viewport()->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            quanti += event->type() == QEvent::Paint && m_grid->model()->rowCount() == m_righe;
            return false;
        }
        int quanti = 0;

    private:
        QTableView *m_grid;
        int m_righe;
    };

    static constexpr int dichiarazioni = 3000;
    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST(TestRiempimento)
#include "tst_riempimento.moc"

#include "core/database.h"
#include "core/db.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "registry/frmscelta770.h"
#include "registry/registro.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>

// The register on an office's season: a few thousand declarations fill the list at once.
class TestRiempimento : public QObject
{
    Q_OBJECT

private slots:
    // How fast it fills is measured by bench/bench_riempimento, not here.
    void fillsAGeneratedArchive()
    {
        testing::ScriptedUi ui;
        testing::ProgramFolder folder;
        QVERIFY(QFile::remove(folder.databasePath()));
        const int dichiarazioni = 3000;
        synthetic::generaArchivio(folder.databasePath(), dichiarazioni, 2017);
        folder.open();
        testing::fornitureOgniTreDichiarazioni(dichiarazioni);

        QVERIFY(registry::mostraScelta770()); // the form fills its list while it loads
        registry::frmScelta770 *form = registry::scelta770();
        const int righe = form->findChild<QTableView *>("grid770")->model()->rowCount();
        QVERIFY(righe >= dichiarazioni); // a few firms send twice
        QCOMPARE(form->findChild<QLabel *>("lbCont")->text(),
                 QStringLiteral("Trovate %1 dichiarazioni").arg(righe));
        delete form;
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

TELVARO_TEST(TestRiempimento)
#include "tst_riempimento.moc"

/*
 * Checks the form shown by mostraPercgene that chooses the folder of the data archive and stores
 * it in config.dat. For the whole case HOME points at a temporary folder, so the standard folder
 * lies under it; init removes that folder and makes a fresh ScriptedUi, with a probe that records
 * any box during which another workstation could not save. Each test builds a ProgramFolder, opens
 * its archive and reports, and scripts the modal form with expectModal, whose callback chooses a
 * folder or Standard, expects the boxes and presses the buttons. After mostraPercgene returns, the
 * test compares config.dat byte for byte, whether the program is ending and whether the archive is
 * still open. cleanup checks every box was consumed and nothing was blocked, then closes the
 * reports and the archive.
 */
#include "app/percgene.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/archivio.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "masterdata/aperturaarchivio.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"

#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using testing::ScriptedUi;

namespace {

// A file that cannot be opened reads back as an empty array, so a missing config.dat compares as
// empty.
QByteArray leggi(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Truncate replaces the whole file. A failed QVERIFY here returns from this helper only, and QTest
// marks the test failed.
void scrivi(const QString &path, const QByteArray &contenuto)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contenuto);
}

// qFatal stops the run when no child has the name, so callers use the pointer without a null
// check; names such as "inmod(1)" are the object names as they stand.
template <typename T> T *control(QWidget *form, const char *name)
{
    T *found = form->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Clicks `folder` in the folder tree, opened down to it and scrolled into sight.
void scegli(QWidget *form, const QString &folder)
{
    auto *tree = control<QTreeView>(form, "Dir1");
    auto *model = static_cast<QFileSystemModel *>(tree->model());
    testing::utente::clicca(tree, model->index(folder));
    // The folder counts as chosen only if the tree's current index ends on exactly that path.
    QCOMPARE(model->filePath(tree->currentIndex()), folder);
}

void premi(QWidget *form, const char *name)
{
    // A real mouse click, so the button's clicked signal fires as it would for the user.
    QTest::mouseClick(control<QPushButton>(form, name), Qt::LeftButton);
}

void spunta(QWidget *form, const char *name)
{
    testing::utente::spunta(control<QRadioButton>(form, name));
}

} // namespace

class tst_datafolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    // HOME as it was before the case, written back in cleanupTestCase.
    QByteArray m_previousHome;
    // Held by pointer so init can replace it and cleanup can destroy it before the databases
    // close.
    std::unique_ptr<ScriptedUi> m_ui;
    QStringList m_bloccati; // boxes during which another workstation could not save

private slots:
    void initTestCase()
    {
        // The standard folder lies under the home folder: a home of the test's own.
        m_previousHome = qgetenv("HOME");
        // encodeName gives the path in the local 8-bit encoding that environment variables take.
        qputenv("HOME", QFile::encodeName(m_home.path()));
    }
    void cleanupTestCase() { qputenv("HOME", m_previousHome); }

    void init()
    {
        // Removes the standard folder a previous test may have made, so each test starts without
        // it unless it creates one.
        QDir(app::cartellaStandard()).removeRecursively();
        m_ui.reset(); // one that a failed cleanup left goes first
        m_ui = std::make_unique<ScriptedUi>();
        // While any box of the form waits for the clerk, another workstation saves at once in
        // the archive that is open (a config.dat changed behind the program names another).
        m_bloccati.clear();
        // The probe fills m_bloccati with each box during which the other workstation's save
        // failed.
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
    }

    void cleanup()
    {
        // The checks run before the ScriptedUi is reset, which would otherwise discard what is
        // left to consume.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        // Any entry means a box of the form held the archive so another workstation could not
        // save.
        QCOMPARE(m_bloccati, QStringList());
        m_ui.reset();
        testing::rapporti().chiudi();
        core::chiudiDatabase(testing::archivio());
    }

    void standardFolderIsUnderHome()
    {
        // With a home of /h the standard folder is /h/TelvaroA17/TelvaroDAT.
        QCOMPARE(app::cartellaStandard(), m_home.path() + "/TelvaroA17/TelvaroDAT");
    }

    // The stored folder is kept when "Mem. percorso" is pressed at once, whichever it is.
    void storingAtOnceKeepsTheFolder_data()
    {
        QTest::addColumn<bool>("standard");
        QTest::newRow("a folder of one's own opens on Personalizzato") << false;
        QTest::newRow("the standard folder opens on Standard") << true;
    }
    // In the standard row the stored line is "  <standard>/\r\n" with a trailing slash; pressing
    // "Mem. percorso" at once keeps the folder but writes it back through cleanPath, as "
    // <standard>\r\n". In the other row the stored folder is the ProgramFolder's own.
    void storingAtOnceKeepsTheFolder()
    {
        QFETCH(bool, standard);
        testing::ProgramFolder folder;
        QString stored = folder.dataFolder();
        if (standard) {
            stored = app::cartellaStandard();
            QVERIFY(QDir().mkpath(stored));
            core::schema::createEmptyDatabase(stored + "/TelvaroDB.mdb",
                                              core::schema::Database::Main);
            scrivi(folder.file("config.dat"), ("  " + stored + "/\r\n").toUtf8());
        }
        folder.open();
        testing::apriRapporti(folder);
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            QCOMPARE(form->windowTitle(), QStringLiteral("Telvaro/2017 semplificato del "
                                                         "22/05/2017 --> Configurazione path "
                                                         "dbase"));
            // inmod(1) is the Standard choice and inmod(2) the folder of one's own; the folder
            // tree is shown only with the second.
            QCOMPARE(control<QRadioButton>(form, "inmod(1)")->isChecked(), standard);
            QCOMPARE(control<QRadioButton>(form, "inmod(2)")->isChecked(), !standard);
            QCOMPARE(control<QTreeView>(form, "Dir1")->isVisible(), !standard);
            QCOMPARE(control<QListWidget>(form, "File1")->item(0)->text(),
                     QStringLiteral("TelvaroDB.mdb"));
            ui.expectMessage("Non hai cambiato la Configurazione iniziale!\rContinui a lavorare "
                             "sullo stesso database");
            // An unchanged folder gives a box and leaves the form open; only Rientra closes it.
            premi(form, "SSC_MemorizzaPath");
            QVERIFY(form->isVisible());
            premi(form, "SSC_Rientra");
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QCOMPARE(ui.messages.last().style, 48);
        QCOMPARE(leggi(folder.file("config.dat")),
                 ("  " + QDir::cleanPath(stored) + "\r\n").toUtf8());
        // Nothing changed, so the archive stays open and the program goes on.
        QVERIFY(folder.archivio().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Storing a folder that holds a main archive asks for a restart: the program is set to end,
    // the archive and reports close, and config.dat names the new folder.
    void anotherFolderEndsAndOpensNextTime()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        QTemporaryDir altra;
        core::schema::createEmptyDatabase(altra.filePath("TelvaroDB.mdb"),
                                          core::schema::Database::Main);
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            scegli(form, altra.path());
            QCOMPARE(control<QListWidget>(form, "File1")->count(), 1);
            ui.expectMessage("Hai cambiato la Configurazione !\rSe vuoi rendere operativo il "
                             "nuovo percorso dati devi ripartire");
            premi(form, "SSC_MemorizzaPath");
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QVERIFY(platform::programEnding());
        QCOMPARE(leggi(folder.file("config.dat")), ("  " + altra.path() + "\r\n").toUtf8());
        QVERIFY(!folder.archivio().aperto());
        QVERIFY(!testing::rapporti().aperto());

        // apriArchivio stands for the next start: it must open the archive from the folder now in
        // config.dat.
        masterdata::apriArchivio(folder.archivio()); // the next start
        QCOMPARE(core::percorsoDatabase(), altra.filePath("TelvaroDB.mdb"));
        QVERIFY(folder.archivio().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // Another folder clicked in the tree is stored by "Mem. percorso" only: "Rientra" and the
    // window's close button leave config.dat and the open archive as they were.
    void leavingAfterChoosing_data()
    {
        QTest::addColumn<QString>("via");
        QTest::newRow("Mem. percorso") << "SSC_MemorizzaPath";
        QTest::newRow("Rientra") << "SSC_Rientra";
        QTest::newRow("the window's close") << "close";
    }
    // Only "Mem. percorso" changes config.dat, ends the program and closes the archive; the other
    // two roads close the form and keep the archive on its first path.
    void leavingAfterChoosing()
    {
        QFETCH(QString, via);
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const QByteArray prima = leggi(folder.file("config.dat"));
        QTemporaryDir altra;
        core::schema::createEmptyDatabase(altra.filePath("TelvaroDB.mdb"),
                                          core::schema::Database::Main);
        // On the storing road the callback returns as soon as the button is pressed, without
        // checking the form, since the program is ending.
        const bool memorizza = via == "SSC_MemorizzaPath";
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            scegli(form, altra.path());
            if (memorizza) {
                ui.expectMessage("Hai cambiato la Configurazione !");
                premi(form, "SSC_MemorizzaPath");
                return;
            }
            // close() sends the same close event as the window's close button.
            if (via == "close")
                QVERIFY(form->close());
            else
                premi(form, qPrintable(via));
            QVERIFY(!form->isVisible());
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QCOMPARE(leggi(folder.file("config.dat")),
                 memorizza ? ("  " + altra.path() + "\r\n").toUtf8() : prima);
        QCOMPARE(platform::programEnding(), memorizza);
        QCOMPARE(folder.archivio().aperto(), !memorizza);
        // The archive in use must still be the folder's own database.
        if (!memorizza)
            QCOMPARE(core::percorsoDatabase(), folder.databasePath());
    }

    // A folder whose archive the next start could not open is refused with the reason before
    // anything is stored: config.dat stays, the program goes on, and the next start opens the
    // archive it opened before.
    void aFolderWithoutAnArchiveIsRefused_data()
    {
        // The rows give an empty folder, a folder with only the printouts' archive, a text file
        // named TelvaroDB.mdb and a printouts' archive under that name. The first two report a
        // missing archive, the last two a file that cannot be used, with the reason after the
        // bracket.
        QTest::addColumn<QString>("contenuto"); // what the folder holds
        QTest::addColumn<QString>("motivo");
        QTest::newRow("nothing") << ""
                                 << "non contiene l'archivio TelvaroDB.mdb.";
        QTest::newRow("only the printouts' archive") << "Rap770.mdb"
                                                     << "non contiene l'archivio TelvaroDB.mdb.";
        QTest::newRow("a file that is no archive") << "testo"
                                                   << "non si può usare (";
        QTest::newRow("the printouts' archive under the name") << "rapporti"
                                                               << "non si può usare (";
    }
    void aFolderWithoutAnArchiveIsRefused()
    {
        QFETCH(QString, contenuto);
        QFETCH(QString, motivo);
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const QByteArray prima = leggi(folder.file("config.dat"));
        QTemporaryDir altra;
        const QString database = altra.filePath("TelvaroDB.mdb");
        // The "nothing" row matches no branch and leaves the folder empty.
        if (contenuto == "Rap770.mdb")
            core::schema::createEmptyDatabase(altra.filePath("Rap770.mdb"),
                                              core::schema::Database::Report);
        else if (contenuto == "testo")
            scrivi(database, "non un archivio\r\n");
        else if (contenuto == "rapporti")
            core::schema::createEmptyDatabase(database, core::schema::Database::Report);
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            scegli(form, altra.path());
            ui.expectMessage("Percorso non memorizzato: ");
            premi(form, "SSC_MemorizzaPath");
            // The refusal keeps the form open; Rientra then closes it without storing.
            QVERIFY(form->isVisible());
            premi(form, "SSC_Rientra");
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        // The refusal box names both the reason and the refused folder, with this exact style
        // value.
        QVERIFY(ui.messages.last().text.contains(motivo));
        QVERIFY(ui.messages.last().text.contains(altra.path()));
        QCOMPARE(ui.messages.last().style, 48);
        QCOMPARE(leggi(folder.file("config.dat")), prima);
        QVERIFY(!platform::programEnding());
        QVERIFY(folder.archivio().aperto());
        // The archive is closed first so apriArchivio opens it as a fresh start would, reading the
        // unchanged config.dat.
        core::chiudiDatabase(folder.archivio());
        QVERIFY(masterdata::apriArchivio(folder.archivio())); // the next start
        QCOMPARE(core::percorsoDatabase(), folder.databasePath());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // init removed the standard folder, so choosing Standard must be refused with a box naming it,
    // and the form stays open with config.dat untouched.
    void standardFolderMissingKeepsTheForm()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const QByteArray prima = leggi(folder.file("config.dat"));
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            spunta(form, "inmod(1)");
            QVERIFY(!control<QTreeView>(form, "Dir1")->isVisible());
            // "Standard" says which folder it is.
            QCOMPARE(control<QLabel>(form, "lbStandard")->text(),
                     "(" + app::cartellaStandard() + ")");
            ui.expectMessage("Percorso non memorizzato: la cartella Standard, " +
                             app::cartellaStandard() +
                             ", non esiste.\r\nScegli la cartella che contiene l'archivio "
                             "TelvaroDB.mdb.");
            premi(form, "SSC_MemorizzaPath");
            QVERIFY(form->isVisible());
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QCOMPARE(leggi(folder.file("config.dat")), prima);
        QVERIFY(folder.archivio().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // With the standard folder present and holding a main archive, choosing Standard stores its
    // path without a trailing slash and ends the program.
    void standardChosenWritesTheStandardFolder()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        QVERIFY(QDir().mkpath(app::cartellaStandard()));
        core::schema::createEmptyDatabase(app::cartellaStandard() + "/TelvaroDB.mdb",
                                          core::schema::Database::Main);
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            spunta(form, "inmod(1)");
            ui.expectMessage("Hai cambiato la Configurazione !");
            premi(form, "SSC_MemorizzaPath");
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QVERIFY(platform::programEnding());
        QCOMPARE(leggi(folder.file("config.dat")),
                 ("  " + app::cartellaStandard() + "\r\n").toUtf8());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A stored folder that is missing is never replaced by one the user did not choose.
    void missingStoredFolderIsNotReplaced()
    {
        // config.dat names a folder that does not exist: the label shows that path, the tree
        // selects nothing in its place, and storing is refused.
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const QString manca = folder.file("non-esiste");
        const QByteArray prima = ("  " + manca + "\r\n").toUtf8();
        scrivi(folder.file("config.dat"), prima);
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            QCOMPARE(control<QLabel>(form, "LabPath")->text(), manca);
            QVERIFY(!control<QTreeView>(form, "Dir1")->currentIndex().isValid());
            ui.expectMessage("Percorso non memorizzato: la cartella " + manca + " non esiste.");
            premi(form, "SSC_MemorizzaPath");
            QVERIFY(form->isVisible());
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QCOMPARE(leggi(folder.file("config.dat")), prima);
        QVERIFY(folder.archivio().aperto());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // QFileSystemModel fills its rows on a background thread, so the stored folder's row moves as
    // siblings arrive; the test waits until every sibling is read and the current row is still in
    // view.
    void treeShowsTheStoredFolderOnceLoaded()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        // Many folders before it: once they are read, its row lies far below where it first was.
        for (int i = 0; i < 80; ++i)
            QVERIFY(QDir(folder.path()).mkdir(QString("a%1").arg(i, 2, 10, QChar('0'))));
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            auto *tree = control<QTreeView>(form, "Dir1");
            const auto *model = static_cast<QFileSystemModel *>(tree->model());
            QCOMPARE(model->filePath(tree->currentIndex()), folder.dataFolder());
            QTRY_COMPARE(
                model->rowCount(tree->currentIndex().parent()),
                int(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size()));
            QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }

    // A long stored path neither widens the form off the screen nor pushes its buttons away.
    void longPathKeepsTheFormOnTheScreen()
    {
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const QString lungo = folder.file(QString("cartella-dal-nome-lungo/").repeated(60) + "x");
        scrivi(folder.file("config.dat"), ("  " + lungo + "\r\n").toUtf8());
        ScriptedUi &ui = *m_ui;
        ui.expectModal([&](QWidget *form) {
            const QRect schermo = form->screen()->availableGeometry();
            // The form must fit the screen's available width, and its minimum size hint must not
            // exceed 1024 pixels.
            QVERIFY2(form->width() <= schermo.width(), qPrintable(QString::number(form->width())));
            QVERIFY(form->minimumSizeHint().width() <= 1024);
            for (const char *name : {"SSC_MemorizzaPath", "SSC_Rientra"}) {
                auto *button = control<QPushButton>(form, name);
                // Both buttons must lie wholly inside the form, and the label must still hold the
                // whole path.
                QVERIFY(form->rect().contains(button->geometry()));
            }
            QCOMPARE(control<QLabel>(form, "LabPath")->text(), lungo);
        });
        app::mostraPercgene(folder.archivio(), testing::rapporti());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
    }
};

// The test class is declared in this .cpp with Q_OBJECT, so its moc output is included just below.
TELVARO_TEST(tst_datafolder)
#include "tst_percgene.moc"

#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/scritturaimpostazioni.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <functional>

// A named pipe where the program expects a file of its folder is refused at once, by name: read
// as a file it would hold the program for ever before any window appears.
class tst_fileregolari : public QObject
{
    Q_OBJECT

private slots:
    void aNamedPipeIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("config.dat") << "config.dat";
        QTest::newRow("the shipped report database") << "Rap770.mdb";
        QTest::newRow("the archive") << "TelvaroDB.mdb";
        QTest::newRow("the settings file, written") << "impostazioni.ini";
    }
    void aNamedPipeIsRefusedAtOnce()
    {
        QFETCH(QString, nome);
        QTemporaryDir cartella;
        core::setPercorsoProgramma(cartella.path());
        const QString file = cartella.filePath(nome);
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        const std::function<void()> leggi = [&] {
            if (nome == "config.dat")
                core::leggiConfigurazione();
            else if (nome == "Rap770.mdb")
                core::copiaRapporti(file, cartella.filePath("Rap770stampe.mdb"));
            else if (nome == "TelvaroDB.mdb")
                core::db::Connection().open(file, {}, true);
            else
                core::scriviImpostazioni(file, {{"installazione/id", "x"}});
        };
        // The copy of the report database says it in boxes; the others throw.
        testing::ScriptedUi ui;
        if (nome == "Rap770.mdb") {
            ui.expectMessage("Non ho copiato " + file);
            ui.expectMessage(file + " non è un file regolare");
        }
        QString detto;
        try {
            leggi();
        } catch (const core::errors::AppError &error) {
            detto = error.description();
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        if (!ui.messages.isEmpty())
            detto = ui.messages.last().text;
        QVERIFY2(detto.contains(file + " non è un file regolare"), qPrintable(detto));
        QVERIFY(!QFile::exists(cartella.filePath("Rap770stampe.mdb")));
    }
};

TELVARO_TEST_GUILESS(tst_fileregolari)
#include "tst_fileregolari.moc"

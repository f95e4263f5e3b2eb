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
// as a file it would hold the program for ever before any window appears. (The printouts' copy of
// their shipped database: tests/printing.)
class tst_fileregolari : public QObject
{
    Q_OBJECT

private slots:
    void aNamedPipeIsRefusedAtOnce_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("config.dat") << "config.dat";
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
            else if (nome == "TelvaroDB.mdb")
                core::db::Connection().open(file, {}, true);
            else
                core::scriviImpostazioni(file, {{"installazione/id", "x"}});
        };
        testing::ScriptedUi ui;
        QString detto;
        try {
            leggi();
        } catch (const core::errors::AppError &error) {
            detto = error.description();
        }
        QVERIFY(ui.messages.isEmpty());
        QVERIFY2(detto.contains(file + " non è un file regolare"), qPrintable(detto));
    }
};

TELVARO_TEST_GUILESS(tst_fileregolari)
#include "tst_fileregolari.moc"

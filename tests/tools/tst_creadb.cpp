#include "core/database.h"
#include "core/sql.h"
#include "core/schema.h"
#include "support/ripetizioni.h"
#include "support/testregistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <filesystem>

#include <sys/stat.h>

namespace {

const QString kCreadb = QStringLiteral(TELVARO_BINARY_DIR "/creadb");

// A list of `count` made-up municipalities in the shape of the shipped one: large enough that
// loading it takes a while, so that kills land in every phase of the creation.
QString scriviComuni(const QString &folder, int count)
{
    QJsonArray elenco;
    for (int i = 1; i <= count; ++i) {
        elenco.append(QJsonObject{
            {"nome", QStringLiteral("COMUNE %1").arg(i)},
            {"codice", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
            {"sigla", "ZZ"},
            {"codiceCatastale", QStringLiteral("Z%1").arg(i % 1000, 3, 10, QLatin1Char('0'))},
            {"cap", QJsonArray{QStringLiteral("%1").arg(10000 + i, 5, 10, QLatin1Char('0'))}},
            {"regione", QJsonObject{{"codice", "01"}}},
        });
    }
    const QString path = QDir(folder).filePath("comuni.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(elenco).toJson(QJsonDocument::Compact));
    return path;
}

QByteArray sha256(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

int creadb(const QStringList &arguments)
{
    QProcess process;
    process.start(kCreadb, arguments);
    process.waitForFinished(120000);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// The municipalities of the archive at `path` when the program opens it; -1 when it does not.
int comuniAperti(const QString &path)
{
    int numero = -1;
    try {
        core::db::Connection archivio;
        archivio.open(path, core::schema::mainTables());
        numero = core::db::scalar(archivio, "SELECT COUNT(*) FROM [comuni]").toInt();
    } catch (const std::exception &) {
    }
    return numero;
}

} // namespace

class tst_creadb : public QObject
{
    Q_OBJECT

private slots:
    void killedAtAnyMomentLeavesNoArchiveOrAWholeOne()
    {
        QTemporaryDir dir;
        const int count = 2000;
        const QString json = scriviComuni(dir.path(), count);
        const QString path = dir.filePath("TelvaroDB.mdb");

        // How long a whole creation takes here, so that the kills spread over all of it.
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(creadb({"main", path, "--comuni", json}), 0);
        const qint64 durata = qMax<qint64>(timer.elapsed(), 20);
        QCOMPARE(comuniAperti(path), count);
        QFile::remove(path);

        int interi = 0;
        int nessuno = 0;
        // Up to 50 kills, as many as a minute allows here (a loaded machine makes fewer).
        const int kills = testing::ripetiEntro(60000, 5, 50, [&](int) {
            QProcess process;
            process.start(kCreadb, {"main", path, "--comuni", json});
            QVERIFY(process.waitForStarted());
            QThread::msleep(QRandomGenerator::global()->bounded(int(durata * 6 / 5) + 1));
            process.kill();
            process.waitForFinished();
            if (!QFileInfo::exists(path)) {
                ++nessuno;
                return;
            }
            QCOMPARE(comuniAperti(path), count);
            ++interi;
            QFile::remove(path);
        });
        qInfo("%d kills: %d left no archive, %d a whole one", kills, nessuno, interi);

        // What the killed runs left beside the archive goes with the next run; what a live
        // process holds, an old or foreign name and a link stay.
        const QString vivo = dir.filePath(
            QStringLiteral(".TelvaroDB.mdb.%1.abc123").arg(QCoreApplication::applicationPid()));
        QProcess finito; // a run that is gone, as a kill leaves it
        finito.start("sleep", {"0.1"});
        QVERIFY(finito.waitForStarted());
        const qint64 numero = finito.processId();
        QVERIFY(finito.waitForFinished());
        const QString morto = dir.filePath(QStringLiteral(".TelvaroDB.mdb.%1.Zz09aB").arg(numero));
        const QStringList estranei{vivo, vivo + "-journal", dir.filePath(".TelvaroDB.mdb.abc123"),
                                   dir.filePath(".TelvaroDB.mdb.x.abc123"),
                                   dir.filePath(".Altro.mdb.1.abc123")};
        for (const QString &estraneo : estranei + QStringList{morto, morto + "-journal"}) {
            QFile file(estraneo);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString collegamento = dir.filePath(".TelvaroDB.mdb.999999999.abc123");
        QVERIFY(QFile::link(vivo, collegamento));
        QCOMPARE(creadb({"main", path, "--comuni", json}), 0);
        QStringList attesi = estranei + QStringList{collegamento, path, json};
        for (QString &atteso : attesi)
            atteso = QFileInfo(atteso).fileName();
        attesi.sort();
        QStringList rimasti = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        rimasti.sort();
        QCOMPARE(rimasti, attesi);
        // Nor is any folder in which a killed run made its archive new.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void newArchiveAndItsFolderAreTheOwnersOnly()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("TelvaroDAT");
        const QString path = folder + "/TelvaroDB.mdb";
        QCOMPARE(creadb({"main", path}), 0);
        using std::filesystem::perms;
        QCOMPARE(std::filesystem::status(path.toStdString()).permissions(),
                 perms::owner_read | perms::owner_write);
        QCOMPARE(std::filesystem::status(folder.toStdString()).permissions(), perms::owner_all);
    }

    void municipalitiesAreCheckedAgainstTheirHash()
    {
        QTemporaryDir dir;
        const QString json = scriviComuni(dir.path(), 5);
        const QString path = dir.filePath("TelvaroDB.mdb");
        QByteArray altra = sha256(json);
        altra[0] = altra[0] == '0' ? '1' : '0';
        QCOMPARE(creadb({"main", path, "--comuni", json, "--comuni-sha256", altra}), 1);
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(creadb({"main", path, "--comuni", json, "--comuni-sha256", sha256(json)}), 0);
        QCOMPARE(comuniAperti(path), 5);
    }

    // A named pipe given as the list is refused at once, by name, and leaves no archive.
    void municipalitiesFromANamedPipeAreRefused()
    {
        QTemporaryDir dir;
        const QString tubo = dir.filePath("tubo.json");
        QCOMPARE(::mkfifo(QFile::encodeName(tubo).constData(), 0600), 0);
        const QString path = dir.filePath("TelvaroDB.mdb");
        QProcess process;
        process.start(kCreadb, {"main", path, "--comuni", tubo});
        QVERIFY(process.waitForFinished(120000));
        QCOMPARE(process.exitCode(), 1);
        const QString errori = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(errori.contains(tubo + " non è un file regolare"), qPrintable(errori));
        QVERIFY(!QFileInfo::exists(path));
    }
};

TELVARO_TEST(tst_creadb)
#include "tst_creadb.moc"

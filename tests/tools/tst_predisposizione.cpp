#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Lays out `folder` as scripts/run does, with the tools of this build. The folder's archive is
// made beforehand, so that nothing is generated or fetched.
bool predisponi(const QString &folder)
{
    QDir().mkpath(folder + "/TelvaroDAT");
    QFile archive(folder + "/TelvaroDAT/TelvaroDB.mdb");
    if (!archive.exists() && (!archive.open(QIODevice::WriteOnly) || archive.write("x") != 1))
        return false;
    archive.close();
    QProcess shell;
    shell.start("/bin/bash",
                {"-c", "source \"$0/scripts/common.sh\" && lay_out_program_folder \"$1\" \"$2\"",
                 TELVARO_SOURCE_DIR, TELVARO_BINARY_DIR, folder});
    if (!shell.waitForFinished(120000) || shell.exitStatus() != QProcess::NormalExit ||
        shell.exitCode() != 0) {
        qWarning("%s", shell.readAllStandardError().constData());
        return false;
    }
    return true;
}

QString password(const QString &folder)
{
    return QSettings(folder + "/impostazioni.ini", QSettings::IniFormat)
        .value("database/password")
        .toString();
}

} // namespace

// The set-up of a program folder (scripts/common.sh): the password that encrypts the folder's
// uploaded copy is its own, kept from its owner's eyes only, and never changed once there.
class tst_predisposizione : public QObject
{
    Q_OBJECT

private slots:
    void eachFolderDrawsItsOwnPassword()
    {
        QTemporaryDir root;
        const QString first = root.filePath("uno"), second = root.filePath("due");
        QVERIFY(predisponi(first));
        QVERIFY(predisponi(second));
        const QString drawn = password(first);
        QVERIFY2(drawn.size() >= 24, qPrintable(drawn));
        QVERIFY(password(second).size() >= 24);
        QVERIFY(drawn != password(second));
        QCOMPARE(QFile::permissions(first + "/impostazioni.ini"),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        // A second set-up keeps it: the copies already uploaded open with it.
        QVERIFY(predisponi(first));
        QCOMPARE(password(first), drawn);
    }

    void anExistingFolderKeepsItsPassword()
    {
        QTemporaryDir root;
        const QString folder = root.filePath("esistente");
        QDir().mkpath(folder);
        QFile settings(folder + "/impostazioni.ini");
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[database]\npassword=quella-di-prima\n");
        settings.close();
        QVERIFY(predisponi(folder));
        QCOMPARE(password(folder), QStringLiteral("quella-di-prima"));
    }
};

TELVARO_TEST(tst_predisposizione)
#include "tst_predisposizione.moc"

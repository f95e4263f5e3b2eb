#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

struct Esito
{
    int codice = -1;
    QString errori;
};

// Runs `programma` with a display or without one. A refusal comes before any build, so a run
// that does not end within a minute has started one: it is ended with all it started.
Esito esegui(const QString &programma, const QStringList &argomenti, bool display = true)
{
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.remove("WAYLAND_DISPLAY");
    if (display)
        ambiente.insert("DISPLAY", ":99");
    else
        ambiente.remove("DISPLAY");
    processo.setProcessEnvironment(ambiente);
    processo.setChildProcessModifier([] { ::setpgid(0, 0); });
    processo.start(programma, argomenti);
    Esito esito;
    if (!processo.waitForFinished(60000)) {
        ::kill(-pid_t(processo.processId()), SIGKILL);
        processo.waitForFinished();
        return esito;
    }
    if (processo.exitStatus() == QProcess::NormalExit)
        esito.codice = processo.exitCode();
    esito.errori = QString::fromUtf8(processo.readAllStandardError());
    return esito;
}

const QString kScripts = QStringLiteral(TELVARO_SOURCE_DIR "/scripts/");

} // namespace

// The scripts say why they refuse what they are given, before any long work.
class tst_script : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void runRefusesAtOnceSayingWhy_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("attesa");
        const QString nuova = m_dir.filePath("nuova");
        const auto row = [](const char *name, const QStringList &arguments, const QString &why) {
            QTest::newRow(name) << arguments << why;
        };
        const QString genera = "--genera takes a number of declarations from 1 to 32767";
        row("--genera of letters", {"--genera", "abc", nuova}, genera + ", not 'abc'");
        row("--genera below zero", {"--genera", "-5", nuova}, genera + ", not '-5'");
        row("--genera too large", {"--genera", "99999999999", nuova}, genera);
        row("--genera none", {"--genera", "0", nuova}, genera);
        row("--genera at the end", {nuova, "--genera"}, "--genera needs a value");
        row("--sito at the end", {nuova, "--sito"}, "--sito needs a value");
        row("--sito before another option", {"--sito", "--ftp", "ftp://x", nuova},
            "--sito needs a value");
        row("an unknown option", {nuova, "--gnera", "5"}, "unknown option --gnera");
        row("two folders", {nuova, "altra"}, "one program folder only");
        row("a quote in the site", {"--sito", "https://a\"b", nuova}, "Not a site address");
        row("a folder that is a file", {m_dir.filePath("file")}, "is a file, not a folder");
        row("a folder under a file", {m_dir.filePath("file/sotto")}, "is a file, not a folder");
    }
    void runRefusesAtOnceSayingWhy()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, attesa);
        QFile file(m_dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const Esito esito = esegui(kScripts + "run", argomenti);
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        QVERIFY2(!esito.errori.contains("usage:"), qPrintable(esito.errori));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("nuova")));
    }

    void runRefusesAFolderItCannotWrite()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        const QString chiusa = m_dir.filePath("chiusa");
        QVERIFY(QDir().mkpath(chiusa));
        QVERIFY(QFile::setPermissions(chiusa, QFile::ReadOwner | QFile::ExeOwner));
        const Esito esito = esegui(kScripts + "run", {chiusa + "/programma"});
        QFile::setPermissions(chiusa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains("cannot write into " + chiusa), qPrintable(esito.errori));
    }

    // A folder laid out inside the repository, as "scripts/run --genera 5 prova" does, with what
    // the program then writes there, shows nowhere in "git status"; no source file is ignored.
    void aProgramFolderInTheRepositoryIsIgnored()
    {
        const QDir sorgenti(QStringLiteral(TELVARO_SOURCE_DIR));
        if (!sorgenti.exists(".git"))
            QSKIP("not a git checkout");
        QTemporaryDir cartella(sorgenti.filePath("prova-XXXXXX"));
        QVERIFY(cartella.isValid());
        QProcess posa;
        posa.start("bash", {"-c",
                            "source \"$1/scripts/common.sh\" && "
                            "lay_out_program_folder \"$2\" \"$3\" 5",
                            "bash", sorgenti.path(), TELVARO_BINARY_DIR, cartella.path()});
        QVERIFY(posa.waitForFinished(120000));
        QVERIFY2(posa.exitCode() == 0, posa.readAllStandardError().constData());
        QVERIFY(QFileInfo::exists(cartella.filePath("TelvaroDAT/TelvaroDB.mdb")));
        // What the program writes at start and as it works.
        for (const char *nome :
             {"Rap770stampe.mdb", "Sito.txt", "SITOGET.TXT", "Aggiorna17.txt", "MESSAGGIO.txt",
              "TelvaroDAT/TelvaroDB.mdb-uso", "770_PDF/ALFA/770Master.pdf", "770S17/prova.text",
              "Salvo/TelvaroDB.mdb", "Aggiorna/CopiaDB770.zip"}) {
            QDir().mkpath(QFileInfo(cartella.filePath(nome)).path());
            QFile file(cartella.filePath(nome));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QProcess git;
        git.setWorkingDirectory(sorgenti.path());
        git.start("git", {"status", "--porcelain", "--untracked-files=all", "--",
                          QFileInfo(cartella.path()).fileName()});
        QVERIFY(git.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(git.readAllStandardOutput()), QString());
        git.start("git", {"ls-files", "--cached", "--ignored", "--exclude-standard"});
        QVERIFY(git.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(git.readAllStandardOutput()), QString());
    }

    void runWithoutADisplaySaysSoBeforeBuilding()
    {
        const QString cartella = m_dir.filePath("senzaschermo");
        const Esito esito = esegui(kScripts + "run", {cartella}, false);
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("No display to show the program on"),
                 qPrintable(esito.errori));
        QVERIFY(!QFileInfo::exists(cartella));
    }

    void fuzzRefusesRunsThatAreNoNumber_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::newRow("letters") << QStringList{"abc"};
        QTest::newRow("zero") << QStringList{"0"};
        QTest::newRow("below zero") << QStringList{"-3"};
        QTest::newRow("two numbers") << QStringList{"5", "6"};
    }
    void fuzzRefusesRunsThatAreNoNumber()
    {
        QFETCH(QStringList, argomenti);
        const Esito esito = esegui(kScripts + "fuzz", argomenti);
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains("RUNS is a number of inputs"), qPrintable(esito.errori));
    }

    // An unknown screen is refused with the names there are, by the script before it builds and
    // by the tool itself.
    void screenshotsRefuseAnUnknownScreen_data()
    {
        QTest::addColumn<QString>("programma");
        QTest::newRow("script") << kScripts + "screenshots";
        QTest::newRow("tool") << QStringLiteral(TELVARO_BINARY_DIR "/screenshots");
    }
    void screenshotsRefuseAnUnknownScreen()
    {
        QFETCH(QString, programma);
        const Esito esito = esegui(programma, {m_dir.filePath("foto"), "Percgene", "Nessuno"});
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains("no screen Nessuno; the screens are: "),
                 qPrintable(esito.errori));
        QVERIFY2(esito.errori.contains(" Percgene "), qPrintable(esito.errori));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("foto/Percgene.png")));
    }

    void screenshotsDrawTheDataFolderChooser()
    {
        const QString cartella = m_dir.filePath("foto");
        const Esito esito =
            esegui(QStringLiteral(TELVARO_BINARY_DIR "/screenshots"), {cartella, "Percgene"});
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        QVERIFY(!QImage(cartella + "/Percgene.png").isNull());
    }
};

TELVARO_TEST(tst_script)
#include "tst_script.moc"

/*
 * Checks that the helper scripts under scripts/ and the command-line tools of the build refuse bad
 * arguments, missing displays and unusable folders with a set exit status and a stated reason,
 * print their usage when asked, and make what they are asked for. Each case starts a child through
 * esegui, which turns the run into an Esito holding the exit code, standard error and standard
 * output. conFunzioni does the same for bash with scripts/common.sh loaded. All slots of one
 * tst_script share the temporary folder m_dir, so what one case leaves there (such as "file") is
 * seen by later cases. QtTest runs the slots in the order they are declared.
 */
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// The outcome of one child run, as the test slots compare it.
struct Esito
{
    // Stays -1 when the child crashed or was killed after the timeout, so a hung run never matches
    // an expected 0, 1 or 2.
    int codice = -1;
    QString errori;
    QString uscita;
};

// Runs `programma` with the display `display`, or without one when it is empty. A refusal comes
// before any build, so a run that does not end within a minute has started one: it is ended
// with all it started.
Esito esegui(const QString &programma, const QStringList &argomenti,
             const QString &display = QStringLiteral(":99"))
{
    // The child is started afresh on each call and never outlives it.
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Wayland is removed so that only DISPLAY decides which display the child sees; with it left
    // in place, a refusal for a missing display could be hidden by a Wayland session.
    ambiente.remove("WAYLAND_DISPLAY");
    if (!display.isEmpty())
        ambiente.insert("DISPLAY", display);
    else
        ambiente.remove("DISPLAY");
    // Every child gets the test's own environment, changed only in its display variables.
    processo.setProcessEnvironment(ambiente);
    // Runs in the child before exec: it leads a process group of its own, so the kill on a
    // negative pid below reaches whatever it started, such as a build, and not the test itself.
    processo.setChildProcessModifier([] { ::setpgid(0, 0); });
    processo.start(programma, argomenti);
    Esito esito;
    // After 60 seconds the whole group gets SIGKILL; the early return leaves codice at -1 and both
    // texts empty.
    if (!processo.waitForFinished(60000)) {
        ::kill(-pid_t(processo.processId()), SIGKILL);
        // Waits with no limit, now that the group has been killed, so that QProcess collects the
        // dead child.
        processo.waitForFinished();
        return esito;
    }
    // After a crash, exitCode is not an exit status, so codice keeps -1.
    if (processo.exitStatus() == QProcess::NormalExit)
        esito.codice = processo.exitCode();
    // Both streams are read only after the child ends; the tests take them as UTF-8 text.
    esito.errori = QString::fromUtf8(processo.readAllStandardError());
    esito.uscita = QString::fromUtf8(processo.readAllStandardOutput());
    return esito;
}

// Runs `comandi` in bash with the scripts' shared functions (scripts/common.sh) at hand.
Esito conFunzioni(const QString &comandi, const QStringList &argomenti = {})
{
    // In bash -c the word after the command is $0, so the source folder fills
    // "$0/scripts/common.sh" and the caller's arguments become $1, $2 and so on; a command of
    // "set_ini \"$1\" ..." thus reaches the first of them.
    return esegui("bash", QStringList{"-c", "source \"$0/scripts/common.sh\" && " + comandi,
                                      TELVARO_SOURCE_DIR} +
                              argomenti);
}

// The two literals join at compile time into the scripts folder of the source tree, ending in a
// slash so that a script name can be appended.
const QString kScripts = QStringLiteral(TELVARO_SOURCE_DIR "/scripts/");

} // namespace

// The scripts say why they refuse what they are given, before any long work.
class tst_script : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The folder "nuova" is never created here; the test checks that no refusal made it.
    void runRefusesAtOnceSayingWhy_data()
    {
        // argomenti is the whole command line given to scripts/run; attesa is a piece its standard
        // error must contain.
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("attesa");
        // A path inside m_dir whose absence after each run proves that nothing was laid out.
        const QString nuova = m_dir.filePath("nuova");
        // Fills one data row per case, to keep the table short.
        const auto row = [](const char *name, const QStringList &arguments, const QString &why) {
            QTest::newRow(name) << arguments << why;
        };
        // The allowed range is shared by the four --genera rows; only the first two also expect
        // the rejected text to be echoed back.
        const QString genera = "--genera takes a number of declarations from 1 to 32767";
        row("--genera of letters", {"--genera", "abc", nuova}, genera + ", not 'abc'");
        row("--genera below zero", {"--genera", "-5", nuova}, genera + ", not '-5'");
        // 99999999999 is far above 32767, and 0 below 1, so both fail the range check.
        row("--genera too large", {"--genera", "99999999999", nuova}, genera);
        row("--genera none", {"--genera", "0", nuova}, genera);
        // An option with nothing after it must be named as missing its value, not taken as an
        // unknown word.
        row("--genera at the end", {nuova, "--genera"}, "--genera needs a value");
        row("--sito at the end", {nuova, "--sito"}, "--sito needs a value");
        // A following word that begins with -- does not count as the value of --sito.
        row("--sito before another option", {"--sito", "--ftp", "ftp://x", nuova},
            "--sito needs a value");
        // A misspelt option is named as it was typed, while its value "5" is never read.
        row("an unknown option", {nuova, "--gnera", "5"}, "unknown option --gnera");
        row("two folders", {nuova, "altra"}, "one program folder only");
        // A double quote in the address is refused even though the scheme is right.
        row("a quote in the site", {"--sito", "https://a\"b", nuova}, "Not a site address");
        // The message names the site schemes the script accepts.
        row("a site without its scheme", {"--sito", "www.example.com", nuova},
            "Not a site address: www.example.com (it must begin with https:// or http://");
        row("an FTP address without its scheme", {"--ftp", "ftp.example.com", nuova},
            "Not a site address: ftp.example.com (it must begin with ftps:// or ftp://");
        // An address with an FTP scheme is refused as the web site.
        row("an FTP address as the site", {"--sito", "ftps://ftp.example.com", nuova},
            "Not a site address: ftps://ftp.example.com");
        // A scheme with no host after it is refused as well.
        row("a scheme without a host", {"--ftp", "ftps://", nuova}, "Not a site address");
        // The test body creates "file" in m_dir before each run, so this path is a regular file.
        row("a folder that is a file", {m_dir.filePath("file")}, "is a file, not a folder");
        // The parent of this path is that same regular file, so no folder can be made here.
        row("a folder under a file", {m_dir.filePath("file/sotto")}, "is a file, not a folder");
        // Its mode lets the superuser write, the folder itself does not.
        row("a folder under /proc", {"/proc/telvaro-prova"}, "cannot write into /proc");
        // The four rows that follow break the fiscal-code rule in different ways: 10 digits, a
        // blank inside 16 characters, 12 digits, and an empty string; each is echoed back in
        // quotes.
        const QString software = "--software is a fiscal code of 11 digits or of 16 letters and "
                                 "digits, not ";
        row("--software of 10 digits", {"--software", "0123456789", nuova},
            software + "'0123456789'");
        row("--software of 16 with a blank", {"--software", "RSSMRA80A01 501U", nuova},
            software + "'RSSMRA80A01 501U'");
        row("--software of 12 digits", {"--software", "012345678901", nuova},
            software + "'012345678901'");
        row("--software empty", {"--software", "", nuova}, software + "''");
    }
    // Every row must fail with exit status 2, give its reason on standard error without the usage
    // text, and leave "nuova" absent.
    void runRefusesAtOnceSayingWhy()
    {
        // Fetches this row's arguments and its expected message.
        QFETCH(QStringList, argomenti);
        QFETCH(QString, attesa);
        // Opening for writing creates "file" if it is missing, so the "file" rows always find a
        // regular file.
        QFile file(m_dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Runs with the default display ":99" of esegui.
        const Esito esito = esegui(kScripts + "run", argomenti);
        // Exit status 2 is what these scripts use for a refused command line.
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        QVERIFY2(!esito.errori.contains("usage:"), qPrintable(esito.errori));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("nuova")));
    }

    // A folder without write permission must be refused with exit status 2, naming the folder.
    void runRefusesAFolderItCannotWrite()
    {
        // Permission bits do not stop root, so the refusal cannot happen when the test runs as
        // root.
        if (::geteuid() == 0)
            QSKIP("the superuser writes into any folder");
        const QString chiusa = m_dir.filePath("chiusa");
        QVERIFY(QDir().mkpath(chiusa));
        // Read and search for the owner only: the folder can be entered but nothing can be made
        // inside it.
        QVERIFY(QFile::setPermissions(chiusa, QFile::ReadOwner | QFile::ExeOwner));
        // The target is a path below the closed folder, which the script would have to create.
        const Esito esito = esegui(kScripts + "run", {chiusa + "/programma"});
        // Write permission comes back before any check, so a failed QCOMPARE, which returns from
        // the slot, cannot leave m_dir with a folder it cannot delete.
        QFile::setPermissions(chiusa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains("cannot write into " + chiusa), qPrintable(esito.errori));
    }

    // A folder laid out inside the repository, as "scripts/run --genera 5 prova" does, with what
    // the program then writes there, shows nowhere in "git status"; no source file is ignored.
    void aProgramFolderInTheRepositoryIsIgnored()
    {
        // Stands for the repository whose git status is checked.
        const QDir sorgenti(QStringLiteral(TELVARO_SOURCE_DIR));
        // The check needs git metadata; a plain source tree has none to ask.
        if (!sorgenti.exists(".git"))
            QSKIP("not a git checkout");
        // The XXXXXX is replaced with a unique suffix, and the folder is removed with all its
        // contents when cartella goes out of scope.
        QTemporaryDir cartella(sorgenti.filePath("prova-XXXXXX"));
        // An invalid QTemporaryDir means the source tree itself cannot be written.
        QVERIFY(cartella.isValid());
        QProcess posa;
        // Here the word after the command is "bash", so it becomes $0, and the source folder,
        // build folder and target folder are $1, $2 and $3; the final 5 goes to
        // lay_out_program_folder as its third argument.
        posa.start("bash", {"-c",
                            "source \"$1/scripts/common.sh\" && "
                            "lay_out_program_folder \"$2\" \"$3\" 5",
                            "bash", sorgenti.path(), TELVARO_BINARY_DIR, cartella.path()});
        // Laying out the folder may build, hence the two-minute limit.
        QVERIFY(posa.waitForFinished(120000));
        QVERIFY2(posa.exitCode() == 0, posa.readAllStandardError().constData());
        // The archive must exist before the files the program would write are added beside it.
        QVERIFY(QFileInfo::exists(cartella.filePath("TelvaroDAT/TelvaroDB.mdb")));
        // What the program writes at start and as it works.
        for (const char *nome :
             {"Rap770stampe.mdb", "Sito.txt", "SITOGET.TXT", "Aggiorna17.txt", "MESSAGGIO.txt",
              "TelvaroDAT/TelvaroDB.mdb-uso", "770_PDF/ALFA/770Master.pdf", "770S17/prova.text",
              "Salvo/TelvaroDB.mdb", "Aggiorna/CopiaDB770.zip"}) {
            // Names such as 770_PDF/ALFA/770Master.pdf need their parent folders first.
            QDir().mkpath(QFileInfo(cartella.filePath(nome)).path());
            QFile file(cartella.filePath(nome));
            // Opening for writing creates an empty file; it is closed when file goes out of scope.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Both git commands run from the repository root.
        QProcess git;
        git.setWorkingDirectory(sorgenti.path());
        // The path is only the folder's name, which git resolves against the repository root;
        // --untracked-files=all lists each file, so any file not ignored shows as one line.
        git.start("git", {"status", "--porcelain", "--untracked-files=all", "--",
                          QFileInfo(cartella.path()).fileName()});
        // Each git command may take up to a minute.
        QVERIFY(git.waitForFinished(60000));
        // An empty output means every file in the folder is ignored.
        QCOMPARE(QString::fromUtf8(git.readAllStandardOutput()), QString());
        // Lists tracked files that the ignore rules match, across the whole repository, so a rule
        // wide enough to cover a source file makes this output non-empty.
        git.start("git", {"ls-files", "--cached", "--ignored", "--exclude-standard"});
        QVERIFY(git.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(git.readAllStandardOutput()), QString());
    }

    // A display that is not there, or that nothing answers on, is told before anything is
    // installed or built.
    void runWithoutADisplaySaysSoBeforeBuilding_data()
    {
        // An empty string makes esegui remove DISPLAY altogether.
        QTest::addColumn<QString>("display");
        // The text each refusal must carry on standard error.
        QTest::addColumn<QString>("attesa");
        // With no DISPLAY the script says there is nothing to show the program on.
        QTest::newRow("none") << QString() << "No display to show the program on";
        // Display :4321 stands for one that nothing answers on; the message then names it and goes
        // on with a reason in brackets.
        QTest::newRow("one that does not answer") << ":4321"
                                                  << "The display :4321 does not answer (";
        // The same check for a display named with a host part.
        QTest::newRow("on a host that does not answer")
            << "127.0.0.1:4321"
            << "The display 127.0.0.1:4321 does not answer (";
    }
    // A display that cannot be reached must stop the script with exit status 1 before it creates
    // the folder.
    void runWithoutADisplaySaysSoBeforeBuilding()
    {
        // Fetches this row's display and its expected message.
        QFETCH(QString, display);
        QFETCH(QString, attesa);
        // The folder must still not exist after the refusal.
        const QString cartella = m_dir.filePath("senzaschermo");
        // The display passed here replaces the default ":99" of esegui.
        const Esito esito = esegui(kScripts + "run", {cartella}, display);
        // Status 1 here, unlike the status 2 that scripts/run gives for a refused command line.
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        // Proves that the check came before the folder was laid out.
        QVERIFY(!QFileInfo::exists(cartella));
    }

    // The check does not refuse a display that answers: a virtual one, by connecting to it, and
    // by its socket alone as on a machine where nothing is installed yet.
    void aDisplayThatAnswersIsTaken_data()
    {
        // Only the second row cuts PATH down, so display_answers must work there without python3.
        QTest::addColumn<bool>("installato"); // python3 and libxcb at hand
        // With the normal PATH, display_answers can connect to the display.
        QTest::newRow("connecting") << true;
        // With PATH cut down, only the display's socket is there to go by.
        QTest::newRow("by its socket") << false;
    }
    // A display started by xvfb-run must pass the display_answers check in both rows.
    void aDisplayThatAnswersIsTaken()
    {
        // Fetches whether this row keeps the normal PATH.
        QFETCH(bool, installato);
        // Without xvfb-run there is no display to start.
        if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
            QSKIP("xvfb-run is not installed");
        // A PATH with nothing but `timeout`, as on a machine where nothing is installed yet.
        const QString spoglio = m_dir.filePath("spoglio");
        // mkpath succeeds whether or not the folder is already there.
        QDir().mkpath(spoglio);
        // The only command left reachable in the cut-down PATH is this link to timeout.
        QFile::link(QStandardPaths::findExecutable("timeout"), spoglio + "/timeout");
        // In the second row, PATH is set inside that shell, so display_answers runs under it; "!
        // command -v python3" fails the row if python3 could still be found, so the check cannot
        // rely on it by mistake.
        const QString controllo =
            installato ? "display_answers"
                       : "PATH=" + spoglio + " && ! command -v python3 && display_answers";
        // xvfb-run -a picks a free server number and gives the command that display in place of
        // the ":99" set by esegui.
        const Esito esito = esegui("xvfb-run", {"-a", "bash", "-c",
                                                "source \"$0/scripts/common.sh\" && " + controllo,
                                                TELVARO_SOURCE_DIR});
        // A failure prints both streams, since the check may write to either.
        QVERIFY2(esito.codice == 0, qPrintable(esito.uscita + esito.errori));
    }

    // The options of scripts/run change only what they name: a site's web address leaves its
    // FTP address and folder as they were, and every other section stays.
    void settingsChangeOnlyWhatIsGiven_data()
    {
        // comando is a bash line run with common.sh loaded; "$1" in it is the settings file.
        QTest::addColumn<QString>("comando");
        // Keys are written as section/key, as QSettings names them.
        QTest::addColumn<QStringList>("dopo"); // key=value of every key that must be there
        // The whole [database] section must come through the edit untouched.
        QTest::newRow("the web address")
            << "set_ini \"$1\" sito web=https://nuovo.example"
            << QStringList{"sito/web=https://nuovo.example", "sito/ftp=ftps://ftp.example",
                           "sito/cartella=casa", "sito/altro=resta", "database/password=segreta"};
        // When the same key is given twice, the last value is the one kept.
        QTest::newRow("the FTP address, given twice")
            << "set_ini \"$1\" sito ftp=ftps://uno.example ftp=ftps://due.example"
            << QStringList{"sito/web=https://sito.example", "sito/ftp=ftps://due.example",
                           "sito/cartella=casa"};
        // A section missing from the file is added, and the old sections stay.
        QTest::newRow("the producer's code in a new section")
            << "set_ini \"$1\" telematico CodFiscSoftware=01234567890"
            << QStringList{"telematico/CodFiscSoftware=01234567890",
                           "sito/web=https://sito.example", "database/password=segreta"};
        // With three empty strings, set_site still writes all three keys, empty; contains() checks
        // they are there and not just missing.
        QTest::newRow("no site at all")
            << "set_site \"$1\" \"\" \"\" \"\""
            << QStringList{"sito/web=", "sito/ftp=", "sito/cartella=", "sito/altro=resta"};
    }
    // Each row starts from the same file, so no row depends on another.
    void settingsChangeOnlyWhatIsGiven()
    {
        // Fetches this row's command and the keys it must leave.
        QFETCH(QString, comando);
        QFETCH(QStringList, dopo);
        // Shared by all rows; Truncate rewrites it from scratch each time.
        const QString impostazioni = m_dir.filePath("impostazioni.ini");
        QFile file(impostazioni);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The site values are quoted on purpose; QSettings strips the quotes when reading, so the
        // comparison holds whether the script writes values quoted or not.
        file.write("[database]\npassword=segreta\n\n[sito]\nweb=\"https://sito.example\"\n"
                   "ftp=\"ftps://ftp.example\"\ncartella=\"casa\"\naltro=resta\n");
        // Closed before the script runs, so everything is on disk.
        file.close();
        // The settings path becomes $1 of the command.
        const Esito esito = conFunzioni(comando, {impostazioni});
        // The script must end with status 0 before the keys are read.
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        // Reads the file only after the script has ended.
        const QSettings letti(impostazioni, QSettings::IniFormat);
        for (const QString &coppia : dopo) {
            const QString chiave = coppia.section('=', 0, 0);
            // contains() fails for a missing key, which value() alone would report as empty.
            QVERIFY2(letti.contains(chiave), qPrintable(chiave));
            // Each value is compared as text.
            QCOMPARE(letti.value(chiave).toString(), coppia.section('=', 1));
        }
        // The user bits are masked out because Qt sets them to match the owner bits when the
        // test's user owns the file; what is left must be exactly read and write for the owner,
        // with no group, other or execute bits.
        QCOMPARE(QFileInfo(impostazioni).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

    // Asked for help, the scripts and every tool print their usage where it can be read or
    // paged, and succeed. The tools speak the program's language.
    void helpIsTheUsageOnStandardOutput_data()
    {
        // The full path of the program to run.
        QTest::addColumn<QString>("programma");
        // The text its standard output must begin with.
        QTest::addColumn<QString>("uso");
        // The script rows expect English usage text; the tool rows below expect Italian.
        QTest::newRow("scripts/run") << kScripts + "run"
                                     << "usage: scripts/run ";
        QTest::newRow("scripts/test") << kScripts + "test"
                                      << "usage: scripts/test ";
        QTest::newRow("scripts/screenshots") << kScripts + "screenshots"
                                             << "usage: scripts/screenshots ";
        QTest::newRow("scripts/fuzz") << kScripts + "fuzz"
                                      << "usage: scripts/fuzz ";
        // This script's usage names itself without the scripts/ prefix.
        QTest::newRow("scripts/fetch-comuni") << kScripts + "fetch-comuni"
                                              << "usage: fetch-comuni ";
        // The line ends right after the name, since check-layers takes no arguments.
        QTest::newRow("scripts/check-layers") << kScripts + "check-layers"
                                              << "usage: scripts/check-layers\n";
        // Each tool of the build is expected to print "uso: NAME " first, with NAME its own file
        // name.
        for (const char *strumento : {"fornitura", "importa", "creadb", "genarchivio",
                                      "codiceaccesso", "Gonfia770RAR", "screenshots"})
            QTest::newRow(strumento) << QStringLiteral(TELVARO_BINARY_DIR "/") + strumento
                                     << QStringLiteral("uso: %1 ").arg(strumento);
    }
    // Usage must come on standard output, with status 0 and nothing on standard error.
    void helpIsTheUsageOnStandardOutput()
    {
        // Fetches this row's program and its expected usage text.
        QFETCH(QString, programma);
        QFETCH(QString, uso);
        const Esito esito = esegui(programma, {"--help"});
        QCOMPARE(esito.codice, 0);
        // startsWith rather than contains, so nothing may be printed before the usage.
        QVERIFY2(esito.uscita.startsWith(uso), qPrintable(esito.uscita));
        QCOMPARE(esito.errori, QString());
    }

    // Without arguments fornitura fails with status 2 and prints its usage on standard error once,
    // not twice.
    void fornituraWithoutArgumentsSaysItsUsageOnce()
    {
        // Runs with no arguments at all.
        const Esito esito = esegui(QStringLiteral(TELVARO_BINARY_DIR "/fornitura"), {});
        // Status 2, as for any refused command line.
        QCOMPARE(esito.codice, 2);
        QCOMPARE(esito.errori.count("uso: fornitura "), 1);
    }

    // Wrong arguments are refused with exit status 2, saying on standard error what is wrong
    // and then the usage, before anything is made: an option is never taken for a file.
    void toolsSayWhatIsWrongWithTheirArguments_data()
    {
        // The tool's file name in the build folder.
        QTest::addColumn<QString>("strumento");
        // The arguments the tool is given.
        QTest::addColumn<QStringList>("argomenti");
        // The message the tool must begin its standard error with.
        QTest::addColumn<QString>("attesa");
        // A path no row's tool may create; the test checks it stays absent.
        const QString nuovo = m_dir.filePath("nuovo");
        // Each expected message is prefixed with the tool's name and ": ".
        const auto row = [](const char *name, const char *strumento, const QStringList &argomenti,
                            const QString &attesa) {
            // The prefix is added here, so the rows below give only the message itself.
            QTest::newRow(name) << strumento << argomenti << QString(strumento) + ": " + attesa;
        };
        // The first argument of creadb must be main or report; anything else is echoed back.
        row("creadb, no kind", "creadb", {"foo", nuovo},
            "il tipo di file da creare è main o report, non foo");
        row("creadb, no path", "creadb", {"main"}, "manca PERCORSO");
        // With nothing given, both missing arguments are named in one message.
        row("creadb, nothing", "creadb", {}, "mancano main|report e PERCORSO");
        row("creadb, two paths", "creadb", {"main", nuovo, "altro"}, "altro è di troppo");
        row("creadb, an unknown option", "creadb", {"main", nuovo, "--bogus"},
            "opzione sconosciuta --bogus");
        row("creadb, --comuni without its file", "creadb", {"main", nuovo, "--comuni"},
            "--comuni vuole un valore");
        // --comuni is refused with report even when its value is given.
        row("creadb, --comuni for the reports", "creadb", {"report", nuovo, "--comuni", "c.json"},
            "--comuni va solo con main");
        // The hash option is refused unless --comuni is also given.
        row("creadb, a hash without its list", "creadb", {"main", nuovo, "--comuni-sha256", "ab"},
            "--comuni-sha256 va con --comuni");
        // genarchivio shares the 1 to 32767 range of run --genera.
        row("genarchivio, N of letters", "genarchivio", {nuovo, "abc"},
            "N è un numero di dichiarazioni da 1 a 32767, non abc");
        row("genarchivio, N too large", "genarchivio", {nuovo, "40000"},
            "N è un numero di dichiarazioni da 1 a 32767, non 40000");
        row("genarchivio, no N", "genarchivio", {nuovo}, "manca N");
        // --seed placed last has no value to read.
        row("genarchivio, --seed at the end", "genarchivio", {nuovo, "5", "--seed"},
            "--seed vuole un valore");
        // The seed must fit 32 unsigned bits, 0 to 4294967295.
        row("genarchivio, --seed of letters", "genarchivio", {nuovo, "5", "--seed", "x"},
            "--seed è un numero da 0 a 4294967295, non x");
        row("genarchivio, an unknown option", "genarchivio", {nuovo, "5", "--semi", "3"},
            "opzione sconosciuta --semi");
        // Gonfia770RAR does not take this as a folder name.
        row("Gonfia770RAR, an option", "Gonfia770RAR", {"--bogus"}, "opzione sconosciuta --bogus");
        row("Gonfia770RAR, two folders", "Gonfia770RAR", {nuovo, "altra"}, "altra è di troppo");
        row("codiceaccesso, no file", "codiceaccesso", {}, "manca IMPOSTAZIONI.ini");
        row("codiceaccesso, an option", "codiceaccesso", {"--file"}, "opzione sconosciuta --file");
        row("importa, one file", "importa", {nuovo}, "manca FILE");
        row("importa, an option", "importa", {"-v", nuovo}, "opzione sconosciuta -v");
        // --bogus comes where the output folder would be, and is named as an unknown option.
        row("screenshots, an option as the folder", "screenshots", {"--bogus", "Percgene"},
            "opzione sconosciuta --bogus");
        row("screenshots, no folder", "screenshots", {"--schermo", "800x600"}, "manca CARTELLA");
        row("screenshots, --comuni at the end", "screenshots", {nuovo, "Percgene", "--comuni"},
            "--comuni vuole un valore");
        // The screen size must be at least 640x480; 320x200 is echoed back.
        row("screenshots, a small screen", "screenshots", {nuovo, "--schermo", "320x200"},
            "--schermo è LARGHEZZAxALTEZZA, almeno 640x480, non 320x200");
    }
    // Each tool must refuse with status 2, its message first on standard error, its usage exactly
    // once, nothing on standard output, and "nuovo" not made.
    void toolsSayWhatIsWrongWithTheirArguments()
    {
        // Fetches the tool's name, its arguments and the message it must give.
        QFETCH(QString, strumento);
        QFETCH(QStringList, argomenti);
        QFETCH(QString, attesa);
        // The tool is taken from the build folder.
        const Esito esito = esegui(QStringLiteral(TELVARO_BINARY_DIR "/") + strumento, argomenti);
        QCOMPARE(esito.codice, 2);
        // startsWith rather than contains, so the reason comes before the usage.
        QVERIFY2(esito.errori.startsWith(attesa), qPrintable(esito.errori));
        // The trailing space keeps "uso: screenshots" from matching other text that begins the
        // same way.
        QCOMPARE(esito.errori.count("uso: " + strumento + ' '), 1);
        QCOMPARE(esito.uscita, QString());
        QVERIFY(!QFileInfo::exists(m_dir.filePath("nuovo")));
    }

    // What a script does not take is refused with the reason, before anything is installed or
    // built.
    void scriptsRefuseWhatTheyDoNotTake_data()
    {
        // The script's name under scripts/.
        QTest::addColumn<QString>("script");
        // The arguments that script is given.
        QTest::addColumn<QStringList>("argomenti");
        // The message its standard error must contain.
        QTest::addColumn<QString>("attesa");
        // An option the script does not know is named in its message.
        QTest::newRow("test, an unknown argument")
            << "test" << QStringList{"--bogus"} << "scripts/test: unknown argument --bogus";
        // An extra word is refused even after a valid -R selection.
        QTest::newRow("test, an unknown one after a selection")
            << "test" << QStringList{"-R", "tools/", "bogus"}
            << "scripts/test: unknown argument bogus";
        // -R as the last argument has no expression after it.
        QTest::newRow("test, a selection without its expression")
            << "test" << QStringList{"-R"} << "scripts/test: -R needs a value";
        QTest::newRow("fetch-comuni, an unknown argument")
            << "fetch-comuni" << QStringList{"--bogus"} << "fetch-comuni: unknown arguments";
        // --sha256 with a value is still more than fetch-comuni takes.
        QTest::newRow("fetch-comuni, one too many")
            << "fetch-comuni" << QStringList{"--sha256", "x"} << "fetch-comuni: unknown arguments";
        // check-layers takes no arguments at all.
        QTest::newRow("check-layers, an argument")
            << "check-layers" << QStringList{"src/core"}
            << "scripts/check-layers: unknown argument src/core";
        // Without a folder there is nowhere to draw.
        QTest::newRow("screenshots, nothing")
            << "screenshots" << QStringList{} << "scripts/screenshots: no OUTDIR";
        // An option given where the output folder goes is refused, not made into a folder.
        QTest::newRow("screenshots, an option as the folder")
            << "screenshots" << QStringList{"-x"} << "scripts/screenshots: unknown option -x";
        // The folder is valid here; the option after it is what gets refused.
        QTest::newRow("screenshots, an option after the folder")
            << "screenshots" << QStringList{m_dir.filePath("foto-opzione"), "--bogus"}
            << "scripts/screenshots: unknown option --bogus";
    }
    // Every row must end with status 2 and its message on standard error.
    void scriptsRefuseWhatTheyDoNotTake()
    {
        // Fetches the script's name, its arguments and the expected message.
        QFETCH(QString, script);
        QFETCH(QStringList, argomenti);
        QFETCH(QString, attesa);
        // Runs with the default display ":99" of esegui.
        const Esito esito = esegui(kScripts + script, argomenti);
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
    }

    // RUNS must be one number above zero: letters, zero, a negative and a second number are each
    // refused.
    void fuzzRefusesRunsThatAreNoNumber_data()
    {
        // The arguments given to scripts/fuzz.
        QTest::addColumn<QStringList>("argomenti");
        // Letters are not a number.
        QTest::newRow("letters") << QStringList{"abc"};
        // Zero runs are refused, like the negative below.
        QTest::newRow("zero") << QStringList{"0"};
        QTest::newRow("below zero") << QStringList{"-3"};
        // Two numbers are one more argument than fuzz takes.
        QTest::newRow("two numbers") << QStringList{"5", "6"};
    }
    // Unlike scripts/run, fuzz prints its usage with the reason, so both are checked.
    void fuzzRefusesRunsThatAreNoNumber()
    {
        // Fetches this row's arguments.
        QFETCH(QStringList, argomenti);
        // Runs the fuzz script with them.
        const Esito esito = esegui(kScripts + "fuzz", argomenti);
        QCOMPARE(esito.codice, 2);
        // The reason must be on standard error.
        QVERIFY2(esito.errori.contains("RUNS is a number of inputs"), qPrintable(esito.errori));
        // The usage must follow it there.
        QVERIFY2(esito.errori.contains("usage: scripts/fuzz [RUNS]"), qPrintable(esito.errori));
    }

    // An unknown screen is refused with the names there are, by the script before it builds or
    // makes a folder, and by the tool itself.
    void screenshotsRefuseAnUnknownScreen_data()
    {
        // The script or the tool that draws the pictures.
        QTest::addColumn<QString>("programma");
        // The start of its refusal, English for the script and Italian for the tool.
        QTest::addColumn<QString>("attesa");
        // Row for the script.
        QTest::newRow("script") << kScripts + "screenshots"
                                << "no screen Nessuno; the screens are: ";
        // Row for the tool.
        QTest::newRow("tool") << QStringLiteral(TELVARO_BINARY_DIR "/screenshots")
                              << "nessuna schermata Nessuno; le schermate sono: ";
    }
    // "Percgene" is a valid screen and "Nessuno" is not, so the whole request is refused.
    void screenshotsRefuseAnUnknownScreen()
    {
        // Fetches the program and its expected message.
        QFETCH(QString, programma);
        QFETCH(QString, attesa);
        // The arguments are the output folder, a valid screen and an unknown one.
        const Esito esito = esegui(programma, {m_dir.filePath("foto"), "Percgene", "Nessuno"});
        // Status 2 for the refused screen name.
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        // Spaces on both sides make sure Percgene appears as a whole name in the printed list, not
        // as part of another name.
        QVERIFY2(esito.errori.contains(" Percgene "), qPrintable(esito.errori));
        // The "foto" folder must not exist; screenshotsDrawTheDataFolderChooser, declared later,
        // creates it.
        QVERIFY(!QFileInfo::exists(m_dir.filePath("foto")));
    }

    // A page editor opens modally: its picture is made once, as it shows then, and not again
    // by its screen.
    void screenshotsDrawEachPictureOnce()
    {
        // The folder the three pictures go into.
        const QString cartella = m_dir.filePath("foto-una-volta");
        // Three screens are asked for, and each must be drawn once.
        const Esito esito = esegui(QStringLiteral(TELVARO_BINARY_DIR "/screenshots"),
                                   {cartella, "frmPagSX", "frmPagProva", "frmPagProvaCompatto"});
        // A failing run shows its standard error.
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        // The file names of the pictures written.
        QStringList fatte;
        // Each line of standard output begins with the path of the picture written, so its first
        // word gives the file name.
        for (const QString &riga : esito.uscita.split('\n', Qt::SkipEmptyParts))
            fatte << QFileInfo(riga.section(' ', 0, 0)).fileName();
        // Sorted, so the order in which the tool draws does not matter.
        fatte.sort();
        // A picture drawn twice would show up twice here and break the equality.
        QCOMPARE(fatte,
                 QStringList({"frmPagProva.png", "frmPagProvaCompatto.png", "frmPagSX.png"}));
    }

    // An output folder that cannot take the pictures is refused with exit status 1 before
    // anything is built or drawn.
    void screenshotsRefuseAFolderTheyCannotUse_data()
    {
        // The script or the tool that draws the pictures.
        QTest::addColumn<QString>("programma");
        // The output folder each is given.
        QTest::addColumn<QString>("cartella");
        // The message each must give on standard error.
        QTest::addColumn<QString>("attesa");
        // Path of the screenshots script.
        const QString script = kScripts + "screenshots";
        // Path of the screenshots tool.
        const QString strumento = QStringLiteral(TELVARO_BINARY_DIR "/screenshots");
        // The parent of this path is the regular file created in the test body, so the folder
        // cannot be made.
        const QString sotto = m_dir.filePath("file/sotto");
        // Fills one data row.
        const auto row = [](const char *name, const QString &programma, const QString &cartella,
                            const QString &attesa) {
            // Adds the row with its program, folder and message.
            QTest::newRow(name) << programma << cartella << attesa;
        };
        // The script reports it cannot write into the folder.
        row("script, under a file", script, sotto, "cannot write into " + sotto);
        // The tool reports it cannot create the folder.
        row("tool, under a file", strumento, sotto, "impossibile creare la cartella " + sotto);
    }
    // Each must refuse with status 1, give the reason, and print no picture path on standard
    // output.
    void screenshotsRefuseAFolderTheyCannotUse()
    {
        // Fetches the program, the folder and the expected message.
        QFETCH(QString, programma);
        QFETCH(QString, cartella);
        QFETCH(QString, attesa);
        // Makes sure "file" exists as a regular file, whatever earlier cases did.
        QFile file(m_dir.filePath("file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // Percgene is a valid screen, so only the folder can cause the refusal.
        const Esito esito = esegui(programma, {cartella, "Percgene"});
        // Status 1, unlike the status 2 that refused arguments get.
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        // No picture was written, so nothing is on standard output.
        QCOMPARE(esito.uscita, QString());
    }

    // A relative output folder is taken from where the tool was started, not from the fixture's
    // folder that the screens are drawn in.
    void screenshotsTakeARelativeFolderFromWhereTheyStart()
    {
        // QProcess is used directly instead of esegui, so the tool keeps the test's own DISPLAY
        // and can run longer than esegui's one minute.
        QProcess processo;
        // "relativa" must resolve against this working directory.
        processo.setWorkingDirectory(m_dir.path());
        // The output folder is given as a relative name.
        processo.start(QStringLiteral(TELVARO_BINARY_DIR "/screenshots"), {"relativa", "Percgene"});
        // There is no group kill here: a run past two minutes fails the check and is not stopped.
        QVERIFY(processo.waitForFinished(120000));
        // A failing run shows its standard error.
        QVERIFY2(processo.exitCode() == 0, processo.readAllStandardError().constData());
        // QImage is null when the file is missing or unreadable, so this checks that a real
        // picture landed at m_dir/relativa.
        QVERIFY(!QImage(m_dir.filePath("relativa/Percgene.png")).isNull());
    }

    // Creates m_dir/foto, so it must run after screenshotsRefuseAnUnknownScreen, which needs that
    // folder not to exist.
    void screenshotsDrawTheDataFolderChooser()
    {
        // The folder the picture is drawn into.
        const QString cartella = m_dir.filePath("foto");
        // Draws only the Percgene screen.
        const Esito esito =
            esegui(QStringLiteral(TELVARO_BINARY_DIR "/screenshots"), {cartella, "Percgene"});
        // A failing run shows its standard error.
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        // A null QImage would mean no readable picture was written.
        QVERIFY(!QImage(cartella + "/Percgene.png").isNull());
    }
};

TELVARO_TEST(tst_script)
#include "tst_script.moc"

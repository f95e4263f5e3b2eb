#include "support/testregistry.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace testing {

std::vector<std::pair<const char *, Factory>> &registry()
{
    static std::vector<std::pair<const char *, Factory>> classes;
    return classes;
}

std::set<std::string> &senzaGrafica()
{
    static std::set<std::string> classes;
    return classes;
}

Registration::Registration(const char *name, Factory factory, bool guiless)
{
    registry().emplace_back(name, std::move(factory));
    if (guiless)
        senzaGrafica().insert(name);
}

namespace {

std::map<std::string, ChildWork> &children()
{
    static std::map<std::string, ChildWork> works;
    return works;
}

// What a child writes once its work begins: the parent times its kill from there, not from the
// process start.
constexpr char begun[] = "begun\n";

} // namespace

ChildRegistration::ChildRegistration(const char *name, ChildWork work)
{
    children().emplace(name, std::move(work));
}

Child::Child(const char *name, const QStringList &arguments)
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(),
                    QStringList{QStringLiteral("-child"), QString::fromLatin1(name)} + arguments);
    // Generous bounds: a sanitized child on a loaded machine starts slowly, but never hangs a run.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
        m_process.waitForReadyRead(120000);
}

Child::~Child()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(120000);
    }
}

void Child::kill()
{
    m_process.kill();
}

int Child::wait()
{
    if (!m_process.waitForFinished(300000))
        m_process.kill();
    m_process.waitForFinished(120000);
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

} // namespace testing

// Runs every registered class; "-class NAME" picks one, other arguments go to Qt Test.
int main(int argc, char **argv)
{
    // Headless, the screen is 1024 x 768, the smallest the forms are made for (the platform's own
    // is narrower): a control a clerk could not reach there is out of a test's reach too.
    QTemporaryDir platformDir;
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString config = platformDir.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1024,
                "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    }
    // A class picked with "-class" that needs no screen gets none.
    bool guiless = false;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-class") == 0)
            guiless = testing::senzaGrafica().count(argv[i + 1]) > 0;
    std::unique_ptr<QCoreApplication> app;
    if (guiless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "-child") == 0) {
        const auto work = testing::children().find(argv[2]);
        if (work == testing::children().end())
            return 3;
        QStringList arguments;
        for (int i = 3; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        std::fputs(testing::begun, stdout);
        std::fflush(stdout);
        return work->second(arguments);
    }
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    QString only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-class") == 0 && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else
            arguments << QString::fromLocal8Bit(argv[i]);
    }
    int failures = 0;
    bool ran = false;
    for (auto &[name, factory] : testing::registry()) {
        if (!only.isEmpty() && only != QLatin1String(name))
            continue;
        std::unique_ptr<QObject> test = factory();
        failures += QTest::qExec(test.get(), arguments);
        ran = true;
    }
    // A class named on the command line that is not here must not pass as an empty run.
    if (!ran) {
        std::fprintf(stderr, "No test class %s\n", qPrintable(only));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}

#include "support/testregistry.h"

#include <QApplication>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace testing {

std::vector<std::pair<const char *, Factory>> &registry()
{
    static std::vector<std::pair<const char *, Factory>> classes;
    return classes;
}

Registration::Registration(const char *name, Factory factory)
{
    registry().emplace_back(name, std::move(factory));
}

} // namespace testing

// Runs every registered class; "-class NAME" picks one, other arguments go to Qt Test.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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

#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Every test class of a folder registers itself; the folder's executable runs them all.
namespace testing {

using Factory = std::function<std::unique_ptr<QObject>()>;
std::vector<std::pair<const char *, Factory>> &registry();

// The classes that run under a plain QCoreApplication, as the program's rules must be able to.
std::set<std::string> &senzaGrafica();

struct Registration
{
    Registration(const char *name, Factory factory, bool guiless = false);
};

// Work that a test runs in a process of its own, so that it can kill it at any moment. The test
// executable starts itself again ("-child NAME ARGS..."): a fork of a process with threads could
// hang on a lock another thread held when it forked.
using ChildWork = std::function<int(const QStringList &arguments)>;

struct ChildRegistration
{
    ChildRegistration(const char *name, ChildWork work);
};

// Runs the registered work NAME in a child; returns once the work has begun.
class Child
{
public:
    Child(const char *name, const QStringList &arguments);
    ~Child();
    void kill();
    // The exit code of a child that ended by itself, -1 for one that was killed or crashed.
    int wait();

private:
    QProcess m_process;
};

} // namespace testing

#define TELVARO_CHILD(name, work) static const testing::ChildRegistration child_##name(#name, work);

#define TELVARO_TEST(Class)                                                                        \
    static const testing::Registration registration_##Class(                                       \
        #Class, [] { return std::unique_ptr<QObject>(new Class); });

// A class whose code needs no screen: CTest runs it under a QCoreApplication, so that anything in
// it that reaches for one fails there.
#define TELVARO_TEST_GUILESS(Class)                                                                \
    static const testing::Registration registration_##Class(                                       \
        #Class, [] { return std::unique_ptr<QObject>(new Class); }, true);

#pragma once

#include "platform/ui.h"
#include "shell/common/db.h"
#include "shell/database.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <cstdlib>
#include <functional>

// What the benchmarks share: a user who answers every message with OK, a stopwatch, and the
// floor of a pass that looks at whole tables.
namespace testing {

class SilentUi : public platform::UserInterface
{
public:
    int messages = 0;
    int msgBox(const QString &, int, const QString &) override
    {
        ++messages;
        return platform::vbOK;
    }
    platform::InputBoxResult inputBox(const platform::InputBoxOptions &) override { return {}; }
    void showModal(QWidget *) override {}
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString folderName(const QString &, const QString &) override { return {}; }
    bool openFolder(const QString &) override { return false; }
    bool startProgram(const QString &, const QStringList &) override { return false; }
    void pause(int) override {}
    void beep() override {}
    [[noreturn]] void endProgram(int exitCode) override { std::exit(exitCode); }
};

inline double milliseconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// One raw read of every value of the tables of the main database: the floor of a pass over them.
inline long long readEverything(const QStringList &tables)
{
    long long values = 0;
    for (const QString &table : tables) {
        QSqlQuery rows = db::exec(shell::cnArchivio(), "SELECT * FROM [" + table + "]");
        while (rows.next()) {
            const int count = rows.record().count();
            for (int i = 0; i < count; ++i)
                values += rows.value(i).isNull() ? 0 : 1;
        }
    }
    return values;
}

} // namespace testing

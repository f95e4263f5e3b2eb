#pragma once

#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace testing {

// Runs `prova(n)` for n = 0, 1, ...: at least `minimo` times, then again while `budgetMs` since
// the first run have not passed, at most `massimo` times in all; it stops at the first failure.
// A test that strikes work at random moments spends a time, not a count, so that it passes on a
// loaded machine as on a quiet one. Returns how many runs it made.
inline int ripetiEntro(qint64 budgetMs, int minimo, int massimo,
                       const std::function<void(int)> &prova)
{
    QElapsedTimer timer;
    timer.start();
    int fatte = 0;
    while (fatte < massimo && (fatte < minimo || timer.elapsed() < budgetMs)) {
        prova(fatte);
        ++fatte;
        if (QTest::currentTestFailed())
            break;
    }
    return fatte;
}

} // namespace testing

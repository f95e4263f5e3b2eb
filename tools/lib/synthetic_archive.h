#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Synthetic archives for tests and benchmarks: a main database with declarations that look like
// an office's season (persons and companies, payment lines of 2016, a few second sendings).
namespace synthetic {

// A small deterministic generator (32-bit xorshift), so that a seed gives the same archive on
// every machine and every run.
class Random
{
public:
    explicit Random(quint32 seed);
    quint32 next();
    int between(int low, int high); // low..high inclusive
    bool chance(int percent);       // true in about `percent` cases out of 100

private:
    quint32 m_state;
};

// Creates `path` from the main schema (refusing an existing file, as the schema does) and writes
// `count` declarations into 770Testa, numbered 1..count, with their prospetto modules, in one
// transaction. `count` is 0 to 32767, the range of a declaration key. `progress`, when given, sees
// how many declarations are written so far, after each one.
void generaArchivio(const QString &path, int count, quint32 seed,
                    const std::function<void(int written)> &progress = {});

} // namespace synthetic

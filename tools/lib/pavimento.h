#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The benchmarks' floors, written with SQLite's C API (the cheapest way to do the same work),
// and the one way every benchmark times the program against its floor: in turn, run by run,
// each figure a median with its spread.
namespace testing {

// Milliseconds of every run of one side, and their median and spread.
struct Serie
{
    std::vector<double> valori;
    double mediana() const;
    double minimo() const;
    double massimo() const;
};

struct Confronto
{
    Serie programma;
    Serie pavimento;
    Serie rapporto; // program / floor, pair by pair
};

// Runs `programma` and `pavimento` in turn, `runs` times each (program, floor, program, ...);
// each returns the milliseconds of the part it times (what it prepares before is not timed).
// Prints one line under `nome`: the medians, their spread and the ratio; and one of the first
// run alone.
Confronto alterna(const char *nome, int runs, const std::function<double()> &programma,
                  const std::function<double()> &pavimento);

// Every column of the row `stmt` stands on, each in its own type (numbers as numbers, texts as
// text): how many values were not zero or empty.
long long leggiRiga(sqlite3_stmt *stmt);

// A statement prepared once; reset after each run.
class Istruzione
{
public:
    Istruzione(sqlite3 *db, const QString &sql);
    ~Istruzione();
    Istruzione(const Istruzione &) = delete;
    Istruzione &operator=(const Istruzione &) = delete;

    // Binds `valori` in order, steps through every row reading every column; the values read.
    long long esegui(const QVariantList &valori = {});
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// A connection of its own to the SQLite file at `path`, closed at the end of its scope.
class ConnessioneC
{
public:
    explicit ConnessioneC(const QString &path);
    ~ConnessioneC();
    ConnessioneC(const ConnessioneC &) = delete;
    ConnessioneC &operator=(const ConnessioneC &) = delete;
    operator sqlite3 *() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Milliseconds of running `sql` once with each list of `valori` in turn, each run in a
// transaction of its own when `transazioni` (a save per row); the statement is prepared untimed.
double tempoDiOgnuna(sqlite3 *db, const QString &sql, const QList<QVariantList> &valori,
                     bool transazioni);

// The floor of the check at an archive's opening, its statements prepared once: SQLite's quick
// check, the schema's triggers and views read, and one scan of each table asking SQLite for a
// text longer than its column (the cheapest way to find one). It leaves out finding which
// columns the archive has, the blanks after a text (looked at only in a cell already too long)
// and naming the cell too long.
class VerificaC
{
public:
    explicit VerificaC(sqlite3 *db);
    long long lunghezze(); // the scans alone
    long long tutto();     // the quick check, the triggers and views, the scans

private:
    Istruzione m_quickCheck;
    Istruzione m_oggetti;
    std::vector<std::unique_ptr<Istruzione>> m_scansioni;
};

// The SQLite handle of the main archive (testing::archivio()).
sqlite3 *archivioC();

// Every value of the tables (or of the rows whose Key770 is `key`, when given), read raw.
long long leggiTabelleC(sqlite3 *db, const QStringList &tabelle, const QVariant &key = {});

// Runs `sql` on `db` (BEGIN, COMMIT, ...); throws on failure.
void eseguiC(sqlite3 *db, const char *sql);

// Writes `bytes` to `path`, flushed to the disk when `sincronizza`.
void scriviFile(const QString &path, const QByteArray &bytes, bool sincronizza);

} // namespace testing

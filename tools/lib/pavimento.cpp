/*
 * Measures the benchmark floors with SQLite's C API and compares them with the program. Serie
 * keeps the milliseconds of each run, and alterna runs program and floor in turn, then prints
 * medians, ranges and ratios. Istruzione wraps one prepared statement: it binds QVariants, steps
 * through every row and counts, through leggiRiga, the values that are not zero or empty, so no
 * read can be skipped. tempoDiOgnuna, VerificaC and leggiTabelleC all run their SQL through it.
 * ConnessioneC owns a separate connection, while archivioC borrows the main archive's handle.
 * Every SQLite failure becomes a std::runtime_error that carries SQLite's message.
 */
#include "lib/pavimento.h"

#include "core/archivio_sql.h"
#include "core/sql.h"
#include "core/schema.h"
#include "lib/programfolder.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <unistd.h>

namespace testing {
namespace {

// The vector is taken by value, so sorting leaves the caller's values in run order. alterna relies
// on that order to read the first run with front().
std::vector<double> ordinati(std::vector<double> valori)
{
    std::sort(valori.begin(), valori.end());
    return valori;
}

[[noreturn]] void fallito(sqlite3 *db, const QString &cosa)
{
    throw std::runtime_error(
        QStringLiteral("%1: %2").arg(cosa, QString::fromUtf8(sqlite3_errmsg(db))).toStdString());
}

} // namespace

double Serie::mediana() const
{
    const std::vector<double> v = ordinati(valori);
    if (v.empty())
        return 0;
    // For example, {3,1,2} sorts to {1,2,3} and gives 2, and {4,1,3,2} gives (2+3)/2 = 2.5. An
    // empty series gives 0.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Serie::minimo() const
{
    return valori.empty() ? 0 : *std::min_element(valori.begin(), valori.end());
}

double Serie::massimo() const
{
    return valori.empty() ? 0 : *std::max_element(valori.begin(), valori.end());
}

Confronto alterna(const char *nome, int runs, const std::function<double()> &programma,
                  const std::function<double()> &pavimento)
{
    Confronto c;
    // A `runs` of 0 or less still makes one run, so the front() reads below always have a value.
    for (int run = 0; run < std::max(runs, 1); ++run) {
        // Interleaving the two sides keeps a slow drift of the machine from falling on one side
        // only.
        const double a = programma();
        const double b = pavimento();
        c.programma.valori.push_back(a);
        c.pavimento.valori.push_back(b);
        // A floor of 0 gives a ratio of 0 instead of a division by zero. For example, a=30 and
        // b=10 give 3.
        c.rapporto.valori.push_back(b > 0 ? a / b : 0);
    }
    std::printf("  %-28s program %9.1f ms [%.1f-%.1f]  floor %9.1f ms [%.1f-%.1f]  "
                "ratio %6.2f [%.2f-%.2f]  (%d runs)\n",
                nome, c.programma.mediana(), c.programma.minimo(), c.programma.massimo(),
                c.pavimento.mediana(), c.pavimento.minimo(), c.pavimento.massimo(),
                c.rapporto.mediana(), c.rapporto.minimo(), c.rapporto.massimo(), std::max(runs, 1));
    // The first run is what a clerk or a script gets: one command, nothing prepared or cached yet
    // by an earlier run in the same process. The medians above are the warm runs' too.
    std::printf("  %-28s program %9.1f ms  floor %9.1f ms  ratio %6.2f  (first run)\n", "",
                c.programma.valori.front(), c.pavimento.valori.front(), c.rapporto.valori.front());
    // Flushed so each result appears at once even when stdout is a pipe.
    std::fflush(stdout);
    return c;
}

long long leggiRiga(sqlite3_stmt *stmt)
{
    long long letti = 0;
    const int colonne = sqlite3_column_count(stmt);
    for (int i = 0; i < colonne; ++i) {
        // Each column is read in its own type. For example, an integer 5 counts 1, while 0, NULL
        // and empty text count 0.
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            letti += sqlite3_column_int64(stmt, i) != 0;
            break;
        case SQLITE_FLOAT:
            letti += sqlite3_column_double(stmt, i) != 0;
            break;
        case SQLITE_NULL:
            break;
        default:
            letti += sqlite3_column_bytes(stmt, i) > 0;
            (void)sqlite3_column_text(stmt, i);
            break;
        }
    }
    return letti;
}

Istruzione::Istruzione(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &m_stmt, nullptr) != SQLITE_OK)
        fallito(db, sql);
}

Istruzione::~Istruzione()
{
    sqlite3_finalize(m_stmt);
}

long long Istruzione::esegui(const QVariantList &valori)
{
    // Parameters are numbered from 1, hence i + 1. Any type not matched above is bound as the
    // UTF-8 of its QVariant string.
    for (int i = 0; i < valori.size(); ++i) {
        const QVariant &v = valori.at(i);
        int rc;
        if (v.isNull())
            rc = sqlite3_bind_null(m_stmt, i + 1);
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong ||
                 v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::UInt)
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, because `b` is destroyed at the end of
            // this block, before the step.
            rc = sqlite3_bind_blob(m_stmt, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fallito(m_db, QStringLiteral("bind"));
    }
    long long letti = 0;
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW)
        letti += leggiRiga(m_stmt);
    // Any result other than SQLITE_DONE, such as a constraint failure, throws with SQLite's
    // message.
    if (rc != SQLITE_DONE)
        fallito(m_db, QStringLiteral("step"));
    // Resetting and clearing lets the next call start again from the first row, and any parameter
    // it does not bind is NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    return letti;
}

double tempoDiOgnuna(sqlite3 *db, const QString &sql, const QList<QVariantList> &valori,
                     bool transazioni)
{
    Istruzione istruzione(db, sql);
    QElapsedTimer timer;
    // The timer starts after preparation. Without `transazioni`, each step is committed by
    // SQLite's autocommit unless the caller has opened a transaction.
    timer.start();
    for (const QVariantList &riga : valori) {
        if (transazioni)
            eseguiC(db, "BEGIN");
        istruzione.esegui(riga);
        if (transazioni)
            eseguiC(db, "COMMIT");
    }
    return timer.nsecsElapsed() / 1e6;
}

ConnessioneC::ConnessioneC(const QString &path)
{
    // The file is opened READWRITE without CREATE, so a missing file fails instead of becoming an
    // empty database.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 can return a handle even when it fails, so the handle is closed before
        // throwing.
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open " + path.toStdString());
    }
}

ConnessioneC::~ConnessioneC()
{
    sqlite3_close(m_db);
}

VerificaC::VerificaC(sqlite3 *db)
    : m_quickCheck(db, QStringLiteral("PRAGMA quick_check"))
    , m_oggetti(db, QStringLiteral("SELECT type, name FROM sqlite_master "
                                   "WHERE type IN ('trigger', 'view')"))
{
    for (const QString &tabella : core::schema::mainTables()) {
        QStringList condizioni;
        // Only columns with a text width add a condition. For example, A of width 5 and B of width
        // 10 give "WHERE length([A]) > 5 OR length([B]) > 10", and a table with no such column
        // gets no scan.
        for (const auto &[nome, tipo] : core::schema::mainColumns(tabella))
            if (const std::optional<int> larghezza = core::schema::larghezzaTesto(tipo))
                condizioni << QStringLiteral("length([%1]) > %2").arg(nome).arg(*larghezza);
        if (!condizioni.isEmpty())
            m_scansioni.push_back(std::make_unique<Istruzione>(
                db, QStringLiteral("SELECT 1 FROM [%1] WHERE %2 LIMIT 1")
                        .arg(tabella, condizioni.join(QStringLiteral(" OR ")))));
    }
}

long long VerificaC::lunghezze()
{
    long long trovate = 0;
    for (const auto &scansione : m_scansioni)
        trovate += scansione->esegui();
    return trovate;
}

long long VerificaC::tutto()
{
    // A healthy quick_check returns one "ok" row, which counts 1. Each trigger or view counts 2,
    // for its type and its name.
    return m_quickCheck.esegui() + m_oggetti.esegui() + lunghezze();
}

sqlite3 *archivioC()
{
    // The handle stays owned by the archive's connection and is not closed here.
    sqlite3 *db = core::connection(testing::archivio()).handle();
    if (!db)
        throw std::runtime_error("the archive is not open");
    return db;
}

long long leggiTabelleC(sqlite3 *db, const QStringList &tabelle, const QVariant &key)
{
    long long letti = 0;
    for (const QString &tabella : tabelle) {
        // A null `key` reads the whole table. Each call prepares a new statement for each table.
        if (key.isNull()) {
            letti += Istruzione(db, "SELECT * FROM [" + tabella + "]").esegui();
        } else {
            letti +=
                Istruzione(db, "SELECT * FROM [" + tabella + "] WHERE [Key770] = ?").esegui({key});
        }
    }
    return letti;
}

void eseguiC(sqlite3 *db, const char *sql)
{
    // No callback is given, so any rows the SQL returns are discarded.
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fallito(db, QString::fromUtf8(sql));
}

void scriviFile(const QString &path, const QByteArray &bytes, bool sincronizza)
{
    QFile file(path);
    // A short write or a failed flush throws.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        throw std::runtime_error("raw write failed");
    // flush only hands the bytes to the operating system, and fsync asks it to put them on the
    // disk.
    if (sincronizza)
        ::fsync(file.handle());
}

} // namespace testing

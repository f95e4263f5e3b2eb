/*
 * Crafts the files an SQLite writer leaves behind when it is stopped mid-work, for tests that open
 * an archive after a crash. fileDiUnoScrittoreUcciso runs statements on a connection of its own
 * and copies the database, journal and WAL files while that connection is still open. creaAltro
 * gives the WAL and journal helpers a table whose pages an update will dirty. rimettiFile clears
 * the files beside an archive and writes such a copy in their place.
 */
#include "support/giornaliprova.h"

#include "core/sql.h"

#include <QFile>
#include <QTest>

namespace testing {
namespace {

// The suffixes of the files SQLite keeps for a database: the database itself, the rollback journal
// and the write-ahead log.
const char *const kParti[] = {"", "-journal", "-wal"};

// A table of 200 rows of 300 bytes each: some 15 pages, each of them written by an update of
// every row.
void creaAltro(const QString &altro)
{
    core::db::withFile(altro, [](core::db::Connection &db) {
        core::db::exec(db, QStringLiteral("CREATE TABLE altra (x)"));
        core::db::exec(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + "
                                          "1 FROM n WHERE i < 200) INSERT INTO altra SELECT "
                                          "randomblob(300) FROM n"));
    });
}

} // namespace

QByteArray contenutoFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void scriviFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // QVERIFY and QCOMPARE return from this void function on failure, so the caller goes on and
    // only the test's recorded failure shows it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QMap<QString, QByteArray> fileDiUnoScrittoreUcciso(const QString &database, const QStringList &sql)
{
    QMap<QString, QByteArray> lasciati;
    core::db::withFile(database, [&](core::db::Connection &db) {
        for (const QString &statement : sql)
            core::db::exec(db, statement);
        // The files are read inside the callback because closing the connection lets SQLite
        // checkpoint the WAL or roll back and delete the journal.
        for (const char *parte : kParti)
            if (QFile::exists(database + QLatin1String(parte)))
                lasciati.insert(QLatin1String(parte),
                                contenutoFile(database + QLatin1String(parte)));
    });
    return lasciati;
}

QByteArray walDiUnAltroDatabase(const QString &altro)
{
    creaAltro(altro);
    // With automatic checkpoints off, every frame of the update stays in the WAL instead of
    // reaching the database file.
    return fileDiUnoScrittoreUcciso(altro, {QStringLiteral("PRAGMA journal_mode = WAL"),
                                            QStringLiteral("PRAGMA wal_autocheckpoint = 0"),
                                            QStringLiteral("UPDATE altra SET x = randomblob(300)")})
        .value(QStringLiteral("-wal"));
}

QByteArray journalDiUnAltroDatabase(const QString &altro)
{
    creaAltro(altro);
    // A cache smaller than the change: its pages go into the file before the commit.
    return fileDiUnoScrittoreUcciso(altro, {QStringLiteral("PRAGMA cache_size = 10"),
                                            QStringLiteral("BEGIN"),
                                            QStringLiteral("UPDATE altra SET x = randomblob(300)")})
        .value(QStringLiteral("-journal"));
}

void rimettiFile(const QString &archivio, const QMap<QString, QByteArray> &files)
{
    for (const char *parte : kParti)
        QFile::remove(archivio + QLatin1String(parte));
    // The shared-memory index is deleted but never rewritten, since kParti leaves it out of every
    // copy.
    QFile::remove(archivio + QStringLiteral("-shm"));
    // Each key is a suffix, "" for the database itself, so appending it to the archive path names
    // the file to write.
    for (auto file = files.cbegin(); file != files.cend(); ++file)
        scriviFile(archivio + file.key(), file.value());
}

} // namespace testing

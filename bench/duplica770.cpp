// The copy of a declaration with 50 modules in each prospetto for a new sending, on a generated
// archive, in turn with its floor, written with SQLite's C API: the same rows read and inserted
// under another key with prepared statements, in one transaction.
//   duplica770 [N declarations, default 3000] [--seed S, default 7] [--runs R]

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "declaration/storage/cancella770.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "registry/duplica770.h"
#include "support/scripted_ui.h"

#include <QApplication>

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kModuli = 50;

// Gives the declaration `key` modules 1..50 in every prospetto table, each a copy of a filled
// module of the archive.
void riempiModuli(qint32 key)
{
    const core::db::Connection &cn = core::connection(testing::archivio());
    core::db::Transaction transaction(cn);
    for (int prospetto = core::columns::ProspettoSTErario; prospetto <= core::columns::ProspettoSY;
         ++prospetto) {
        const QString tabella = core::columns::declarationTable(prospetto);
        core::db::exec(cn, "DELETE FROM [" + tabella + "] WHERE [Key770] = ?", {key});
        core::db::exec(cn, "CREATE TEMP TABLE modello AS SELECT * FROM [" + tabella +
                               "] WHERE rowid = (SELECT MAX(rowid) FROM [" + tabella + "])");
        for (int modulo = 1; modulo <= kModuli; ++modulo) {
            core::db::exec(cn, "UPDATE temp.modello SET [Key770] = ?, [Modulo] = ?", {key, modulo});
            core::db::exec(cn, "INSERT INTO [" + tabella + "] SELECT * FROM temp.modello");
        }
        core::db::exec(cn, "DROP TABLE temp.modello");
    }
    transaction.commit();
}

// The floor, with SQLite's C API: every row of the declaration in every prospetto table read
// and inserted again under `nuova` with a prepared statement, the values passed on as read, in
// one transaction.
void pavimento(sqlite3 *db, qint32 sorgente, qint32 nuova)
{
    testing::eseguiC(db, "BEGIN");
    for (const QString &tabella : core::columns::declarationTables()) {
        testing::Istruzione leggi(db, "SELECT * FROM [" + tabella + "] WHERE [Key770] = ?");
        sqlite3_stmt *riga = leggi.handle();
        const int colonne = sqlite3_column_count(riga);
        int chiave = -1;
        for (int i = 0; i < colonne; ++i)
            if (QString::fromUtf8(sqlite3_column_name(riga, i)) == QLatin1String("Key770"))
                chiave = i;
        testing::Istruzione scrivi(db, "INSERT INTO [" + tabella + "] VALUES (" +
                                           QStringList(colonne, "?").join(',') + ")");
        sqlite3_stmt *nuovaRiga = scrivi.handle();
        sqlite3_bind_int(riga, 1, sorgente);
        while (sqlite3_step(riga) == SQLITE_ROW) {
            for (int i = 0; i < colonne; ++i) {
                if (i == chiave)
                    sqlite3_bind_int(nuovaRiga, i + 1, nuova);
                else
                    sqlite3_bind_value(nuovaRiga, i + 1, sqlite3_column_value(riga, i));
            }
            if (sqlite3_step(nuovaRiga) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(db));
            sqlite3_reset(nuovaRiga);
        }
        sqlite3_reset(riga);
    }
    testing::eseguiC(db, "COMMIT");
}

void elimina(qint32 key)
{
    core::db::Transaction transaction(core::connection(testing::archivio()));
    declaration::eliminaTabelle770(testing::archivio(), key);
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The copy of a declaration of 50 modules a prospetto for a new sending, against its\n"
        "floor on SQLite's C API.",
        3000, 7);
    testing::ScriptedUi ui; // a failure would show a message: none is expected
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const qint32 sorgente = 1;
        riempiModuli(sorgente);
        int righe = 0;
        for (const QString &tabella : core::columns::declarationTables())
            righe += core::scalar(testing::archivio(),
                                  "SELECT COUNT(*) FROM [" + tabella + "] WHERE [Key770] = ?",
                                  {sorgente})
                         .toInt();
        std::printf("duplica770: %d declarations (seed %u), %d rows copied (%d modules per "
                    "prospetto)\n",
                    arguments.count, arguments.seed, righe, kModuli);
        // Each copy is deleted again, untimed, before the next run.
        testing::alterna(
            "duplica770", arguments.runs,
            [&] {
                qint32 nuova = 0;
                const double ms = testing::milliseconds(
                    [&] { nuova = registry::duplica770(folder.archivio(), sorgente, 0); });
                if (nuova == 0)
                    throw std::runtime_error("the copy failed");
                elimina(nuova);
                return ms;
            },
            [&] {
                sqlite3 *db = testing::archivioC();
                const double ms = testing::milliseconds([&] { pavimento(db, sorgente, 999999); });
                elimina(999999);
                return ms;
            });
    } catch (const std::exception &error) {
        std::fprintf(stderr, "duplica770: %s\n", error.what());
        return 1;
    }
    return ui.allConsumed() ? 0 : 1;
}

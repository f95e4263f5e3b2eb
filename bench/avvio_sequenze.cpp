// The start-up upgrade and the rebuild of every declaration's payment lines, on a generated
// archive, each against its floor measured in the same run:
//   upgrade floor: one raw read of every value of the six declaration tables;
//   rebuild floor: one raw read of the three payment tables and a rewrite of all their rows.
//   avvio_sequenze [N declarations, default 3000] [--seed S]

#include "app/upgrade.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "declaration/sequenze.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>
#include <functional>

using testing::milliseconds;
using testing::readEverything;

namespace {

// Reads every row of the tables and writes them all back, in one transaction.
long long rewriteEverything(const QStringList &tables)
{
    long long rowsWritten = 0;
    core::db::Transaction transaction(core::cnArchivio());
    for (const QString &table : tables) {
        QList<QVariantList> content;
        QStringList names;
        {
            QSqlQuery rows = core::db::exec(core::cnArchivio(), "SELECT * FROM [" + table + "]");
            const QSqlRecord record = rows.record();
            for (int i = 0; i < record.count(); ++i)
                names << '[' + record.fieldName(i) + ']';
            while (rows.next()) {
                QVariantList row;
                for (int i = 0; i < record.count(); ++i)
                    row << rows.value(i);
                content << row;
            }
        }
        core::db::exec(core::cnArchivio(), "DELETE FROM [" + table + "]");
        QSqlQuery insert(core::cnArchivio());
        insert.prepare("INSERT INTO [" + table + "] (" + names.join(", ") + ") VALUES (" +
                       QStringList(names.size(), "?").join(", ") + ')');
        for (const QVariantList &row : std::as_const(content)) {
            for (int i = 0; i < row.size(); ++i)
                insert.bindValue(i, row.at(i));
            if (!insert.exec())
                throw core::errors::DbError(insert.lastError());
            ++rowsWritten;
        }
    }
    transaction.commit();
    return rowsWritten;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
    const int count = arguments.count;
    const quint32 seed = arguments.seed;

    testing::SilentUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        const double generated = testing::apriArchivioGenerato(folder, arguments);
        const QStringList payments{core::columns::STErario, core::columns::STRegioni,
                                   core::columns::SVComuni};
        const int rows = testing::righeDi(payments);
        std::printf("archive: %d declarations (seed %u), %d payment module rows, generated in "
                    "%.0f ms\n",
                    count, seed, rows, generated);

        long long values = 0;
        const double upgradeFloor =
            milliseconds([&] { values = readEverything(core::columns::declarationTables()); });
        const double upgrade = milliseconds([] { app::aggiornaStruttura(); });
        const double upgradeAgain = milliseconds([] { app::aggiornaStruttura(); });
        std::printf("start-up upgrade:   %8.1f ms (again: %.1f ms); floor, raw read of %lld "
                    "values: %.1f ms\n",
                    upgrade, upgradeAgain, values, upgradeFloor);

        long long written = 0;
        const double rebuildFloor = milliseconds([&] { written = rewriteEverything(payments); });
        bool ok = false;
        const double rebuild = milliseconds([&] {
            ok = declaration::checks::compattaQuadri(declaration::Domande{platform::chiedi});
        });
        std::printf("compattaQuadri:     %8.1f ms (%s); floor, raw read and rewrite of %lld "
                    "rows: %.1f ms\n",
                    rebuild, ok ? "ok" : "FAILED", written, rebuildFloor);
        std::printf("messages shown: %d\n", ui.messages);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "avvio_sequenze: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}

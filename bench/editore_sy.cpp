// Loading and saving one module of prospetto SY in its editor, on a generated archive, in turn
// with the floors, written with SQLite's C API: a prepared read of the module's 159 cells, and a
// prepared update of the same cells and the audit pair in a transaction of its own.
//   editore_sy [N declarations, default 3000] [--seed S] [--runs R]

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/storage/statodichiarazione.h"
#include "lib/bench.h"
#include "lib/modulo_sy.h"
#include "lib/programfolder.h"
#include "pages/common/routinepagina.h"
#include "pages/sy/frmpagsy.h"

#include <QApplication>

#include <cstdio>
#include <stdexcept>

using testing::milliseconds;

namespace {

// Answers Yes to the save's two questions, OK to the rest.
class YesUi : public testing::SilentUi
{
public:
    int msgBox(const QString &, int, const QString &) override
    {
        ++messages;
        return platform::vbYes;
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "Loading and saving one module of SY in its editor, against prepared statements.");
    YesUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const int rows = core::scalar(testing::archivio(), "SELECT COUNT(*) FROM [770SY]").toInt();
        std::printf("archive: %d declarations (seed %u), %d SY rows\n", arguments.count,
                    arguments.seed, rows);

        // The measured modules: a full module of both pages in each of the first declarations.
        QList<qint32> keys;
        core::db::Reader query = core::exec(
            testing::archivio(), "SELECT [Key770] FROM [770Testa] ORDER BY [Key770] LIMIT 50");
        while (query.next())
            if (declaration::checks::nonElaborato(
                    testing::archivio(),
                    query.value(0).toInt())) // a save of the others is refused
                keys << query.value(0).toInt();
        query.finish();
        for (qint32 key : keys) {
            core::exec(testing::archivio(), "DELETE FROM [770SY] WHERE [Key770] = ?", {key});
            testing::inserisciModuloSY(key, 1, testing::moduloSYCompilato());
        }

        const QStringList cells = core::columns::moduleCells(core::columns::ProspettoSY);
        QStringList bracketed, assignments;
        for (const QString &cell : cells) {
            bracketed << '[' + cell + ']';
            assignments << '[' + cell + "] = ?";
        }
        for (const QString &cell : core::columns::audit())
            assignments << '[' + cell + "] = ?";
        const QString select =
            "SELECT " + bracketed.join(", ") + " FROM [770SY] WHERE [Key770] = ? AND [Modulo] = 1";
        // What the floor writes: each module's own cells, read before, and the audit pair.
        QList<QVariantList> values, perChiave;
        for (qint32 key : std::as_const(keys)) {
            core::db::Reader row = core::exec(testing::archivio(), select, {key});
            row.next();
            QVariantList riga;
            for (int i = 0; i < cells.size(); ++i)
                riga << row.value(i);
            values << (riga << QStringLiteral("M") << QStringLiteral("2017-05-22 10:00:00") << key);
            perChiave << QVariantList{key};
        }

        pages::frmPagSY editor(folder.archivio());
        editor.setModuliPagina({1}, 0);
        sqlite3 *db = testing::archivioC();
        testing::alterna(
            "load of the modules", arguments.runs,
            [&] {
                double ms = 0;
                for (qint32 key : std::as_const(keys)) {
                    editor.setChiave(key);
                    ms += milliseconds([&] { editor.caricadati(); });
                }
                return ms;
            },
            [&] { return testing::tempoDiOgnuna(db, select, perChiave, false); });
        int run = 0;
        testing::alterna(
            "save of the modules", arguments.runs,
            [&] {
                ++run;
                double ms = 0;
                for (qint32 key : std::as_const(keys)) {
                    editor.setChiave(key);
                    editor.caricadati();
                    pages::impostaValoreControllo(editor.controllo("txtInputSY3(4)"),
                                                  QString::number(run) + ",56");
                    pages::EsitoSalvataggio esito{};
                    ms += milliseconds([&] { esito = editor.memorizzaDati(); });
                    if (esito != pages::EsitoSalvataggio::Salvato)
                        throw std::runtime_error("a save did not complete");
                }
                return ms;
            },
            [&] {
                return testing::tempoDiOgnuna(db,
                                              "UPDATE [770SY] SET " + assignments.join(", ") +
                                                  " WHERE [Key770] = ? AND [Modulo] = 1",
                                              values, true);
            });
        std::printf("  (milliseconds for all %d modules of 159 cells, one after the other)\n",
                    int(keys.size()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

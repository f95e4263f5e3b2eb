// Loading and saving one module of prospetto SY in its editor, on a generated archive, against
// the floors measured in the same run: a raw read of the module's row, and a raw write of the
// same 159 cells in one transaction.
//   editore_sy [N declarations, default 3000] [--seed S]

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "declaration/statodichiarazione.h"
#include "lib/bench.h"
#include "lib/modulo_sy.h"
#include "lib/programfolder.h"
#include "pages/common/routinepagina.h"
#include "pages/sy/frmpagsy.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>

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

struct Figures
{
    QList<double> times;
    void add(double ms) { times << ms; }
    double mean() const
    {
        double sum = 0;
        for (double t : times)
            sum += t;
        return times.isEmpty() ? 0 : sum / times.size();
    }
    double max() const { return times.isEmpty() ? 0 : *std::max_element(times.begin(), times.end()); }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
    YesUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        const int rows =
            core::db::scalar(core::cnArchivio(), "SELECT COUNT(*) FROM [770SY]").toInt();
        std::printf("archive: %d declarations (seed %u), %d SY rows\n", arguments.count,
                    arguments.seed, rows);

        // The measured modules: a full module of both pages in each of the first declarations.
        QList<qint32> keys;
        QSqlQuery query = core::db::exec(
            core::cnArchivio(), "SELECT [Key770] FROM [770Testa] ORDER BY [Key770] LIMIT 50");
        while (query.next())
            if (declaration::checks::nonElaborato(
                    query.value(0).toInt())) // a save of the others is refused
                keys << query.value(0).toInt();
        query.finish();
        for (qint32 key : keys) {
            core::db::exec(core::cnArchivio(), "DELETE FROM [770SY] WHERE [Key770] = ?", {key});
            testing::inserisciModuloSY(key, 1, testing::moduloSYCompilato());
        }

        const QStringList cells = core::columns::moduleCells(core::columns::ProspettoSY);
        QStringList bracketed, assignments;
        for (const QString &cell : cells) {
            bracketed << '[' + cell + ']';
            assignments << '[' + cell + "] = ?";
        }
        Figures read, write, load, save;
        pages::frmPagSY editor;
        editor.setModuliPagina({1}, 0);
        for (qint32 key : keys) {
            QVariantList values;
            read.add(milliseconds([&] {
                QSqlQuery row =
                    core::db::exec(core::cnArchivio(),
                                   "SELECT " + bracketed.join(", ") +
                                       " FROM [770SY] WHERE [Key770] = ? AND [Modulo] = 1",
                                   {key});
                row.next();
                for (int i = 0; i < cells.size(); ++i)
                    values << row.value(i);
            }));
            write.add(milliseconds([&] {
                core::db::Transaction transaction(core::cnArchivio());
                core::db::exec(core::cnArchivio(),
                               "UPDATE [770SY] SET " + assignments.join(", ") +
                                   " WHERE [Key770] = ? AND [Modulo] = 1",
                               values + QVariantList{key});
                transaction.commit();
            }));

            editor.setChiave(key);
            load.add(milliseconds([&] { editor.caricadati(); }));
            pages::impostaValoreControllo(editor.controllo("txtInputSY3(4)"), "1.234,56");
            pages::EsitoSalvataggio esito{};
            save.add(milliseconds([&] { esito = editor.memorizzaDati(); }));
            if (esito != pages::EsitoSalvataggio::Salvato) {
                std::fprintf(stderr, "the save of declaration %d did not complete\n", key);
                return 1;
            }
        }
        std::printf("floor, raw read of one row (159 cells):   mean %.2f ms, max %.2f ms\n",
                    read.mean(), read.max());
        std::printf("load of one module into the editor:       mean %.2f ms, max %.2f ms\n",
                    load.mean(), load.max());
        std::printf("floor, raw write of one row (159 cells):  mean %.2f ms, max %.2f ms\n",
                    write.mean(), write.max());
        std::printf("save of one module from the editor:       mean %.2f ms, max %.2f ms\n",
                    save.mean(), save.max());
        std::printf("(%d modules)\n", int(keys.size()));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

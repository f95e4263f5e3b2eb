// The load and the save of one module of the payment-line editors (ST Erario, ST Regioni, SV) on a
// generated archive, each in turn with its floor, written with SQLite's C API: a prepared read of
// the same row, and a prepared update of the page's cells and the audit pair in a transaction of
// its own. The save is timed from the click to its last message, the confirmations answered Yes.
//   editorerighe [N declarations, default 3000] [--seed S] [--runs R]

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "pages/common/routinepagina.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"

#include <QApplication>

#include <cstdio>

using testing::milliseconds;

namespace {

class YesUi : public testing::SilentUi
{
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        SilentUi::msgBox(text, style, title);
        return platform::vbYes;
    }
};

int kRuns = 5;
constexpr int kVolte = 10;

void misura(const pages::PaymentLinesDescription &d)
{
    const QString table = core::columns::declarationTable(d.prospetto);
    core::db::Reader first =
        core::exec(testing::archivio(), "SELECT [Key770], [Modulo] FROM [" + table +
                                            "] ORDER BY [Key770], [Modulo] LIMIT 1 OFFSET 100");
    if (!first.next())
        throw std::runtime_error("no module to edit");
    const qint32 key = first.value(0).toInt();
    const int modulo = first.value(1).toInt();
    first.finish();

    pages::PaymentLinesEditor editor(testing::archivio(), d);
    editor.setTag("Bench");
    editor.setChiave(key);
    editor.setModuliPagina({modulo}, 0);
    const QStringList cells = pages::PageModel(pages::paginaRighe(d).boxes).columns();

    QStringList sets;
    QVariantList values;
    core::db::Reader row = core::exec(
        testing::archivio(), "SELECT * FROM [" + table + "] WHERE [Key770] = ? AND [Modulo] = ?",
        {key, modulo});
    row.next();
    for (const QString &cell : cells) {
        sets << "[" + cell + "] = ?";
        values << row.value(cell);
    }
    row.finish();
    for (const QString &cell : core::columns::audit())
        sets << "[" + cell + "] = ?";
    values << QStringLiteral("M") << QStringLiteral("2017-05-22 10:00:00") << key << modulo;

    // The save recomputes SX after it, in a transaction of its own, when the declaration has it:
    // the floor reads what that computation reads and writes its SX row again.
    const bool conSX = d.recomputeSX && core::scalar(testing::archivio(),
                                                     "SELECT COUNT(*) FROM [770SX] WHERE "
                                                     "[Key770] = ?",
                                                     {key})
                                                .toInt() > 0;
    std::printf("%s, module %d of declaration %d%s, %d times a run:\n", qPrintable(d.formName),
                modulo, key, conSX ? " (with SX)" : "", kVolte);
    sqlite3 *db = testing::archivioC();
    testing::alterna(
        "caricadati", kRuns,
        [&] {
            return milliseconds([&] {
                for (int i = 0; i < kVolte; ++i)
                    editor.caricadati();
            });
        },
        [&] {
            testing::Istruzione read(db, "SELECT * FROM [" + table +
                                             "] WHERE [Key770] = ? AND [Modulo] = ?");
            return milliseconds([&] {
                for (int i = 0; i < kVolte; ++i)
                    read.esegui({key, modulo});
            });
        });
    int volta = 0;
    testing::alterna(
        "memorizzaDati", kRuns,
        [&] {
            double ms = 0;
            for (int i = 0; i < kVolte; ++i) {
                // A change on the page, so that the save writes.
                const QString box = d.arrays.text.arg(d.lines.first().line) + "(8)";
                pages::impostaValoreControllo(editor.controllo(box),
                                              QString::number(++volta) + ",00");
                ms += milliseconds([&] { editor.memorizzaDati(); });
            }
            return ms;
        },
        [&] {
            testing::Istruzione write(db, "UPDATE [" + table + "] SET " + sets.join(", ") +
                                              " WHERE [Key770] = ? AND [Modulo] = ?");
            return milliseconds([&] {
                for (int i = 0; i < kVolte; ++i) {
                    testing::eseguiC(db, "BEGIN");
                    write.esegui(values);
                    testing::eseguiC(db, "COMMIT");
                    if (conSX) {
                        testing::eseguiC(db, "BEGIN");
                        testing::leggiTabelleC(db,
                                               {core::columns::STErario, core::columns::STRegioni,
                                                core::columns::SVComuni, core::columns::SX},
                                               key);
                        testing::eseguiC(db, ("UPDATE [770SX] SET [SX004003] = [SX004003] WHERE "
                                              "[Key770] = " +
                                              QByteArray::number(key))
                                                 .constData());
                        testing::eseguiC(db, "COMMIT");
                    }
                }
            });
        });
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "Loading and saving one module of the payment-line editors, against prepared statements.");
    kRuns = arguments.runs;
    YesUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, arguments);
        std::printf("archive: %d declarations (seed %u)\n", arguments.count, arguments.seed);
        misura(pages::descrizioneSTErario());
        misura(pages::descrizioneSTRegioni());
        misura(pages::descrizioneSV());
        std::printf("messages shown: %d\n", ui.messages);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "editorerighe: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}

// The load and the save of one module of the payment-line editors (ST Erario, ST Regioni, SV) on a
// generated archive, each against its floor measured in the same run: a raw read of the same row
// and a raw update of the same cells. The save is timed from the click to its last message, the
// confirmations answered Yes.
//   editorerighe [N declarations, default 3000] [--seed S]

#include "core/columns.h"
#include "lib/bench.h"
#include "pages/common/routinepagina.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"

#include <QApplication>
#include <QSqlRecord>

#include <algorithm>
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

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void misura(const pages::PaymentLinesDescription &d)
{
    const QString table = core::columns::declarationTable(d.prospetto);
    QSqlQuery first =
        core::db::exec(core::cnArchivio(), "SELECT [Key770], [Modulo] FROM [" + table +
                                               "] ORDER BY [Key770], [Modulo] LIMIT 1 OFFSET 100");
    if (!first.next())
        throw std::runtime_error("no module to edit");
    const qint32 key = first.value(0).toInt();
    const int modulo = first.value(1).toInt();
    first.finish();

    pages::PaymentLinesEditor editor(d);
    editor.setTag("Bench");
    editor.setChiave(key);
    editor.setModuliPagina({modulo}, 0);
    const QStringList cells = pages::PageModel(pages::paginaRighe(d).boxes).columns();

    QList<double> reads, loads, writes, saves;
    for (int i = 0; i < 21; ++i) {
        reads << milliseconds([&] {
            QSqlQuery row = core::db::exec(
                core::cnArchivio(),
                "SELECT * FROM [" + table + "] WHERE [Key770] = ? AND [Modulo] = ?", {key, modulo});
            row.next();
            for (int c = 0; c < row.record().count(); ++c)
                row.value(c);
        });
        loads << milliseconds([&] { editor.caricadati(); });

        QStringList sets;
        QVariantList values;
        QSqlQuery row = core::db::exec(
            core::cnArchivio(), "SELECT * FROM [" + table + "] WHERE [Key770] = ? AND [Modulo] = ?",
            {key, modulo});
        row.next();
        for (const QString &cell : cells) {
            sets << "[" + cell + "] = ?";
            values << row.value(cell);
        }
        row.finish();
        values << key << modulo;
        writes << milliseconds([&] {
            core::db::Transaction transaction(core::cnArchivio());
            core::db::exec(core::cnArchivio(),
                           "UPDATE [" + table + "] SET " + sets.join(", ") +
                               " WHERE [Key770] = ? AND [Modulo] = ?",
                           values);
            transaction.commit();
        });
        // A change on the page, so that the save writes.
        const QString box = d.arrays.text.arg(d.lines.first().line) + "(8)";
        pages::impostaValoreControllo(editor.controllo(box), QString::number(i) + ",00");
        saves << milliseconds([&] { editor.memorizzaDati(); });
    }
    std::printf("%s, module %d of declaration %d (median of 21):\n", qPrintable(d.formName),
                modulo, key);
    std::printf("  floor, raw read of the row:     %6.2f ms\n", median(reads));
    std::printf("  caricadati:                     %6.2f ms\n", median(loads));
    std::printf("  floor, raw update of %d cells: %6.2f ms\n", int(cells.size()), median(writes));
    std::printf("  memorizzaDati:                  %6.2f ms\n", median(saves));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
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

// Loading and saving the front page of declarations of a generated archive, each in turn with its
// floor, written with SQLite's C API, on the same rows:
//   load floor: a prepared read of the row's 82 columns;
//   save floor: a prepared update of the 68 columns the page writes, with the audit pair, in a
//   transaction of its own.
//   frontespizio [N declarations, default 3000] [--seed S] [--runs R] [--pages P, default 50]

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "pages/common/routinepagina.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "platform/ui.h"

#include <QApplication>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using testing::milliseconds;

// Answers Yes to the save's questions, and keeps the last message.
class YesUi : public testing::SilentUi
{
public:
    QString last;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        SilentUi::msgBox(text, style, title);
        last = text;
        return (style & 0xF) == platform::vbYesNo ? platform::vbYes : platform::vbOK;
    }
};

QString bracketed(const QStringList &names, const QString &suffix)
{
    QStringList parts;
    for (const QString &name : names)
        parts << '[' + name + ']' + suffix;
    return parts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char **argv)
{
    // The platform variable must be set before QApplication is built; an existing value is kept,
    // otherwise the offscreen platform is used.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int pages = 50;
    // The option is read before benchArguments sees the list, and its two entries are removed only
    // when the count parses as a number of at least one.
    if (const qsizetype at = arguments.indexOf("--pages"); at >= 0) {
        bool ok = false;
        pages = arguments.value(at + 1).toInt(&ok);
        // A wrong value stays, for benchArguments to refuse with the usage.
        if (ok && pages >= 1)
            arguments.remove(at, 2);
    }
    const testing::BenchArguments archivio = testing::benchArguments(
        arguments, "Loading and saving the front page, against prepared statements.", 3000, 1,
        "[--pages P, default 50]");
    const int count = archivio.count;
    const quint32 seed = archivio.seed;

    YesUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder folder;
        testing::apriArchivioGenerato(folder, archivio);
        std::printf("archive: %d declarations (seed %u); %d front pages opened, loaded and saved\n",
                    count, seed, pages);

        const QStringList read = pages::frontespizio::colonneLette();
        QStringList written;
        // Only entries whose Salva is not Nulla are written, each column once, in the map's order;
        // this order sets the update's placeholders, which the rows built below must follow.
        for (const pages::frontespizio::Voce &v : pages::frontespizio::mappa())
            if (v.salva != pages::frontespizio::Salva::Nulla && !written.contains(v.colonna))
                written << v.colonna;
        const QString select =
            "SELECT " + bracketed(read, "") + " FROM [770Testa] WHERE [Key770] = ?";
        // The placeholders run: written columns, then the audit columns, then the key in the WHERE
        // clause; each row in values carries its values in that same order.
        const QString update = "UPDATE [770Testa] SET " +
                               bracketed(written + core::columns::audit(), " = ?") +
                               " WHERE [Key770] = ?";

        QList<qint32> keys;
        QList<QVariantList> values, perChiave; // what the floor writes into each row, the keys
        for (int i = 0; i < pages; ++i) {
            // Keys are spread over the archive by a stride modulo count, e.g. with count 3000: i=1
            // gives 1+7919%3000 = 1920, i=2 gives 1+15838%3000 = 839; qMax keeps the modulo away
            // from zero, and keys repeat once pages exceeds count.
            const qint32 key = 1 + (i * 7919) % qMax(1, count);
            keys << key;
            core::db::Reader q = core::exec(testing::archivio(), select, {key});
            QVariantList row;
            if (q.next())
                for (const QString &c : written)
                    row << q.value(int(read.indexOf(c)));
            // The two audit values and then the key close the row, matching the tail of the
            // update.
            row << QStringLiteral("M") << QStringLiteral("2017-05-22 10:00:00") << key;
            values << row;
            perChiave << QVariantList{key};
        }
        sqlite3 *db = testing::archivioC();
        QList<double> open;
        // Only the window's construction is timed and appended to open; the tag and key are set
        // afterwards, outside the timing, and the form is returned to the caller.
        const auto apri = [&](qint32 key) {
            std::unique_ptr<pages::frontespizio::frmPagFrontespizio> form;
            open << milliseconds([&] {
                form = std::make_unique<pages::frontespizio::frmPagFrontespizio>(folder.archivio());
            });
            form->setTag(QStringLiteral("Frontespizio"));
            form->setChiave(key);
            return form;
        };
        testing::alterna(
            "load+snapshot", archivio.runs,
            [&] {
                double ms = 0;
                for (qint32 key : std::as_const(keys)) {
                    const auto form = apri(key);
                    // The load side's time sums loading and the tag comparison per page, leaving
                    // out the window's construction.
                    ms += milliseconds([&] {
                        form->caricadati();
                        pages::confrontaTag(form.get(), true);
                    });
                }
                return ms;
            },
            [&] { return testing::tempoDiOgnuna(db, select, perChiave, false); });
        int saved = 0, run = 0;
        testing::alterna(
            "save", archivio.runs,
            [&] {
                // The run number goes into box 11, so each run writes a value other than the
                // previous run's.
                ++run;
                double ms = 0;
                for (qint32 key : std::as_const(keys)) {
                    const auto form = apri(key);
                    form->caricadati();
                    pages::confrontaTag(form.get(), true);
                    form->findChild<QLineEdit *>(pages::frontespizio::casella(11))
                        ->setText(QString::number(run));
                    // The message is cleared so that only a completion message from this save can
                    // count it as saved.
                    ui.last.clear();
                    ms += milliseconds([&] { form->memorizzaDati(); });
                    if (ui.last == QLatin1String("Memorizzazione completata!"))
                        ++saved;
                }
                return ms;
            },
            [&] { return testing::tempoDiOgnuna(db, update, values, true); });
        // Sorting lets the middle element serve as the median and the last as the maximum; open
        // holds the construction times from both the load and the save passes.
        std::sort(open.begin(), open.end());
        std::printf("  (milliseconds for all %d front pages; saves completed: %d of %d)\n"
                    "  window built: median %.2f ms, max %.2f ms\n",
                    pages, saved, pages * archivio.runs, open.at(open.size() / 2), open.last());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "frontespizio: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}

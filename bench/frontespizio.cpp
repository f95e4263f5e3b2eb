// Loading and saving the front page of declarations of a generated archive, against floors
// measured in the same run on the same rows:
//   load floor: a raw read of the row's 82 columns;
//   save floor: a raw update of the 68 columns the page writes, with the audit pair, in one
//   transaction.
//   frontespizio [N declarations, default 3000] [--seed S] [--pages P, default 50]

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "pages/common/routinepagina.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "platform/ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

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

struct Figures
{
    QList<double> values;
    void add(double v) { values << v; }
    double median() const
    {
        QList<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        return sorted.isEmpty() ? 0 : sorted.at(sorted.size() / 2);
    }
    double max() const
    {
        return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end());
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
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    int pages = 50;
    if (const qsizetype at = arguments.indexOf("--pages"); at >= 0) {
        pages = arguments.value(at + 1).toInt();
        arguments.remove(at, qMin<qsizetype>(2, arguments.size() - at));
    }
    const testing::BenchArguments archivio = testing::benchArguments(arguments);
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
        for (const pages::frontespizio::Voce &v : pages::frontespizio::mappa())
            if (v.salva != pages::frontespizio::Salva::Nulla && !written.contains(v.colonna))
                written << v.colonna;
        const QString select =
            "SELECT " + bracketed(read, "") + " FROM [770Testa] WHERE [Key770] = ?";
        const QString update = "UPDATE [770Testa] SET " +
                               bracketed(written + core::columns::audit(), " = ?") +
                               " WHERE [Key770] = ?";

        Figures open, load, save, loadFloor, saveFloor;
        int saved = 0;
        for (int i = 0; i < pages; ++i) {
            const qint32 key = 1 + (i * 7919) % qMax(1, count);
            QVariantList values;
            loadFloor.add(milliseconds([&] {
                QSqlQuery q = core::db::exec(core::cnArchivio(), select, {key});
                if (q.next())
                    for (int c = 0; c < read.size(); ++c)
                        values << q.value(c);
            }));
            saveFloor.add(milliseconds([&] {
                QVariantList row;
                for (const QString &c : written)
                    row << values.value(read.indexOf(c));
                row << QStringLiteral("M") << QStringLiteral("2017-05-22 10:00:00") << key;
                core::db::Transaction t(core::cnArchivio());
                core::db::exec(core::cnArchivio(), update, row);
                t.commit();
            }));

            std::unique_ptr<pages::frontespizio::frmPagFrontespizio> form;
            open.add(milliseconds(
                [&] { form = std::make_unique<pages::frontespizio::frmPagFrontespizio>(); }));
            form->setTag(QStringLiteral("Frontespizio"));
            form->setChiave(key);
            load.add(milliseconds([&] {
                form->caricadati();
                pages::confrontaTag(form.get(), true);
            }));
            form->findChild<QLineEdit *>(pages::frontespizio::casella(11))
                ->setText(QString::number(i));
            ui.last.clear();
            save.add(milliseconds([&] { form->memorizzaDati(); }));
            if (ui.last == QLatin1String("Memorizzazione completata!"))
                ++saved;
        }
        std::printf("window built:  median %7.2f ms, max %7.2f ms\n", open.median(), open.max());
        std::printf("load+snapshot: median %7.2f ms, max %7.2f ms; floor, raw read of the row: "
                    "median %.3f ms, max %.3f ms\n",
                    load.median(), load.max(), loadFloor.median(), loadFloor.max());
        std::printf("save:          median %7.2f ms, max %7.2f ms; floor, raw update of the row: "
                    "median %.3f ms, max %.3f ms\n",
                    save.median(), save.max(), saveFloor.median(), saveFloor.max());
        std::printf("saves completed: %d of %d\n", saved, pages);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "frontespizio: %s\n", error.what());
        return 1;
    }
    platform::setUserInterface(nullptr);
    return 0;
}

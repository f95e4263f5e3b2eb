// stampa770 [N] [--seed S] [--runs R]: the whole declaration to PDF ("Stampa 770": the six report
// copies and the export of the master template) for a declaration with 10 modules of every
// prospetto, in a generated archive of N declarations (default 2000), in turn with its floor: the
// same texts drawn on the same pages (each page's text, line by line, as the PDF holds it) into a
// PDF without the archive, and its bytes written and synced as the program's PDF is.

#include "core/database.h"
#include "core/globals.h"
#include "lib/bench.h"
#include "lib/dichiarazione_compilata.h"
#include "printing/stampa770.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QPdfWriter>

#include <cstdio>
#include <vector>

namespace {

constexpr int moduli = 10;

struct Pagina
{
    QSizeF punti;
    QStringList righe;
};

std::vector<Pagina> pagineDi(const QString &pdf)
{
    QPdfDocument documento;
    if (documento.load(pdf) != QPdfDocument::Error::None)
        throw std::runtime_error("the PDF could not be read");
    std::vector<Pagina> pagine;
    for (int i = 0; i < documento.pageCount(); ++i)
        pagine.push_back({documento.pagePointSize(i),
                          documento.getAllText(i).text().split('\n', Qt::SkipEmptyParts)});
    return pagine;
}

void disegna(const std::vector<Pagina> &pagine, const QString &path)
{
    QByteArray contenuto;
    QBuffer buffer(&contenuto);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        QPainter painter;
        for (size_t i = 0; i < pagine.size(); ++i) {
            const Pagina &pagina = pagine[i];
            writer.setPageSize(QPageSize(pagina.punti, QPageSize::Point));
            if (i == 0)
                painter.begin(&writer);
            else
                writer.newPage();
            painter.setFont(QFont(QStringLiteral("Helvetica"), 7));
            qreal y = 12;
            for (const QString &riga : pagina.righe) {
                painter.drawText(QPointF(12, y), riga);
                y += 9;
            }
        }
        painter.end();
    }
    testing::scriviFile(path, contenuto, true);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const testing::BenchArguments arguments =
        testing::benchArguments(app.arguments().mid(1), 2000, 770);
    // No folder opens on the desktop, and any message is a failure of the run.
    testing::ScriptedUi ui;
    try {
        testing::ProgramFolder folder;
        QFile::remove(folder.databasePath());
        synthetic::generaArchivio(folder.databasePath(), arguments.count, arguments.seed);
        folder.open();
        const qint32 key = qMax(1, arguments.count / 2);
        testing::compilaDichiarazione(key, moduli);
        const QString cartella = printing::cartellaDichiarazione(key);
        const QString pdf = QDir(folder.file(QStringLiteral("770_PDF/") + cartella))
                                .filePath(cartella + QStringLiteral("_770Master.pdf"));

        std::printf("stampa770: %d declarations (seed %u), %d modules per prospetto\n",
                    arguments.count, arguments.seed, moduli);
        std::vector<Pagina> pagine;
        testing::alterna(
            "Stampa 770 (copies + PDF)", arguments.runs,
            [&] {
                const double ms = testing::milliseconds([&] { printing::stampa770(key); });
                if (pagine.empty())
                    pagine = pagineDi(pdf);
                return ms;
            },
            [&] {
                return testing::milliseconds(
                    [&] { disegna(pagine, folder.file(QStringLiteral("grezzo.pdf"))); });
            });
        if (!ui.unexpected.isEmpty() || ui.openedFolders.size() != arguments.runs) {
            std::fprintf(stderr, "stampa770: the print did not run as expected\n");
            return 1;
        }
        std::printf("  PDF %lld bytes, %lld pages\n", static_cast<long long>(QFileInfo(pdf).size()),
                    static_cast<long long>(pagine.size()));
        if (qEnvironmentVariableIsSet("BENCH_KEEP"))
            QFile::copy(pdf, qEnvironmentVariable("BENCH_KEEP"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stampa770: %s\n", error.what());
        return 1;
    }
    return 0;
}

// stampa770 [N] [--seed S] [--runs R]: the whole declaration to PDF ("Stampa 770": the six report
// copies and the export of the master template) for a declaration with 10 modules of every
// prospetto, in a generated archive of N declarations (default 2000), in turn with its floor: the
// same texts drawn on the same pages into a PDF without the archive, and its bytes written and
// synced as the program's PDF is. The floor's texts are read back from the program's first PDF
// before timing (pdftohtml): each text with its place, its size and weight of the same font, on
// pages of the same size and number. It draws no box or shade: the floor is the texts alone.

#include "core/globals.h"
#include "lib/bench.h"
#include "lib/dichiarazione_compilata.h"
#include "lib/rapportiprova.h"
#include "printing/stampa770.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QXmlStreamReader>

#include <cstdio>
#include <vector>

namespace {

constexpr int moduli = 10;

struct Testo
{
    QPointF linea; // the baseline's start
    int carattere; // index into the fonts
    QString testo;
};

struct Pagina
{
    QSizeF punti;
    std::vector<Testo> testi;
};

struct Disegno
{
    std::vector<QFont> caratteri;
    std::vector<Pagina> pagine;
};

// The program's font, as the renderer sets it up.
QFont carattere(double punti, bool grassetto)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleStrategy(QFont::PreferNoShaping);
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// Every text of every page of the PDF, with its place, size and weight (poppler's XML).
Disegno disegnoDi(const QString &pdf)
{
    QProcess pdftohtml;
    pdftohtml.start(QStringLiteral("pdftohtml"),
                    {QStringLiteral("-xml"), QStringLiteral("-i"), QStringLiteral("-q"),
                     QStringLiteral("-nomerge"), QStringLiteral("-noroundcoord"),
                     QStringLiteral("-stdout"), QStringLiteral("-zoom"), QStringLiteral("1"), pdf});
    if (!pdftohtml.waitForFinished(60000) || pdftohtml.exitCode() != 0)
        throw std::runtime_error("pdftohtml could not read the PDF");
    QXmlStreamReader xml(pdftohtml.readAllStandardOutput());
    Disegno disegno;
    QHash<QString, int> dimensioni; // fontspec id -> size in points
    QHash<QPair<int, bool>, int> indici;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            disegno.pagine.push_back({QSizeF(a.value(QLatin1String("width")).toDouble(),
                                             a.value(QLatin1String("height")).toDouble()),
                                      {}});
        } else if (xml.name() == QLatin1String("fontspec")) {
            dimensioni.insert(a.value(QLatin1String("id")).toString(),
                              a.value(QLatin1String("size")).toInt());
        } else if (xml.name() == QLatin1String("text") && !disegno.pagine.empty()) {
            const int punti = dimensioni.value(a.value(QLatin1String("font")).toString(), 7);
            const double alto = a.value(QLatin1String("top")).toDouble();
            const double sinistra = a.value(QLatin1String("left")).toDouble();
            bool grassetto = false;
            QString testo;
            while (!xml.atEnd()) {
                const QXmlStreamReader::TokenType t = xml.readNext();
                if (t == QXmlStreamReader::StartElement && xml.name() == QLatin1String("b"))
                    grassetto = true;
                else if (t == QXmlStreamReader::Characters)
                    testo += xml.text();
                else if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1String("text"))
                    break;
            }
            const auto chiave = qMakePair(punti, grassetto);
            if (!indici.contains(chiave)) {
                indici.insert(chiave, int(disegno.caratteri.size()));
                disegno.caratteri.push_back(carattere(punti, grassetto));
            }
            const int indice = indici.value(chiave);
            const double ascesa = QFontMetricsF(disegno.caratteri[size_t(indice)]).ascent();
            disegno.pagine.back().testi.push_back(
                {QPointF(sinistra, alto + ascesa), indice, testo});
        }
    }
    if (xml.hasError() || disegno.pagine.empty())
        throw std::runtime_error("the PDF's texts could not be read");
    return disegno;
}

void disegna(const Disegno &disegno, const QString &path)
{
    QByteArray contenuto;
    QBuffer buffer(&contenuto);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        QPainter painter;
        for (size_t i = 0; i < disegno.pagine.size(); ++i) {
            const Pagina &pagina = disegno.pagine[i];
            writer.setPageSize(QPageSize(pagina.punti, QPageSize::Point));
            if (i == 0)
                painter.begin(&writer);
            else
                writer.newPage();
            int corrente = -1;
            for (const Testo &t : pagina.testi) {
                if (t.carattere != corrente) {
                    painter.setFont(disegno.caratteri[size_t(t.carattere)]);
                    corrente = t.carattere;
                }
                painter.drawText(t.linea, t.testo);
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
    const testing::BenchArguments arguments = testing::benchArguments(
        app.arguments().mid(1),
        "The whole declaration to PDF, against the same texts drawn into a PDF without the\n"
        "archive (no boxes or shades).",
        2000, 770);
    // No folder opens on the desktop, and any message but the PDF's place is a failure of the run.
    testing::ScriptedUi ui;
    try {
        testing::ProgramFolder folder;
        QFile::remove(folder.databasePath());
        synthetic::generaArchivio(folder.databasePath(), arguments.count, arguments.seed);
        folder.open();
        testing::apriRapporti(folder);
        const qint32 key = qMax(1, arguments.count / 2);
        testing::compilaDichiarazione(key, moduli);
        const QString cartella = printing::cartellaDichiarazione(folder.archivio(), key);
        const QString pdf = QDir(folder.file(QStringLiteral("770_PDF/") + cartella))
                                .filePath(cartella + QStringLiteral("_770Master.pdf"));

        std::printf("stampa770: %d declarations (seed %u), %d modules per prospetto\n",
                    arguments.count, arguments.seed, moduli);
        Disegno disegno;
        testing::alterna(
            "Stampa 770 (copies + PDF)", arguments.runs,
            [&] {
                // The box that says where the PDF went, answered at once.
                ui.expectMessage(QStringLiteral("Il PDF è stato salvato in:"));
                const double ms = testing::milliseconds(
                    [&] { printing::stampa770(folder.archivio(), testing::rapporti(), key); });
                if (disegno.pagine.empty())
                    disegno = disegnoDi(pdf);
                return ms;
            },
            [&] {
                return testing::milliseconds(
                    [&] { disegna(disegno, folder.file(QStringLiteral("grezzo.pdf"))); });
            });
        if (!ui.unexpected.isEmpty() || ui.openedFolders.size() != arguments.runs) {
            std::fprintf(stderr, "stampa770: the print did not run as expected\n");
            return 1;
        }
        std::printf("  PDF %lld bytes, %lld pages\n", static_cast<long long>(QFileInfo(pdf).size()),
                    static_cast<long long>(disegno.pagine.size()));
        if (qEnvironmentVariableIsSet("BENCH_KEEP"))
            QFile::copy(pdf, qEnvironmentVariable("BENCH_KEEP"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stampa770: %s\n", error.what());
        return 1;
    }
    return 0;
}

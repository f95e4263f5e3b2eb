#include "pdfparole.h"

#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>

namespace testing {
namespace {

QString decodifica(QString testo)
{
    testo.replace(QLatin1String("&lt;"), QLatin1String("<"));
    testo.replace(QLatin1String("&gt;"), QLatin1String(">"));
    testo.replace(QLatin1String("&quot;"), QLatin1String("\""));
    testo.replace(QLatin1String("&apos;"), QLatin1String("'"));
    testo.replace(QLatin1String("&#39;"), QLatin1String("'"));
    testo.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return testo;
}

bool intero(const QString &testo, int *valore = nullptr)
{
    bool ok = false;
    const int n = testo.toInt(&ok);
    if (valore)
        *valore = n;
    return ok && n > 0 && n < 100;
}

// Consecutive words of the same line equal to the words of `valore`; the first one returned.
QList<Parola> frase(const Pagina &pagina, const QString &valore)
{
    const QStringList parole = valore.split(' ', Qt::SkipEmptyParts);
    QList<Parola> trovate;
    for (qsizetype i = 0; i + parole.size() <= pagina.size(); ++i) {
        bool uguale = true;
        for (qsizetype k = 0; k < parole.size() && uguale; ++k)
            uguale = pagina.at(i + k).testo == parole.at(k) &&
                     std::abs(pagina.at(i + k).cy() - pagina.at(i).cy()) < 2;
        if (uguale) {
            Parola p = pagina.at(i);
            p.x1 = pagina.at(i + parole.size() - 1).x1;
            trovate << p;
        }
    }
    return trovate;
}

} // namespace

QList<Pagina> leggiPdf(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression parola(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Pagina> pagine;
    for (const QString &pezzo : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        Pagina pagina;
        for (auto m = parola.globalMatch(pezzo); m.hasNext();) {
            const auto p = m.next();
            pagina << Parola{decodifica(p.captured(5)), p.captured(1).toDouble(),
                             p.captured(2).toDouble(), p.captured(3).toDouble(),
                             p.captured(4).toDouble()};
        }
        pagine << pagina;
    }
    return pagine;
}

QStringList testoSenzaSpazi(const QString &path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-raw"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    static const QRegularExpression spazi(QStringLiteral("\\s+"));
    QStringList pagine = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\f');
    if (!pagine.isEmpty() && pagine.last().trimmed().isEmpty())
        pagine.removeLast();
    for (QString &pagina : pagine)
        pagina.remove(spazi);
    return pagine;
}

QString testoPagina(const Pagina &pagina)
{
    QStringList parole;
    for (const Parola &p : pagina)
        parole << p.testo;
    return parole.join(' ');
}

QList<Parola> trova(const Pagina &pagina, const QString &testo)
{
    QList<Parola> trovate;
    for (const Parola &p : pagina)
        if (p.testo == testo)
            trovate << p;
    return trovate;
}

QList<Parola> trovaFrase(const Pagina &pagina, const QString &testo)
{
    return frase(pagina, testo);
}

bool nellaCella(const Pagina &pagina, const QString &riga, int colonna, const QString &valore)
{
    // A grid too wide for its page goes on in a band below, each line's label again: the row
    // is any of them, under its own band's column headings.
    for (const Parola &etichetta : trova(pagina, riga)) {
        // The column headings: lines of numbers n, n + 1, n + 2 ... side by side; the band's own
        // is the nearest such line above the row.
        std::map<long, QList<Parola>> linee;
        for (const Parola &p : pagina)
            if (intero(p.testo) && p.y1 <= etichetta.y0 + 0.5)
                linee[std::lround(p.cy())] << p;
        const QList<Parola> *intestazione = nullptr;
        for (auto it = linee.rbegin(); it != linee.rend(); ++it) {
            // Left to right, whatever order the reader found them in.
            std::sort(it->second.begin(), it->second.end(),
                      [](const Parola &a, const Parola &b) { return a.x0 < b.x0; });
            int n = 0;
            int prima = 0;
            int consecutivi = 0;
            for (const Parola &p : it->second)
                if (intero(p.testo, &n) && (consecutivi == 0 || n == prima + consecutivi)) {
                    prima = consecutivi == 0 ? n : prima;
                    ++consecutivi;
                }
            if (consecutivi >= 2 || (it->second.size() == 1 && it->second.first().testo == "1")) {
                intestazione = &it->second;
                break;
            }
        }
        if (!intestazione)
            continue;
        for (const Parola &p : frase(pagina, valore)) {
            if (std::abs(p.cy() - etichetta.cy()) > 3)
                continue;
            const Parola *vicina = nullptr;
            for (const Parola &h : *intestazione)
                if (!vicina || std::abs(h.cx() - p.cx()) < std::abs(vicina->cx() - p.cx()))
                    vicina = &h;
            if (vicina && vicina->testo.toInt() == colonna)
                return true;
        }
    }
    return false;
}

double corpo(const Parola &parola)
{
    // Poppler gives a word's box the height of its font's ascent and descent: 1.164 em in
    // DejaVu Sans, the only font of our pages.
    return (parola.y1 - parola.y0) / 1.164;
}

bool accanto(const Pagina &pagina, const QString &etichetta, const QString &valore)
{
    for (const Parola &e : frase(pagina, etichetta))
        for (const Parola &v : frase(pagina, valore))
            // The value's own box, not the next field's on the same line.
            if (std::abs(v.cy() - e.cy()) < 4 && v.x0 > e.x1 && v.x0 - e.x1 < 200)
                return true;
    return false;
}

} // namespace testing

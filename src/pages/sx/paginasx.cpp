#include "pages/sx/paginasx.h"

#include "core/columns.h"

namespace pages::sx {
namespace {

using pages::BoxKind;
using pages::PageBox;
using pages::PageDrawing;
using pages::TwipsRect;

constexpr int altezzaCasella = 315;

struct Casella
{
    int linea;
    int colonna;
    int left;
    int top;
    int width;
};

// The boxes in tab order, which is the reading order of the printed page.
// clang-format off
const Casella kCaselle[] = {
    {1, 1, 5790, 4245, 1620},   {1, 2, 7785, 4245, 1635},   {1, 3, 9720, 4245, 1635},
    {1, 6, 5790, 5130, 1620},
    {4, 2, 4590, 6900, 1350},   {4, 3, 6195, 6900, 1365},   {4, 4, 7860, 6900, 1365},
    {4, 6, 11130, 6900, 1365},  {4, 7, 12750, 6900, 1365},
    {32, 1, 10710, 7575, 1605}, {32, 2, 12495, 7575, 1620},
    {33, 1, 10725, 7890, 1590}, {33, 2, 12510, 7890, 1620},
    {47, 1, 5610, 17835, 1980}, {47, 2, 7755, 17835, 2010},  {47, 3, 9945, 17835, 2010},
    {47, 4, 12120, 17835, 1980},
    {47, 5, 5610, 18420, 1980},
};
// clang-format on

// The printed headings of the columns, and the descriptions of the lines, that name the boxes.
const QString versamentiInEccesso = QStringLiteral("Versamenti in eccesso (prospetti ST e SV)");
const QString creditoPrecedente = QStringLiteral("Credito dell'anno precedente");
const QString totaleCrediti = QStringLiteral("Totale crediti (SX1 col. 1, 2 e 3)");
const QString daDetrarre = QStringLiteral("Importo da detrarre");
const QString inCompensazione = QStringLiteral("Credito riportato in compensazione");
const QString aRimborso = QStringLiteral("Credito di cui si chiede il rimborso");
const QString crediti = QStringLiteral("Crediti");
const QString credito = QStringLiteral("Credito");
const QString compensazioneSX32 =
    QStringLiteral("Credito riportato in compensazione (SX4 col. 6) nella colonna 2");
const QString versamenti = QStringLiteral("Versamenti");

// What the page prints for a box: its column's heading, else its line's description.
QString intestazione(int linea, int colonna)
{
    switch (linea) {
    case 1:
        return colonna == 3 ? versamentiInEccesso : crediti;
    case 4:
        switch (colonna) {
        case 2:
            return creditoPrecedente;
        case 3:
            return totaleCrediti;
        case 4:
            return daDetrarre;
        case 6:
            return inCompensazione;
        case 7:
            return aRimborso;
        default:
            return credito;
        }
    case 32:
    case 33:
        return compensazioneSX32;
    case 47:
        return versamenti;
    default:
        return QString();
    }
}

TwipsRect rettangolo(const Casella &c)
{
    return {c.left, c.top, c.width, altezzaCasella};
}

const Casella &casella(int linea, int colonna)
{
    for (const Casella &c : kCaselle)
        if (c.linea == linea && c.colonna == colonna)
            return c;
    Q_UNREACHABLE();
}

void intestazioneSezione(PageDrawing &d, int top, const QString &testo)
{
    d.shade({300, top, 14400, 420}, QColor(206, 219, 236));
    d.frame({300, top, 14400, 420});
    d.text({450, top, 14100, 420}, testo, 9, true);
}

// The row label and its description at the left of a line of boxes.
void rigo(PageDrawing &d, int top, const QString &numero, const QString &descrizione,
          int larghezza = 3900)
{
    d.text({420, top, 660, altezzaCasella}, numero, 8, true);
    if (!descrizione.isEmpty())
        d.text({1110, top - 60, larghezza, altezzaCasella + 120}, descrizione, 7);
}

// A heading over a box, above its column number.
void intestazioneColonna(PageDrawing &d, int linea, int colonna, const QString &testo)
{
    const TwipsRect box = rettangolo(casella(linea, colonna));
    d.text({box.left, box.top - 900, box.width, 640}, testo, 6, false,
           Qt::AlignHCenter | Qt::AlignBottom);
}

PageDrawing disegno()
{
    PageDrawing d;
    d.frame({300, 450, 14400, 20550}, 2);

    // Title band.
    d.shade({300, 450, 14400, 900}, QColor(228, 236, 246));
    d.hline(300, 14700, 1350, 2);
    d.text({450, 540, 2400, 720}, QStringLiteral("QUADRO SX"), 14, true);
    d.text({2850, 540, 8400, 720}, QStringLiteral("Riepilogo dei crediti e delle compensazioni"),
           10, true);

    intestazioneSezione(d, 1800,
                        QStringLiteral("Crediti dell'anno e versamenti in eccesso dei prospetti "
                                       "ST e SV"));

    // SX1.
    intestazioneColonna(d, 1, 3, versamentiInEccesso);
    rigo(d, 4245, QStringLiteral("SX1"), crediti);
    rigo(d, 5130, QString(), QString());
    d.hline(300, 14700, 5760);

    // SX4.
    intestazioneColonna(d, 4, 2, creditoPrecedente);
    intestazioneColonna(d, 4, 3, totaleCrediti);
    intestazioneColonna(d, 4, 4, daDetrarre);
    intestazioneColonna(d, 4, 6, inCompensazione);
    intestazioneColonna(d, 4, 7, aRimborso);
    rigo(d, 6900, QStringLiteral("SX4"), credito, 3300);

    // SX32 and SX33.
    rigo(d, 7575, QStringLiteral("SX32"), compensazioneSX32, 9000);
    rigo(d, 7890, QStringLiteral("SX33"), QString());
    d.hline(300, 14700, 8400);

    // The lines that this page does not edit, drawn so that the page reads as printed.
    intestazioneSezione(d, 8700, QStringLiteral("Altri crediti"));
    for (int linea = 5; linea <= 10; ++linea) {
        const int top = 9450 + (linea - 5) * 540;
        rigo(d, top, QStringLiteral("SX%1").arg(linea), QString());
        const TwipsRect campo{11130, top, 1365, altezzaCasella};
        d.shade(campo, QColor(238, 238, 238));
        d.frame(campo);
        d.columnNumber(campo, 6);
    }
    d.hline(300, 14700, 12900);

    intestazioneSezione(d, 16500, versamenti);
    rigo(d, 17835, QStringLiteral("SX47"), QString());
    d.hline(300, 14700, 19050);

    // The printed field and the column number of every box.
    for (const Casella &c : kCaselle) {
        if (c.linea != 32 && c.linea != 33)
            d.field(rettangolo(c));
        if (c.linea != 33)
            d.columnNumber(rettangolo(c), c.colonna);
    }
    // The boxes of SX32 and SX33 touch: one field holds each column of the pair.
    for (int colonna : {1, 2}) {
        const TwipsRect sopra = rettangolo(casella(32, colonna));
        const TwipsRect sotto = rettangolo(casella(33, colonna));
        const int left = qMin(sopra.left, sotto.left);
        d.field({left, sopra.top, qMax(sopra.right(), sotto.right()) - left,
                 sotto.bottom() - sopra.top});
    }
    return d;
}

pages::PageDescription descrizione()
{
    pages::PageDescription page;
    page.title = QStringLiteral("Quadro SX");
    page.drawing = disegno();
    int tab = 0;
    for (const Casella &c : kCaselle) {
        PageBox box;
        box.array = QStringLiteral("txtInputSX%1").arg(c.linea);
        box.index = c.colonna;
        box.rect = rettangolo(c);
        box.kind = BoxKind::Amount;
        box.column = core::columns::cell(QStringLiteral("SX"), c.linea, c.colonna);
        box.etichetta = pages::etichettaCella(intestazione(c.linea, c.colonna), box.column);
        box.tab = tab++;
        // The total and the credit that the check writes (SX4 columns 3, 6, 7; SX32 column 2).
        box.computed = (c.linea == 4 && (c.colonna == 3 || c.colonna == 6 || c.colonna == 7)) ||
                       (c.linea == 32 && c.colonna == 2);
        page.boxes << box;
    }
    return page;
}

} // namespace

const pages::PageDescription &paginaSX()
{
    static const pages::PageDescription page = descrizione();
    return page;
}

QString casellaSX(int linea, int colonna)
{
    return QStringLiteral("txtInputSX%1(%2)").arg(linea).arg(colonna);
}

} // namespace pages::sx

/*
 * Builds the front page's description once. Each numbered box from the place table, and each date
 * picker, gets a kind, an alignment, a length, a tab position and the catalogue's rule. The boxes
 * are then named for screen readers and drawn over with the printed page's bands, labels and field
 * outlines. descrizione hands out that single built page, and partner gives the other half of an
 * exclusive yes/no pair. All places are in twips. Labels and names find their box by number, or
 * their picker by name, so they rely on costruisci having filled page.boxes first.
 */
#include "pages/frontespizio/descrizionefrontespizio.h"

#include "core/columns.h"
#include "declaration/checks/regolecaselle.h"
#include "pages/frontespizio/mappafrontespizio.h"

#include <QSet>

#include <iterator>

namespace pages::frontespizio {
namespace {

using pages::BoxKind;
using pages::PageBox;
using pages::PageDescription;
using pages::PageDrawing;
using pages::TwipsRect;

// A box's number with its left edge, top edge and width in twips; costruisci picks the height.
struct Posto
{
    int box, left, top, width;
};

// Where each box lies on the page (height 315, 300 for boxes 59 and 60).
// clang-format off
const Posto posti[] = {
    {0, 7515, 1440, 390},   {1, 10695, 1440, 510},  {2, 13650, 1425, 435},  {3, 2910, 2340, 5655},
    {4, 8880, 2340, 5145},  {5, 2910, 3270, 5550},  {6, 8730, 3270, 1005},  {7, 12960, 3330, 345},
    {8, 13785, 3330, 345},  {9, 2895, 4170, 5700},  {10, 8880, 4170, 1410}, {11, 10515, 4170, 3555},
    {12, 2910, 5070, 11130}, {13, 3465, 6270, 420}, {14, 4710, 6255, 510},  {15, 6165, 6270, 480},
    {16, 10170, 6270, 3855}, {17, 2910, 7185, 4200}, {18, 7620, 7185, 645}, {19, 2925, 8115, 5490},
    {20, 8910, 8100, 3435}, {21, 12975, 8190, 300}, {22, 13815, 8175, 330}, {23, 5670, 8985, 6705},
    {24, 12690, 8985, 1305}, {25, 2910, 9960, 1305}, {26, 4770, 9945, 4530}, {27, 9630, 9945, 4410},
    {28, 2925, 10800, 3990}, {29, 7260, 10815, 2550}, {30, 10185, 10815, 3870}, {31, 11535, 11490, 435},
    {32, 12285, 11490, 435}, {33, 12975, 11490, 495}, {34, 13695, 11490, 450}, {35, 3615, 12075, 345},
    {36, 5100, 12075, 315}, {38, 13785, 12555, 345}, {39, 1425, 13485, 315}, {41, 9615, 13170, 4425},
    {42, 3075, 13890, 315}, {43, 3825, 13905, 3465}, {44, 9615, 13800, 4425}, {45, 3060, 14490, 300},
    {46, 3825, 14505, 3435}, {47, 9600, 14415, 4410}, {48, 3060, 15105, 300}, {49, 3810, 15105, 3465},
    {50, 9600, 15000, 4440}, {51, 3075, 15705, 300}, {52, 3825, 15720, 3465}, {53, 9585, 15645, 4500},
    {54, 3060, 16335, 330}, {55, 3825, 16320, 3465}, {56, 9600, 16230, 4485}, {57, 5550, 16890, 4635},
    {58, 12735, 16860, 1275}, {59, 13665, 17475, 375}, {60, 13665, 18030, 375}, {61, 9060, 18585, 5010},
    {62, 5850, 19290, 3195}, {63, 10980, 19275, 3240}, {64, 2805, 20190, 3435}, {65, 9915, 20145, 4185},
    {66, 1425, 14700, 315}, {67, 6540, 12075, 315}, {68, 4575, 1455, 390},
};

// The date pickers: name, place, and tab position (after boxes 6, 18, 18, 24 and 61).
struct Selettore
{
    // Refers to the picker's name constant, which becomes the picker's array name; labels and map
    // entries find the picker by comparing against it.
    const QString &name;
    int left, top;
    // Same scale as the boxes, whose tab is ten times their number: 65 falls between box 6 (60)
    // and box 7 (70), 185 and 186 between box 18 (180) and box 19 (190), 615 between box 61 (610)
    // and box 62 (620).
    int tab;
};
const Selettore selettori[] = {
    {DataNascita, 10365, 3315, 65},
    {DataFallimento, 9135, 7260, 185},
    {DataCarica, 12015, 7260, 186},
    {DataNascitaRappresentante, 3300, 9060, 245},
    {DataImpegno, 4530, 18750, 615},
};
// clang-format on

const QSet<int> siNo{0,  1,  7,  8,  21, 22, 31, 32, 33, 34, 35,
                     36, 38, 39, 42, 45, 48, 51, 54, 60, 67};
const QSet<int> cifre{2, 14, 15, 59, 66};
// Display-only boxes: costruisci marks them computed, and regola gives them no column rule.
const QSet<int> soloVisione{57, 58, 61, 68};
// Centred horizontally; every box outside this set is left-aligned.
const QSet<int> centrate{0,  1,  2,  7,  8,  18, 21, 22, 31, 32, 33, 34,
                         35, 36, 38, 42, 45, 48, 51, 54, 59, 60, 67, 68};
const QSet<int> unCarattere{0, 1, 2, 31, 32, 33, 34, 35, 36, 38, 67, 68};
const QSet<int> senzaLimite{3, 4, 5, 12, 61, 65};

// A box's kind by set membership, checked yes/no first; a box in none of the three sets is plain
// text.
BoxKind tipo(int box)
{
    if (siNo.contains(box))
        return BoxKind::Cross;
    if (cifre.contains(box))
        return BoxKind::Number;
    if (soloVisione.contains(box))
        return BoxKind::DisplayOnly;
    return BoxKind::Text;
}

// The length before any rule: 1 for single-character boxes, 6 for box 10, 11 for box 63, 0 for the
// senzaLimite boxes, 16 for the rest; costruisci replaces it with the rule's length whenever the
// rule is not Libero.
int lunghezza(int box)
{
    if (unCarattere.contains(box))
        return 1;
    if (box == 10)
        return 6;
    if (box == 63)
        return 11;
    return senzaLimite.contains(box) ? 0 : 16;
}

// The catalogue's rule of the column a box types; of two (box 3: a surname or a firm's name),
// the longer. Libero for the yes/no boxes, the boxes the program fills and the signatures, whose
// text is no value of their column.
declaration::regole::Regola regola(int box)
{
    namespace regole = declaration::regole;
    // The default rule, returned unchanged for yes/no and display-only boxes and for a box the
    // catalogue has no Testa entry for.
    regole::Regola scelta;
    if (siNo.contains(box) || soloVisione.contains(box))
        return scelta;
    // Only entries of this box in the Testa table count. While the choice is still Libero any of
    // them replaces it. After that, a later entry replaces it only when its length is 0 or greater
    // than the chosen length, so lengths 24 then 60 end with the 60 rule.
    for (const regole::Casella &c : regole::catalogo())
        if (c.numero == box && c.tabella == core::columns::Testa &&
            (scelta.genere == regole::Genere::Libero ||
             (c.regola.lunghezza == 0 || c.regola.lunghezza > scelta.lunghezza)))
            scelta = c.regola;
    return scelta;
}

// --- The drawing --------------------------------------------------------------------------

enum class Dove { Sopra, Sinistra };

struct Etichetta
{
    int box; // -1: a picker, named in `selettore`
    const char *testo;
    // Sopra puts the label in a strip above the box; Sinistra puts it right-aligned in the space
    // left of the box.
    Dove dove = Dove::Sopra;
    int larghezza = 0; // 0: the width of the box
    // Set only when box is -1; disegna and nomina then look the picker up by this name instead of
    // by number.
    const QString *selettore = nullptr;
};

// clang-format off
const Etichetta etichette[] = {
    {68, "Tipo sostituto", Dove::Sinistra, 2300},
    {0, "Correttiva nei termini", Dove::Sinistra, 2300},
    {1, "Dichiarazione integrativa", Dove::Sinistra, 2300},
    {2, "Eventi eccezionali", Dove::Sinistra, 2300},
    {3, "Cognome o denominazione o ragione sociale"},
    {4, "Nome"},
    {5, "Comune (o Stato estero) di nascita", Dove::Sopra, 2350},
    {6, "Provincia (sigla)", Dove::Sopra, 1400},
    {-1, "Data di nascita", Dove::Sopra, 1605, &DataNascita},
    {7, "Sesso  M", Dove::Sinistra, 900},
    {8, "F", Dove::Sinistra, 300},
    {9, "Codice fiscale"},
    {10, "Codice attività"},
    {11, "Telefono (prefisso e numero)"},
    {12, "Indirizzo di posta elettronica"},
    {13, "Stato", Dove::Sopra, 700},
    {14, "Natura giuridica", Dove::Sopra, 1400},
    {15, "Situazione", Dove::Sopra, 1400},
    {16, "Codice fiscale del dicastero di appartenenza"},
    {17, "Codice fiscale"},
    {18, "Codice carica", Dove::Sopra, 1300},
    {-1, "Data apertura fallimento", Dove::Sopra, 2700, &DataFallimento},
    {-1, "Data carica", Dove::Sopra, 1605, &DataCarica},
    {19, "Cognome"},
    {20, "Nome"},
    {21, "Sesso  M", Dove::Sinistra, 900},
    {22, "F", Dove::Sinistra, 300},
    {-1, "Data di nascita", Dove::Sopra, 2200, &DataNascitaRappresentante},
    {23, "Comune (o Stato estero) di nascita"},
    {24, "Provincia (sigla)"},
    {25, "Codice Stato estero"},
    {26, "Stato federato, provincia, contea"},
    {27, "Località di residenza"},
    {28, "Indirizzo estero"},
    {29, "Telefono"},
    {30, "Codice fiscale società o ente dichiarante"},
    {31, "ST"}, {32, "SV"}, {33, "SX"}, {34, "SY"},
    {35, "Lav. dipendente", Dove::Sopra, 1450},
    {36, "Lav. autonomo", Dove::Sopra, 1400},
    {67, "Altre ritenute", Dove::Sopra, 1500},
    {38, "Invio avviso telematico all'intermediario", Dove::Sinistra, 4500},
    {41, "Firma del dichiarante"},
    {39, "Attestazione", Dove::Sopra, 1350},
    {42, "Sogg.", Dove::Sopra, 700},
    {43, "Codice fiscale dei soggetti incaricati del controllo contabile", Dove::Sopra, 5700},
    {44, "Firma"},
    {66, "Casi di non trasm.", Dove::Sopra, 1350},
    {57, "Codice fiscale dell'intermediario", Dove::Sinistra, 2600},
    {58, "N. iscrizione albo CAF", Dove::Sinistra, 2200},
    {59, "Impegno a presentare in via telematica la dichiarazione (1 o 2)", Dove::Sinistra, 8000},
    {60, "Ricezione avviso telematico", Dove::Sinistra, 5000},
    {61, "Firma dell'intermediario"},
    {-1, "Data dell'impegno", Dove::Sopra, 2000, &DataImpegno},
    {62, "Codice fiscale del responsabile del CAF", Dove::Sinistra, 2900},
    {63, "Codice fiscale del CAF", Dove::Sinistra, 1800},
    {64, "Codice fiscale del professionista"},
    {65, "Firma del responsabile del CAF o del professionista"},
};

// A band of the page between two heights in twips, with its title printed in the left-hand column.
struct Sezione
{
    int top, bottom;
    const char *titolo;
};
// Bands in page order, each starting where the previous one ends; the outer frame spans from the
// first top to the last bottom, 1200 to 20700.
const Sezione sezioni[] = {
    {1200, 1950, "TIPO DI DICHIARAZIONE"},
    {1950, 5550, "DATI RELATIVI AL SOSTITUTO"},
    {5550, 6750, "SOGGETTI DIVERSI DALLE PERSONE FISICHE"},
    {6750, 11250, "RAPPRESEN- TANTE FIRMATARIO DELLA DICHIARAZIONE"},
    {11250, 16750, "FIRMA DELLA DICHIARAZIONE"},
    {16750, 19050, "IMPEGNO ALLA PRESENTAZIONE TELEMATICA"},
    {19050, 20700, "VISTO DI CONFORMITÀ"},
};
// clang-format on

constexpr int margineSinistro = 150;
// With the left margin of 150, the frame is 14700 twips wide.
constexpr int margineDestro = 14850;
// The vertical line dividing the band titles from the boxes and labels.
constexpr int colonnaTitoli = 1350;

// Fills page.drawing in order: headings, frame and bands, the labels placed from each box's rect,
// and last the outline of every box. It therefore needs page.boxes already built.
void disegna(PageDescription &page)
{
    PageDrawing &d = page.drawing;
    d.text({3000, 420, 8400, 420}, QStringLiteral("Modello 770/2017 Semplificato"), 14, true,
           Qt::AlignCenter);
    d.text({3000, 840, 8400, 300}, QStringLiteral("FRONTESPIZIO - Periodo d'imposta 2016"), 9, true,
           Qt::AlignCenter);
    d.frame({margineSinistro, sezioni[0].top, margineDestro - margineSinistro,
             sezioni[std::size(sezioni) - 1].bottom - sezioni[0].top},
            2);
    d.vline(colonnaTitoli, sezioni[0].top, sezioni[std::size(sezioni) - 1].bottom);
    for (const Sezione &s : sezioni) {
        d.hline(margineSinistro, margineDestro, s.bottom, 2);
        // The shading is inset 15 twips (one pixel) on every side of the title cell, leaving the
        // band lines uncovered.
        d.shade({margineSinistro + 15, s.top + 15, colonnaTitoli - margineSinistro - 30,
                 s.bottom - s.top - 30},
                QColor(225, 232, 242));
        // Title text starts 30 twips in from the margin and 60 below the band's top, in a cell up
        // to 900 twips tall.
        d.text({margineSinistro + 30, s.top + 60, colonnaTitoli - margineSinistro - 45, 900},
               QString::fromUtf8(s.titolo), 6, true, Qt::AlignLeft | Qt::AlignTop);
    }
    d.text({8400, 11490, 3000, 315}, QStringLiteral("Prospetti compilati"), 7, false,
           Qt::AlignRight | Qt::AlignVCenter);
    for (const Etichetta &e : etichette) {
        TwipsRect box;
        // A picker's label finds its picker by name, a box's label its box by number. If several
        // match, the last one's rect is used; if none matches, the rect stays all zeros.
        if (e.selettore) {
            for (const PageBox &voce : page.boxes)
                if (voce.name() == *e.selettore)
                    box = voce.rect;
        } else {
            for (const PageBox &voce : page.boxes)
                if (voce.index == e.box)
                    box = voce.rect;
        }
        // Above: a 220-twip strip ending 30 twips over the box. Left: right-aligned and as tall as
        // the box, ending 60 twips before it. Box 68, at 4575 with width 2300, gets 2215 to 4515.
        const int larghezza = e.larghezza > 0 ? e.larghezza : box.width;
        if (e.dove == Dove::Sopra)
            d.text({box.left, box.top - 250, larghezza, 220}, QString::fromUtf8(e.testo), 6);
        else
            d.text({box.left - larghezza - 60, box.top, larghezza, box.height},
                   QString::fromUtf8(e.testo), 6, false, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Every entry, pickers included, gets its field outline after all the labels are drawn.
    for (const PageBox &voce : page.boxes)
        d.field(voce.rect);
}

// What a screen reader says for each box and picker: the label the page prints for it; where
// the same label stands twice, with the part of the page (the legal representative's); the rows
// of the auditors with their number.
void nomina(PageDescription &page)
{
    // Labels are simplified, so the printed "Sesso  M" is read as "Sesso M".
    const auto testo = [](const Etichetta &e) { return QString::fromUtf8(e.testo).simplified(); };
    for (PageBox &voce : page.boxes) {
        // A picker has an array name other than Array. Boxes match labels by number, pickers by
        // name, and the last matching label wins.
        const bool selettore = voce.array != Array;
        for (const Etichetta &e : etichette)
            if (selettore ? e.selettore && *e.selettore == voce.array
                          : !e.selettore && e.box == voce.index)
                voce.etichetta = testo(e);
        const int n = voce.index;
        // Boxes 8 and 22 print only "F", so their spoken name is replaced whole.
        if (!selettore && (n == 8 || n == 22))
            voce.etichetta = QStringLiteral("Sesso F");
        if (!selettore && n >= 31 && n <= 34)
            voce.etichetta = QStringLiteral("Prospetti compilati: ") + voce.etichetta;
        if (!selettore && n >= 42 && n <= 56) {
            // Boxes 42 to 56 are five rows of three: (n-42)/3 gives the row from 0 and (n-42)%3
            // the part. Box 47 gives row 2, part 2: "Firma del soggetto incaricato del controllo
            // contabile, riga 2". This replaces any printed label and also names boxes 45 to 56,
            // which have none.
            const QString riga = QStringLiteral(", riga %1").arg((n - 42) / 3 + 1);
            static const QString parti[] = {
                QStringLiteral("Soggetto incaricato del controllo contabile"),
                QStringLiteral("Codice fiscale del soggetto incaricato del controllo contabile"),
                QStringLiteral("Firma del soggetto incaricato del controllo contabile")};
            voce.etichetta = parti[(n - 42) % 3] + riga;
        }
        // Boxes 17 to 30 and the three representative pickers (failure, office, birth) get the
        // suffix after any change above.
        const bool rappresentante = selettore ? voce.array == DataFallimento ||
                                                    voce.array == DataCarica ||
                                                    voce.array == DataNascitaRappresentante
                                              : n >= 17 && n <= 30;
        if (rappresentante)
            voce.etichetta += QStringLiteral(" (rappresentante firmatario)");
    }
}

// Builds all boxes, then the pickers, then names and draws them. nomina and disegna both look
// entries up in page.boxes, so they must come after.
PageDescription costruisci()
{
    PageDescription page;
    page.title = QStringLiteral("Frontespizio");
    for (const Posto &p : posti) {
        PageBox voce;
        voce.array = Array;
        voce.index = p.box;
        // Boxes 59 and 60 are 300 twips tall, every other box 315.
        voce.rect = {p.left, p.top, p.width, (p.box == 59 || p.box == 60) ? 300 : 315};
        voce.kind = tipo(p.box);
        // Boxes 66 to 68 come last in the tab order, although they lie higher on the page.
        voce.tab = p.box * 10;
        voce.align = centrate.contains(p.box) ? Qt::AlignHCenter : Qt::AlignLeft;
        voce.maxLength = lunghezza(p.box);
        // What the program sets there (the intermediary's data, the withholding-agent type) is
        // shown, never typed: out of the tab chain, so that no visit silently takes nothing.
        voce.computed = soloVisione.contains(p.box);
        voce.regola = regola(p.box);
        // A box with a column rule takes its length from that rule, so lunghezza's value survives
        // only for Libero boxes.
        if (voce.regola.genere != declaration::regole::Genere::Libero)
            voce.maxLength = voce.regola.lunghezza;
        // The municipality of birth has rules of its own (the lookup button), set by the editor.
        voce.keyRules = p.box != CasellaComune;
        page.boxes << voce;
    }
    for (const Selettore &s : selettori) {
        PageBox voce;
        voce.array = s.name;
        // Every picker has the same 1605 x 300 twips size, whatever its label's width.
        voce.rect = {s.left, s.top, 1605, 300};
        voce.kind = BoxKind::Date;
        voce.tab = s.tab;
        // The date rule of the column the picker shows (a birth date's, from 1900).
        for (const Voce &m : mappa())
            if (m.casella == s.name && m.regola.genere == declaration::regole::Genere::Data)
                voce.regola = m.regola;
        page.boxes << voce;
    }
    nomina(page);
    disegna(page);
    return page;
}

} // namespace

// Built on the first call; every later call returns the same object, and C++ runs that static
// initialisation once even with concurrent callers.
const PageDescription &descrizione()
{
    static const PageDescription page = costruisci();
    return page;
}

// Looks the box up on either side of four fixed pairs: 7 gives 8, 8 gives 7, and any box outside a
// pair gives -1.
int partner(int numero)
{
    static const QList<std::pair<int, int>> coppie{{0, 1}, {7, 8}, {21, 22}, {35, 36}};
    for (const auto &[a, b] : coppie) {
        if (numero == a)
            return b;
        if (numero == b)
            return a;
    }
    return -1;
}

} // namespace pages::frontespizio

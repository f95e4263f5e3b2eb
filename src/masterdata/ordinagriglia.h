#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QTableWidget;

namespace masterdata {

// Sort modes of ordinaGriglia.
enum ModoOrdinamento {
    GenericoCrescente = 0, // numbers as numbers, other texts as texts, numbers first
    GenericoDecrescente = 1,
    NumericoCrescente = 2,   // every cell as the number its text begins with
    NumericoDecrescente = 3, // any other mode sorts as GenericoCrescente
};

// What ordinaGriglia compares a cell by, worked out once per cell; two keys compare with
// confrontaCelle (negative, zero or positive, in the ascending order of the mode). A list that
// is sorted before it reaches its grid uses these to get the same order.
struct ChiaveCella
{
    std::optional<double> numero; // generic modes: a cell that reads as a number; numeric: always
    QString piegato;              // generic modes: the text without letter case
    QString testo;
    // Generic modes: the first four characters of `piegato`, so that most comparisons of two
    // texts look at one number (characters beyond the text count as 0).
    quint64 inizio = 0;
};
ChiaveCella chiaveCella(const QString &testo, int modo);
int confrontaCelle(const ChiaveCella &a, const ChiaveCella &b);

// The same key, of the generic ascending mode, for a text still in UTF-8 (a long list sorted
// before its texts become strings): a text of plain ASCII that does not begin like a number,
// the common case, is folded byte by byte, into `piegati`; any other becomes a string and gets
// its ChiaveCella. Two keys compare with confrontaTesti as their ChiaveCella would. The key
// points into `utf8` and `piegati`, which must outlive it (`piegati` may grow meanwhile).
struct ChiaveTesto
{
    QByteArrayView ascii;                // the text, when it is plain ASCII and no number
    const QByteArray *piegati = nullptr; // and where it stands without letter case:
    qsizetype piegato = 0;               // from here, as many bytes
    std::optional<ChiaveCella> cella;    // any other text
    quint64 inizio = 0;                  // as in ChiaveCella
    quint64 seguito = 0;                 // the same of the next four characters

    bool numero() const { return cella && cella->numero; }
    QByteArrayView asciiPiegato() const
    {
        return QByteArrayView(piegati->constData() + piegato, ascii.size());
    }
};
ChiaveTesto chiaveTesto(QByteArrayView utf8, QByteArray &piegati);
int confrontaTesti(const ChiaveTesto &a, const ChiaveTesto &b);

// The first 16 characters of a key's text without letter case, a byte each (0 past its end), in
// two numbers: where two texts' numbers differ, they order the texts as confrontaTesti does, so a
// long list of names that share their first words is sorted without looking at the texts. False
// for a text that reads as a number or has a character beyond U+00FF among its first 16.
bool prefissoTesto(const ChiaveTesto &chiave, quint64 &alto, quint64 &basso);

// The order in which ordinaGriglia (generic ascending mode) sorts `quanti` texts still in UTF-8,
// `testo(i)` the i-th, equal texts in the order given: their indexes in that order. Each text's
// bytes must stay where they are until it returns. A long list is sorted before its texts become
// strings: most names are plain ASCII, compared byte by byte; most comparisons end at their
// first 16 characters.
std::vector<quint32> ordineTesti(qsizetype quanti,
                                 const std::function<QByteArrayView(qsizetype)> &testo);

// Sorts all data rows of a list grid on one column (rows equal on it keep their order) and
// renumbers column 0 from 1. The cells move with their colours.
void ordinaGriglia(QTableWidget *griglia, int colonna, int modo);

} // namespace masterdata

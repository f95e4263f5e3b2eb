#pragma once

#include "core/errors.h"
#include "pages/common/pagedescription.h"

#include <QHash>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace core {
class Archivio;
}

// The boxes of a page as the editor holds them, as texts, with no widget involved: filled from
// a row and turned back into a row by the cell map of the page description. Load, check and
// save are tested on it without a screen.
//
// Texts by kind: an amount "###,##0.00"; a period as the mask shows it ("05|2016", "00|0000");
// a date "dd/mm/yyyy" or "" for no date; a mark or check box "1" or "0"; every other box its
// text.
namespace pages {

// A box whose text does not convert: the description names it for the user, `casella` is its
// control, so that the editor can take the user back to it.
class CasellaNonValida : public core::errors::AppError
{
public:
    CasellaNonValida(const core::errors::AppError &error, const QString &nome)
        : core::errors::AppError(error.number(), error.description())
        , casella(nome)
    {
    }
    QString casella;
};

class PageModel
{
public:
    explicit PageModel(const QList<PageBox> &boxes);

    const QList<PageBox> &boxes() const { return m_boxes; }
    bool contains(const QString &name) const;
    // The box of a name; throws core::errors::AppError 3265 (item not found) for an unknown name.
    const PageBox &box(const QString &name) const;

    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text);
    // The text of the box at `i` of boxes(): what a pass over every box reads without a look-up.
    const QString &textAt(qsizetype i) const { return m_texts.at(i); }
    void setTextAt(qsizetype i, const QString &text) { m_texts[i] = text; }
    // The texts of every box, in the order of boxes().
    const QStringList &texts() const { return m_texts; }
    // Every box as a cleared page leaves it: texts empty, marks "0", dates today.
    void clear();

    // The stored columns of the cell map, in page order.
    QStringList columns() const;
    // Fills the boxes that have a column from a row (column name -> value; missing or Null
    // values read as empty).
    void fromRow(const QVariantMap &row);
    // The values of the cell map. Throws core::errors::AppError 13 (type mismatch), naming the cell
    // and the text, when an amount or a whole number does not convert.
    QVariantMap toRow() const;

    // Reads the row of `table` (a name of the program's own lists) for the key, and the module
    // when `modulo` is 1 or more, whole as an editor reads it, and fills the boxes from it;
    // False, with the boxes untouched, when there is no row.
    bool load(const core::Archivio &archivio, const QString &table, qint32 key, int modulo);

private:
    qsizetype indice(const QString &name) const;

    QList<PageBox> m_boxes;
    QHash<QString, qsizetype> m_index;
    QStringList m_texts;
};

// The text a box shows for a stored value, and the value stored for a text.
QString testoDaValore(const PageBox &box, const QVariant &value);
QVariant valoreDaTesto(const PageBox &box, const QString &text);

// Refuses a box's text: throws core::errors::AppError 13 naming the cell as the user finds it
// ("Importo non valido nel rigo SY2 colonna 4!" for a prospetto's amount).
[[noreturn]] void rifiutaValore(const PageBox &box, const QString &text);

// Runs `converti` on every box of the page with its text, in turn, and gathers what it refuses:
// one CasellaNonValida that names every refused box, one a line, and takes the user to the
// first, so that one save shows all that must be mended.
void convertiOgniCasella(const PageModel &page,
                         const std::function<void(const PageBox &, const QString &)> &converti);

struct TestoLungo
{
    QString column;
    int width = 0;
};
// The first text of `row` longer than the declared width of its column of `table`, the columns
// of `ordine` (the page's order) first; none when all fit.
std::optional<TestoLungo> testoTroppoLungo(const core::Archivio &archivio, const QString &table,
                                           const QVariantMap &row, const QStringList &ordine = {});

} // namespace pages

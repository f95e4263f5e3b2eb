#include "lib/modulo_sy.h"

#include "core/columns.h"
#include "lib/fixture_archive.h"
#include "pages/sy/cellesy.h"

namespace testing {

QVariantMap rigaSY(const QVariantMap &celle)
{
    QVariantMap row;
    for (const pages::PageDescription &page : pages::sy::pagineSY())
        for (const pages::PageBox &box : page.boxes) {
            // A box without a column stores nothing, so it gets no cell in the row.
            if (box.column.isEmpty())
                continue;
            const bool numero = box.kind == pages::BoxKind::Amount ||
                                box.encoding == pages::CellEncoding::SmallInteger;
            row.insert(box.column, numero ? QVariant(0) : QVariant(QStringLiteral("")));
        }
    // These cells are set after the boxes, so they are empty text even where a box made them 0.
    for (int line = 16; line <= 20; ++line)
        row.insert(core::columns::cell(QStringLiteral("SY"), line, 3), QStringLiteral(""));
    // QVariantMap::insert replaces an existing key, so `celle` wins over the defaults. A column
    // not named by any box is added as well.
    for (auto it = celle.cbegin(); it != celle.cend(); ++it)
        row.insert(it.key(), it.value());
    return row;
}

void inserisciModuloSY(qint32 key, int modulo, const QVariantMap &celle)
{
    inserisciModulo(QStringLiteral("770SY"), key, modulo, rigaSY(celle));
}

QVariantMap moduloSYCompilato()
{
    // When these cells are laid over rigaSY, as inserisciModuloSY does, every cell not named here
    // keeps its 0 or empty text.
    return {{"SY001002", "1"},
            {"SY002001", "RSSMRA80A01H501U"},
            {"SY002002", 1500.0},
            {"SY002003", "1"},
            {"SY002004", 250.5},
            {"SY002005", "2"},
            {"SY003001", "BNCNNA75B41F205X"},
            {"SY003002", 800.0},
            {"SY003003", "2"},
            {"SY007001", "01234567890"},
            {"SY007002", "RSSMRA80A01H501U"},
            {"SY007003", 1200.0},
            {"SY012001", "BNCNNA75B41F205X"},
            {"SY012002", 10000.0},
            {"SY012003", 400.0},
            {"SY016001", "MUELLER"},
            {"SY016002", "HANS"},
            {"SY016003", "M"},
            {"SY016004", "05031970"},
            {"SY016005", "DE123456789"},
            {"SY016006", "MUENCHEN"},
            {"SY016007", "LEOPOLDSTR. 12"},
            {"SY016008", 94},
            {"SY016009", "A"},
            {"SY016010", 25000.0},
            {"SY016013", 25000.0},
            {"SY016014", 7500.0},
            {"SY017001", "DUPONT"},
            {"SY017002", "MARIE"},
            {"SY017003", "F"},
            {"SY017004", "21111982"},
            {"SY017008", 29},
            {"SY017010", 1234.5}};
}

} // namespace testing

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStyledItemDelegate>

#include <bitset>
#include <memory>
#include <string_view>
#include <unordered_map>

// The cells of the register's list, drawn as the style draws them, for less. The style lays out
// the text of every cell it draws three times over (to measure it, to elide it and to draw it),
// which costs more than the rest of a refill's turn for the interface: a cell whose text is one
// plain line that fits is drawn with its background, selection and focus by the style and with
// its text by the delegate, at the same place, in the same pen and font; any other cell, and any
// other style than the one whose drawing is followed here, is drawn by the style alone.
namespace registry {

class CelleElenco770 : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~CelleElenco770() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // What is measured of the font the cells are drawn in, found once for it.
    struct Carattere
    {
        explicit Carattere(const QFont &f);
        // Whether the font has a glyph for each character of `text`: a character it lacks is
        // drawn in another font, which changes the line's height.
        bool haTutti(const QString &text) const;
        // The advance of `text` as the style's layout measures it; each text measured once, as
        // the same names and numbers are drawn again at every turn.
        double larghezza(const QString &text) const;

        QFont font;
        QFontMetricsF metrics;
        double ascent;
        int altezza; // the laid out line's height, in whole pixels as the style rounds it
        mutable std::bitset<256> saputi, presenti;

    private:
        struct Chiave
        {
            size_t operator()(const QString &text) const
            {
                return std::hash<std::u16string_view>()(std::u16string_view(
                    reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
            }
        };
        mutable std::unordered_map<QString, double, Chiave> m_larghezze;
    };

    mutable std::unique_ptr<Carattere> m_carattere;
};

} // namespace registry

#pragma once

#include <QFont>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>
#include <string_view>
#include <unordered_map>

// The cells of the register's list, drawn as the style draws them, for less. The style lays out
// the text of every cell it draws three times over (to measure it, to elide it and to draw it),
// which costs more than the rest of a refill's turn for the interface: a cell whose text is one
// plain line that fits is drawn with its background, selection and focus by the style and with
// its text by the delegate, laid out once as the style lays it out and drawn at the same place in
// the same pen; any other cell, and any other style than the one whose drawing is followed here,
// is drawn by the style alone.
namespace registry {

class CelleElenco770 : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;

private:
    // A text laid out in the font of the cells on one line, with its measures.
    struct Riga
    {
        std::unique_ptr<QTextLayout> layout;
        double larghezza;
        int altezza; // in whole pixels, as the style rounds it to centre the line
    };
    // The line of `text` in `font`: each text laid out once, as the same names and numbers are
    // drawn again at every turn.
    const Riga &riga(const QString &text, const QFont &font) const;

    struct Chiave
    {
        size_t operator()(const QString &text) const
        {
            return std::hash<std::u16string_view>()(std::u16string_view(
                reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())));
        }
    };
    mutable QFont m_font;
    mutable std::unordered_map<QString, Riga, Chiave> m_righe;
};

} // namespace registry

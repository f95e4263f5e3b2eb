#include "registry/celleelenco770.h"

#include "platform/rigasemplice.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QtMath>
#include <QWidget>

namespace registry {
namespace {

// The style whose drawing of a cell's text is followed here; any other draws its cells itself.
bool stileNoto(const QStyle *style)
{
    return qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

} // namespace

const CelleElenco770::Riga &CelleElenco770::riga(const QString &text, const QFont &font) const
{
    // The same font object as before: an equal font resolved for a screen of another density
    // compares equal, but is another object, with glyphs of another size.
    if (!font.isCopyOf(m_font)) {
        m_righe.clear();
        m_font = font;
    }
    if (const auto nota = m_righe.find(text); nota != m_righe.end())
        return nota->second;
    if (m_righe.size() >= 1024) // a long list scrolled through: what is shown now counts
        m_righe.clear();
    auto layout = std::make_unique<QTextLayout>(text, font);
    layout->setCacheEnabled(true); // the glyphs are kept to be drawn again
    QTextOption opzioni;
    opzioni.setWrapMode(QTextOption::ManualWrap);
    opzioni.setTextDirection(Qt::LeftToRight);
    layout->setTextOption(opzioni);
    layout->beginLayout();
    const QTextLine line = layout->createLine();
    layout->endLayout();
    const double larghezza = line.naturalTextWidth();
    const int altezza = qCeil(line.height());
    return m_righe.emplace(text, Riga{std::move(layout), larghezza, altezza}).first->second;
}

void CelleElenco770::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    constexpr auto altro = QStyleOptionViewItem::HasCheckIndicator |
                           QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::WrapText;
    const Qt::Alignment orizzontale = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    // The cell as the style lays it out when it shows no box or picture: its text takes the whole
    // cell, less a margin at either side, and is one line centred in height.
    if (!stileNoto(style) || (opt.features & altro) || !opt.showDecorationSelected ||
        opt.direction != Qt::LeftToRight ||
        (opt.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
        (opt.displayAlignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter ||
        (orizzontale != Qt::AlignLeft && orizzontale != Qt::AlignRight) ||
        !platform::rigaSemplice(opt.text)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const Riga &testo = riga(opt.text, opt.font);
    const int margine = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect spazio = opt.rect.adjusted(margine, 0, -margine, 0);
    const QRect box = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                          QSize(spazio.width(), testo.altezza), spazio);
    if (box.top() < spazio.top() || box.bottom() > spazio.bottom() ||
        testo.larghezza > spazio.width()) { // elided by the style
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }

    // The cell without its text, then the text in the pen the style gives it.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    QPalette::ColorGroup gruppo =
        opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (gruppo == QPalette::Normal && !(opt.state & QStyle::State_Active))
        gruppo = QPalette::Inactive;
    const QColor colore = opt.palette.color(
        gruppo, opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text);
    const double x = orizzontale == Qt::AlignRight ? spazio.x() + spazio.width() - testo.larghezza
                                                   : double(spazio.x());
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(colore);
    testo.layout->draw(painter, QPointF(x, box.top()));
    painter->restore();
}

} // namespace registry

/*
 * Shows a page's drawing in a widget of fixed page size. The constructor copies the drawing, and
 * each paint event hands a painter to disegnaPagina. disegnaPagina paints in layers: white ground,
 * then shades, then lines, then texts, so each layer covers the ones before it.
 */
#include "pages/common/pagepicture.h"

#include <QPainter>

namespace pages {

PagePicture::PagePicture(const PageDrawing &drawing, QWidget *parent)
    : QWidget(parent)
    , m_drawing(drawing)
{
    setFixedSize(pixels(pageWidthTwips), pixels(pageHeightTwips));
    // Opaque paint is right here because disegnaPagina always fills the whole page white before
    // anything else.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PagePicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    disegnaPagina(painter, m_drawing);
}

void disegnaPagina(QPainter &painter, const PageDrawing &drawing)
{
    painter.fillRect(QRect(0, 0, pixels(pageWidthTwips), pixels(pageHeightTwips)), Qt::white);
    for (const PageShade &shade : drawing.shades)
        painter.fillRect(pixelRect(shade.rect), shade.colour);
    for (const PageLine &line : drawing.lines) {
        // A flat cap ends each line exactly at its converted coordinates instead of running half
        // the pen width past them.
        painter.setPen(QPen(Qt::black, line.weight, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(pixels(line.x1), pixels(line.y1), pixels(line.x2), pixels(line.y2));
    }
    painter.setPen(Qt::black);
    for (const PageText &text : drawing.texts) {
        // Size 9 gives 9 * 4 / 3 = 12 pixels; size 4 gives 5 by integer division, which the floor
        // raises to 6.
        QFont font(QStringLiteral("Sans Serif"));
        // Pixel sizes, so that the page looks the same whatever the screen's resolution.
        font.setPixelSize(qMax(6, text.size * 4 / 3));
        font.setBold(text.bold);
        painter.setFont(font);
        painter.drawText(pixelRect(text.rect), int(text.align) | Qt::TextWordWrap, text.text);
    }
}

} // namespace pages

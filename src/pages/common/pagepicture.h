#pragma once

#include "pages/common/pagedescription.h"

#include <QWidget>

// The picture of the printed page behind an editor's boxes (1000 x 1415 pixels), drawn from the
// page's description; the boxes are its children, placed in twips from its top-left corner.
namespace pages {

class PagePicture : public QWidget
{
    Q_OBJECT
public:
    explicit PagePicture(const PageDrawing &drawing, QWidget *parent = nullptr);

    const PageDrawing &drawing() const { return m_drawing; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PageDrawing m_drawing;
};

// Draws a page drawing with a painter at the page's pixel size (also for printing or pictures).
void disegnaPagina(QPainter &painter, const PageDrawing &drawing);

} // namespace pages

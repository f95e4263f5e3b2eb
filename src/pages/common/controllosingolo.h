#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The routines that act on one control alone, whatever kind of box it is.
namespace pages {

// Green (#00FF00) while `attivo`, white otherwise: a text box, or any control.
void coloraFocus(QLineEdit *box, bool attivo);
void coloraFocusOggetto(QWidget *control, bool attivo);

// The snapshot a control holds in its Tag (the dynamic property "Tag").
QString tagControllo(const QWidget *control);

} // namespace pages

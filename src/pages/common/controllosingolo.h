#pragma once

#include <QString>
#include <Qt>

class QLineEdit;
class QWidget;

// The routines that act on one control alone, whatever kind of box it is.
namespace pages {

// Green (#00FF00) while `attivo`, white otherwise: a text box, or any control.
void coloraFocus(QLineEdit *box, bool attivo);
void coloraFocusOggetto(QWidget *control, bool attivo);

// A focus change from or to another window (a message box, a popup such as the context menu) is
// no leaving of a box nor a new entry into it.
bool cambioDiCasella(Qt::FocusReason reason);

// The snapshot a control holds in its Tag (the dynamic property "Tag").
QString tagControllo(const QWidget *control);

} // namespace pages

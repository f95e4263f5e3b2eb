#pragma once

#include "pages/common/controllosingolo.h"

#include <QList>
#include <QString>

#include <optional>

class QWidget;

// The routines that every page editor shares, walking the controls of one form: amount
// formatting, clearing, the dirty check. Those on one control alone are in controllosingolo.h.
namespace pages {

// The input controls of a form in its own order: text boxes, period boxes, date pickers and check
// boxes. The parts of a date picker are not controls of their own.
QList<QWidget *> controlliInput(QWidget *form);
// A control's value as text: a text box its text, a period box its mask text, a date picker
// "dd/mm/yyyy" or "0", a check box "0", "1" or "2". No value for other controls.
std::optional<QString> valoreControllo(const QWidget *control);
void impostaValoreControllo(QWidget *control, const QString &value);

// Every right-aligned plain text box of the form: blank becomes "0", then "###,##0.00"; a text
// that is no number stays.
void formattaImporti(QWidget *form);
// Text boxes empty, check boxes unticked, date pickers at today; period boxes keep their text.
void pulisciMaschera(QWidget *form);
// imposta: stores every input control's value in its Tag and returns True. Otherwise True when
// every input control still holds its Tag exactly, False at the first difference.
bool confrontaTag(QWidget *maschera, bool imposta);

} // namespace pages

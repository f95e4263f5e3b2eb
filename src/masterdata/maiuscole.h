#pragma once

#include <QString>

#include <functional>

class QEvent;
class QLineEdit;

namespace masterdata {

// How a text box takes its characters.
enum class Digitazione {
    Libera,              // every character as typed
    Maiuscole,           // a letter a to z becomes its capital
    MaiuscoleSenzaSpazi, // the same, and a blank is not taken (a fiscal code)
};

// The typing rule of a text box, for keys and for whatever is put in at once (Ctrl+V,
// Shift+Insert, the middle button, a drop, the context menu's paste, an input method): a text
// put in at once loses the blanks around it and every character that typing cannot give, goes
// through the same rule as typed keys, and is refused with a message naming the box when it
// would not fit in the box, rather than cut. Accented letters and every other key pass as typed.
// `limite` is the box's length where the box keeps it apart from the line edit's own limit (0:
// the line edit's).
void applicaDigitazione(QLineEdit *box, Digitazione regola = Digitazione::Libera, int limite = 0);

// Hands `inserisci` the text that `event` puts into the box at once (the middle button, a drop
// from elsewhere, the context menu's paste, an input method's commit), in place of the box's own
// handling; true when the event was one of them. The paste keys stay with the box's keys.
bool testoInUnaVolta(QLineEdit *box, QEvent *event,
                     const std::function<void(const QString &)> &inserisci);

// What a text put in at once leaves in a box of the rule: no blanks around it, no control
// character, capitals by the rule.
QString testoAmmesso(const QString &text, Digitazione regola);

// True when `text`, put in at once, fits in what is left of `box` below `limite` characters (its
// selection replaced); otherwise says so, naming the box, and gives the box back the focus.
bool entraNellaCasella(QLineEdit *box, const QString &text, int limite);

// The property that holds how messages name a box, where that differs from the words a screen
// reader says for it (a page's box: "rigo SV2 colonna 2", "Casella 3 (Cognome)").
inline constexpr char nomeNeiMessaggi[] = "nomeNeiMessaggi";

// The name a message gives a box: its nomeNeiMessaggi, else the text of the label that names it
// (its buddy, or its row's in a form), else its accessible name, else its object name.
QString nomeCasella(const QLineEdit *box);

} // namespace masterdata

#pragma once

#include "declaration/checks/regolecaselle.h"

#include <QValidator>

class QLineEdit;

namespace masterdata {

// A box's rule from the catalogue as Qt's validator: it judges the whole text that every change
// would leave (a key, any paste, the middle button, a drop, an input method, undo), normalises
// it as the box keeps it (capitals, no blanks where the box takes none) and refuses what the
// rule refuses, so that the box stays as it was. The beginning of a value the rule takes (a
// fiscal code half typed) stands while the box is typed in; the save refuses it.
class ValidatoreCasella : public QValidator
{
    Q_OBJECT
public:
    ValidatoreCasella(const declaration::regole::Regola &regola, QObject *parent);

    const declaration::regole::Regola &regola() const { return m_regola; }
    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    // The text the last refused change would have left, normalised: what a box quotes when it
    // says why (on QLineEdit::inputRejected, which tells no text).
    QString rifiutato() const { return m_rifiutato; }

private:
    declaration::regole::Regola m_regola;
    mutable QString m_rifiutato;
};

// Puts the rule on `box`: the validator, and no limit of the line edit's own, which would cut a
// pasted text before the rule saw it whole (the rule holds the length).
void applicaRegola(QLineEdit *box, const declaration::regole::Regola &regola);

// Puts `regola` on a box of a form, in place of the rule it had: every way in (a key, a paste, the
// middle button, a drop, the context menu) judged by the rule on the whole text it leaves, and
// each refusal told at the box (avvisaRifiuto), the keys after it going on to the box.
void regolaDelCatalogo(QLineEdit *box, const declaration::regole::Regola &regola);

// The same with the rule of column `colonna` of `tabella` in the catalogue, which must have it.
void regolaDelCatalogo(QLineEdit *box, const QString &tabella, const QString &colonna);

// Says at `box`, in the words of the message boxes ("\"Cognome\": ..."), why a change was
// refused: a sound and a tip beside the box, which take neither the focus nor the keys.
void avvisaRifiuto(QLineEdit *box, const QString &motivo);

// Why the rule of `box` refuses its whole text as the box keeps it (a fiscal code half typed),
// in the words of avvisaRifiuto; empty when it takes it or the box has no rule.
QString rifiutoDelTesto(const QLineEdit *box);

// The text a change would leave in `box`: `testo` in place of its selection, or at its cursor.
QString testoDopo(const QLineEdit *box, const QString &testo);

// Why `box`'s rule refuses `testo` put in at the cursor (its selection replaced), normalised as
// the box keeps it; empty when the box has no rule or the rule takes the text or its beginning.
QString rifiutoDi(const QLineEdit *box, const QString &testo);

} // namespace masterdata

#pragma once

#include "declaration/checks/regolecaselle.h"

#include <QDate>
#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace masterdata {

// The rule of a date box for Qt, on the text of its fixed shape "__/__/____": a whole date that
// the box's rule of the catalogue takes, or no digit at all, is Acceptable; anything else (a gap
// left, a day that does not exist, a date the rule refuses) is Intermediate and stays as the
// user typed it, to be said when it is whole and when the box is left. No change is refused here:
// the shape takes only digits.
class ValidatoreData : public QValidator
{
public:
    ValidatoreData(const declaration::regole::Regola &regola, QObject *parent);

    State validate(QString &input, int &pos) const override;

    // The date that `testo` ("dd/mm/yyyy", gaps as "_" or blanks) shows whole, if the rule takes
    // it.
    std::optional<QDate> data(const QString &testo) const;
    // Why the rule refuses `testo` as a date; empty when it takes it or `testo` holds no digit.
    QString motivo(const QString &testo) const;

private:
    declaration::regole::Regola m_regola;
};

// The date that a text put in at once spells, day first ("15/12/2016", "1/3/2016", "15.12.2016",
// "15122016"; blanks and line breaks are no part of it), as a date box shows it: "dd/mm/yyyy".
std::optional<QString> dataIncollata(const QString &text);

// A date box of the fixed shape "__/__/____": the slashes stay where they are and digits are
// typed over the gaps, Backspace and Delete leave a gap that the next digit fills, and the cursor
// stays where the user put it; nothing is padded or rewritten while the box is typed in. A date
// put in at once (a paste, a drop) replaces the whole text when it is a date the rule takes. A
// refused key or paste, and a whole date the rule refuses, are said at the box without taking
// the focus from it, so that the keys after it go on into the box.
class CampoData : public QLineEdit
{
    Q_OBJECT
public:
    // `regola`: the box's rule of the catalogue, a date's.
    CampoData(const declaration::regole::Regola &regola, QWidget *parent);

    // The date shown, when the box shows one whole that its rule takes.
    std::optional<QDate> data() const;
    // Shows `date` ("dd/mm/yyyy"); none: the empty shape.
    void setData(const std::optional<QDate> &date);
    // True when no digit is typed.
    bool vuota() const;
    // The text as shown, its gaps included ("1_/12/2016").
    QString testo() const { return displayText(); }
    // Why the text shown is no date the rule takes; empty when it is one, or the box is empty.
    QString motivo() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void inserisci(const QString &text);
    void digitato();
    void tastoRifiutato();

    ValidatoreData *m_validatore = nullptr;
    QString m_tasto; // the character of the key being typed
};

// The date box of the telematic screen: a date box that opens its calendar from the button at its
// end, Alt+Down or F4, and says on leaving when it holds no date it could file.
class CasellaData : public CampoData
{
    Q_OBJECT
public:
    CasellaData(const declaration::regole::Regola &regola, QWidget *parent);

    // The date shown or, when the box holds a part of one, the message that says so; the box
    // then takes the focus with its text selected, and no date is given.
    std::optional<QDate> verifica();
    // The calendar under the box, on the date shown; a day clicked there is the box's date.
    void apriCalendario();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The message of a date that is not one: "La data inserita (…) non è valida.", and on a second
// line the rule's `motivo` in brackets when there is one.
void avvisaDataNonValida(const QString &testo, const QString &motivo = {});

// Says `testo` at `box` without taking the focus from it: a sound and a tool tip under the box,
// which the next key takes away.
void avvisaAllaCasella(QWidget *box, const QString &testo);

} // namespace masterdata

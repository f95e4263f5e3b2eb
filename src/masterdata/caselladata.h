#pragma once

#include "declaration/checks/regolecaselle.h"

#include <QDate>
#include <QLineEdit>
#include <QValidator>

#include <optional>

namespace masterdata {

// The rule of a date box, judged on the whole text a change would give (a key, any paste, a
// drop, undo): "dd/mm/yyyy", or its eight digits without the slashes, and nothing else. A text
// on its way to a date (a day, "29/02/201") is kept as typed; a date typed or pasted whole is
// taken whole when the box's rule of the catalogue takes it, and shown "dd/mm/yyyy"; a day
// above 31, a month above 12, a date that does not exist, a letter or a text too long is
// refused, and the box stays as it was. Blanks and line breaks are dropped: a date has none.
class ValidatoreData : public QValidator
{
public:
    ValidatoreData(const declaration::regole::Regola &regola, QObject *parent);

    State validate(QString &input, int &pos) const override;

    // The date that `text` spells whole, if the rule takes it.
    std::optional<QDate> data(const QString &text) const;
    // The text of the last change refused, as the change would have given it.
    QString rifiutato() const { return m_rifiutato; }

private:
    declaration::regole::Regola m_regola;
    mutable QString m_rifiutato;
};

// A date box "dd/mm/yyyy" that always holds a date of the user's: typed or pasted whole, it is
// taken whole; a change that gives no possible date is refused with a word and leaves the box
// as it was. While the user is still typing, the box may hold a part of a date: data() then
// holds none, and whoever reads the box says so (verifica). As a date picker, it opens its
// calendar from the button at its end, Alt+Down or F4.
class CasellaData : public QLineEdit
{
    Q_OBJECT
public:
    // `regola`: the box's rule of the catalogue, a date's.
    CasellaData(const declaration::regole::Regola &regola, QWidget *parent);

    // The date shown, when the box shows one whole.
    std::optional<QDate> data() const;
    void setData(const QDate &date);
    // The date shown or, when the box holds a part of one, the message that says so; the box
    // then takes the focus with its text selected, and no date is given.
    std::optional<QDate> verifica();
    // The calendar under the box, on the date shown; a day clicked there is the box's date.
    void apriCalendario();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ValidatoreData *m_validatore = nullptr;
};

// The message of a date that is not one: "La data inserita (…) non è valida.".
void avvisaDataNonValida(const QString &testo);

} // namespace masterdata

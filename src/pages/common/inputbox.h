#pragma once

#include "declaration/checks/regolecaselle.h"
#include "masterdata/caselladata.h"
#include "pages/common/pagedescription.h"

#include <QCheckBox>
#include <QDate>
#include <QLineEdit>
#include <QWidget>

#include <optional>

// The input boxes of the page editors. Each box keeps its rule from the catalogue of box rules, as
// a validator that judges the whole text every change would leave (a key, any paste, a drop, undo);
// each kind adds its own leave check; the leave check runs once per visit, when the focus leaves
// the box for another control of the window (not when another window, a message box among them,
// takes it), or when a button asks for it before it acts on the page.
namespace pages {

// What every text box of a page shares: the focus colour and the whole text selected on entry,
// Enter as Tab, at most `maxLength` characters, the leave check.
class InputBox : public QLineEdit
{
    Q_OBJECT
public:
    InputBox(const PageBox &voce, QWidget *parent);

    const PageBox &voce() const { return m_voce; }
    // The box's value as the dirty check reads it, and how it is put back.
    virtual QString valore() const { return text(); }
    // A cell of blanks only shows as an empty box, so that what is typed is all it holds.
    virtual void setValore(const QString &value)
    {
        setText(value.trimmed().isEmpty() ? QString() : value);
    }
    // Runs the leave check now when the box was entered since its last check.
    void verificaUscita();
    // The most characters the box takes (0: no limit); the editor narrows it to the column's.
    void limitaLunghezza(int caratteri);
    // Puts a text in at the cursor, over the selection, as a paste: blanks around it are no part
    // of it; a text whose result the box's rule refuses changes nothing, and is told. Pastes,
    // drops and input methods come this way.
    virtual void inserisci(const QString &text);
    // The rule the box keeps (Libero: none).
    const declaration::regole::Regola &regola() const { return m_regola; }

signals:
    // The box was left and its own leave check has run (an editor's rules between boxes).
    void lasciata();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    // The kind's rule for a key (Enter, and the keys a kind turns into others); True when the
    // key was dealt with.
    virtual bool tasto(QKeyEvent *event);
    // Says that a typed character, or a text put in at once, was refused by the box's rule for
    // `motivo`: a sound, and a word where the sound alone would leave the clerk guessing.
    virtual void rifiutaDigitato(const QString &typed, const QString &motivo);
    virtual void rifiutaIncollato(const QString &text, const QString &motivo);
    // Types `text` as a key would: judged by the rule on the text it leaves, refused with a word.
    void digita(const QString &text);
    // The kind's rule on leaving.
    virtual void controlloUscita() {}
    // Called by the leave check that put back the last load: the box takes the focus again.
    void rifiuta() { m_rifiutata = true; }
    // How messages name the box: as the save does ("rigo ST15 colonna 8", "Casella 3 (Cognome)").
    QString nomeMessaggi() const;

private:
    PageBox m_voce;
    declaration::regole::Regola m_regola;
    bool m_daVerificare = false;
    bool m_inVerifica = false;
    bool m_rifiutata = false;
};

// A text: its rule keeps it (capitals where the box files them, blanks where it takes them).
class TextBox : public InputBox
{
    Q_OBJECT
public:
    using InputBox::InputBox;
};

// A number: its rule judges it.
class NumberBox : public InputBox
{
    Q_OBJECT
public:
    using InputBox::InputBox;
};

// A number box that shows its amount as "###,##0.00" on leaving, a point typed read as the user
// means it (thousands before three digits, else the decimal one). It takes every amount the
// supply can file, and no digit beyond, one comma and two decimals: a key refused is said at the
// box. An amount wider than the box is drawn in a smaller type, so that no digit is hidden.
class AmountBox : public NumberBox
{
    Q_OBJECT
public:
    AmountBox(const PageBox &voce, QWidget *parent);

protected:
    void controlloUscita() override;
    void rifiutaDigitato(const QString &typed, const QString &motivo) override;
    void rifiutaIncollato(const QString &text, const QString &motivo) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // True when `testo` in place of the selection, or at the cursor, leaves an amount that the
    // supply cannot file, where the box held one it could (or one of fewer digits).
    bool oltreLimite(const QString &testo) const;
    // Says that the amount would go beyond the supply's limit; `resto` tells what was not taken.
    void avvisaLimite(const QString &resto);
    void adattaCarattere();

    QFont m_carattere; // the type the box was given; adattaCarattere draws smaller only
    bool m_adattando = false;
};

// Any character typed becomes "X"; Delete still removes it.
class CrossBox : public InputBox
{
    Q_OBJECT
public:
    using InputBox::InputBox;
    void inserisci(const QString &text) override;

protected:
    bool tasto(QKeyEvent *event) override;
};

// Typing changes nothing; Enter moves on. The box is read-only, so that no paste, drop, cut or
// undo (its context menu offers none) changes what the program put there.
class DisplayBox : public InputBox
{
    Q_OBJECT
public:
    DisplayBox(const PageBox &voce, QWidget *parent);

protected:
    bool tasto(QKeyEvent *event) override;
};

// The period mask "##|####" with the prompt "_". Its value keeps the prompt characters and the
// bar ("__|____", "5_|2016", "05|2016"). On leaving: "__|____" becomes "00|0000", a month of 2016
// stays, anything else goes back to the value of the last load (its Tag).
class PeriodBox : public InputBox
{
    Q_OBJECT
public:
    PeriodBox(const PageBox &voce, QWidget *parent);

    QString valore() const override;
    void setValore(const QString &value) override;
    // A period put in at once replaces the whole mask: "5/2016", "05|2016", "052016" give
    // "05|2016"; any other text is refused.
    void inserisci(const QString &text) override;

protected:
    void controlloUscita() override;
};

// Enter as Tab: the focus moves to the next control of the window's tab chain that can take it,
// whatever the platform's own Tab rule leaves out (check boxes among them).
void passaAlSuccessivo(QWidget *from);

// A check box of the page: Enter moves on, as in the text boxes.
class MarkBox : public QCheckBox
{
    Q_OBJECT
public:
    MarkBox(const PageBox &voce, QWidget *parent);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    PageBox m_voce;
};

// A date picker that can hold no date: a tick box beside a date box of the fixed shape
// "__/__/____", judged by the date rule of its column (its description's, its cell's). A whole
// date typed that the rule takes ticks the box; an emptied box holds no date. Its value for the
// dirty check is the date "dd/mm/yyyy", or "0" when it holds none. Leaving it with a part of a
// date, or a date the rule refuses, says so and puts back the value of the last load.
class DatePicker : public QWidget
{
    Q_OBJECT
public:
    DatePicker(const PageBox &voce, QWidget *parent);
    ~DatePicker() override;

    const PageBox &voce() const { return m_voce; }
    std::optional<QDate> data() const;
    void setData(const std::optional<QDate> &date);
    QString valore() const;
    void setValore(const QString &value); // "0" or empty: no date
    // Runs the leave check now when the picker was entered since its last check.
    void verificaUscita();

    QCheckBox *spunta() const { return m_spunta; }
    masterdata::CampoData *campoData() const { return m_data; }

private:
    void focusCambiato(QWidget *old, QWidget *now);
    bool contiene(const QWidget *widget) const;
    void testoDigitato();
    void spuntaCambiata(bool on);

    PageBox m_voce;
    QCheckBox *m_spunta = nullptr;
    masterdata::CampoData *m_data = nullptr;
    QDate m_valore;            // the date while the box is ticked
    bool m_impostando = false; // the picker sets its own parts: no typing to read
    bool m_daVerificare = false;
    bool m_inVerifica = false;
};

// The control of a box's kind, named after the box, placed on `parent` (the page picture).
QWidget *creaCasella(const PageBox &voce, QWidget *parent);

// Brings a box back to the user after a refusal: its tab shown, the focus in it (a picker's
// date box), its text selected.
void mostraCasella(QWidget *box);

} // namespace pages

#include "pages/common/caselle.h"

#include "pages/common/routinepagina.h"
#include "pages/common/testipagina.h"
#include "shell/common/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>

namespace pagine {
namespace {

bool invio(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// A focus change that leaves the window (another window, a message box, a popup) is no leaving
// of the box: the check waits until the focus moves to another control of the window.
// Coming back is no new visit either, but a visit that was not checked yet stays one.
bool uscitaVera(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

// --- InputBox ---------------------------------------------------------------------------------

InputBox::InputBox(const PageBox &voce, QWidget *parent)
    : QLineEdit(parent)
    , m_voce(voce)
{
    setObjectName(voce.name());
    setAlignment(voce.alignment() | Qt::AlignVCenter);
    setFrame(false);
    coloraFocus(this, false);
}

void InputBox::verificaUscita()
{
    if (!m_daVerificare || m_inVerifica)
        return;
    m_daVerificare = false;
    // A warning shown from the check takes the focus away and gives it back: that is no visit.
    m_inVerifica = true;
    try {
        controlloUscita();
    } catch (...) {
        m_inVerifica = false;
        throw;
    }
    m_inVerifica = false;
    emit lasciata();
}

void InputBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_inVerifica)
        return;
    m_daVerificare = true;
    if (m_voce.focusRules) {
        coloraFocus(this, true);
        selectAll();
    }
}

void InputBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_inVerifica || !uscitaVera(event->reason()))
        return;
    if (m_voce.focusRules)
        coloraFocus(this, false);
    verificaUscita();
}

void InputBox::keyPressEvent(QKeyEvent *event)
{
    // The limit holds for typing only (not QLineEdit's own, which would also cut the longer
    // text of a formatted amount): a formatted amount is shown whole.
    const QString typed = event->text();
    if (m_voce.maxLength > 0 && typed.size() == 1 && typed.at(0).isPrint()
        && text().size() - selectedText().size() >= m_voce.maxLength && !invio(event))
        return;
    if (m_voce.keyRules && !isReadOnly() && tasto(event))
        return;
    QLineEdit::keyPressEvent(event);
}

bool InputBox::tasto(QKeyEvent *event)
{
    if (invio(event)) {
        passaAlSuccessivo();
        return true;
    }
    return false;
}

void InputBox::passaAlSuccessivo()
{
    focusNextChild();
}

// --- The kinds --------------------------------------------------------------------------------

void AmountBox::controlloUscita()
{
    // Boxes without the focus rules keep what was typed until the next load.
    if (voce().focusRules)
        setText(testoImporto(text()));
}

bool TextBox::tasto(QKeyEvent *event)
{
    if (InputBox::tasto(event))
        return true;
    const QString text = event->text();
    if (text.size() != 1 || !text.at(0).isLower()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    insert(text.toUpper());
    return true;
}

bool NumberBox::tasto(QKeyEvent *event)
{
    if (InputBox::tasto(event))
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c == u'\b' || (c.isDigit() && c.unicode() < 128) || c == u',')
        return false;
    if (c == u'.')
        insert(QStringLiteral(","));
    // Every other character, the control codes of copy, cut, paste and undo among them, is dropped.
    return true;
}

bool CrossBox::tasto(QKeyEvent *event)
{
    if (invio(event))
        passaAlSuccessivo();
    // Delete and the movement keys act as usual: they type no character.
    if ((event->text().isEmpty() && !invio(event)) || event->key() == Qt::Key_Delete
        || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    setText(QStringLiteral("X"));
    return true;
}

bool DisplayBox::tasto(QKeyEvent *event)
{
    if (InputBox::tasto(event))
        return true;
    return !event->text().isEmpty() || event->key() == Qt::Key_Delete;
}

// --- PeriodBox --------------------------------------------------------------------------------

PeriodBox::PeriodBox(const PageBox &voce, QWidget *parent)
    : InputBox(voce, parent)
{
    setMaxLength(7);
    setInputMask(QStringLiteral("00|0000;_"));
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

QString PeriodBox::valore() const
{
    // The mask's own text() drops the prompt characters; the program reads them.
    return displayText();
}

void PeriodBox::setValore(const QString &value)
{
    QString digits = value;
    digits.replace('_', ' ');
    setText(digits);
}

void PeriodBox::controlloUscita()
{
    setValore(periodoInUscita(valore(), tagControllo(this)));
}

// --- DatePicker -------------------------------------------------------------------------------

DatePicker::DatePicker(const PageBox &voce, QWidget *parent)
    : QWidget(parent)
    , m_voce(voce)
{
    setObjectName(voce.name());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_spunta = new QCheckBox(this);
    m_spunta->setObjectName(QStringLiteral("spunta"));
    m_spunta->setFixedWidth(qMin(18, m_spunta->sizeHint().width()));
    m_spunta->setChecked(true);
    m_data = new QDateEdit(this);
    m_data->setObjectName(QStringLiteral("data"));
    m_data->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_data->setCalendarPopup(true);
    m_data->setFrame(false); // the printed field is the frame; the date needs every pixel
    m_data->setDate(QDate::currentDate());
    layout->addWidget(m_spunta);
    layout->addWidget(m_data, 1);
    setFocusProxy(m_data);
    connect(m_spunta, &QCheckBox::toggled, this, [this](bool on) {
        m_data->setEnabled(on);
        emit valoreCambiato();
    });
    connect(m_data, &QDateEdit::dateChanged, this, &DatePicker::valoreCambiato);
    connect(qApp, &QApplication::focusChanged, this, &DatePicker::focusCambiato);
}

DatePicker::~DatePicker()
{
    // The focus moves while the window's widgets are destroyed: this picker no longer listens.
    disconnect(qApp, nullptr, this, nullptr);
}

std::optional<QDate> DatePicker::data() const
{
    if (!m_spunta->isChecked())
        return std::nullopt;
    return m_data->date();
}

void DatePicker::setData(const std::optional<QDate> &date)
{
    if (date && date->isValid()) {
        m_data->setDate(*date);
        m_spunta->setChecked(true);
    } else {
        m_spunta->setChecked(false);
    }
}

QString DatePicker::valore() const
{
    const std::optional<QDate> date = data();
    return date ? values::shortDate(*date) : QStringLiteral("0");
}

void DatePicker::setValore(const QString &value)
{
    // The Tag of a picker that held no date is "0": putting it back leaves the picker empty.
    setData(values::dateFromText(value));
}

void DatePicker::verificaUscita()
{
    if (!m_daVerificare || m_inVerifica)
        return;
    m_daVerificare = false;
    if (!m_voce.checkPaymentDate)
        return;
    const std::optional<QDate> date = data();
    if (!date)
        return;
    m_inVerifica = true;
    try {
        if (!controllaDataRiferimento(values::shortDate(*date), m_voce.index))
            setValore(tagControllo(this));
    } catch (...) {
        m_inVerifica = false;
        throw;
    }
    m_inVerifica = false;
}

bool DatePicker::contiene(const QWidget *widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void DatePicker::focusCambiato(QWidget *old, QWidget *now)
{
    if (m_inVerifica || !now || now->window() != window())
        return; // the focus went to another window (a message box, the calendar): no leaving
    if (contiene(now) && !contiene(old))
        m_daVerificare = true;
    else if (contiene(old) && !contiene(now))
        verificaUscita();
}

// --- Factory ----------------------------------------------------------------------------------

QWidget *creaCasella(const PageBox &voce, QWidget *parent)
{
    QWidget *control = nullptr;
    switch (voce.kind) {
    case BoxKind::Amount:
        control = new AmountBox(voce, parent);
        break;
    case BoxKind::Text:
        control = new TextBox(voce, parent);
        break;
    case BoxKind::Number:
        control = new NumberBox(voce, parent);
        break;
    case BoxKind::Cross:
        control = new CrossBox(voce, parent);
        break;
    case BoxKind::DisplayOnly:
        control = new DisplayBox(voce, parent);
        break;
    case BoxKind::Period:
        control = new PeriodBox(voce, parent);
        break;
    case BoxKind::Date:
        control = new DatePicker(voce, parent);
        break;
    case BoxKind::Mark: {
        auto *check = new QCheckBox(parent);
        check->setObjectName(voce.name());
        control = check;
        break;
    }
    }
    control->setGeometry(pixelRect(voce.rect));
    return control;
}

} // namespace pagine

#include "masterdata/caselladata.h"

#include "core/citazione.h"
#include "core/values.h"
#include "masterdata/maiuscole.h"
#include "platform/ui.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QToolTip>

namespace masterdata {
namespace {

// The shape of every date box: two digits, a slash, two digits, a slash, four digits.
const QString FormaData = QStringLiteral("99/99/9999;_");

// The digits of a date's text, in order.
QString cifreDi(const QString &testo)
{
    QString cifre;
    for (const QChar c : testo)
        if (c >= u'0' && c <= u'9')
            cifre += c;
    return cifre;
}

// A whole date's text: eight digits, each in its place of "dd/mm/yyyy".
bool intera(const QString &testo)
{
    static const QRegularExpression forma(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    return forma.match(testo).hasMatch();
}

// The earliest date the date boxes have always taken: a slip such as "05/03/0197" is no date.
const QDate primaData(1752, 9, 14);

} // namespace

ValidatoreData::ValidatoreData(const declaration::regole::Regola &regola, QObject *parent)
    : QValidator(parent)
    , m_regola(regola)
{
}

QValidator::State ValidatoreData::validate(QString &input, int &) const
{
    return cifreDi(input).isEmpty() || data(input) ? Acceptable : Intermediate;
}

std::optional<QDate> ValidatoreData::data(const QString &testo) const
{
    if (!intera(testo) || !motivo(testo).isEmpty())
        return std::nullopt;
    return core::values::dateFromDdmmyyyy(cifreDi(testo));
}

QString ValidatoreData::motivo(const QString &testo) const
{
    const QString cifre = cifreDi(testo);
    if (cifre.isEmpty())
        return {};
    const QString citata = core::errors::citazione(testo);
    if (!intera(testo))
        return QStringLiteral("data \"%1\" incompleta (gg/mm/aaaa)").arg(citata);
    const std::optional<QDate> date = core::values::dateFromDdmmyyyy(cifre);
    if (!date || *date < primaData)
        return QStringLiteral("data \"%1\" inesistente").arg(citata);
    return declaration::regole::motivo(m_regola, cifre);
}

std::optional<QString> dataIncollata(const QString &text)
{
    QString testo;
    for (const QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_Control)
            testo += c;
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{1,2})([/.\\-])(\\d{1,2})\\2(\\d{4})$|^(\\d{2})(\\d{2})(\\d{4})$"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch())
        return std::nullopt;
    const bool separata = !m.captured(1).isEmpty();
    return (separata ? m.captured(1) : m.captured(5)).rightJustified(2, u'0') + u'/' +
           (separata ? m.captured(3) : m.captured(6)).rightJustified(2, u'0') + u'/' +
           (separata ? m.captured(4) : m.captured(7));
}

// --- CampoData --------------------------------------------------------------------------------

CampoData::CampoData(const declaration::regole::Regola &regola, QWidget *parent)
    : QLineEdit(parent)
    , m_validatore(new ValidatoreData(regola, this))
{
    setInputMask(FormaData);
    setValidator(m_validatore);
    connect(this, &QLineEdit::inputRejected, this, &CampoData::tastoRifiutato);
    connect(this, &QLineEdit::textEdited, this, &CampoData::digitato);
}

std::optional<QDate> CampoData::data() const
{
    return m_validatore->data(testo());
}

void CampoData::setData(const std::optional<QDate> &date)
{
    setText(date && date->isValid() ? core::values::shortDate(*date) : QString());
}

bool CampoData::vuota() const
{
    return cifreDi(testo()).isEmpty();
}

QString CampoData::motivo() const
{
    return m_validatore->motivo(testo());
}

void CampoData::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste)) {
        inserisci(QApplication::clipboard()->text());
        return;
    }
    m_tasto = event->text();
    QLineEdit::keyPressEvent(event);
    m_tasto.clear();
}

// An empty date is typed from its first gap, wherever the focus or a click put the cursor.
void CampoData::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (vuota() && !hasSelectedText())
        setCursorPosition(0);
}

void CampoData::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (vuota() && !hasSelectedText())
        setCursorPosition(0);
}

bool CampoData::event(QEvent *event)
{
    // The middle button, a drop, the context menu's paste and an input method put their text in
    // as a paste does.
    if (!isReadOnly() &&
        testoInUnaVolta(this, event, [this](const QString &text) { inserisci(text); }))
        return true;
    return QLineEdit::event(event);
}

void CampoData::tastoRifiutato()
{
    // A slash typed where the shape has one moves past it: nothing was refused.
    if (m_tasto.isEmpty() || m_tasto == u"/")
        return;
    const bool cifra = m_tasto.at(0).isDigit();
    avvisaAllaCasella(
        this,
        cifra
            ? QStringLiteral("La data è completa: la cifra \"%1\" non è stata presa.").arg(m_tasto)
            : QStringLiteral("La data si scrive con le sole cifre (gg/mm/aaaa): il "
                             "carattere \"%1\" non è stato preso.")
                  .arg(core::errors::citazione(m_tasto)));
}

void CampoData::digitato()
{
    // A date is judged once it is whole; a part of one is left to the user.
    if (!intera(testo()))
        return;
    if (const QString perche = motivo(); !perche.isEmpty())
        avvisaAllaCasella(
            this, QStringLiteral("La data inserita (%1) non è valida: %2.").arg(testo(), perche));
    else
        QToolTip::hideText();
}

void CampoData::inserisci(const QString &text)
{
    if (isReadOnly())
        return;
    const std::optional<QString> date = dataIncollata(text);
    const QString perche = date ? m_validatore->motivo(*date)
                                : QStringLiteral("\"%1\" non è una data (gg/mm/aaaa)")
                                      .arg(core::errors::citazione(text));
    if (!perche.isEmpty()) {
        avvisaAllaCasella(this, QStringLiteral("Nulla è stato incollato: %1.").arg(perche));
        return;
    }
    // The date put in at once is the whole date of the box, as typing over it whole would be.
    setText(*date);
    emit textEdited(testo());
}

// --- CasellaData ------------------------------------------------------------------------------

CasellaData::CasellaData(const declaration::regole::Regola &regola, QWidget *parent)
    : CampoData(regola, parent)
{
    // Room for a whole date, whatever the font.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                    textMargins().left() + textMargins().right() + 12);
    QAction *calendario =
        addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendario->setObjectName(QStringLiteral("calendario"));
    calendario->setToolTip(QStringLiteral("Calendario"));
    connect(calendario, &QAction::triggered, this, &CasellaData::apriCalendario);
}

void CasellaData::apriCalendario()
{
    auto *calendario = new QCalendarWidget(this);
    calendario->setObjectName(QStringLiteral("calendarioData"));
    calendario->setWindowFlags(Qt::Popup);
    calendario->setAttribute(Qt::WA_DeleteOnClose);
    calendario->setSelectedDate(data().value_or(QDate::currentDate()));
    connect(calendario, &QCalendarWidget::activated, this, [this, calendario](const QDate &date) {
        setData(date);
        calendario->close();
    });
    connect(calendario, &QCalendarWidget::clicked, calendario, &QCalendarWidget::activated);
    calendario->adjustSize();
    calendario->move(mapToGlobal(rect().bottomLeft()));
    calendario->show();
    calendario->setFocus();
}

void CasellaData::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier)) {
        apriCalendario();
        return;
    }
    CampoData::keyPressEvent(event);
}

void CasellaData::focusOutEvent(QFocusEvent *event)
{
    CampoData::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    // Left for another control with no date it could file: said at the box, once the focus has
    // moved (a tool tip goes with a change of focus); the command that reads the date refuses it.
    QTimer::singleShot(0, this, [this] {
        if (const QString perche = motivo(); !perche.isEmpty() && !hasFocus())
            avvisaAllaCasella(
                this,
                QStringLiteral("La data inserita (%1) non è valida: %2.").arg(testo(), perche));
    });
}

std::optional<QDate> CasellaData::verifica()
{
    const std::optional<QDate> date = data();
    if (!date) {
        avvisaDataNonValida(testo());
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    return date;
}

void avvisaDataNonValida(const QString &testo, const QString &motivo)
{
    // A paste of any length is quoted as every message quotes a value.
    platform::msgBox(QStringLiteral("La data inserita (") + core::errors::citazione(testo) +
                         QStringLiteral(") non è valida.") +
                         (motivo.isEmpty() ? QString() : QStringLiteral("\r\n(%1)").arg(motivo)),
                     platform::vbExclamation);
}

void avvisaAllaCasella(QWidget *box, const QString &testo)
{
    platform::beep();
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), testo, box);
}

} // namespace masterdata

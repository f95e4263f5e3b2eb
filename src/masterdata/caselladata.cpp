#include "masterdata/caselladata.h"

#include "core/citazione.h"
#include "core/values.h"
#include "platform/ui.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QStyle>

namespace masterdata {
namespace {

// A day or a month written whole (two digits, or one closed by its slash) is within its range.
bool parteAmmessa(const QString &cifre, bool chiusa, int massimo)
{
    if (cifre.size() < 2 && !chiusa)
        return true; // still being typed
    const int valore = cifre.toInt();
    return valore >= 1 && valore <= massimo;
}

} // namespace

ValidatoreData::ValidatoreData(const declaration::regole::Regola &regola, QObject *parent)
    : QValidator(parent)
    , m_regola(regola)
{
}

QValidator::State ValidatoreData::validate(QString &input, int &pos) const
{
    QString testo;
    testo.reserve(input.size());
    int davanti = 0;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar carattere = input.at(i);
        if (carattere.isSpace() || carattere.category() == QChar::Other_Control)
            davanti += i < pos;
        else
            testo += carattere;
    }
    const auto rifiuta = [this, &testo] {
        m_rifiutato = testo;
        return Invalid;
    };
    // Day, month and year as typed: with their slashes, or eight digits in a row.
    static const QRegularExpression forma(
        QStringLiteral("^(\\d{0,2})(/?)(\\d{0,2})(/?)(\\d{0,4})$"));
    const QRegularExpressionMatch parti = forma.match(testo);
    if (!parti.hasMatch())
        return rifiuta();
    const QString giorno = parti.captured(1), mese = parti.captured(3), anno = parti.captured(5);
    const bool barraGiorno = !parti.captured(2).isEmpty(), barraMese = !parti.captured(4).isEmpty();
    // Each part after the one before it is whole, and with slashes both or neither.
    const bool fuoriPosto = (giorno.isEmpty() && barraGiorno) || (barraMese && mese.isEmpty()) ||
                            (!anno.isEmpty() && mese.size() < 2 && !barraMese) ||
                            (!anno.isEmpty() && barraGiorno != barraMese);
    if (fuoriPosto || !parteAmmessa(giorno, barraGiorno, 31) ||
        (!mese.isEmpty() && !parteAmmessa(mese, barraMese, 12)))
        return rifiuta();
    input = testo;
    pos = qMax(0, pos - davanti);
    if (anno.size() < 4)
        return Intermediate;
    // Whole, it is judged as it is stored, by the box's rule.
    const QString ggmmaaaa = giorno.rightJustified(2, u'0') + mese.rightJustified(2, u'0') + anno;
    const std::optional<QDate> date = core::values::dateFromDdmmyyyy(ggmmaaaa);
    if (!date || !declaration::regole::motivo(m_regola, ggmmaaaa).isEmpty())
        return rifiuta();
    const QString intera = core::values::shortDate(*date);
    if (intera != input) {
        input = intera;
        pos = int(input.size());
    }
    return Acceptable;
}

std::optional<QDate> ValidatoreData::data(const QString &text) const
{
    QString testo = text;
    int pos = 0;
    const QString rifiutato = m_rifiutato;
    const bool intera = validate(testo, pos) == Acceptable;
    m_rifiutato = rifiutato; // a reading refuses no change
    return intera ? core::values::dateFromText(testo) : std::nullopt;
}

CasellaData::CasellaData(const declaration::regole::Regola &regola, QWidget *parent)
    : QLineEdit(parent)
    , m_validatore(new ValidatoreData(regola, this))
{
    setValidator(m_validatore);
    // Room for a whole date, whatever the font.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                    textMargins().left() + textMargins().right() + 12);
    connect(this, &QLineEdit::inputRejected, this,
            [this] { avvisaDataNonValida(m_validatore->rifiutato()); });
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
    QLineEdit::keyPressEvent(event);
}

std::optional<QDate> CasellaData::data() const
{
    return m_validatore->data(text());
}

void CasellaData::setData(const QDate &date)
{
    setText(core::values::shortDate(date));
}

std::optional<QDate> CasellaData::verifica()
{
    const std::optional<QDate> date = data();
    if (!date) {
        avvisaDataNonValida(text());
        setFocus(Qt::OtherFocusReason);
        selectAll();
    }
    return date;
}

void avvisaDataNonValida(const QString &testo)
{
    // A paste of any length is quoted as every message quotes a value.
    platform::msgBox(QStringLiteral("La data inserita (") + core::errors::citazione(testo) +
                         QStringLiteral(") non è valida."),
                     platform::vbExclamation);
}

} // namespace masterdata

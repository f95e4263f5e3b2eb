#include "pages/common/inputbox.h"

#include "core/citazione.h"
#include "core/values.h"
#include "declaration/checks/regolecaselle.h"
#include "declaration/supply/campi.h"
#include "masterdata/caselladata.h"
#include "masterdata/interfaccia.h"
#include "masterdata/maiuscole.h"
#include "masterdata/validatorecasella.h"
#include "pages/common/controllosingolo.h"
#include "pages/common/testipagina.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTabWidget>

#include <algorithm>
#include <memory>

namespace pages {
namespace {

bool invio(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

const char *const kClicDiEntrata = "clicDiEntrata";
const char *const kClicInCorso = "clicInCorso"; // the entering click's button is still down
enum ClicDiEntrata {
    NessunClic,
    ClicSuSelezione, // the focus came another way: a first click keeps a whole selection
    ClicCheEntra,    // the click brings the focus
};

// The click that brings the focus into a box selects its whole text, as entering it by Tab does:
// what is typed then replaces the box's text wherever the click landed. So does the first click
// into a box whose whole text the focus just selected (Tab, a refusal). Later clicks place the
// cursor as usual.
class SelezioneAlClic : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (!box)
            return false;
        switch (event->type()) {
        case QEvent::FocusIn: {
            // Coming back from another window leaves the visit as it was.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            // The box the editor opens on has its whole text selected, as after Tab.
            if (cambioDiCasella(reason) || !box->property(kClicDiEntrata).isValid())
                box->setProperty(kClicDiEntrata,
                                 reason == Qt::MouseFocusReason ? ClicCheEntra : ClicSuSelezione);
            break;
        }
        case QEvent::FocusOut:
            if (cambioDiCasella(static_cast<QFocusEvent *>(event)->reason()))
                box->setProperty(kClicDiEntrata, NessunClic);
            box->setProperty(kClicInCorso, false);
            break;
        case QEvent::MouseButtonPress: {
            const int entrata = box->property(kClicDiEntrata).toInt();
            box->setProperty(kClicDiEntrata, NessunClic);
            const bool tuttoSelezionato =
                !box->text().isEmpty() && box->selectedText() == box->text();
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                (entrata == ClicCheEntra || (entrata == ClicSuSelezione && tuttoSelezionato))) {
                box->setProperty(kClicInCorso, true);
                box->selectAll();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            // The rest of the entering click: a hand that moves a pixel must not shrink the
            // selection to part of the box.
            if (box->property(kClicInCorso).toBool()) {
                if (event->type() == QEvent::MouseButtonRelease)
                    box->setProperty(kClicInCorso, false);
                box->selectAll();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
};

void selezionaAlClic(QLineEdit *box)
{
    static SelezioneAlClic *filtro = new SelezioneAlClic; // lives as long as the program
    box->installEventFilter(filtro);
}

// The date box of a picker: the date boxes' fixed shape; Enter moves on.
class DataPagina : public masterdata::CampoData
{
public:
    DataPagina(const declaration::regole::Regola &regola, bool invioAvanza, QWidget *parent)
        : masterdata::CampoData(regola, parent)
        , m_invioAvanza(invioAvanza)
    {
        selezionaAlClic(this);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (invio(event) && m_invioAvanza) {
            passaAlSuccessivo(this);
            return;
        }
        masterdata::CampoData::keyPressEvent(event);
    }

private:
    bool m_invioAvanza;
};

// A picker's rule: its own where the page gives one, else its cell's, else a day of the calendar
// (a payment's where the picker checks one).
declaration::regole::Regola regolaData(const PageBox &voce)
{
    namespace regole = declaration::regole;
    if (voce.regola.genere == regole::Genere::Data)
        return voce.regola;
    if (const regole::Regola r = regole::regolaCella(voce.column); r.genere == regole::Genere::Data)
        return r;
    return {.genere = regole::Genere::Data,
            .data = voce.checkPaymentDate ? regole::RegolaData::Versamento
                                          : regole::RegolaData::Nessuna};
}

} // namespace

void passaAlSuccessivo(QWidget *from)
{
    // The window's own chain, not the platform's Tab rule, which may pass over check boxes.
    QWidget *window = from->window();
    for (QWidget *next = from->nextInFocusChain(); next && next != from;
         next = next->nextInFocusChain()) {
        if (next->window() != window || !next->isVisible() || !next->isEnabled() ||
            !(next->focusPolicy() & Qt::TabFocus) || next->focusProxy())
            continue;
        next->setFocus(Qt::TabFocusReason);
        return;
    }
}

// --- InputBox ---------------------------------------------------------------------------------

InputBox::InputBox(const PageBox &voce, QWidget *parent)
    : QLineEdit(parent)
    , m_voce(voce)
    , m_regola(regolaCasella(voce))
{
    if (m_regola.genere != declaration::regole::Genere::Libero)
        masterdata::applicaRegola(this, m_regola);
    setObjectName(voce.name());
    // Messages name a cell as the import's messages do ("rigo SV2 colonna 2").
    if (!voce.column.isEmpty())
        setProperty(masterdata::nomeNeiMessaggi, declaration::regole::nomeCella(voce.column));
    setAlignment(voce.alignment() | Qt::AlignVCenter);
    setFrame(false);
    coloraFocus(this, false);
    if (m_voce.focusRules)
        selezionaAlClic(this);
    // A value the page's check computes is shown, never typed: what was typed would be
    // overwritten at the save. Tab and Enter pass it by.
    if (m_voce.computed) {
        setReadOnly(true);
        setFocusPolicy(Qt::NoFocus);
        masterdata::coloraSfondo(this, QColor(235, 235, 235));
    }
}

void InputBox::limitaLunghezza(int caratteri)
{
    m_voce.maxLength = caratteri;
    // A text of the rule holds no more than its column.
    namespace regole = declaration::regole;
    const bool testo =
        m_regola.genere == regole::Genere::Testo || m_regola.genere == regole::Genere::Codice;
    if (testo && caratteri > 0 && (m_regola.lunghezza <= 0 || caratteri < m_regola.lunghezza)) {
        m_regola.lunghezza = caratteri;
        masterdata::applicaRegola(this, m_regola);
    }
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
    if (m_rifiutata) {
        m_rifiutata = false;
        mostraCasella(this);
    }
}

void InputBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_inVerifica)
        return;
    m_daVerificare = true;
    if (m_voce.focusRules) {
        if (m_voce.focusColour)
            coloraFocus(this, true);
        selectAll();
    }
}

void InputBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // White whatever ended the focus: the box may not get it back before another one does.
    if (m_voce.focusRules)
        coloraFocus(this, false);
    // The leave check waits until the focus moves to another control of the window.
    if (m_inVerifica || !cambioDiCasella(event->reason()))
        return;
    verificaUscita();
}

void InputBox::keyPressEvent(QKeyEvent *event)
{
    // A box that takes nothing still moves on with Enter.
    if (m_voce.keyRules && isReadOnly() && invio(event)) {
        passaAlSuccessivo(this);
        return;
    }
    if (m_voce.keyRules && !isReadOnly() && tasto(event))
        return;
    if (event->matches(QKeySequence::Paste)) {
        inserisci(QApplication::clipboard()->text());
        return;
    }
    const QString typed = event->text();
    const bool scorciatoia =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!scorciatoia && !isReadOnly() && typed.size() == 1 && typed.at(0).isPrint() &&
        m_regola.genere != declaration::regole::Genere::Libero) {
        // The point key gives the decimal comma of a number; in an amount box it stays a point,
        // which leaving the box reads as the user meant it (thousands, or the decimal one).
        const bool virgola = m_voce.keyRules && m_voce.kind != BoxKind::Amount && typed == u"." &&
                             m_regola.genere == declaration::regole::Genere::Importo;
        digita(virgola ? QStringLiteral(",") : typed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void InputBox::digita(const QString &text)
{
    // The validator would refuse it as well, without a word.
    if (const QString motivo = masterdata::rifiutoDi(this, text); !motivo.isEmpty()) {
        rifiutaDigitato(text, motivo);
        return;
    }
    insert(text);
}

void InputBox::inserisci(const QString &text)
{
    if (isReadOnly())
        return;
    // Blanks around a pasted text are no part of it.
    const QString pulito = text.trimmed();
    if (const QString motivo = masterdata::rifiutoDi(this, pulito); !motivo.isEmpty()) {
        rifiutaIncollato(pulito, motivo);
        return;
    }
    insert(pulito);
}

void InputBox::rifiutaDigitato(const QString &typed, const QString &motivo)
{
    // Said at the box, which keeps the focus: the keys typed after it go on into the box.
    masterdata::avvisaAllaCasella(this,
                                  QStringLiteral("\"%1\": %2. Il carattere \"%3\" non è "
                                                 "stato preso.")
                                      .arg(nomeMessaggi(), motivo, core::errors::citazione(typed)));
}

void InputBox::rifiutaIncollato(const QString &text, const QString &)
{
    // A text too long for the box is refused whole rather than cut, with a word: a code cut
    // would be wrong unseen.
    const int limite = m_regola.lunghezza;
    const QString tenuto = declaration::regole::normalizza(m_regola, text);
    if (limite > 0 && masterdata::testoDopo(this, tenuto).size() > limite &&
        !masterdata::entraNellaCasella(this, tenuto, limite))
        return;
    platform::beep();
}

QString InputBox::nomeMessaggi() const
{
    const QString cella = declaration::regole::nomeCella(m_voce.column);
    return cella != m_voce.column ? cella : masterdata::nomeCasella(this);
}

bool InputBox::event(QEvent *event)
{
    // The middle button, a drop from elsewhere, the context menu's paste and an input method
    // put their text in by the kind's rule, as the paste keys do.
    if (!isReadOnly() &&
        masterdata::testoInUnaVolta(this, event, [this](const QString &text) { inserisci(text); }))
        return true;
    return QLineEdit::event(event);
}

bool InputBox::tasto(QKeyEvent *event)
{
    if (invio(event)) {
        passaAlSuccessivo(this);
        return true;
    }
    return false;
}

MarkBox::MarkBox(const PageBox &voce, QWidget *parent)
    : QCheckBox(parent)
    , m_voce(voce)
{
    setObjectName(voce.name());
}

void MarkBox::keyPressEvent(QKeyEvent *event)
{
    if (invio(event) && m_voce.keyRules) {
        passaAlSuccessivo(this);
        return;
    }
    QCheckBox::keyPressEvent(event);
}

// --- The kinds --------------------------------------------------------------------------------

AmountBox::AmountBox(const PageBox &voce, QWidget *parent)
    : NumberBox(voce, parent)
    , m_carattere(font())
{
    connect(this, &QLineEdit::textChanged, this, &AmountBox::adattaCarattere);
}

namespace {

// The digits of a text.
int cifre(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }));
}

// Whether the supply can file the amount that `text` holds once the box takes it to the cent:
// at most 15 digits, its whole digits and its decimals but the trailing zeros. A text that is no
// amount yet (half typed) is left to the leave check and the save. Counted on the text, since a
// double holds no more than 15 digits faithfully.
bool importoArchiviabile(const QString &text)
{
    if (!core::values::amountFromText(text))
        return true;
    // The last comma is the decimal one; points and other commas group thousands.
    const QString t = text.trimmed();
    const qsizetype virgola = t.lastIndexOf(u',');
    QString intere = virgola < 0 ? t : t.left(virgola);
    intere.remove(u'.');
    intere.remove(u',');
    while (intere.startsWith(u'0'))
        intere.remove(0, 1);
    QString decimali = virgola < 0 ? QString() : t.mid(virgola + 1);
    if (decimali.size() > 2) {
        const int centesimi = decimali.left(2).toInt() + (decimali.at(2) >= u'5' ? 1 : 0);
        decimali = centesimi >= 100 ? QString()
                                    : QStringLiteral("%1").arg(centesimi, 2, 10, QLatin1Char('0'));
    }
    while (decimali.endsWith(u'0'))
        decimali.chop(1);
    return intere.size() + decimali.size() <= declaration::supply::CifreImportoMassime;
}

// The room for text inside a box without a frame: QLineEdit keeps two pixels on each side.
int spazioTesto(const QLineEdit *box)
{
    const QMargins margini = box->textMargins();
    return box->contentsRect().width() - margini.left() - margini.right() - 4;
}

} // namespace

bool AmountBox::oltreLimite(const QString &testo) const
{
    QString dopo = text();
    int posizione = cursorPosition();
    if (hasSelectedText()) {
        posizione = selectionStart();
        dopo.remove(posizione, selectedText().size());
    }
    dopo.insert(posizione, testo);
    // An amount already beyond the limit (from an old archive) may still lose digits.
    return !importoArchiviabile(dopo) &&
           (importoArchiviabile(text()) || cifre(dopo) > cifre(text()));
}

void AmountBox::avvisaLimite(const QString &resto)
{
    masterdata::avvisaAllaCasella(
        this, QStringLiteral("\"%1\": l'importo supera quanto la fornitura telematica può "
                             "riportare (%2). %3")
                  .arg(nomeMessaggi(), declaration::supply::limiteImporto(), resto));
}

void AmountBox::rifiutaDigitato(const QString &typed, const QString &motivo)
{
    if (oltreLimite(typed)) {
        avvisaLimite(QStringLiteral("La cifra non è stata presa."));
        return;
    }
    NumberBox::rifiutaDigitato(typed, motivo);
}

void AmountBox::rifiutaIncollato(const QString &text, const QString &motivo)
{
    if (oltreLimite(text)) {
        avvisaLimite(QStringLiteral("Nulla è stato incollato."));
        return;
    }
    NumberBox::rifiutaIncollato(text, motivo);
}

void AmountBox::resizeEvent(QResizeEvent *event)
{
    NumberBox::resizeEvent(event);
    adattaCarattere();
}

void AmountBox::changeEvent(QEvent *event)
{
    NumberBox::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_adattando) {
        m_carattere = font();
        adattaCarattere();
    }
}

void AmountBox::adattaCarattere()
{
    // An amount wider than the box (read from the archive, imported) is drawn smaller rather
    // than shown without its first digits.
    m_adattando = true;
    QFont carattere = m_carattere;
    const int spazio = spazioTesto(this);
    while (QFontMetrics(carattere).horizontalAdvance(text()) > spazio) {
        if (carattere.pointSizeF() > 3.5)
            carattere.setPointSizeF(carattere.pointSizeF() - 0.5);
        else if (carattere.pointSizeF() <= 0 && carattere.pixelSize() > 5)
            carattere.setPixelSize(carattere.pixelSize() - 1);
        else
            break;
    }
    if (carattere != font())
        setFont(carattere);
    m_adattando = false;
}

namespace {

// The amount a text left in an amount box means: as it stands when the rule takes it; else its
// points read as a user types them, a point before three digits grouping thousands and a last
// point before one or two digits, with no comma, being the decimal one ("1500.75"); points left
// out of place by a correction ("1.23.567") only group the whole digits. Nothing when none of
// these is an amount the rule takes.
std::optional<QString> importoLasciato(const declaration::regole::Regola &regola,
                                       const QString &text)
{
    const QString t = text.trimmed();
    const auto prende = [&regola](const QString &testo) {
        return declaration::regole::motivo(regola, testo).isEmpty();
    };
    if (t.isEmpty() || prende(t))
        return t;
    static const QRegularExpression decimale(QStringLiteral("\\.([0-9]{1,2})$"));
    if (!t.contains(u',')) {
        if (const QRegularExpressionMatch m = decimale.match(t); m.hasMatch()) {
            const QString letto = t.left(m.capturedStart()).remove(u'.') + u',' + m.captured(1);
            if (prende(letto))
                return letto;
        }
    }
    if (const QString senzaPunti = QString(t).remove(u'.'); prende(senzaPunti))
        return senzaPunti;
    return std::nullopt;
}

} // namespace

void AmountBox::controlloUscita()
{
    // Boxes without the focus rules keep what was typed until the next load.
    if (!voce().focusRules)
        return;
    // Shown as "###,##0.00", its thousands points laid out anew.
    if (const std::optional<QString> importo = importoLasciato(regola(), text())) {
        setText(testoImporto(*importo));
        return;
    }
    // Kept as it stands, not rounded into another amount; said now, and the save names it.
    const QString t = text().trimmed();
    masterdata::avvisaAllaCasella(
        this, QStringLiteral("\"%1\": %2.")
                  .arg(nomeMessaggi(), declaration::regole::motivo(regola(), t)));
}

void CrossBox::inserisci(const QString &text)
{
    if (!isReadOnly() && !text.trimmed().isEmpty())
        setText(QStringLiteral("X"));
}

bool CrossBox::tasto(QKeyEvent *event)
{
    // Delete and the movement keys act as usual: they type no character.
    if ((event->text().isEmpty() && !invio(event)) || event->key() == Qt::Key_Delete ||
        event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    setText(QStringLiteral("X"));
    // The "X" is in the box before Enter moves on, so that leaving it sees it (the pairs).
    if (invio(event))
        passaAlSuccessivo(this);
    return true;
}

DisplayBox::DisplayBox(const PageBox &voce, QWidget *parent)
    : InputBox(voce, parent)
{
    setReadOnly(true);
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

namespace {

// A period put in at once, as the mask's six digits; nothing for any other text.
std::optional<QString> periodoIncollato(const QString &text)
{
    // Month and year apart ("5/2016", "05|2016", "05-2016") or six digits together ("052016").
    static const QRegularExpression periodo(
        QStringLiteral("^(\\d{1,2})\\s*[/|.\\- ]\\s*(\\d{4})$|^(\\d{2})(\\d{4})$"));
    const QRegularExpressionMatch m = periodo.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString mese = m.captured(1).isEmpty() ? m.captured(3) : m.captured(1);
    const QString anno = m.captured(1).isEmpty() ? m.captured(4) : m.captured(2);
    return mese.rightJustified(2, u'0') + anno;
}

} // namespace

void PeriodBox::inserisci(const QString &text)
{
    if (isReadOnly())
        return;
    const std::optional<QString> cifre = periodoIncollato(text);
    if (!cifre) {
        platform::beep();
        return;
    }
    // The mask takes the six digits over its whole text, as typing over a selected box does.
    selectAll();
    insert(*cifre);
}

void PeriodBox::controlloUscita()
{
    const QString digitato = valore();
    const QString tenuto = periodoInUscita(digitato, tagControllo(this));
    setValore(tenuto);
    // A period refused (half typed, no month, outside the year) was told and the last load
    // came back: the user is brought back to it.
    if (digitato != QLatin1String("__|____") && valore() != digitato &&
        tenuto == tagControllo(this))
        rifiuta();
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
    // Tab and Enter go to the date, where typing sets or empties it; the tick is for the mouse.
    m_spunta->setFocusPolicy(Qt::ClickFocus);
    m_data = new DataPagina(regolaData(voce), voce.keyRules, this);
    m_data->setObjectName(QStringLiteral("data"));
    m_data->setFrame(false); // the printed field is the frame; the date needs every pixel
    layout->addWidget(m_spunta);
    layout->addWidget(m_data, 1);
    setFocusProxy(m_data);
    setData(QDate::currentDate());
    connect(m_spunta, &QCheckBox::toggled, this, &DatePicker::spuntaCambiata);
    connect(m_data, &QLineEdit::textEdited, this, &DatePicker::testoDigitato);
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
    return m_valore;
}

void DatePicker::setData(const std::optional<QDate> &date)
{
    m_impostando = true;
    const bool data = date && date->isValid();
    if (data)
        m_valore = *date;
    m_data->setData(date); // no date shows the empty shape
    m_spunta->setChecked(data);
    m_impostando = false;
}

void DatePicker::testoDigitato()
{
    // A whole date that the rule takes is the picker's date at once, and ticks it; the text
    // stays as typed, the cursor where it is.
    const std::optional<QDate> date = m_data->data();
    if (!date)
        return;
    m_impostando = true;
    m_valore = *date;
    m_spunta->setChecked(true);
    m_impostando = false;
}

void DatePicker::spuntaCambiata(bool on)
{
    if (m_impostando)
        return;
    // Ticked by hand: the date shown, or today's when the box holds none.
    setData(on ? m_data->data().value_or(QDate::currentDate()) : std::optional<QDate>());
}

QString DatePicker::valore() const
{
    const std::optional<QDate> date = data();
    return date ? core::values::shortDate(*date) : QStringLiteral("0");
}

void DatePicker::setValore(const QString &value)
{
    // The Tag of a picker that held no date is "0": putting it back leaves the picker empty.
    setData(core::values::dateFromText(value));
}

void DatePicker::verificaUscita()
{
    if (!m_daVerificare || m_inVerifica)
        return;
    m_daVerificare = false;
    m_inVerifica = true;
    bool rifiutata = false;
    try {
        const QString testo = m_data->testo();
        if (m_data->vuota()) {
            setData(std::nullopt); // an emptied box holds no date
        } else if (const QString perche = m_data->motivo(); perche.isEmpty()) {
            setData(m_data->data());
        } else {
            // Said, so that the typing is not lost unseen, and the last load comes back. A date
            // of the calendar names the rule that refuses it; a payment date before the year
            // says so in its own words.
            const std::optional<QDate> giorno = core::values::dateFromText(testo);
            const bool detto =
                giorno && m_voce.checkPaymentDate &&
                !controllaDataRiferimento(core::values::shortDate(*giorno), m_voce.index);
            if (!detto)
                masterdata::avvisaDataNonValida(testo, giorno ? perche : QString());
            setValore(tagControllo(this));
            rifiutata = true;
        }
    } catch (...) {
        m_inVerifica = false;
        throw;
    }
    m_inVerifica = false;
    // The user is brought back to the refused date, not left one box along.
    if (rifiutata)
        mostraCasella(this);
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

void mostraCasella(QWidget *box)
{
    if (auto *picker = qobject_cast<DatePicker *>(box))
        box = picker->campoData();
    for (QWidget *w = box->parentWidget(); w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(box))
                    tabs->setCurrentIndex(i);
        }
    }
    box->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->selectAll();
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
    case BoxKind::Mark:
        control = new MarkBox(voce, parent);
        break;
    }
    control->setGeometry(pixelRect(voce.rect));
    // A screen reader says the words the printed page shows for the box; a picker's date box and
    // its tick say them both.
    const QString nome = nomeAccessibile(voce);
    if (auto *picker = qobject_cast<DatePicker *>(control)) {
        picker->campoData()->setAccessibleName(nome);
        picker->spunta()->setAccessibleName(nome + QStringLiteral(": data presente"));
    }
    control->setAccessibleName(nome);
    return control;
}

} // namespace pages

#include "masterdata/validatorecasella.h"

#include "masterdata/caselladata.h"
#include "masterdata/maiuscole.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>

namespace masterdata {

namespace regole = declaration::regole;

ValidatoreCasella::ValidatoreCasella(const regole::Regola &regola, QObject *parent)
    : QValidator(parent)
    , m_regola(regola)
{
}

QValidator::State ValidatoreCasella::validate(QString &input, int &pos) const
{
    // The cursor stays after the same characters once those the box does not keep are gone
    // (where it was, when none is gone).
    const QString tenuto = regole::normalizza(m_regola, input);
    if (tenuto.size() != input.size())
        pos = int(regole::normalizza(m_regola, input.left(pos)).size());
    input = tenuto;
    pos = int(qMin(qsizetype(pos), input.size()));
    if (regole::motivo(m_regola, input).isEmpty())
        return Acceptable;
    if (regole::inizioAmmesso(m_regola, input))
        return Intermediate;
    m_rifiutato = input;
    return Invalid;
}

void ValidatoreCasella::fixup(QString &input) const
{
    input = regole::normalizza(m_regola, input);
    if (m_regola.genere == regole::Genere::Testo)
        input = input.trimmed();
}

void applicaRegola(QLineEdit *box, const regole::Regola &regola)
{
    box->setMaxLength(32767);
    box->setValidator(new ValidatoreCasella(regola, box));
}

namespace {

// What a box of a form takes at once (the paste keys, the middle button, a drop, the context
// menu's paste, an input method), as the page boxes take it: without the blanks around it, whole
// or refused with a word.
class IncollaPerRegola : public QObject
{
public:
    explicit IncollaPerRegola(QLineEdit *box)
        : QObject(box)
        , m_box(box)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A box being destroyed is no longer a line edit.
        if (qobject_cast<QLineEdit *>(watched) != m_box || m_box->isReadOnly())
            return false;
        const auto inserisci = [this](const QString &testo) {
            const QString pulito = testo.trimmed();
            if (const QString perche = rifiutoDi(m_box, pulito); !perche.isEmpty())
                avvisaRifiuto(m_box, perche);
            else
                m_box->insert(pulito);
        };
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)) {
            inserisci(QApplication::clipboard()->text());
            return true;
        }
        return testoInUnaVolta(m_box, event, inserisci);
    }

private:
    QLineEdit *m_box;
};

} // namespace

void regolaDelCatalogo(QLineEdit *box, const regole::Regola &regola)
{
    const QValidator *prima = box->validator();
    applicaRegola(box, regola);
    if (qobject_cast<const ValidatoreCasella *>(prima))
        delete prima;
    // Installed once, whatever rule the box holds by then.
    static const char *const regolata = "regolaDelCatalogo";
    if (box->property(regolata).toBool())
        return;
    box->setProperty(regolata, true);
    box->installEventFilter(new IncollaPerRegola(box));
    // A key the rule refuses leaves the box as it was, and is told.
    QObject::connect(box, &QLineEdit::inputRejected, box, [box] {
        if (const auto *v = qobject_cast<const ValidatoreCasella *>(box->validator()))
            avvisaRifiuto(box, regole::motivo(v->regola(), v->rifiutato()));
    });
}

void regolaDelCatalogo(QLineEdit *box, const QString &tabella, const QString &colonna)
{
    const regole::Casella *casella = regole::casella(tabella, colonna);
    Q_ASSERT(casella);
    regolaDelCatalogo(box, casella ? casella->regola : regole::Regola{});
}

void avvisaRifiuto(QLineEdit *box, const QString &motivo)
{
    avvisaAllaCasella(box, QStringLiteral("\"%1\": %2.").arg(nomeCasella(box), motivo));
}

QString rifiutoDelTesto(const QLineEdit *box)
{
    const auto *validatore = qobject_cast<const ValidatoreCasella *>(box->validator());
    if (!validatore)
        return {};
    const regole::Regola &regola = validatore->regola();
    const QString perche =
        regole::motivo(regola, regole::normalizza(regola, box->text().trimmed()));
    return perche.isEmpty() ? perche : QStringLiteral("\"%1\": %2.").arg(nomeCasella(box), perche);
}

QString testoDopo(const QLineEdit *box, const QString &testo)
{
    QString dopo = box->text();
    int posizione = box->cursorPosition();
    if (box->hasSelectedText()) {
        posizione = box->selectionStart();
        dopo.remove(posizione, box->selectedText().size());
    }
    return dopo.insert(posizione, testo);
}

QString rifiutoDi(const QLineEdit *box, const QString &testo)
{
    const auto *validatore = qobject_cast<const ValidatoreCasella *>(box->validator());
    if (!validatore)
        return {};
    const regole::Regola &regola = validatore->regola();
    const QString dopo = regole::normalizza(regola, testoDopo(box, testo));
    if (regole::inizioAmmesso(regola, dopo))
        return {};
    return regole::motivo(regola, dopo);
}

} // namespace masterdata

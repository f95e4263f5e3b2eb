#include "masterdata/validatorecasella.h"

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

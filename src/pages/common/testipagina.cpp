/*
 * Text helpers for page boxes: amount formatting, and the reading and checking of reference
 * periods and payment dates. The reference-day bounds come from declaration::checks and only
 * appear in the messages here. Acceptance goes by the catalogue rules motivoPeriodo and
 * motivoData. periodoInUscita runs controllaDataRiferimento in period mode to choose between the
 * padded typed period and the box's previous Tag.
 */
#include "pages/common/testipagina.h"

#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/checks/regolecaselle.h"
#include "platform/ui.h"

namespace pages {

QDate primoGiornoRiferimento()
{
    return declaration::checks::primoGiornoRiferimento();
}

QDate ultimoGiornoRiferimento()
{
    return declaration::checks::ultimoGiornoRiferimento();
}

QString testoImporto(const QString &text)
{
    // Blank text is read as "0", so an empty box shows a formatted zero; text that is no amount
    // comes back unchanged.
    const QString t = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
    const std::optional<double> value = core::values::amountFromText(t);
    return value ? core::values::formatAmount(*value) : t;
}

// "000000" is kept as is, and blank gives "00|0000". Five characters give a one-digit month,
// "32024" → "03|2024"; six give "122024" → "12|2024". Any other length is returned unchanged.
QString formattaPeriodo(const QString &stored)
{
    if (stored == QLatin1String("000000"))
        return stored;
    const qsizetype n = stored.trimmed().size();
    auto twoDigits = [](const QString &digits) {
        bool ok = false;
        const int value = digits.toInt(&ok);
        return ok ? QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')) : digits;
    };
    if (n == 0)
        return QStringLiteral("00|0000");
    if (n == 5)
        return twoDigits(stored.left(1)) + '|' + twoDigits(stored.right(4));
    if (n == 6)
        return stored.left(2) + '|' + twoDigits(stored.right(4));
    return stored;
}

bool controllaDataRiferimento(const QString &testo, int modo)
{
    const QDate primo = primoGiornoRiferimento();
    const QDate ultimo = ultimoGiornoRiferimento();
    // Mode 1 checks a masked period; any other mode checks a payment date.
    if (modo == 1) {
        // Nothing typed is no period, and no mistake either; any other refusal is told. The
        // period is judged by the catalogue's rule, as the save, the import and the writer do.
        if (testo == QLatin1String("__|____"))
            return false;
        // The bar is dropped before the rule is applied: "03|2024" becomes "032024".
        const QString mmyyyy = QString(testo).remove(u'|');
        if (!mmyyyy.isEmpty() && declaration::regole::motivoPeriodo(mmyyyy).isEmpty())
            return true;
        platform::msgBox(QStringLiteral("La data inserita (") + testo +
                             QStringLiteral(") per il periodo di riferimento non è valida.\r\n(") +
                             core::values::shortDate(primo) + QStringLiteral(" - ") +
                             core::values::shortDate(ultimo) + ')',
                         platform::vbExclamation);
        return false;
    }
    // A text that is no date is refused without a message.
    const std::optional<QDate> data = core::values::dateFromText(testo);
    if (!data)
        return false;
    // The catalogue's payment-date rule, as the save, the import and the writer judge it.
    if (!declaration::regole::motivoData(data->toString(QStringLiteral("ddMMyyyy")),
                                         declaration::regole::RegolaData::Versamento)
             .isEmpty()) {
        platform::msgBox(QStringLiteral("La data inserita (") + testo +
                             QStringLiteral(") non è valida.\r\n(deve essere >= ") +
                             core::values::shortDate(primo) + ')',
                         platform::vbExclamation);
        return false;
    }
    return true;
}

QString periodoInUscita(const QString &testo, const QString &tag)
{
    if (testo == QLatin1String("__|____"))
        return QStringLiteral("00|0000");
    if (testo == QLatin1String("00|0000"))
        return testo;
    // The mask's underscores are dropped and each part is zero-padded: "3_|2024" gives "03|2024".
    auto part = [](QString digits, int width) {
        digits.remove('_');
        return QStringLiteral("%1").arg(digits.trimmed().toInt(), width, 10, QLatin1Char('0'));
    };
    const QString padded = part(testo.left(2), 2) + '|' + part(testo.right(4), 4);
    // The check runs on the typed text, not the padded one. When it fails, after its message, the
    // box goes back to its Tag.
    if (!controllaDataRiferimento(testo, 1))
        return tag;
    return padded;
}

} // namespace pages

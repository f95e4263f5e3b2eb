#include "printing/reportvalues.h"

#include "core/dbvalues.h"
#include "core/values.h"

#include <cmath>

namespace printing::report {

QString shownValue(const QVariant &value, Kind kind)
{
    if (value.isNull())
        return {};
    const QString text = value.toString().trimmed();
    switch (kind) {
    case Kind::Text:
        return text;
    case Kind::Mark:
        // A ticked box is stored "X" by the prospetto pages and "1" by the front page and the
        // import; "0" and blank are an empty box.
        return text.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ||
                       core::values::Val(text) > 0
                   ? QStringLiteral("X")
                   : QString();
    case Kind::Amount: {
        const double n = core::db::number(value);
        return n == 0 ? QString() : core::values::formatAmount(n);
    }
    case Kind::Number: {
        const double n = core::db::number(value);
        if (n == 0)
            return {};
        return n == std::trunc(n) ? QString::number(qint64(n)) : core::values::formatAmount(n);
    }
    case Kind::Period:
        if (text.isEmpty() || text == QLatin1String("000000"))
            return {};
        return core::values::periodFromMmyyyy(text) ? core::values::periodShown(text) : text;
    case Kind::Date:
        if (text.isEmpty() || text == QLatin1String("00000000"))
            return {};
        if (const auto d = core::values::dateFromDdmmyyyy(text))
            return core::values::shortDate(*d);
        if (const auto d = core::values::dateFromText(text))
            return core::values::shortDate(*d);
        return text; // not a date: shown as stored rather than lost
    }
    return text;
}

} // namespace printing::report

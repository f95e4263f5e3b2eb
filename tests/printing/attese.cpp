/*
 * Turns a stored value into the text the printed page should show for its cell, chosen by the
 * cell's kind.
 */
#include "attese.h"

#include "core/columns.h"

#include <cmath>

namespace testing {

QString formaItaliana(const QString &cell, const QVariant &valore)
{
    switch (core::columns::kindOf(cell)) {
    case core::columns::Kind::Amount: {
        const double n = valore.toDouble();
        // Example: 1234.5 gives intero 1234 and centesimi 50; dots go every three digits from the
        // right, giving 1.234,50.
        const qint64 intero = qint64(std::floor(n));
        const int centesimi = int(std::lround((n - double(intero)) * 100));
        QString cifre = QString::number(intero);
        for (qsizetype i = cifre.size() - 3; i > 0; i -= 3)
            cifre.insert(i, '.');
        return cifre + ',' + QStringLiteral("%1").arg(centesimi, 2, 10, QLatin1Char('0'));
    }
    case core::columns::Kind::Period: {
        const QString t = valore.toString();
        // A period such as 052016 splits after its two month digits.
        return t.left(2) + '/' + t.mid(2);
    }
    case core::columns::Kind::Date: {
        const QString t = valore.toString();
        return t.left(2) + '/' + t.mid(2, 2) + '/' + t.mid(4);
    }
    default:
        return valore.toString();
    }
}

} // namespace testing

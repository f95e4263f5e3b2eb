#include "printing/columnwidths.h"

#include "core/schema.h"

#include <algorithm>
#include <numeric>

namespace printing::report {
namespace {

// A text column the schema does not know is taken as wide as the longest codes of the pages.
constexpr int unknownTextWidth = 16;

int textWidth(const QString &table, const QString &column)
{
    for (const auto &[name, declared] : core::schema::mainColumns(table))
        if (name.compare(column, Qt::CaseInsensitive) == 0)
            return core::schema::larghezzaTesto(declared).value_or(unknownTextWidth);
    return unknownTextWidth;
}

} // namespace

QString widestValue(const QString &table, const QString &column, Kind kind)
{
    switch (kind) {
    case Kind::Amount:
        // Fifteen digits with the cents, as the supply takes them; with a minus sign one fewer.
        return QStringLiteral("9.999.999.999.999,99");
    case Kind::Number:
        return QStringLiteral("-32768");
    case Kind::Period:
        return QStringLiteral("00/0000");
    case Kind::Date:
        return QStringLiteral("00/00/0000");
    case Kind::Mark:
        return QStringLiteral("X");
    case Kind::Text:
        break;
    }
    // "N" is as wide as the wider capitals of names and fiscal codes.
    return QString(textWidth(table, column), QLatin1Char('N'));
}

std::vector<double> columnWidths(const std::vector<double> &needs,
                                 const std::vector<double> &weights, double room)
{
    Q_ASSERT(needs.size() == weights.size());
    const double needed = std::accumulate(needs.begin(), needs.end(), 0.0);
    const double weight = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> widths(needs);
    if (needed < room && weight > 0) {
        // Room by weight, as far as every column gets its need: a column that needs more than
        // its share has its need, and the others share what is left by weight.
        std::vector<bool> fixed(needs.size(), false);
        for (bool changed = true; changed;) {
            changed = false;
            double free = room;
            double freeWeight = 0;
            for (size_t i = 0; i < needs.size(); ++i) {
                if (fixed[i])
                    free -= needs[i];
                else
                    freeWeight += weights[i];
            }
            for (size_t i = 0; i < needs.size(); ++i) {
                if (fixed[i])
                    continue;
                widths[i] = free * weights[i] / freeWeight;
                if (widths[i] < needs[i]) {
                    fixed[i] = true;
                    widths[i] = needs[i];
                    changed = true;
                }
            }
        }
        return widths;
    }
    // Too little room: the narrow columns (a date, a mark, a short code) keep what they need,
    // and the wide ones share the rest alike, their values printed smaller.
    std::vector<size_t> order(needs.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return needs[a] < needs[b]; });
    double left = room;
    for (size_t k = 0; k < order.size(); ++k) {
        const double share = left / double(order.size() - k);
        if (needs[order[k]] > share) {
            for (size_t rest = k; rest < order.size(); ++rest)
                widths[order[rest]] = share;
            break;
        }
        left -= needs[order[k]];
    }
    return widths;
}

} // namespace printing::report

#include "printing/columnwidths.h"

#include "core/schema.h"

#include <algorithm>
#include <limits>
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
        // Fifteen whole digits, as the supply takes them, and the cents every amount shows; all
        // digits are as wide, and a minus sign leaves room for one digit fewer.
        return QStringLiteral("999.999.999.999.999,00");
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
    // "W" is the widest of the capitals and digits that names, codes and addresses are written
    // with ("M" and "N" are narrower).
    return QString(textWidth(table, column), QLatin1Char('W'));
}

std::vector<std::pair<size_t, size_t>> bandsWithin(const std::vector<double> &needs, double room)
{
    const size_t n = needs.size();
    // As few bands as the room allows, filled in order.
    size_t count = 0;
    for (size_t i = 0; i < n; ++count) {
        double used = needs[i++];
        while (i < n && used + needs[i] <= room)
            used += needs[i++];
    }
    // Then the split of that many bands whose widest band is the narrowest: every first band of
    // k columns (`best[k][i]`: the widest band of columns i.. in k bands, `cut` where the first
    // ends).
    std::vector<double> sumTo(n + 1, 0);
    for (size_t i = 0; i < n; ++i)
        sumTo[i + 1] = sumTo[i] + needs[i];
    constexpr double none = std::numeric_limits<double>::infinity();
    std::vector<std::vector<double>> best(count + 1, std::vector<double>(n + 1, none));
    std::vector<std::vector<size_t>> cut(count + 1, std::vector<size_t>(n + 1, n));
    best[0][n] = 0;
    for (size_t k = 1; k <= count; ++k)
        for (size_t i = 0; i < n; ++i)
            for (size_t end = i + 1; end <= n; ++end) {
                const double widest = std::max(sumTo[end] - sumTo[i], best[k - 1][end]);
                if (widest < best[k][i]) {
                    best[k][i] = widest;
                    cut[k][i] = end;
                }
            }
    std::vector<std::pair<size_t, size_t>> bands;
    for (size_t k = count, i = 0; k > 0 && i < n; --k) {
        bands.emplace_back(i, cut[k][i]);
        i = cut[k][i];
    }
    return bands;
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

#include "shell/ordinagriglia.h"

#include "shell/common/values.h"
#include "shell/interfaccia.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace shell {
namespace {

std::optional<double> numero(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The parser also reads "nan" and "inf": those are words here, and a NaN would make the
    // order itself inconsistent.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Negative, zero or positive, as a generic sort compares two cells.
int confrontoGenerico(const QString &a, const QString &b)
{
    const auto na = numero(a);
    const auto nb = numero(b);
    if (na && nb)
        return *na < *nb ? -1 : (*na > *nb ? 1 : 0);
    if (na || nb)
        return na ? -1 : 1;
    // Names are typed in capitals as a rule; one typed otherwise still sorts where users look.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded : a.compare(b);
}

int confrontoNumerico(const QString &a, const QString &b)
{
    const double na = values::Val(a);
    const double nb = values::Val(b);
    return na < nb ? -1 : (na > nb ? 1 : 0);
}

} // namespace

void ordinaGriglia(QTableWidget *griglia, int colonna, int modo)
{
    const int righe = griglia->rowCount();
    const int colonne = griglia->columnCount();
    std::vector<std::vector<QTableWidgetItem *>> celle(righe);
    for (int r = 0; r < righe; ++r) {
        celle[r].resize(colonne);
        for (int c = 0; c < colonne; ++c)
            celle[r][c] = griglia->takeItem(r, c);
    }
    const bool numerico = modo == NumericoCrescente || modo == NumericoDecrescente;
    const bool decrescente = modo == GenericoDecrescente || modo == NumericoDecrescente;
    auto testo = [colonna](const std::vector<QTableWidgetItem *> &riga) {
        return riga[colonna] ? riga[colonna]->text() : QString();
    };
    std::stable_sort(celle.begin(), celle.end(), [&](const auto &a, const auto &b) {
        const int esito = numerico ? confrontoNumerico(testo(a), testo(b))
                                   : confrontoGenerico(testo(a), testo(b));
        return decrescente ? esito > 0 : esito < 0;
    });
    for (int r = 0; r < righe; ++r) {
        for (int c = 0; c < colonne; ++c) {
            if (celle[r][c])
                griglia->setItem(r, c, celle[r][c]);
        }
    }
    numeraRighe(griglia);
}

} // namespace shell

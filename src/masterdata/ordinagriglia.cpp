#include "masterdata/ordinagriglia.h"

#include "masterdata/interfaccia.h"
#include "core/values.h"

#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace masterdata {
namespace {

std::optional<double> numero(const QString &text)
{
    // Most cells are words: no need to parse what cannot begin a number.
    const auto inizio =
        std::find_if(text.begin(), text.end(), [](QChar c) { return !c.isSpace(); });
    if (inizio == text.end() ||
        !(inizio->isDigit() || *inizio == u'+' || *inizio == u'-' || *inizio == u'.'))
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // The parser also reads "nan" and "inf": those are words here, and a NaN would make the
    // order itself inconsistent.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

} // namespace

ChiaveCella chiaveCella(const QString &testo, int modo)
{
    if (modo == NumericoCrescente || modo == NumericoDecrescente)
        return {core::values::Val(testo), QString(), QString()};
    ChiaveCella chiave{numero(testo), testo.toCaseFolded(), testo};
    for (qsizetype i = 0; i < 4; ++i)
        chiave.inizio = chiave.inizio << 16 |
                        (i < chiave.piegato.size() ? chiave.piegato.at(i).unicode() : 0);
    return chiave;
}

int confrontaCelle(const ChiaveCella &a, const ChiaveCella &b)
{
    if (a.numero && b.numero)
        return *a.numero < *b.numero ? -1 : (*a.numero > *b.numero ? 1 : 0);
    if (a.numero || b.numero)
        return a.numero ? -1 : 1;
    // Texts compare by their characters, the first four of which make `inizio`.
    if (a.inizio != b.inizio)
        return a.inizio < b.inizio ? -1 : 1;
    const int piegato = a.piegato.compare(b.piegato);
    return piegato != 0 ? piegato : a.testo.compare(b.testo);
}

void ordinaGriglia(QTableWidget *griglia, int colonna, int modo)
{
    const int righe = griglia->rowCount();
    const int colonne = griglia->columnCount();
    const bool decrescente = modo == GenericoDecrescente || modo == NumericoDecrescente;
    struct Riga
    {
        ChiaveCella chiave;
        std::vector<QTableWidgetItem *> celle;
    };
    std::vector<Riga> ordine(righe);
    {
        // The cells move between rows: the views learn of it once, at the end.
        const QSignalBlocker silenzio(griglia->model());
        for (int r = 0; r < righe; ++r) {
            Riga &riga = ordine[r];
            riga.celle.resize(colonne);
            for (int c = 0; c < colonne; ++c)
                riga.celle[c] = griglia->takeItem(r, c);
            const QTableWidgetItem *cella = riga.celle[colonna];
            riga.chiave = chiaveCella(cella ? cella->text() : QString(), modo);
        }
        std::stable_sort(ordine.begin(), ordine.end(), [decrescente](const Riga &a, const Riga &b) {
            const int esito = confrontaCelle(a.chiave, b.chiave);
            return decrescente ? esito > 0 : esito < 0;
        });
        for (int r = 0; r < righe; ++r) {
            for (int c = 0; c < colonne; ++c) {
                if (ordine[r].celle[c])
                    griglia->setItem(r, c, ordine[r].celle[c]);
            }
        }
    }
    griglia->viewport()->update();
    numeraRighe(griglia);
}

} // namespace masterdata

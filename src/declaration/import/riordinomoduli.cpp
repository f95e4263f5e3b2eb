#include "declaration/import/riordinomoduli_p.h"

#include "core/columns.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cmath>

namespace declaration::supply {

namespace {

// The lines of a module row as the rebuild would leave them, when it would move them and change
// nothing in them: each a payment with its period in six digits, or empty. True when the row is
// then as the rebuild leaves it, which then writes nothing.
bool ordinaLineeModulo(const LineeModulo &linee, RigaValori &valori)
{
    if (!linee.ordinabili)
        return false;
    for (const int altra : linee.altre)
        if (!valori.isNull(altra))
            return false;
    struct Pagamento
    {
        std::array<char, 6> chiave; // yyyymm
        double ritenuta;
        qsizetype linea;
    };
    QVarLengthArray<Pagamento, 12> pagamenti;
    bool inOrdine = true;
    bool vuota = false;
    for (qsizetype l = 0; l < linee.posizioni.size(); ++l) {
        const QList<int> &posizioni = linee.posizioni.at(l);
        const int periodo = posizioni.at(0);
        if (valori.isNull(periodo)) {
            for (const int posizione : posizioni)
                if (!valori.isNull(posizione))
                    return false;
            // The purge before the rebuild drops a module without a first period, whole.
            if (l == 0)
                return false;
            vuota = true;
            continue;
        }
        if (valori.tipo(periodo) != Valore::Tipo::Testo)
            return false;
        const QString testo = valori.testo(periodo);
        if (testo.size() != 6 || !core::values::digitsValue(testo) ||
            testo == QLatin1String("000000"))
            return false;
        for (const int posizione : posizioni) {
            const Valore::Tipo tipo = valori.tipo(posizione);
            // Far from the amounts where adding them up in another order could round otherwise.
            if ((tipo == Valore::Tipo::Reale || tipo == Valore::Tipo::Intero) &&
                std::fabs(valori.numero(posizione)) >= 1e9)
                return false;
        }
        const int ritenuta = posizioni.at(1);
        const Valore::Tipo tipoRitenuta = valori.tipo(ritenuta);
        if (tipoRitenuta != Valore::Tipo::Nullo && tipoRitenuta != Valore::Tipo::Reale &&
            tipoRitenuta != Valore::Tipo::Intero)
            return false;
        const Pagamento pagamento{core::values::yyyymm(testo.utf16()), valori.numero(ritenuta), l};
        if (!pagamenti.isEmpty()) {
            const Pagamento &prima = pagamenti.back();
            inOrdine =
                inOrdine &&
                (prima.chiave < pagamento.chiave ||
                 (prima.chiave == pagamento.chiave && !(pagamento.ritenuta < prima.ritenuta)));
        }
        inOrdine = inOrdine && !vuota;
        pagamenti.append(pagamento);
    }
    if (inOrdine)
        return true;
    // In the rebuild's order, ties as read, from the first line on.
    std::stable_sort(pagamenti.begin(), pagamenti.end(), [](const auto &a, const auto &b) {
        if (a.chiave != b.chiave)
            return a.chiave < b.chiave;
        return a.ritenuta < b.ritenuta;
    });
    QList<QList<RigaValori::Cella>> celle;
    for (const Pagamento &pagamento : pagamenti) {
        QList<RigaValori::Cella> linea;
        for (const int posizione : linee.posizioni.at(pagamento.linea))
            linea << valori.cella(posizione);
        celle << linea;
    }
    for (qsizetype l = 0; l < linee.posizioni.size(); ++l)
        for (qsizetype i = 0; i < linee.posizioni.at(l).size(); ++i)
            valori.mettiCella(linee.posizioni.at(l).at(i),
                              l < celle.size() ? celle.at(l).at(i) : RigaValori::Cella());
    return true;
}

} // namespace

void RiordinoModuli::numeraDaUno(std::vector<RigaModulo> &moduli)
{
    for (const QString &tabella : {core::columns::STErario, core::columns::STRegioni,
                                   core::columns::SVComuni, core::columns::SY}) {
        const int posizione = m_tabelle.colonne(tabella).posizione(QStringLiteral("Modulo"));
        std::vector<RigaModulo *> righe;
        for (RigaModulo &riga : moduli)
            if (riga.tabella == tabella)
                righe.push_back(&riga);
        if (posizione < 0 || righe.empty())
            continue;
        std::sort(righe.begin(), righe.end(),
                  [](const RigaModulo *a, const RigaModulo *b) { return a->modulo < b->modulo; });
        int numero = 0;
        for (RigaModulo *riga : righe) {
            riga->modulo = ++numero;
            riga->valori.mettiIntero(posizione, numero);
        }
    }
}

bool RiordinoModuli::ordinaLinee(std::vector<RigaModulo> &moduli)
{
    bool inOrdine = true;
    static const std::pair<int, QString> tabelle[] = {
        {core::columns::ProspettoSTErario, core::columns::STErario},
        {core::columns::ProspettoSTRegioni, core::columns::STRegioni},
        {core::columns::ProspettoSV, core::columns::SVComuni}};
    for (const auto &[prospetto, tabella] : tabelle) {
        RigaModulo *sola = nullptr;
        int righe = 0;
        for (RigaModulo &riga : moduli)
            if (riga.tabella == tabella) {
                sola = &riga;
                ++righe;
            }
        // With more modules the SX computation, which runs before the rebuild, adds up each
        // line over the modules: lines that change module would change its result.
        if (righe == 1)
            inOrdine =
                ordinaLineeModulo(m_tabelle.colonne(tabella).linee(prospetto), sola->valori) &&
                inOrdine;
        else if (righe > 1)
            inOrdine = false;
    }
    return inOrdine;
}

} // namespace declaration::supply

#include "declaration/calcolosx.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/lookups.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <exception>
#include <functional>
#include <optional>

namespace declaration::sx {
namespace {

// The three prospetti with payment lines, and the four columns read on each line: withheld,
// credit, paid, interest.
constexpr int kSezioni[] = {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                            core::columns::ProspettoSV};
constexpr int kColonne[] = {2, 6, 7, 8};
constexpr int kLinee = 12;
constexpr int kCelleSezione = kLinee * 4;

using Totali = std::array<double, 3 * kCelleSezione>;

// What was read for one declaration; a Null amount is remembered, not counted as 0, and fails
// the declaration when its turn comes.
struct Letture
{
    Totali totali{};
    QString cellaNulla;
};

[[noreturn]] void cellaNulla(const QString &cella)
{
    throw core::errors::AppError(core::errors::InvalidUseOfNull,
                                 QStringLiteral("Uso non valido di Null (%1)").arg(cella));
}

QStringList celleSezione(int prospetto)
{
    QStringList celle;
    for (int linea = core::columns::firstLine(prospetto);
         linea <= core::columns::lastLine(prospetto); ++linea)
        for (int colonna : kColonne)
            celle << core::columns::cell(core::columns::letters(prospetto), linea, colonna);
    return celle;
}

QString elenco(const QStringList &colonne)
{
    return QLatin1Char('[') + colonne.join(QStringLiteral("], [")) + QLatin1Char(']');
}

// The totals of each payment line and column over the modules numbered 1 and up, added in
// ascending module order, per declaration. `filtro` narrows the declarations.
QHash<qint32, Letture> leggiTotali(const QString &filtro, const QVariantList &valori)
{
    QHash<qint32, Letture> letture;
    for (int sezione = 0; sezione < 3; ++sezione) {
        const int prospetto = kSezioni[sezione];
        const QStringList celle = celleSezione(prospetto);
        QSqlQuery query = core::db::exec(core::cnArchivio(),
                                         QStringLiteral("SELECT [Key770], ") + elenco(celle) +
                                             QStringLiteral(" FROM [") +
                                             core::columns::declarationTable(prospetto) +
                                             QStringLiteral("] WHERE [Modulo] >= 1") + filtro +
                                             QStringLiteral(" ORDER BY [Key770], [Modulo]"),
                                         valori);
        while (query.next()) {
            Letture &l = letture[core::values::cLng(core::db::number(query.value(0)))];
            for (int i = 0; i < kCelleSezione; ++i) {
                const QVariant valore = query.value(1 + i);
                if (valore.isNull() && l.cellaNulla.isEmpty())
                    l.cellaNulla = celle.at(i);
                l.totali[sezione * kCelleSezione + i] += core::db::number(valore);
            }
        }
    }
    return letture;
}

Differenze differenzeDa(const Totali &t)
{
    Differenze differenze{};
    for (int sezione = 0; sezione < 3; ++sezione) {
        // ST Regioni takes column 006 off the paid amount; ST Erario and SV add it.
        const double segno = kSezioni[sezione] == core::columns::ProspettoSTRegioni ? -1 : 1;
        for (int linea = 0; linea < kLinee; ++linea) {
            const int base = sezione * kCelleSezione + linea * 4;
            const double ritenuto = t[base], credito = t[base + 1], versato = t[base + 2],
                         interessi = t[base + 3];
            differenze[sezione * kLinee + linea] =
                ((versato + segno * credito) - ritenuto) - interessi;
        }
    }
    return differenze;
}

// The cells of the first SX module that the computation reads and writes back.
// clang-format off
enum CellaSX {
    SX001001, SX001002, SX001003, SX004002, SX004003, SX004004, SX004006, SX004007,
    SX032001, SX032002, SX033001, SX033002, SX047001, SX047002, SX047003, SX047004,
    kCelleSX
};

const QStringList &celleSX()
{
    static const QStringList celle{"SX001001", "SX001002", "SX001003", "SX004002",
                                   "SX004003", "SX004004", "SX004006", "SX004007",
                                   "SX032001", "SX032002", "SX033001", "SX033002",
                                   "SX047001", "SX047002", "SX047003", "SX047004"};
    return celle;
}
// clang-format on

struct RigaSX
{
    int modulo = 0;
    std::array<double, kCelleSX> cella{};
    QString cellaNulla;
};

// The first SX module (lowest number) of each declaration.
QHash<qint32, RigaSX> leggiRigheSX(const QString &filtro, const QVariantList &valori)
{
    QHash<qint32, RigaSX> righe;
    QSqlQuery query = core::db::exec(core::cnArchivio(),
                                     QStringLiteral("SELECT [Key770], [Modulo], ") +
                                         elenco(celleSX()) + QStringLiteral(" FROM [") +
                                         core::columns::SX + QStringLiteral("] WHERE 1 = 1") +
                                         filtro + QStringLiteral(" ORDER BY [Key770], [Modulo]"),
                                     valori);
    while (query.next()) {
        const qint32 key = core::values::cLng(core::db::number(query.value(0)));
        if (righe.contains(key))
            continue;
        RigaSX riga;
        riga.modulo = core::values::cInt(core::db::number(query.value(1)));
        for (int i = 0; i < kCelleSX; ++i) {
            const QVariant valore = query.value(2 + i);
            if (valore.isNull() && riga.cellaNulla.isEmpty())
                riga.cellaNulla = celleSX().at(i);
            riga.cella[i] = core::db::number(valore);
        }
        righe.insert(key, riga);
    }
    return righe;
}

QList<qint32> chiavi(const QString &sql, const QVariantList &valori)
{
    QList<qint32> elenco;
    QSqlQuery query = core::db::exec(core::cnArchivio(), sql, valori);
    while (query.next())
        elenco << core::values::cLng(core::db::number(query.value(0)));
    return elenco;
}

void scriviRigaSX(qint32 key, const RigaSX &riga)
{
    QStringList assegnazioni;
    QVariantList valori;
    for (int i = 0; i < kCelleSX; ++i) {
        assegnazioni << QLatin1Char('[') + celleSX().at(i) + QStringLiteral("] = ?");
        valori << riga.cella[i];
    }
    valori << key << riga.modulo;
    core::db::exec(core::cnArchivio(),
                   QStringLiteral("UPDATE [") + core::columns::SX + QStringLiteral("] SET ") +
                       assegnazioni.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE [Key770] = ? AND [Modulo] = ?"),
                   valori);
}

// The question's subject: read only when a question is asked.
QString soggetto(qint32 key)
{
    return QStringLiteral("Per \"") + declaration::denominazione770(key, false) + QLatin1Char('"');
}

// SX4 column 3 and the credit of the row read, SX1 column 3 forced to `totale` or not.
std::pair<double, double> sx4(const RigaSX &riga, bool forza, double totale)
{
    const auto &c = riga.cella;
    const double colonna3 =
        core::values::roundAmount((c[SX001002] + c[SX001001]) + (forza ? totale : c[SX001003]));
    return {colonna3, core::values::roundAmount((c[SX004002] + colonna3) - c[SX004004])};
}

// The arithmetic of one declaration on the row read, with the user's two answers.
void calcolaRiga(RigaSX &riga, double totale, bool forza, bool rimborso)
{
    auto &c = riga.cella;
    const auto [colonna3, credito] = sx4(riga, forza, totale);
    if (forza)
        c[SX001003] = totale;
    c[SX004003] = colonna3;
    const RipartizioneCredito ripartizione = ripartisciCredito(credito, credito > 0 && rimborso);
    c[SX004006] = ripartizione.sx004006;
    c[SX004007] = ripartizione.sx004007;
    c[SX032002] = ripartizione.sx032002;
}

// What a run reads before it asks or writes: the declarations to compute (in the order given,
// those in a supply and those without SX left out), their first SX rows and their totals.
struct Lettura
{
    QList<qint32> daCalcolare;
    QHash<qint32, RigaSX> righe;
    QHash<qint32, Letture> totali;

    // Throws when a cell that the declaration is computed from holds Null.
    double totale(qint32 key) const
    {
        if (const QString nulla = righe.value(key).cellaNulla; !nulla.isEmpty())
            cellaNulla(nulla);
        const Letture letture = totali.value(key);
        if (!letture.cellaNulla.isEmpty())
            cellaNulla(letture.cellaNulla);
        return totaleDifferenze(differenzeDa(letture.totali));
    }
};

// `filtro` (bound with `valori`) narrows every read to the declarations `ordine`,
// `filtroTotali` the read of the payment lines. Every query has ended when it returns: nothing
// of the archive stays locked.
Lettura leggi(const QList<qint32> &ordine, const QString &filtro, const QVariantList &valori,
              const QString &filtroTotali)
{
    Lettura lettura;
    if (ordine.isEmpty())
        return lettura;
    // Supply membership by key: a declaration in a supply is never recomputed.
    const QList<qint32> inFornitura =
        chiavi(QStringLiteral("SELECT DISTINCT [Key770] FROM [") +
                   core::columns::TelematicoDettaglio + QStringLiteral("] WHERE 1 = 1") + filtro,
               valori);
    const QSet<qint32> bloccate(inFornitura.cbegin(), inFornitura.cend());
    lettura.righe = leggiRigheSX(filtro, valori);
    for (qint32 key : ordine)
        if (!bloccate.contains(key) && lettura.righe.contains(key))
            lettura.daCalcolare << key;
    if (!lettura.daCalcolare.isEmpty())
        lettura.totali = leggiTotali(filtroTotali, valori);
    return lettura;
}

const QString kFiltroElenco = QStringLiteral(" AND [Key770] IN (SELECT value FROM json_each(?))");

// The keys as one bound JSON array: one read of each table for all of them.
QVariantList valoriElenco(const QList<qint32> &keys)
{
    QStringList elenco;
    for (qint32 key : keys)
        elenco << QString::number(key);
    return {QLatin1Char('[') + elenco.join(QLatin1Char(',')) + QLatin1Char(']')};
}

Lettura leggiElenco(const QList<qint32> &keys)
{
    const QVariantList valori = valoriElenco(keys);
    const QList<qint32> presenti =
        chiavi(QStringLiteral("SELECT [Key770] FROM [") + core::columns::Testa +
                   QStringLiteral("] WHERE 1 = 1") + kFiltroElenco,
               valori);
    const QSet<qint32> esistono(presenti.cbegin(), presenti.cend());
    QList<qint32> ordine;
    QSet<qint32> visti;
    for (qint32 key : keys)
        if (esistono.contains(key) && !visti.contains(key)) {
            visti.insert(key);
            ordine << key;
        }
    return leggi(ordine, kFiltroElenco, valori, kFiltroElenco);
}

Lettura leggiChiave(qint32 key770)
{
    const bool tutte = key770 == 0;
    const QVariantList valori = tutte ? QVariantList() : QVariantList{key770};
    const QString filtro = tutte ? QString() : QStringLiteral(" AND [Key770] = ?");
    const QList<qint32> dichiarazioni =
        chiavi(QStringLiteral("SELECT [Key770] FROM [") + core::columns::Testa +
                   (tutte ? QStringLiteral("] WHERE [Key770] > 0")
                          : QStringLiteral("] WHERE [Key770] = ?")) +
                   QStringLiteral(" ORDER BY [Key770]"),
               valori);
    return leggi(
        dichiarazioni, filtro, valori,
        tutte
            ? QStringLiteral(" AND [Key770] IN (SELECT [Key770] FROM [%1])").arg(core::columns::SX)
            : filtro);
}

// The answer given to all the remaining declarations of the run, once the user chose so.
struct RispostaATutte
{
    std::optional<bool> si;

    // Asks `testo` unless the answer was given to all; `altre` tells whether a declaration after
    // this one may be asked the same.
    bool chiedi(const Domande &domande, const QString &testo, bool altre)
    {
        if (si)
            return *si;
        const platform::Risposta risposta = domande.poni(
            {testo, platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2, false,
             altre, QString()});
        const bool yes = risposta.risposta == platform::vbYes;
        if (altre && risposta.aTutte)
            si = yes;
        return yes;
    }
};

void chiedi(const Lettura &lettura, const Domande &domande, RisposteSX &risposte)
{
    // Which declarations may meet each question, known before the first is asked: the forcing
    // question exactly, the credit question whichever the forcing answer.
    const qsizetype n = lettura.daCalcolare.size();
    QList<bool> forzatura(n), credito(n);
    QList<double> totali(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 key = lettura.daCalcolare.at(i);
        const RigaSX &riga = lettura.righe[key];
        try {
            totali[i] = lettura.totale(key);
        } catch (const std::exception &) {
            continue; // thrown again when its turn comes
        }
        forzatura[i] = riga.cella[SX001003] != totali[i];
        credito[i] = sx4(riga, false, totali[i]).second > 0 ||
                     (forzatura[i] && sx4(riga, true, totali[i]).second > 0);
    }
    const auto altreDopo = [n](const QList<bool> &chi, qsizetype i) {
        for (qsizetype j = i + 1; j < n; ++j)
            if (chi.at(j))
                return true;
        return false;
    };
    RispostaATutte forzaTutte, rimborsoTutte;
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 key = lettura.daCalcolare.at(i);
        const RigaSX &riga = lettura.righe[key];
        const double totale = lettura.totale(key);
        RispostaSX risposta;
        risposta.key770 = key;
        if (riga.cella[SX001003] != totale &&
            forzaTutte.chiedi(domande,
                              soggetto(key) +
                                  QStringLiteral(" è stata trovata una differenza tra l'importi "
                                                 "ritenuti e versati (Quadri ST "
                                                 "Erario/Regioni)!\r\nVuoi forzare il quadro SX "
                                                 "con l'importo calcolato (") +
                                  core::values::formatAmount(totale) + QStringLiteral(")?"),
                              altreDopo(forzatura, i)))
            risposta.forza = totale;
        const double credit = sx4(riga, risposta.forza.has_value(), totale).second;
        if (credit > 0 &&
            rimborsoTutte.chiedi(domande,
                                 soggetto(key) +
                                     QStringLiteral(" è stato trovato un importo a credito in SX4 "
                                                    "colonna 6 (") +
                                     core::values::formatAmount(credit) +
                                     QStringLiteral(")\r\nil quale è riportato in "
                                                    "compensazione. Vuoi invece chiederne il "
                                                    "rimborso?"),
                                 altreDopo(credito, i)))
            risposta.rimborso = credit;
        risposte << risposta;
        domande.avanza(i + 1, n);
    }
}

} // namespace

void chiediSX(qint32 key770, const Domande &domande, RisposteSX &risposte)
{
    chiedi(leggiChiave(key770), domande, risposte);
}

void chiediSX(const QList<qint32> &keys, const Domande &domande, RisposteSX &risposte)
{
    if (!keys.isEmpty())
        chiedi(leggiElenco(keys), domande, risposte);
}

void scriviSX(const RisposteSX &risposte)
{
    if (risposte.isEmpty())
        return;
    QList<qint32> keys;
    for (const RispostaSX &risposta : risposte)
        keys << risposta.key770;
    // Read again inside the writes: what another workstation saved since the questions counts,
    // and an answer stands only for the amount it was given for.
    Lettura lettura = leggiElenco(keys);
    const QSet<qint32> daCalcolare(lettura.daCalcolare.cbegin(), lettura.daCalcolare.cend());

    // One savepoint around the writes: a commit per declaration would cost the disk a flush
    // each. It is released also when the run fails, so that the declarations written before the
    // failure stay written, as they would one by one; it nests in a caller's transaction.
    core::db::Savepoint scritture(core::cnArchivio(), QStringLiteral("calcolaSX"));
    try {
        for (const RispostaSX &risposta : risposte) {
            const qint32 key = risposta.key770;
            if (!daCalcolare.contains(key))
                continue;
            RigaSX &riga = lettura.righe[key];
            const double totale = lettura.totale(key);
            const bool forza = riga.cella[SX001003] != totale && risposta.forza == totale;
            const double credito = sx4(riga, forza, totale).second;
            calcolaRiga(riga, totale, forza, risposta.rimborso == credito);
            scriviRigaSX(key, riga);
        }
    } catch (...) {
        try {
            scritture.release();
        } catch (const std::exception &error) {
            core::errors::registraFallimento(
                core::errors::lcDati(), QStringLiteral("SX computation: release of its writes"),
                error);
            // the failure that ended the run is the one to report
        }
        throw;
    }
    scritture.release();
}

bool calcolaDifferenze(qint32 key770, Differenze &differenze)
{
    differenze.fill(0);
    const Letture letture =
        leggiTotali(QStringLiteral(" AND [Key770] = ?"), {key770}).value(key770);
    if (!letture.cellaNulla.isEmpty())
        cellaNulla(letture.cellaNulla);
    differenze = differenzeDa(letture.totali);
    return true;
}

double totaleDifferenze(const Differenze &differenze)
{
    double totale = 0;
    for (double differenza : differenze)
        if (differenza > 0)
            totale += differenza;
    return core::values::roundAmount(totale);
}

RipartizioneCredito ripartisciCredito(double credito, bool rimborso)
{
    RipartizioneCredito ripartizione;
    if (credito <= 0)
        return ripartizione;
    if (rimborso) {
        ripartizione.sx004007 = credito;
    } else {
        ripartizione.sx004006 = credito;
        ripartizione.sx032002 = credito;
    }
    return ripartizione;
}

namespace {

// Asks, then writes what was answered (a transaction of its own, a savepoint in a caller's):
// the declarations answered before a failure are written, then the failure is thrown.
bool chiediEScrivi(const std::function<void(RisposteSX &)> &chiedi)
{
    RisposteSX risposte;
    std::exception_ptr fallimento;
    try {
        chiedi(risposte);
    } catch (...) {
        fallimento = std::current_exception();
    }
    scriviSX(risposte);
    if (fallimento)
        std::rethrow_exception(fallimento);
    return true;
}

} // namespace

bool calcolaSX(qint32 key770, const Domande &domande)
{
    return chiediEScrivi([&](RisposteSX &r) { chiediSX(key770, domande, r); });
}

bool calcolaSX(const QList<qint32> &keys, const Domande &domande)
{
    return chiediEScrivi([&](RisposteSX &r) { chiediSX(keys, domande, r); });
}

} // namespace declaration::sx

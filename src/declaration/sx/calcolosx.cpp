#include "declaration/sx/calcolosx.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/values.h"
#include "declaration/storage/lookups.h"
#include "declaration/common/scritturaannidata.h"

#include <QHash>
#include <QSet>
#include <QSqlError>

#include <cmath>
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

// roundAmount, without its decimal text for an amount already in whole cents (the usual case):
// such a double is the one nearest to its cents, which is what roundAmount gives back.
double arrotonda(double importo)
{
    if (importo == 0)
        return 0.0; // -0 too, as roundAmount gives it
    if (std::isfinite(importo) && std::fabs(importo) < 1e11 &&
        std::nearbyint(importo * 100) / 100 == importo)
        return importo;
    return core::values::roundAmount(importo);
}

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
QHash<qint32, Letture> leggiTotali(const core::Archivio &archivio, const QString &filtro,
                                   const QVariantList &valori)
{
    QHash<qint32, Letture> letture;
    for (int sezione = 0; sezione < 3; ++sezione) {
        const int prospetto = kSezioni[sezione];
        const QStringList celle = celleSezione(prospetto);
        core::db::Reader query(core::connection(archivio),
                               QStringLiteral("SELECT [Key770], ") + elenco(celle) +
                                   QStringLiteral(" FROM [") +
                                   core::columns::declarationTable(prospetto) +
                                   QStringLiteral("] WHERE [Modulo] >= 1") + filtro +
                                   QStringLiteral(" ORDER BY [Key770], [Modulo]"),
                               valori);
        while (query.next()) {
            Letture &l = letture[core::values::cLng(query.number(0))];
            for (int i = 0; i < kCelleSezione; ++i) {
                if (query.isNull(1 + i) && l.cellaNulla.isEmpty())
                    l.cellaNulla = celle.at(i);
                l.totali[sezione * kCelleSezione + i] += query.number(1 + i);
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
QHash<qint32, RigaSX> leggiRigheSX(const core::Archivio &archivio, const QString &filtro,
                                   const QVariantList &valori)
{
    QHash<qint32, RigaSX> righe;
    core::db::Reader query(core::connection(archivio),
                           QStringLiteral("SELECT [Key770], [Modulo], ") + elenco(celleSX()) +
                               QStringLiteral(" FROM [") + core::columns::SX +
                               QStringLiteral("] WHERE 1 = 1") + filtro +
                               QStringLiteral(" ORDER BY [Key770], [Modulo]"),
                           valori);
    while (query.next()) {
        const qint32 key = core::values::cLng(query.number(0));
        if (righe.contains(key))
            continue;
        RigaSX riga;
        riga.modulo = core::values::cInt(query.number(1));
        for (int i = 0; i < kCelleSX; ++i) {
            if (query.isNull(2 + i) && riga.cellaNulla.isEmpty())
                riga.cellaNulla = celleSX().at(i);
            riga.cella[i] = query.number(2 + i);
        }
        righe.insert(key, riga);
    }
    return righe;
}

QList<qint32> chiavi(const core::Archivio &archivio, const QString &sql, const QVariantList &valori)
{
    QList<qint32> elenco;
    core::db::Reader query(core::connection(archivio), sql, valori);
    while (query.next())
        elenco << core::values::cLng(query.number(0));
    return elenco;
}

// The update of the first SX rows, one of the archive's kept statements leased for a run's writes
// and bound value by value as a number: converting every amount through the general binding
// costs more than the update.
class AggiornaSX
{
public:
    explicit AggiornaSX(const core::Archivio &archivio)
        : m_scrittura(core::connection(archivio), sql(), core::db::Reader::BindLater)
    {
    }

    void scrivi(qint32 key, const RigaSX &riga)
    {
        for (int i = 0; i < kCelleSX; ++i)
            m_scrittura.bind(i + 1, riga.cella[i]);
        m_scrittura.bind(kCelleSX + 1, qint64(key));
        m_scrittura.bind(kCelleSX + 2, qint64(riga.modulo));
        m_scrittura.runToEnd();
    }

private:
    static const QString &sql()
    {
        static const QString testo = [] {
            QStringList assegnazioni;
            for (const QString &cella : celleSX())
                assegnazioni << QLatin1Char('[') + cella + QStringLiteral("] = ?");
            return QStringLiteral("UPDATE [") + core::columns::SX + QStringLiteral("] SET ") +
                   assegnazioni.join(QStringLiteral(", ")) +
                   QStringLiteral(" WHERE [Key770] = ? AND [Modulo] = ?");
        }();
        return testo;
    }

    core::db::Reader m_scrittura;
};

// The subjects of the questions: the names of the declarations `keys`, read in one go when the
// first question is asked.
class Soggetti
{
public:
    Soggetti(const core::Archivio &archivio, const QList<qint32> &keys)
        : m_archivio(archivio)
        , m_keys(keys)
    {
    }

    QString operator()(qint32 key)
    {
        if (!m_letti) {
            m_letti = true;
            core::db::Reader query = core::exec(
                m_archivio,
                QStringLiteral("SELECT [Key770], [Denominazione], [Cognome], [Nome] FROM [") +
                    core::columns::Testa +
                    QStringLiteral("] WHERE [Key770] IN (SELECT value FROM json_each(?)) "
                                   "ORDER BY [Key770]"),
                {core::db::jsonArray(m_keys)});
            while (query.next()) {
                const qint32 k = core::values::cLng(core::db::number(query.value(0)));
                if (!m_nomi.contains(k)) // the first row of a key, as a lookup by key finds it
                    m_nomi.insert(k, declaration::nomeDichiarante(query.value(1), query.value(2),
                                                                  query.value(3), false));
            }
        }
        return QStringLiteral("Per \"") + m_nomi.value(key) + QLatin1Char('"');
    }

private:
    const core::Archivio &m_archivio;
    QList<qint32> m_keys;
    QHash<qint32, QString> m_nomi;
    bool m_letti = false;
};

// SX4 column 3 and the credit of the row read, SX1 column 3 forced to `totale` or not.
std::pair<double, double> sx4(const RigaSX &riga, bool forza, double totale)
{
    const auto &c = riga.cella;
    const double colonna3 = arrotonda((c[SX001002] + c[SX001001]) + (forza ? totale : c[SX001003]));
    return {colonna3, arrotonda((c[SX004002] + colonna3) - c[SX004004])};
}

// The arithmetic of one declaration on the row read (`calcolato` its sx4), with the user's two
// answers.
void calcolaRiga(RigaSX &riga, double totale, bool forza, std::pair<double, double> calcolato,
                 bool rimborso)
{
    auto &c = riga.cella;
    const auto [colonna3, credito] = calcolato;
    if (forza)
        c[SX001003] = totale;
    c[SX004003] = colonna3;
    const RipartizioneCredito ripartizione = ripartisciCredito(credito, credito > 0 && rimborso);
    c[SX004006] = ripartizione.sx004006;
    c[SX004007] = ripartizione.sx004007;
    c[SX032002] = ripartizione.sx032002;
}

} // namespace

// What a run reads before it asks or writes: the declarations to compute (in the order given,
// those in a supply and those without SX left out), their first SX rows and their totals, and
// the state of the archive they were read in.
struct Lettura
{
    QList<qint32> daCalcolare;
    QHash<qint32, RigaSX> righe;
    QHash<qint32, Letture> totali;
    VersioneArchivio versione;

    // Throws when a cell that the declaration is computed from holds Null.
    double totale(qint32 key) const
    {
        if (const QString nulla = righe.value(key).cellaNulla; !nulla.isEmpty())
            cellaNulla(nulla);
        const auto giaFatto = calcolati.constFind(key);
        if (giaFatto != calcolati.cend())
            return *giaFatto;
        const auto letture = totali.constFind(key);
        if (letture == totali.cend())
            return calcolati[key] = totaleDifferenze(differenzeDa(Totali{}));
        if (!letture->cellaNulla.isEmpty())
            cellaNulla(letture->cellaNulla);
        return calcolati[key] = totaleDifferenze(differenzeDa(letture->totali));
    }

private:
    mutable QHash<qint32, double> calcolati; // each declaration's total is rounded once
};

namespace {

// `filtro` (bound with `valori`) narrows every read to the declarations `ordine`,
// `filtroTotali` the read of the payment lines. Every query has ended when it returns: nothing
// of the archive stays locked.
const QString kFiltroElenco = QStringLiteral(" AND [Key770] IN (SELECT value FROM json_each(?))");

Lettura leggi(const core::Archivio &archivio, const QList<qint32> &ordine, const QString &filtro,
              const QVariantList &valori, const QString &filtroTotali,
              bool totaliDaCalcolare = false)
{
    Lettura lettura;
    if (ordine.isEmpty())
        return lettura;
    // Supply membership by key: a declaration in a supply is never recomputed.
    const QList<qint32> inFornitura =
        chiavi(archivio,
               QStringLiteral("SELECT DISTINCT [Key770] FROM [") +
                   core::columns::TelematicoDettaglio + QStringLiteral("] WHERE 1 = 1") + filtro,
               valori);
    const QSet<qint32> bloccate(inFornitura.cbegin(), inFornitura.cend());
    lettura.righe = leggiRigheSX(archivio, filtro, valori);
    for (qint32 key : ordine)
        if (!bloccate.contains(key) && lettura.righe.contains(key))
            lettura.daCalcolare << key;
    // A list's totals are read for the declarations computed only: most have no SX module.
    if (!lettura.daCalcolare.isEmpty())
        lettura.totali = totaliDaCalcolare ? leggiTotali(archivio, kFiltroElenco,
                                                         {core::db::jsonArray(lettura.daCalcolare)})
                                           : leggiTotali(archivio, filtroTotali, valori);
    return lettura;
}

Lettura leggiElenco(const core::Archivio &archivio, const QList<qint32> &keys)
{
    // One snapshot for all the reads, whose version tells a later write whether they still hold.
    core::db::ReadTransaction istantanea(core::connection(archivio));
    const VersioneArchivio versione = versioneArchivio(archivio);
    const QVariantList valori{core::db::jsonArray(keys)};
    const QList<qint32> presenti =
        chiavi(archivio,
               QStringLiteral("SELECT [Key770] FROM [") + core::columns::Testa +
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
    Lettura lettura = leggi(archivio, ordine, kFiltroElenco, valori, kFiltroElenco, true);
    lettura.versione = versione;
    return lettura;
}

Lettura leggiChiave(const core::Archivio &archivio, qint32 key770)
{
    core::db::ReadTransaction istantanea(core::connection(archivio));
    const VersioneArchivio versione = versioneArchivio(archivio);
    const bool tutte = key770 == 0;
    const QVariantList valori = tutte ? QVariantList() : QVariantList{key770};
    const QString filtro = tutte ? QString() : QStringLiteral(" AND [Key770] = ?");
    const QList<qint32> dichiarazioni =
        chiavi(archivio,
               QStringLiteral("SELECT [Key770] FROM [") + core::columns::Testa +
                   (tutte ? QStringLiteral("] WHERE [Key770] > 0")
                          : QStringLiteral("] WHERE [Key770] = ?")) +
                   QStringLiteral(" ORDER BY [Key770]"),
               valori);
    Lettura lettura = leggi(
        archivio, dichiarazioni, filtro, valori,
        tutte
            ? QStringLiteral(" AND [Key770] IN (SELECT [Key770] FROM [%1])").arg(core::columns::SX)
            : filtro);
    lettura.versione = versione;
    return lettura;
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

void chiedi(const core::Archivio &archivio, const Lettura &lettura, const Domande &domande,
            RisposteSX &risposte)
{
    // Which declarations may meet each question, known before the first is asked: the forcing
    // question exactly, the credit question whichever the forcing answer.
    const qsizetype n = lettura.daCalcolare.size();
    QList<bool> forzatura(n), credito(n);
    // SX4 as it stands and as it would be forced, kept for the questions.
    QList<std::pair<double, double>> comeSta(n), forzato(n);
    for (qsizetype i = 0; i < n; ++i) {
        const qint32 key = lettura.daCalcolare.at(i);
        const RigaSX &riga = lettura.righe[key];
        double totale = 0;
        try {
            totale = lettura.totale(key);
        } catch (const std::exception &) {
            continue; // thrown again when its turn comes
        }
        forzatura[i] = riga.cella[SX001003] != totale;
        comeSta[i] = sx4(riga, false, totale);
        if (forzatura[i])
            forzato[i] = sx4(riga, true, totale);
        credito[i] = comeSta[i].second > 0 || (forzatura[i] && forzato[i].second > 0);
    }
    const auto altreDopo = [n](const QList<bool> &chi, qsizetype i) {
        for (qsizetype j = i + 1; j < n; ++j)
            if (chi.at(j))
                return true;
        return false;
    };
    RispostaATutte forzaTutte, rimborsoTutte;
    Soggetti soggetto(archivio, lettura.daCalcolare);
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
        const double credit = (risposta.forza ? forzato : comeSta).at(i).second;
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

void chiediSX(const core::Archivio &archivio, qint32 key770, const Domande &domande,
              RisposteSX &risposte)
{
    chiedi(archivio, leggiChiave(archivio, key770), domande, risposte);
}

void chiediSX(const core::Archivio &archivio, const QList<qint32> &keys, const Domande &domande,
              RisposteSX &risposte)
{
    if (!keys.isEmpty())
        chiedi(archivio, leggiElenco(archivio, keys), domande, risposte);
}

void chiediSX(const core::Archivio &archivio, const QList<qint32> &keys, const Domande &domande,
              RisposteSX &risposte, LetturaSX &letta)
{
    letta.reset();
    if (keys.isEmpty())
        return;
    auto lettura = std::make_shared<const Lettura>(leggiElenco(archivio, keys));
    letta = lettura;
    chiedi(archivio, *lettura, domande, risposte);
}

RisposteSX risposteComeInArchivio(const core::Archivio &archivio, const QList<qint32> &keys,
                                  LetturaSX &letta)
{
    RisposteSX risposte;
    letta.reset();
    if (keys.isEmpty())
        return risposte;
    auto lettura = std::make_shared<const Lettura>(leggiElenco(archivio, keys));
    letta = lettura;
    for (const qint32 key : lettura->daCalcolare) {
        const RigaSX riga = lettura->righe.value(key);
        RispostaSX risposta;
        risposta.key770 = key;
        if (riga.cella[SX004007] > 0)
            risposta.rimborso = sx4(riga, false, lettura->totale(key)).second;
        risposte << risposta;
    }
    return risposte;
}

namespace {

// Writes the declarations of `risposte`, from `giaLetta` when the archive is as it was read for
// the questions, else from a new reading.
void scrivi(core::Archivio &archivio, const RisposteSX &risposte, const Lettura *giaLetta)
{
    if (risposte.isEmpty())
        return;
    // One unit of work around the writes: a commit per declaration would cost the disk a flush
    // each. It is committed also when the run fails, so that the declarations written before the
    // failure stay written, as they would one by one; it nests in a caller's transaction.
    ScritturaAnnidata scritture(archivio, {core::columns::SX}, QStringLiteral("calcolaSX"));
    try {
        // Read again inside the writes unless nothing changed since the questions: what another
        // workstation saved since counts, and an answer stands only for the amount it was
        // given for.
        Lettura riletta;
        if (!giaLetta || giaLetta->versione != versioneArchivio(archivio)) {
            QList<qint32> keys;
            for (const RispostaSX &risposta : risposte)
                keys << risposta.key770;
            riletta = leggiElenco(archivio, keys);
            giaLetta = &riletta;
        }
        const Lettura &lettura = *giaLetta;
        const QSet<qint32> daCalcolare(lettura.daCalcolare.cbegin(), lettura.daCalcolare.cend());
        AggiornaSX aggiorna(archivio);
        for (const RispostaSX &risposta : risposte) {
            const qint32 key = risposta.key770;
            if (!daCalcolare.contains(key))
                continue;
            RigaSX riga = lettura.righe.value(key);
            const double totale = lettura.totale(key);
            const bool forza = riga.cella[SX001003] != totale && risposta.forza == totale;
            const std::pair<double, double> calcolato = sx4(riga, forza, totale);
            calcolaRiga(riga, totale, forza, calcolato, risposta.rimborso == calcolato.second);
            aggiorna.scrivi(key, riga);
        }
    } catch (...) {
        try {
            scritture.commit();
        } catch (const std::exception &error) {
            core::errors::registraFallimento(
                core::errors::lcDati(), QStringLiteral("SX computation: release of its writes"),
                error);
            // the failure that ended the run is the one to report
        }
        throw;
    }
    scritture.commit();
}

} // namespace

void scriviSX(core::Archivio &archivio, const RisposteSX &risposte)
{
    scrivi(archivio, risposte, nullptr);
}

void scriviSX(core::Archivio &archivio, const RisposteSX &risposte, const LetturaSX &letta)
{
    scrivi(archivio, risposte, letta.get());
}

bool calcolaDifferenze(const core::Archivio &archivio, qint32 key770, Differenze &differenze)
{
    differenze.fill(0);
    const Letture letture =
        leggiTotali(archivio, QStringLiteral(" AND [Key770] = ?"), {key770}).value(key770);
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
    return arrotonda(totale);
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

// Reads, asks, then writes what was answered (a transaction of its own, a savepoint in a
// caller's): the declarations answered before a failure are written, then the failure is thrown.
bool chiediEScrivi(core::Archivio &archivio, const std::function<Lettura()> &leggi,
                   const Domande &domande)
{
    RisposteSX risposte;
    std::optional<Lettura> lettura;
    std::exception_ptr fallimento;
    try {
        lettura = leggi();
        chiedi(archivio, *lettura, domande, risposte);
    } catch (...) {
        fallimento = std::current_exception();
    }
    scrivi(archivio, risposte, lettura ? &*lettura : nullptr);
    if (fallimento)
        std::rethrow_exception(fallimento);
    return true;
}

} // namespace

bool calcolaSX(core::Archivio &archivio, qint32 key770, const Domande &domande)
{
    return chiediEScrivi(
        archivio, [&] { return leggiChiave(archivio, key770); }, domande);
}

bool calcolaSX(core::Archivio &archivio, const QList<qint32> &keys, const Domande &domande)
{
    return chiediEScrivi(
        archivio, [&] { return keys.isEmpty() ? Lettura() : leggiElenco(archivio, keys); },
        domande);
}

} // namespace declaration::sx

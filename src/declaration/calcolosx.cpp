#include "declaration/calcolosx.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/lookups.h"
#include "platform/ui.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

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

// The questions and the arithmetic of one declaration, on the row read.
void calcolaRiga(qint32 key, double totale, RigaSX &riga)
{
    auto &c = riga.cella;
    if (c[SX001003] != totale &&
        platform::msgBox(soggetto(key) +
                             QStringLiteral(" è stata trovata una differenza tra l'importi "
                                            "ritenuti e versati (Quadri ST "
                                            "Erario/Regioni)!\r\nVuoi forzare il quadro SX "
                                            "con l'importo calcolato (") +
                             core::values::formatAmount(totale) + QStringLiteral(")?"),
                         platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) ==
            platform::vbYes)
        c[SX001003] = totale;
    c[SX004003] = core::values::roundAmount((c[SX001002] + c[SX001001]) + c[SX001003]);
    const double credito = core::values::roundAmount((c[SX004002] + c[SX004003]) - c[SX004004]);
    bool rimborso = false;
    if (credito > 0)
        rimborso = platform::msgBox(soggetto(key) +
                                        QStringLiteral(" è stato trovato un importo a credito "
                                                       "in SX4 colonna 6 (") +
                                        core::values::formatAmount(credito) +
                                        QStringLiteral(")\r\nil quale è riportato in "
                                                       "compensazione. Vuoi invece chiederne "
                                                       "il rimborso?"),
                                    platform::vbYesNo + platform::vbQuestion +
                                        platform::vbDefaultButton2) == platform::vbYes;
    const RipartizioneCredito ripartizione = ripartisciCredito(credito, rimborso);
    c[SX004006] = ripartizione.sx004006;
    c[SX004007] = ripartizione.sx004007;
    c[SX032002] = ripartizione.sx032002;
}

// One run over the declarations `ordine`, in that order: `filtro` (bound with `valori`) narrows
// every read to them, `filtroTotali` the read of the payment lines.
bool calcola(const QList<qint32> &ordine, const QString &filtro, const QVariantList &valori,
             const QString &filtroTotali)
{
    // Everything the run needs is read before the first question; each declaration is then
    // written as soon as its questions are answered.
    if (ordine.isEmpty())
        return true;
    // Supply membership by key: a declaration in a supply is never recomputed.
    const QList<qint32> inFornitura =
        chiavi(QStringLiteral("SELECT DISTINCT [Key770] FROM [") +
                   core::columns::TelematicoDettaglio + QStringLiteral("] WHERE 1 = 1") + filtro,
               valori);
    const QSet<qint32> bloccate(inFornitura.cbegin(), inFornitura.cend());
    QHash<qint32, RigaSX> righe = leggiRigheSX(filtro, valori);

    QList<qint32> daCalcolare;
    for (qint32 key : ordine) {
        if (bloccate.contains(key) || !righe.contains(key))
            continue;
        daCalcolare << key;
    }
    if (daCalcolare.isEmpty())
        return true;
    const QHash<qint32, Letture> totali = leggiTotali(filtroTotali, valori);

    // One savepoint around the writes: a commit per declaration would cost the disk a flush
    // each. It is released also when the run fails, so that the declarations written before the
    // failure stay written, as they would one by one; it nests in a caller's transaction.
    core::db::Savepoint scritture(core::cnArchivio(), QStringLiteral("calcolaSX"));
    try {
        for (qint32 key : std::as_const(daCalcolare)) {
            RigaSX &riga = righe[key];
            if (!riga.cellaNulla.isEmpty())
                cellaNulla(riga.cellaNulla);
            const Letture letture = totali.value(key);
            if (!letture.cellaNulla.isEmpty())
                cellaNulla(letture.cellaNulla);
            calcolaRiga(key, totaleDifferenze(differenzeDa(letture.totali)), riga);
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
    return true;
}

} // namespace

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

bool calcolaSX(qint32 key770)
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
    return calcola(
        dichiarazioni, filtro, valori,
        tutte
            ? QStringLiteral(" AND [Key770] IN (SELECT [Key770] FROM [%1])").arg(core::columns::SX)
            : filtro);
}

bool calcolaSX(const QList<qint32> &keys)
{
    // The keys travel as one bound JSON array: one read of each table for all of them.
    QStringList elenco;
    for (qint32 key : keys)
        elenco << QString::number(key);
    const QVariantList valori{QLatin1Char('[') + elenco.join(QLatin1Char(',')) + QLatin1Char(']')};
    const QString filtro = QStringLiteral(" AND [Key770] IN (SELECT value FROM json_each(?))");
    const QList<qint32> presenti =
        chiavi(QStringLiteral("SELECT [Key770] FROM [") + core::columns::Testa +
                   QStringLiteral("] WHERE 1 = 1") + filtro,
               valori);
    const QSet<qint32> esistono(presenti.cbegin(), presenti.cend());
    QList<qint32> ordine;
    QSet<qint32> visti;
    for (qint32 key : keys)
        if (esistono.contains(key) && !visti.contains(key)) {
            visti.insert(key);
            ordine << key;
        }
    return calcola(ordine, filtro, valori, filtro);
}

} // namespace declaration::sx

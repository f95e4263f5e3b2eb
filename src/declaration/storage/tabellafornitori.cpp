/*
 * Reads and writes the supplier table whose columns are those of core::columns::forn(), turning
 * each row into a Fornitore and back by column name, so the order of forn() fixes both the
 * positions read from a SELECT and the order of bound values. Listing, single reads and the search
 * for a clashing code all select the same column list. Each write runs inside a ScritturaAnnidata
 * on the table and commits only at its end. Edits and deletions first read the row again and go on
 * only while it still equals the copy the caller loaded. Inserts and edits refuse a code already
 * held by another supplier and hand that supplier back.
 */
#include "declaration/storage/tabellafornitori.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/values.h"
#include "declaration/common/scritturaannidata.h"

#include <QHash>

namespace declaration::tabellaFornitori {
namespace {

// "[IdeForn], [TipForn], ..." in the order of core::columns::forn().
QString elencoColonne()
{
    QStringList nomi;
    for (const QString &colonna : core::columns::forn())
        nomi << '[' + colonna + ']';
    return nomi.join(QStringLiteral(", "));
}

QString tabella()
{
    return '[' + core::columns::Forn + ']';
}

// The row's values in the order of core::columns::forn().
QVariantList valori(const Fornitore &f)
{
    // Keyed by name so the list below follows forn() rather than this order; a column of forn()
    // missing here is bound as an empty QVariant.
    const QHash<QString, QVariant> perColonna{
        {QStringLiteral("IdeForn"), f.IdeForn},
        {QStringLiteral("TipForn"), f.TipForn},
        {QStringLiteral("FirmaIncaricato"), f.FirmaIncaricato},
        {QStringLiteral("CodFiscIncaricato"), f.CodFiscIncaricato},
        {QStringLiteral("Numiscrizcaf"), f.Numiscrizcaf},
        {QStringLiteral("codfiscrespcaf"), f.codfiscrespcaf},
        {QStringLiteral("codicefiscalecaf"), f.codicefiscalecaf},
        {QStringLiteral("firmaresponsabilecaf"), f.firmaresponsabilecaf},
    };
    QVariantList lista;
    for (const QString &colonna : core::columns::forn())
        lista << perColonna.value(colonna);
    return lista;
}

Fornitore daRiga(const core::db::Reader &riga)
{
    Fornitore f;
    const QStringList &nomi = core::columns::forn();
    auto campo = [&](const char *nome) {
        // The position is found by name in forn(), matching the SELECT built by elencoColonne():
        // if forn() starts with IdeForn, "IdeForn" reads riga.value(0).
        return core::db::text(riga.value(static_cast<int>(nomi.indexOf(QLatin1String(nome)))));
    };
    f.IdeForn = core::values::cLng(core::values::Val(campo("IdeForn")));
    f.TipForn = campo("TipForn");
    f.FirmaIncaricato = campo("FirmaIncaricato");
    f.CodFiscIncaricato = campo("CodFiscIncaricato");
    f.Numiscrizcaf = campo("Numiscrizcaf");
    f.codfiscrespcaf = campo("codfiscrespcaf");
    f.codicefiscalecaf = campo("codicefiscalecaf");
    f.firmaresponsabilecaf = campo("firmaresponsabilecaf");
    return f;
}

} // namespace

qint32 nuovoIdeForn(const core::Archivio &archivio)
{
    const QVariant massimo = core::scalar(
        archivio,
        QStringLiteral("SELECT [IdeForn] FROM %1 ORDER BY [IdeForn] DESC LIMIT 1").arg(tabella()));
    // An empty table gives no row and an all-Null column gives Null: both start at 1; otherwise a
    // highest IdeForn of 7 gives 8.
    if (!massimo.isValid() || massimo.isNull())
        return 1;
    return core::values::cLng(core::db::number(massimo) + 1);
}

QList<Fornitore> elenco(const core::Archivio &archivio)
{
    // Signatures are typed in any case: alphabetical order ignores it.
    core::db::Reader righe =
        core::exec(archivio, QStringLiteral("SELECT %1 FROM %2 ORDER BY [FirmaIncaricato] "
                                            "COLLATE NOCASE, [IdeForn]")
                                 .arg(elencoColonne(), tabella()));
    QList<Fornitore> lista;
    while (righe.next())
        lista << daRiga(righe);
    return lista;
}

std::optional<Fornitore> leggi(const core::Archivio &archivio, qint32 ideForn)
{
    core::db::Reader righe = core::exec(
        archivio,
        QStringLiteral("SELECT %1 FROM %2 WHERE [IdeForn] = ?").arg(elencoColonne(), tabella()),
        {ideForn});
    // No row with that IdeForn gives nullopt rather than a default Fornitore.
    if (!righe.next())
        return std::nullopt;
    return daRiga(righe);
}

std::optional<Fornitore> altroConCodice(const core::Archivio &archivio, const QString &codice,
                                        qint32 ideForn)
{
    // The supply looks an intermediary up by its trimmed code; any letter case is the same code.
    core::db::Reader righe = core::exec(
        archivio,
        QStringLiteral("SELECT %1 FROM %2 WHERE upper(trim([CodFiscIncaricato])) = ? AND "
                       "[IdeForn] <> ? ORDER BY [IdeForn]")
            .arg(elencoColonne(), tabella()),
        {codice.trimmed().toUpper(), ideForn});
    if (!righe.next())
        return std::nullopt;
    return daRiga(righe);
}

Scrittura inserisci(core::Archivio &archivio, Fornitore fornitore)
{
    ScritturaAnnidata scrittura(archivio, {core::columns::Forn}, QStringLiteral("inserisci_forn"));
    // The new IdeForn is taken inside the write unit, so the read of the highest IdeForn and the
    // insert belong to the same unit of work.
    fornitore.IdeForn = nuovoIdeForn(archivio);
    // A clash returns the other supplier before the insert and the commit.
    if (auto altro = altroConCodice(archivio, fornitore.CodFiscIncaricato, fornitore.IdeForn))
        return {false, std::move(altro)};
    core::exec(archivio, core::db::insertSql(core::columns::Forn, core::columns::forn()),
               valori(fornitore));
    scrittura.commit();
    return {true, std::nullopt};
}

Scrittura modifica(core::Archivio &archivio, const Fornitore &fornitore, const Fornitore &caricato)
{
    ScritturaAnnidata transazione(archivio, {core::columns::Forn}, QStringLiteral("modifica_forn"));
    const std::optional<Fornitore> attuale = leggi(archivio, fornitore.IdeForn);
    // A row deleted since it was loaded gives a default Scrittura.
    if (!attuale)
        return {};
    // The row changed since it was loaded: the third field marks the conflict and nothing is
    // written.
    if (*attuale != caricato)
        return {false, std::nullopt, true};
    if (auto altro = altroConCodice(archivio, fornitore.CodFiscIncaricato, fornitore.IdeForn))
        return {false, std::move(altro)};
    QStringList assegnazioni;
    for (const QString &colonna : core::columns::forn())
        assegnazioni << '[' + colonna + QStringLiteral("] = ?");
    QVariantList lista = valori(fornitore);
    // IdeForn goes last because it binds the WHERE placeholder, after one value for each SET
    // column.
    lista << fornitore.IdeForn;
    core::exec(archivio,
               QStringLiteral("UPDATE %1 SET %2 WHERE [IdeForn] = ?")
                   .arg(tabella(), assegnazioni.join(QStringLiteral(", "))),
               lista);
    transazione.commit();
    return {true, std::nullopt};
}

Cancellazione cancella(core::Archivio &archivio, const Fornitore &caricato)
{
    ScritturaAnnidata transazione(archivio, {core::columns::Forn}, QStringLiteral("cancella_forn"));
    const std::optional<Fornitore> attuale = leggi(archivio, caricato.IdeForn);
    // Checked as in modifica: a missing row and a row changed since loading are both refused
    // before the DELETE.
    if (!attuale)
        return Cancellazione::Mancante;
    if (*attuale != caricato)
        return Cancellazione::Cambiata;
    core::exec(archivio, QStringLiteral("DELETE FROM %1 WHERE [IdeForn] = ?").arg(tabella()),
               {caricato.IdeForn});
    transazione.commit();
    return Cancellazione::Fatta;
}

} // namespace declaration::tabellaFornitori

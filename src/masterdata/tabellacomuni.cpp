/*
 * Reads and writes the municipalities table on the archive connection. The three lookups share
 * cerca, which takes a WHERE condition and its bound values, selects the six form columns in the
 * order of Comune, sorts by name without letter case, then by code and rowid, and builds one
 * Comune per row. inserisci and modifica each run inside one transaction, take the region code
 * from the province through codiceRegione, and store the name trimmed.
 */
#include "masterdata/tabellacomuni.h"

#include "masterdata/comunidati.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/values.h"

namespace masterdata::tabellaComuni {
namespace {

// The table name in brackets, so that every statement here quotes it as an identifier.
QString tabella()
{
    return '[' + core::columns::Comuni + ']';
}

// The six columns that the form shows, in the order of Comune.
const QString kColonne = QStringLiteral("[codcomu], [descomu], [codprov], [codavpo], [codcomx], "
                                        "[codista]");

// `condizione` is spliced into the statement text and `valori` are bound to its '?' marks in
// order; code and rowid break ties, so rows with the same name always come back in the same order.
QList<Comune> cerca(const QString &condizione, const QVariantList &valori)
{
    // Names in order regardless of letter case: one typed in mixed case sorts among the
    // capitals, as the lists have always shown them.
    QSqlQuery righe = core::db::exec(core::cnArchivio(),
                                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY [descomu] "
                                                    "COLLATE NOCASE, [codcomu], rowid")
                                         .arg(kColonne, tabella(), condizione),
                                     valori);
    QList<Comune> lista;
    while (righe.next())
        lista << Comune{core::db::text(righe.value(0)), core::db::text(righe.value(1)),
                        core::db::text(righe.value(2)), core::db::text(righe.value(3)),
                        core::db::text(righe.value(4)), core::db::text(righe.value(5))};
    return lista;
}

} // namespace

QList<Comune> perIniziali(const QString &iniziali)
{
    // The list writes a final accent as an apostrophe ("FORLI'"): a name typed with its accent
    // ("FORLÌ") is also looked for the way the list writes it.
    const QString ufficiale = nomeUfficiale(iniziali);
    // Four bound values, a length and a text twice: substr cuts each name to the length of the
    // text it is compared with, so only its beginning counts ("FORLÌ", 5 characters, compares the
    // first 5). An empty `iniziali` matches every name, since substr of length 0 is the empty
    // text.
    return cerca(QStringLiteral("upper(substr([descomu], 1, ?)) = upper(?) "
                                "OR upper(substr([descomu], 1, ?)) = upper(?)"),
                 {static_cast<int>(iniziali.size()), iniziali,
                  static_cast<int>(ufficiale.size()), ufficiale});
}

QList<Comune> perProvincia(const QString &sigla)
{
    return cerca(QStringLiteral("upper([codprov]) = upper(?)"), {sigla});
}

QList<Comune> perCodiceCF(const QString &codice)
{
    return cerca(QStringLiteral("upper([codcomx]) = upper(?)"), {codice});
}

QString codiceRegione(const QString &provincia)
{
    const QVariant regione = core::db::scalar(core::cnArchivio(),
                                              QStringLiteral("SELECT [codregi] FROM %1 "
                                                             "WHERE upper([codprov]) = upper(?) "
                                                             "ORDER BY [codcomu], rowid LIMIT 1")
                                                  .arg(tabella()),
                                              {provincia});
    // No municipality in the province leaves the scalar invalid, hence "00".
    return regione.isValid() ? core::db::text(regione) : QStringLiteral("00");
}

QString inserisci(const Comune &comune)
{
    core::db::Transaction transazione(core::cnArchivio());
    // Codes compare as text between '0000' and '9999'; the highest one found is the base of the
    // new code.
    const QVariant ultimo =
        core::db::scalar(core::cnArchivio(), QStringLiteral("SELECT [codcomu] FROM %1 "
                                                            "WHERE [codcomu] >= '0000' "
                                                            "AND [codcomu] <= '9999' "
                                                            "ORDER BY [codcomu] DESC LIMIT 1")
                                                 .arg(tabella()));
    // Worked case: highest "0123" gives 123 + 1 = 124, stored as "0124"; a highest "9999" gives
    // 10000, which is refused before anything is written.
    const qint32 numero = core::values::cLng(core::values::Val(core::db::text(ultimo)) + 1);
    if (numero > 9999)
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    // Zero-padded to four digits so that the text comparison above keeps ordering codes as
    // numbers.
    const QString codice = QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0'));
    const QString regione = codiceRegione(comune.codprov);
    core::db::exec(core::cnArchivio(),
                   QStringLiteral("INSERT INTO %1 ([codcomu], [descomu], [codprov], [codista], "
                                  "[codavpo], [codcomx], [codregi]) VALUES (?, ?, ?, ?, ?, ?, ?)")
                       .arg(tabella()),
                   {codice, comune.descomu.trimmed(), comune.codprov, comune.codista,
                    comune.codavpo, comune.codcomx, regione});
    transazione.commit();
    return codice;
}

bool modifica(const Comune &comune)
{
    core::db::Transaction transazione(core::cnArchivio());
    const QString regione = codiceRegione(comune.codprov);
    // The code is matched exactly as trimmed, and written back trimmed.
    const QString codice = comune.codcomu.trimmed();
    // Only the first row with the code, as the form loaded one municipality.
    const QVariant riga =
        core::db::scalar(core::cnArchivio(),
                         QStringLiteral("SELECT rowid FROM %1 WHERE [codcomu] = ? "
                                        "ORDER BY rowid LIMIT 1")
                             .arg(tabella()),
                         {codice});
    // No row with the code: return before any write, without committing.
    if (!riga.isValid())
        return false;
    // Updating by rowid rewrites just the one row found, even when other rows share the code.
    core::db::exec(core::cnArchivio(),
                   QStringLiteral("UPDATE %1 SET [codcomu] = ?, [descomu] = ?, [codprov] = ?, "
                                  "[codista] = ?, [codavpo] = ?, [codcomx] = ?, [codregi] = ? "
                                  "WHERE rowid = ?")
                       .arg(tabella()),
                   {codice, comune.descomu.trimmed(), comune.codprov, comune.codista,
                    comune.codavpo, comune.codcomx, regione, riga});
    transazione.commit();
    return true;
}

} // namespace masterdata::tabellaComuni

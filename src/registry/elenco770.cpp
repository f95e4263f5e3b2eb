#include "registry/elenco770.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/lettura.h"
#include "core/values.h"

#include <QSqlQuery>
#include <QStringList>

#include <sqlite3.h>

#include <unordered_set>

namespace registry {
namespace {

// SQLite's own UPPER folds only ASCII letters; names carry accented capitals too ("NICOLÒ"),
// so the search upper-cases both sides with Qt's full case mapping.
void ucase(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray upper =
        QString::fromUtf8(text, sqlite3_value_bytes(argv[0])).toUpper().toUtf8();
    sqlite3_result_text(context, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

// The connections that have UCASE. Registering a function again on a connection makes SQLite
// compile anew every statement the connection keeps, so each connection gets it once; SQLite
// drops the function when the connection closes, and its destructor takes the connection off
// this list (a reopened archive may get the same address).
std::unordered_set<sqlite3 *> &conUcase()
{
    static std::unordered_set<sqlite3 *> connessioni;
    return connessioni;
}

void ucaseTolta(void *sqlite)
{
    conUcase().erase(static_cast<sqlite3 *>(sqlite));
}

void registraUcase(const QSqlDatabase &connection)
{
    sqlite3 *sqlite = core::db::sqliteHandle(connection);
    if (!sqlite)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QStringLiteral("Database non aperto"));
    if (conUcase().count(sqlite))
        return;
    if (sqlite3_create_function_v2(sqlite, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, sqlite,
                                   &ucase, nullptr, nullptr, &ucaseTolta) != SQLITE_OK)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QString::fromUtf8(sqlite3_errmsg(sqlite)));
    conUcase().insert(sqlite);
}

// "%text%" for LIKE ... ESCAPE '\', with the user's own wildcards taken literally.
QString contiene(const QString &ricerca)
{
    QString escaped = ricerca.toUpper();
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Appends `testo` to the list's buffer.
Pezzo aggiungi(QByteArray &testi, QByteArrayView testo)
{
    const Pezzo pezzo{quint32(testi.size()), quint32(testo.size())};
    testi.append(testo);
    return pezzo;
}

// Whether a UTF-8 text trimmed is empty, as QString::trimmed sees it: most texts answer at their
// first letter, and only a text of other characters than ASCII is made a string to ask.
bool bianco(QByteArrayView testo)
{
    bool altri = false;
    for (const char carattere : testo) {
        const auto c = uchar(carattere);
        if (c == ' ' || (c >= '\t' && c <= '\r'))
            continue;
        if (c < 0x80)
            return false;
        altri = true;
    }
    return !altri || QString::fromUtf8(testo).trimmed().isEmpty();
}

// The rows of the statement, and the number of rows it returned. A row whose key or sending
// number does not read as a whole number of its range is left out and named in `scartate`: one
// bad cell must not hide the rest of the archive.
qsizetype leggi(const QString &where, const QVariantList &valori, Dichiarazioni &elenco,
                QStringList &scartate)
{
    // Read straight from SQLite: the whole archive may be listed.
    core::db::Lettura query(core::cnArchivio(),
                            QStringLiteral("SELECT [Key770], [NumInvio], [CodFiscDichiarante], "
                                           "[Denominazione], [Cognome], [Nome], [Tipodit] "
                                           "FROM [%1] WHERE ")
                                    .arg(core::columns::Testa) +
                                where + QStringLiteral(" ORDER BY [Key770]"),
                            valori);
    QByteArray &testi = elenco.testi;
    elenco.righe.reserve(elenco.righe.size() + 1024);
    qsizetype lette = 0;
    while (query.next()) {
        ++lette;
        const qsizetype inizio = testi.size();
        Dichiarazione d;
        d.codFisc = aggiungi(testi, query.utf8(2));
        // A person's names are read only when there is no company name.
        const QByteArray denominazione = query.utf8(3);
        if (!bianco(denominazione)) {
            d.nome = aggiungi(testi, denominazione);
        } else {
            d.nome = aggiungi(testi, query.utf8(4));
            testi.append(' ');
            d.nome.byte += 1 + quint32(aggiungi(testi, query.utf8(5)).byte);
        }
        d.tipodit = aggiungi(testi, query.utf8(6));
        QString campo = QStringLiteral("Key770");
        try {
            d.key = core::values::cLng(query.number(0));
            campo = QStringLiteral("NumInvio");
            d.numInvio = core::values::cInt(query.number(1));
        } catch (const core::errors::AppError &error) {
            scartate << QStringLiteral("%1 (%2), Key770 %3, campo %4: %5")
                            .arg(elenco.testo(d.nome).trimmed(), elenco.testo(d.codFisc).trimmed(),
                                 core::db::text(query.value(0)), campo,
                                 core::errors::testoErrore(error));
            testi.truncate(inizio);
            continue;
        }
        elenco.righe.push_back(d);
    }
    return lette;
}

} // namespace

void dichiarazioniPerRicerca(const QString &ricerca, Dichiarazioni &elenco, QStringList &scartate)
{
    elenco.righe.clear();
    elenco.testi.clear();
    scartate.clear();
    registraUcase(core::cnArchivio());
    const QString modello = contiene(ricerca);
    const qsizetype lette = ricerca.isEmpty()
                                ? leggi(QStringLiteral("[Key770] > 0"), {}, elenco, scartate)
                                : leggi(QStringLiteral("UCASE([Denominazione]) LIKE ? ESCAPE '\\'"),
                                        {modello}, elenco, scartate);
    // Company names first; persons' surnames and first names only when no company matches.
    if (lette == 0)
        leggi(QStringLiteral("UCASE([Cognome]) LIKE ? ESCAPE '\\' "
                             "OR UCASE([Nome]) LIKE ? ESCAPE '\\'"),
              {modello, modello}, elenco, scartate);
}

} // namespace registry

#include "registry/elenco770.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/values.h"

#include <QSqlQuery>

#include <sqlite3.h>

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

// Registers UCASE on the connection; the connection may have been reopened since the last
// search, and registering again is harmless.
void registraUcase(const QSqlDatabase &connection)
{
    sqlite3 *sqlite = core::db::sqliteHandle(connection);
    if (!sqlite)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QStringLiteral("Database non aperto"));
    if (sqlite3_create_function_v2(sqlite, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   &ucase, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QString::fromUtf8(sqlite3_errmsg(sqlite)));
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

void leggi(const QString &where, const QVariantList &valori, std::vector<Dichiarazione> &righe)
{
    QSqlQuery query =
        core::db::exec(core::cnArchivio(),
                       QStringLiteral("SELECT [Key770], [NumInvio], [CodFiscDichiarante], "
                                      "[Denominazione], [Cognome], [Nome], [Tipodit] "
                                      "FROM [%1] WHERE ")
                               .arg(core::columns::Testa) +
                           where + QStringLiteral(" ORDER BY [Key770]"),
                       valori);
    righe.reserve(righe.size() + 1024);
    while (query.next()) {
        Dichiarazione d;
        d.key = core::values::cLng(core::db::number(query.value(0)));
        d.numInvio = core::db::number(query.value(1));
        d.codFisc = core::db::text(query.value(2));
        d.denominazione = core::db::text(query.value(3));
        d.cognome = core::db::text(query.value(4));
        d.nome = core::db::text(query.value(5));
        d.tipodit = core::db::text(query.value(6));
        righe.push_back(std::move(d));
    }
}

} // namespace

void dichiarazioniPerRicerca(const QString &ricerca, std::vector<Dichiarazione> &righe)
{
    righe.clear();
    registraUcase(core::cnArchivio());
    const QString modello = contiene(ricerca);
    if (ricerca.isEmpty())
        leggi(QStringLiteral("[Key770] > 0"), {}, righe);
    else
        leggi(QStringLiteral("UCASE([Denominazione]) LIKE ? ESCAPE '\\'"), {modello}, righe);
    // Company names first; persons' surnames and first names only when no company matches.
    if (righe.empty())
        leggi(QStringLiteral("UCASE([Cognome]) LIKE ? ESCAPE '\\' "
                             "OR UCASE([Nome]) LIKE ? ESCAPE '\\'"),
              {modello, modello}, righe);
}

QString nomeElenco(const Dichiarazione &dichiarazione)
{
    if (!dichiarazione.denominazione.trimmed().isEmpty())
        return dichiarazione.denominazione;
    return dichiarazione.cognome + QLatin1Char(' ') + dichiarazione.nome;
}

} // namespace registry

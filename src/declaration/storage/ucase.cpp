#include "declaration/storage/ucase.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/errors.h"

#include <sqlite3.h>

#include <unordered_set>

namespace declaration {
namespace {

// SQLite's own UPPER folds only ASCII letters; names carry accented letters too ("NICOLÒ",
// "Città"), so the searches upper-case both sides with Qt's full case mapping.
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

} // namespace

void registraUcase(const core::Archivio &archivio)
{
    sqlite3 *sqlite = core::connection(archivio).handle();
    if (!sqlite)
        core::db::throwClosed();
    if (conUcase().count(sqlite))
        return;
    if (sqlite3_create_function_v2(sqlite, "UCASE", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, sqlite,
                                   &ucase, nullptr, nullptr, &ucaseTolta) != SQLITE_OK)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QString::fromUtf8(sqlite3_errmsg(sqlite)));
    conUcase().insert(sqlite);
}

} // namespace declaration

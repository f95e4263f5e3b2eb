#include "core/riparazione.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/schema.h"
#include "platform/ui.h"

#include <QRegularExpression>

#include <optional>

namespace core {
namespace {

enum class Passo { Ripristina, Sostituisci };

// What a Null of a column becomes, by its declared type; no value: it stays Null.
std::optional<QVariant> sostituto(const QString &declared, Passo passo)
{
    static const QRegularExpression testo(
        QStringLiteral("^(TEXT|VARCHAR|CHAR)\\s*(\\((\\d+)\\))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString type = declared.trimmed().toUpper();
    static const QStringList numeri{QStringLiteral("INTEGER"),  QStringLiteral("INT"),
                                    QStringLiteral("SMALLINT"), QStringLiteral("LONG"),
                                    QStringLiteral("SINGLE"),   QStringLiteral("DOUBLE"),
                                    QStringLiteral("REAL"),     QStringLiteral("FLOAT")};
    if (numeri.contains(type))
        return QVariant(0);
    if (const QRegularExpressionMatch m = testo.match(type); m.hasMatch()) {
        if (passo == Passo::Ripristina)
            return QVariant(QStringLiteral(" "));
        // A text without a declared size has the engine's default size of 255.
        const int size = m.captured(3).isEmpty() ? 255 : m.captured(3).toInt();
        return QVariant(QString(size, ' '));
    }
    if (type == QLatin1String("MEMO") && passo == Passo::Sostituisci)
        return QVariant(QStringLiteral("")); // a zero-length text, not a Null
    return std::nullopt; // dates, Booleans, memos of the repair, and the rest stay Null
}

QStringList tabelle(const core::db::Connection &db)
{
    QStringList names;
    // SQLite's own tables are what the engine's system tables were: never touched.
    core::db::Reader query =
        core::db::exec(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                          "'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                          "ORDER BY rowid"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// The columns of `table` in the file, each with the type that decides its replacement: for the
// repair the file's own, for the start-up pass the program's schema (only its own columns, so that
// a file's odd declaration such as TEXT(1500000000) never makes a text of that size).
QList<QPair<QString, QString>> colonne(const core::db::Connection &db, const QString &table,
                                       Passo passo)
{
    QList<QPair<QString, QString>> found;
    core::db::Reader info =
        core::db::exec(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table});
    while (info.next())
        found.append({info.value(0).toString(), info.value(1).toString()});
    if (passo == Passo::Ripristina)
        return found;
    QList<QPair<QString, QString>> own;
    for (const auto &column : core::schema::mainColumns(table))
        for (const auto &present : found)
            if (present.first.compare(column.first, Qt::CaseInsensitive) == 0)
                own.append({present.first, column.second});
    return own;
}

// `terms` joined by OR as a balanced tree: SQLite compiles a long chain of ORs in a time that
// grows with the square of its length, a balanced one in about its length.
QString unoQualsiasi(const QStringList &terms)
{
    if (terms.size() == 1)
        return terms.first();
    const qsizetype mezzo = terms.size() / 2;
    return '(' + unoQualsiasi(terms.first(mezzo)) + QStringLiteral(" OR ") +
           unoQualsiasi(terms.sliced(mezzo)) + ')';
}

// Replaces the Nulls of one table in one statement: one pass over the table, all or nothing. The
// names come from the file, which anyone may have made: quoted, they can only name.
void ripara(const core::db::Connection &db, const QString &table, Passo passo,
            const std::optional<RigheDaRiparare> &parte = std::nullopt)
{
    // Only the rows of `parte`: bounds on the rowid, which SQLite seeks to, and the keys, bound
    // as one value after the replacements.
    QStringList condizioni;
    QVariantList chiavi;
    if (parte) {
        if (parte->finoA)
            condizioni << QStringLiteral("rowid <= %1").arg(*parte->finoA);
        if (parte->dopo)
            condizioni << QStringLiteral("rowid > %1").arg(*parte->dopo);
        if (!parte->chiavi.isEmpty()) {
            condizioni << QStringLiteral("[Key770] IN (SELECT value FROM json_each(?))");
            chiavi << parte->chiavi;
        }
    }
    QString limite = condizioni.join(QStringLiteral(" AND "));
    if (parte && parte->ancheDopo)
        limite = (limite.isEmpty() ? QString() : '(' + limite + QStringLiteral(") OR ")) +
                 QStringLiteral("rowid > %1").arg(*parte->ancheDopo);
    {
        // Compiling the update of a wide table costs far more than finding that it has no row to
        // look at.
        core::db::Reader righe =
            core::db::exec(db,
                           QStringLiteral("SELECT 1 FROM ") + core::db::quotedName(table) +
                               (limite.isEmpty() ? QString() : QStringLiteral(" WHERE ") + limite) +
                               QStringLiteral(" LIMIT 1"),
                           chiavi);
        if (!righe.next()) {
            platform::processEvents();
            return;
        }
    }
    QStringList assignments;
    QStringList nulls;
    QVariantList values;
    for (const auto &[name, type] : colonne(db, table, passo)) {
        if (const auto value = sostituto(type, passo)) {
            const QString c = core::db::quotedName(name);
            assignments << c + QStringLiteral(" = COALESCE(") + c + QStringLiteral(", ?)");
            nulls << c + QStringLiteral(" IS NULL");
            values << *value;
        }
    }
    platform::processEvents();
    if (assignments.isEmpty())
        return;
    core::db::exec(db,
                   QStringLiteral("UPDATE ") + core::db::quotedName(table) +
                       QStringLiteral(" SET ") + assignments.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE ") +
                       (limite.isEmpty() ? QString() : '(' + limite + QStringLiteral(") AND ")) +
                       unoQualsiasi(nulls),
                   values + chiavi);
}

bool occupato(const std::exception &error)
{
    return errors::numberOf(error) == errors::CouldNotSaveLocked;
}

// Another connection holds the archive: every statement would wait as long as this one did.
bool trattenuto(const std::exception &error)
{
    const int numero = errors::numberOf(error);
    return numero >= errors::CouldNotSaveLocked && numero <= errors::TableLocked;
}

// Runs `work` on a connection of its own to an existing file, and closes it.
template <typename Work> void suFile(const QString &path, Work work)
{
    db::Connection connection;
    connection.open(path, {});
    work(connection);
}

// The repair of ripristinaDatabase, or of only the parts of `parti` (by upper-case table name), on
// the archive's own connection: closing it would abort whatever another part of the program has
// under way on it, and nothing here may wait on the user while the archive is held.
void ripristina(Archivio &archivio, const std::optional<QHash<QString, RigheDaRiparare>> &parti)
{
    platform::OverrideCursor attesa;
    const core::db::Connection &db = core::connection(archivio);
    std::optional<errors::AppError> primo;
    for (const QString &table : tabelle(db)) {
        const auto parte = parti ? parti->constFind(table.toUpper())
                                 : QHash<QString, RigheDaRiparare>::const_iterator();
        if (parti && parte == parti->cend())
            continue;
        try {
            ripara(db, table, Passo::Ripristina,
                   parti ? std::optional<RigheDaRiparare>(*parte) : std::nullopt);
        } catch (const std::exception &error) {
            if (!primo)
                primo.emplace(errors::numberOf(error), errors::descriptionOf(error));
            if (trattenuto(error))
                break;
        }
    }
    if (primo)
        throw *primo;
}

} // namespace

std::optional<QVariant> valoreRipristinato(const QString &declaredType)
{
    return sostituto(declaredType, Passo::Ripristina);
}

bool ripristinaDatabase(Archivio &archivio, const std::function<bool()> &conferma)
{
    platform::beep();
    if (conferma && !conferma())
        return false;
    ripristina(archivio, std::nullopt);
    return true;
}

void ripristinaParti(Archivio &archivio, const QHash<QString, RigheDaRiparare> &parti)
{
    platform::beep();
    QHash<QString, RigheDaRiparare> maiuscole;
    for (auto parte = parti.cbegin(); parte != parti.cend(); ++parte)
        maiuscole.insert(parte.key().toUpper(), parte.value());
    ripristina(archivio, maiuscole);
}

QString testoRiparazioneFallita(const std::exception &error)
{
    return QStringLiteral("Codice Errore: ") +
           errors::numeroEDescrizione(error, QStringLiteral("\r\n"));
}

QHash<QString, qint64> ultimeRighe(const Archivio &archivio)
{
    // Beyond this a new row may take any free rowid, also a lower one: no mark then.
    constexpr qint64 segnoMassimo = qint64(1) << 62;
    QHash<QString, qint64> ultime;
    const core::db::Connection &db = core::connection(archivio);
    for (const QString &table : tabelle(db)) {
        try {
            core::db::Reader query =
                core::db::exec(db, QStringLiteral("SELECT coalesce(max(rowid), 0) FROM ") +
                                       core::db::quotedName(table));
            if (query.next() && query.value(0).toLongLong() < segnoMassimo)
                ultime.insert(table, query.value(0).toLongLong());
        } catch (const std::exception &) {
            // a table without rowids has no mark: it is repaired whole
        }
    }
    return ultime;
}

void sostituisciNull(const QString &path)
{
    try {
        suFile(path, [](core::db::Connection &db) {
            const QStringList presenti = tabelle(db);
            for (const QString &table : core::schema::mainTables()) {
                if (!presenti.contains(table, Qt::CaseInsensitive))
                    continue;
                try {
                    ripara(db, table, Passo::Sostituisci);
                } catch (const std::exception &error) {
                    if (occupato(error))
                        throw; // every other table would wait as long: the caller stops
                    // skipped, as the start-up has always done
                    errors::registraFallimento(
                        errors::lcAvvio(), QStringLiteral("Null replacement in ") + table, error);
                }
            }
        });
    } catch (const std::exception &error) {
        if (occupato(error))
            throw;
        errors::registraFallimento(errors::lcAvvio(), QStringLiteral("Null replacement"), error);
    }
}

} // namespace core

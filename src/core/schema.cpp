#include "core/schema.h"

#include "core/citazione.h"
#include "core/copiaarchivio.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/globals.h"

#include <QSqlError>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

namespace core::schema {
namespace {

QString resourceOf(Database kind)
{
    return kind == Database::Main ? QStringLiteral(":/resources/schema_main.sql")
                                  : QStringLiteral(":/resources/schema_report.sql");
}

// The table a CREATE TABLE statement creates, or an empty text for any other statement.
QString createdTable(const QString &statement)
{
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+TABLE\\s+\\[([^\\]]+)\\]"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = create.match(statement);
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList tablesOf(Database kind)
{
    QStringList names;
    for (const QString &statement : statements(kind)) {
        const QString table = createdTable(statement);
        if (!table.isEmpty())
            names << table;
    }
    return names;
}

QStringList triggersAndViewsOf(Database kind)
{
    static const QRegularExpression create(
        QStringLiteral("^\\s*CREATE\\s+(?:TEMP(?:ORARY)?\\s+)?(?:TRIGGER|VIEW)\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?(?:\\[([^\\]]+)\\]|\"([^\"]+)\"|(\\w+))"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList names;
    for (const QString &statement : statements(kind))
        if (const auto match = create.match(statement); match.hasMatch())
            names << match.captured(1) + match.captured(2) + match.captured(3);
    return names;
}

QStringList readStatements(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result;
    QString current;
    // Statements end with ';' at the end of a line; lines beginning with "--" are comments.
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (const QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + '\n';
        if (line.trimmed().endsWith(';')) {
            result << current.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        result << current.trimmed();
    return result;
}

// Removes what killed creations of `target` by an earlier version left beside it: files named
// ".<name>.<its process's number>.XXXXXX", with or without their journal's suffix, regular files of
// this user whose process is gone. A process of that number, even another program, keeps its file;
// nothing else is touched.
void rimuoviResiduiDiCorseFinite(const QFileInfo &target)
{
    const QRegularExpression nome(
        QStringLiteral("^\\.%1\\.(\\d{1,10})\\.[A-Za-z0-9]{6}(-journal)?$")
            .arg(QRegularExpression::escape(target.fileName())));
    const QDir cartella(target.absolutePath());
    for (const QFileInfo &info :
         cartella.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch trovato = nome.match(info.fileName());
        if (!trovato.hasMatch() || info.isSymLink() || !info.isFile() ||
            info.ownerId() != ::getuid())
            continue;
        if (!core::corsaFinita(trovato.captured(1).toLongLong()))
            continue;
        QFile::remove(info.filePath());
    }
}

// Whether a cell of a TEXT(larghezza) column is refused at opening: a blob, a text holding a NUL,
// a text of more than `larghezza` characters once its trailing blanks are dropped. Measured in
// bytes first: a cell of n characters holds at least n bytes, and SQLite's own length() stops
// at a NUL, so that a NUL could hide any length from it.
bool rifiutata(sqlite3_value *cella, sqlite3_int64 larghezza)
{
    const int tipo = sqlite3_value_type(cella);
    if (tipo != SQLITE_TEXT)
        return tipo == SQLITE_BLOB;
    const auto *testo = reinterpret_cast<const char *>(sqlite3_value_text(cella));
    qint64 byte = sqlite3_value_bytes(cella);
    if (!testo || std::memchr(testo, 0, size_t(byte)))
        return testo != nullptr;
    if (byte <= larghezza)
        return false;
    while (byte > 0 && testo[byte - 1] == ' ')
        --byte;
    qint64 caratteri = 0;
    for (qint64 i = 0; i < byte; ++i)
        caratteri += (static_cast<unsigned char>(testo[i]) & 0xC0) != 0x80;
    return caratteri > larghezza;
}

// celle_rifiutate(n1, cell1, n2, cell2, ...): 1 when one of the cells is refused, else 0. One
// call for many cells of a row: the same test made of SQL's own functions, cell by cell,
// trebled the check's time at every start.
void celleRifiutate(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    for (int i = 0; i + 1 < argc; i += 2)
        if (rifiutata(argv[i + 1], sqlite3_value_int64(argv[i]))) {
            sqlite3_result_int(context, 1);
            return;
        }
    sqlite3_result_int(context, 0);
}

// The cells one call takes: SQLite bounds a function's arguments at 127.
constexpr qsizetype kCellePerChiamata = 60;

} // namespace

std::optional<int> larghezzaTesto(const QString &declared)
{
    static const QRegularExpression testo(QStringLiteral("^\\s*TEXT\\s*\\(\\s*(\\d+)\\s*\\)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = testo.match(declared);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

const QStringList &mainTables()
{
    static const QStringList names = tablesOf(Database::Main);
    return names;
}

const QStringList &reportTables()
{
    static const QStringList names = tablesOf(Database::Report);
    return names;
}

const QStringList &mainTriggersAndViews()
{
    static const QStringList names = triggersAndViewsOf(Database::Main);
    return names;
}

QList<QPair<QString, QString>> mainColumns(const QString &table)
{
    // The schema is read once per run, not once for every table asked about.
    static const QHash<QString, QList<QPair<QString, QString>>> byTable = [] {
        static const QRegularExpression column(
            QStringLiteral("^\\s*\\[([^\\]]+)\\]\\s+([A-Za-z]+(\\(\\d+\\))?)"));
        QHash<QString, QList<QPair<QString, QString>>> columns;
        for (const QString &statement : statements(Database::Main)) {
            const QString name = createdTable(statement).toLower();
            if (name.isEmpty())
                continue;
            const QStringList lines = statement.split('\n');
            for (qsizetype i = 1; i < lines.size(); ++i)
                if (const auto match = column.match(lines.at(i)); match.hasMatch())
                    columns[name].append({match.captured(1), match.captured(2)});
        }
        return columns;
    }();
    return byTable.value(table.toLower());
}

void verificaArchivio(const core::db::Connection &connection)
{
    sqlite3 *sqlite = connection.handle();
    if (!sqlite)
        return;
    // A page too damaged to be checked at all is the same damage, said the same way.
    const QString esito =
        core::db::checkIntegrity(sqlite, core::db::IntegrityCheck::Quick, [sqlite](int codice) {
            if ((codice & 0xff) == SQLITE_CORRUPT || (codice & 0xff) == SQLITE_NOTADB)
                throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                             QStringLiteral("Archivio danneggiato: ") +
                                                 QString::fromUtf8(sqlite3_errmsg(sqlite)));
        });
    if (esito != QLatin1String("ok"))
        throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                     QStringLiteral("Archivio danneggiato: ") + esito);
    // A trigger put into the archive by hand runs on the program's own writes (it may empty
    // another table, or loop for ever), and a view may stand where a table of ours is looked
    // for: the archive is refused before anything writes to it.
    QStringList estranei;
    core::db::Reader oggetti =
        core::db::exec(connection, QStringLiteral("SELECT type, name FROM sqlite_master "
                                                  "WHERE type IN ('trigger', 'view') "
                                                  "ORDER BY type, name"));
    while (oggetti.next()) {
        const QString nome = oggetti.value(1).toString();
        if (!mainTriggersAndViews().contains(nome, Qt::CaseInsensitive))
            estranei << (oggetti.value(0).toString() == QLatin1String("view")
                             ? QStringLiteral("vista '%1'")
                             : QStringLiteral("trigger '%1'"))
                            .arg(nome);
    }
    oggetti.finish();
    if (!estranei.isEmpty())
        throw core::errors::AppError(
            core::errors::UnrecognizedFormat,
            QStringLiteral("L'archivio contiene oggetti che il programma non prevede (") +
                estranei.join(QStringLiteral(", ")) +
                QStringLiteral("): potrebbero alterarne i dati o le letture. L'archivio non è "
                               "stato usato: rimuoverli prima di aprirlo."));
    verificaLunghezze(connection);
}

void verificaLunghezze(const core::db::Connection &connection)
{
    sqlite3 *sqlite = connection.handle();
    if (!sqlite)
        core::db::throwClosed();
    // Made once for each connection: making it again would have SQLite prepare anew every
    // statement that the connection keeps, at every check.
    const bool fatta =
        core::db::scalar(connection,
                         QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_function_list "
                                        "WHERE [name] = 'celle_rifiutate')"))
            .toBool();
    if (!fatta &&
        sqlite3_create_function_v2(sqlite, "celle_rifiutate", -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   &celleRifiutate, nullptr, nullptr, nullptr) != SQLITE_OK)
        core::db::throwSqliteError(sqlite, sqlite3_errcode(sqlite),
                                   QStringLiteral("Unable to check the database"));
    for (const QString &tabella : mainTables()) {
        // Only the columns the archive has: one not yet upgraded lacks the newest.
        QSet<QString> presenti;
        core::db::Reader info = core::db::exec(
            connection, QStringLiteral("SELECT name FROM pragma_table_info(?)"), {tabella});
        while (info.next())
            presenti.insert(info.value(0).toString().toLower());
        info.finish();
        QStringList chiavi;
        QList<QPair<QString, int>> testi;
        const QList<QPair<QString, QString>> colonne = mainColumns(tabella);
        for (const auto &[nome, tipo] : colonne) {
            if (!presenti.contains(nome.toLower()))
                continue;
            static const QStringList nomiChiave{QStringLiteral("Key770"), QStringLiteral("Modulo"),
                                                QStringLiteral("keyTestata")};
            if (nomiChiave.contains(nome))
                chiavi << nome;
            if (const std::optional<int> larghezza = larghezzaTesto(tipo))
                testi.append({nome, *larghezza});
        }
        if (testi.isEmpty())
            continue;
        if (chiavi.isEmpty() && presenti.contains(colonne.first().first.toLower()))
            chiavi << colonne.first().first;
        QStringList letti, celle, condizioni;
        QVariantList larghezze;
        for (const QString &chiave : chiavi)
            letti << QLatin1Char('[') + chiave + QLatin1Char(']');
        // A NUL in a text is refused wherever it stands (what reads the text stops there, what
        // draws it does not), and so is a blob, which no screen or supply reads as a text.
        // Blanks after the text do not count, as the supply drops them. What is wrong with the
        // row found is read only of that row.
        for (const auto &[nome, larghezza] : testi) {
            letti << QStringLiteral("typeof([%1]), length(CAST([%1] AS BLOB)), "
                                    "instr([%1], char(0)), length(rtrim([%1]))")
                         .arg(nome);
            celle << QStringLiteral("?, [%1]").arg(nome); // the width, then the cell
            larghezze << larghezza;
        }
        for (qsizetype i = 0; i < celle.size(); i += kCellePerChiamata)
            condizioni << QStringLiteral("celle_rifiutate(%1)")
                              .arg(celle.mid(i, kCellePerChiamata).join(QStringLiteral(", ")));
        core::db::Reader cella =
            core::db::exec(connection,
                           QStringLiteral("SELECT %1 FROM [%2] WHERE %3 LIMIT 1")
                               .arg(letti.join(QStringLiteral(", ")), tabella,
                                    condizioni.join(QStringLiteral(" OR "))),
                           larghezze);
        if (!cella.next())
            continue;
        QStringList chiave;
        for (qsizetype i = 0; i < chiavi.size(); ++i)
            chiave << chiavi.at(i) + QStringLiteral(" = ") +
                          core::errors::citazione(cella.value(int(i)).toString());
        for (qsizetype i = 0; i < testi.size(); ++i) {
            const int primo = int(chiavi.size() + 4 * i);
            const QString &colonna = testi.at(i).first;
            const int larghezza = testi.at(i).second;
            const bool binario = cella.value(primo).toString() == QLatin1String("blob");
            const qint64 byte = cella.value(primo + 1).toLongLong();
            const qint64 nul = cella.value(primo + 2).toLongLong();
            const qint64 lunghezza = cella.value(primo + 3).toLongLong();
            QString valore;
            if (binario)
                valore = QStringLiteral("un valore binario (BLOB) di %1 byte nella colonna %2, "
                                        "che contiene testi")
                             .arg(byte)
                             .arg(colonna);
            else if (nul > 0)
                valore = QStringLiteral("un testo con un carattere nullo (NUL) in posizione %1 "
                                        "nella colonna %2")
                             .arg(nul)
                             .arg(colonna);
            else if (byte > larghezza && lunghezza > larghezza)
                valore = QStringLiteral("un valore di %1 caratteri nella colonna %2, che ne "
                                        "contiene al massimo %3")
                             .arg(lunghezza)
                             .arg(colonna)
                             .arg(larghezza);
            else
                continue;
            cella.finish();
            throw core::errors::AppError(
                core::errors::UnrecognizedFormat,
                QStringLiteral("L'archivio contiene nella tabella %1 (%2) %3. L'archivio non è "
                               "stato usato: correggere il valore prima di aprirlo.")
                    .arg(tabella, chiave.join(QStringLiteral(", ")), valore));
        }
    }
}

QStringList statements(Database kind)
{
    const QStringList main = readStatements(resourceOf(Database::Main));
    if (kind == Database::Main)
        return main;
    // The report database copies a declaration's rows column by column, by name: its six
    // declaration tables are made from the main schema's own statements, never written twice.
    QStringList result;
    for (const QString &statement : main) {
        const QString table = createdTable(statement);
        if (!table.isEmpty() &&
            core::columns::declarationTables().contains(table, Qt::CaseInsensitive))
            result << statement;
    }
    const QStringList report = readStatements(resourceOf(Database::Report));
    return report.isEmpty() ? QStringList() : result + report;
}

void createEmptyDatabase(const QString &path, Database kind,
                         const std::function<void(core::db::Connection &)> &fill)
{
    if (QFileInfo::exists(path))
        throw core::errors::AppError(
            core::errors::PathFileAccess,
            QStringLiteral("Il file %1 esiste già: non lo sovrascrivo").arg(path));
    const QStringList sql = statements(kind);
    if (sql.isEmpty())
        throw core::errors::AppError(core::errors::FileNotFound, QStringLiteral("Schema mancante"));

    const QFileInfo target(path);
    rimuoviResiduiDiCorseFinite(target); // an earlier version's
    core::FileNuovo::rimuoviResidui(path);
    // SQLite writes by name: in a folder of this user's alone. The archive is then made new beside
    // its place, its owner's only (personal data), and put there, never over a file that
    // appeared meanwhile.
    const QTemporaryDir cartella = core::cartellaPrivata(path);
    const QString file = cartella.filePath(target.fileName());
    core::db::withFile(file, [&](core::db::Connection &connection) {
        {
            core::db::Transaction transaction(connection);
            for (const QString &statement : sql)
                core::db::exec(connection, statement);
            transaction.commit();
        }
        if (fill)
            fill(connection);
    });
    core::FileNuovo nuovo = core::preparaCopia(file, path, QString(), true);
    try {
        nuovo.mettiAlPosto(false);
    } catch (const core::errors::AppError &error) {
        if (error.number() != core::errors::FileAlreadyExists)
            throw;
        throw core::errors::AppError(
            core::errors::PathFileAccess,
            QStringLiteral("Il file %1 esiste già: non lo sovrascrivo").arg(path));
    }
}

} // namespace core::schema

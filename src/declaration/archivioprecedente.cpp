/*
 * Finds, checks and opens the previous year's archive, and reads one credit from it. The path is
 * derived from this year's data folder. archivioInUso compares it with the file the main
 * connection really has open, so this year's archive is never read as last year's.
 * ArchivioPrecedente opens a named connection at first need and remembers a failure, so the user
 * is warned once. It closes the connection when destroyed. creditoSXPrecedente opens on demand,
 * finds the declarant's lowest key, then reads that key's SX row with the lowest module.
 */
#include "declaration/archivioprecedente.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace declaration::sx {
namespace {

// Name under which the previous-year connection is registered; connessione() and
// chiudiArchivioPrecedente() reach it only through this name.
const QString kConnessione = QStringLiteral("cnPrecedente");

} // namespace

QString percorsoArchivioPrecedente(const QString &cartellaArchivi)
{
    // Without "A17" the replacement would leave this year's folder, and the lookup would read
    // this year's own archive as last year's.
    if (!cartellaArchivi.contains(QLatin1String("A17")))
        return QString();
    QString cartella = cartellaArchivi;
    // Every occurrence is replaced, case-sensitively: "/x/A17/A17dat" becomes "/x/A16/A16dat".
    cartella.replace(QLatin1String("A17"), QLatin1String("A16"));
    // Trimmed only after the replacement, so blanks around the configured folder never enter the
    // returned path.
    return QDir(cartella.trimmed()).filePath(QStringLiteral("TelvaroDB.mdb"));
}

QString percorsoArchivioPrecedente()
{
    return percorsoArchivioPrecedente(core::percorsoArchivi());
}

bool archivioInUso(const QString &percorso)
{
    const QString candidato = percorso.trimmed();
    if (candidato.isEmpty())
        return false;
    // The file the connection has open, not the name it was opened by.
    QString aperto;
    // When no handle is available, or its main file has no name, the configured database path is
    // compared instead.
    if (sqlite3 *handle = core::db::sqliteHandle(core::cnArchivio()))
        if (const char *nome = sqlite3_db_filename(handle, "main"); nome && *nome)
            aperto = QString::fromUtf8(nome);
    if (aperto.isEmpty())
        aperto = core::percorsoDatabase();
    // One file on disk, whatever names lead to it: the same device and inode.
    std::error_code errore;
    // If either path does not exist, equivalent sets the error, and the answer is false rather
    // than an exception.
    const bool stesso =
        std::filesystem::equivalent(QFile::encodeName(candidato).toStdString(),
                                    QFile::encodeName(aperto).toStdString(), errore);
    return !errore && stesso;
}

bool rifiutaArchivioInUso(const QString &percorso)
{
    if (!archivioInUso(percorso))
        return false;
    platform::msgBox(QStringLiteral("Percorso archivio anno precedente (") + percorso +
                         QStringLiteral(") non valido: è l'archivio in uso! "
                                        "Impossibile Continuare!"),
                     platform::vbExclamation);
    return true;
}

ArchivioPrecedente::ArchivioPrecedente(const QString &percorso)
    : m_percorso(percorso)
{
}

ArchivioPrecedente::~ArchivioPrecedente()
{
    chiudiArchivioPrecedente();
}

bool ArchivioPrecedente::apriDB770_AnnoPrec()
{
    // An archive already open is reused without checking the file again.
    if (m_stato == Stato::Aperto)
        return true;
    if (m_stato == Stato::NonDisponibile || m_percorso.isEmpty())
        return false;
    // Whatever the outcome, the user hears of a failure once in one command.
    m_stato = Stato::NonDisponibile;
    if (!core::esisteFile(m_percorso)) {
        platform::msgBox(QStringLiteral("Non esiste il database in ") + m_percorso,
                         platform::vbExclamation);
        return false;
    }
    if (rifiutaArchivioInUso(m_percorso))
        return false;
    // Any failure here leaves the state NonDisponibile, set above, so every later call in the
    // command returns false without a message.
    try {
        core::openExisting(kConnessione, m_percorso, {core::columns::Testa, core::columns::SX},
                           true);
    } catch (const std::exception &error) {
        platform::msgBox(QStringLiteral("In apriDB770_AnnoPrec() ") +
                         core::errors::numeroEDescrizione(error, QStringLiteral(" ")));
        return false;
    }
    m_stato = Stato::Aperto;
    return true;
}

void ArchivioPrecedente::chiudiArchivioPrecedente()
{
    // Only an open archive is closed; NonDisponibile is kept, so a failed object never retries.
    if (m_stato == Stato::Aperto) {
        core::closeConnection(kConnessione);
        m_stato = Stato::Chiuso;
    }
}

QSqlDatabase ArchivioPrecedente::connessione() const
{
    // Passing false returns the registered connection without trying to open it.
    return QSqlDatabase::database(kConnessione, false);
}

bool ArchivioPrecedente::creditoSXPrecedente(const QString &codFisc, double &credito)
{
    if (!apriDB770_AnnoPrec())
        return false;
    try {
        const QSqlDatabase cn = connessione();
        // The fiscal code travels as a parameter: a quote in it changes nothing of the query.
        const QVariant chiave = core::db::scalar(
            cn,
            QStringLiteral("SELECT [Key770] FROM [%1] WHERE [CodFiscDichiarante] = ? "
                           "ORDER BY [Key770]")
                .arg(core::columns::Testa),
            {codFisc});
        // No matching row gives an invalid variant, hence key 0; any key below 1 means no
        // declarant, answered true with credito untouched.
        const qint32 key = chiave.isValid() ? core::values::cLng(core::db::number(chiave)) : 0;
        if (key < 1)
            return true;
        QSqlQuery sx =
            core::db::exec(cn,
                           QStringLiteral("SELECT [SX004002] FROM [%1] WHERE [Key770] = ? "
                                          "ORDER BY [Modulo]")
                               .arg(core::columns::SX),
                           {key});
        // Only the first row, the lowest Modulo, is read. With no SX row the answer is true and
        // credito is unchanged; a Null cell answers false.
        if (sx.next()) {
            if (sx.value(0).isNull())
                return false;
            credito = core::db::number(sx.value(0));
        }
        return true;
    } catch (const std::exception &error) {
        // A failed read is logged under lcDati, not shown to the user.
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("ArchivioPrecedente::creditoSXPrecedente"),
                                         error);
        return false;
    }
}

} // namespace declaration::sx

#include "core/archivio.h"
#include "core/archivio_sql.h"

#include "core/segnouso.h"
#include "core/errors.h"
#include "core/giornali.h"
#include "core/schema.h"
#include "platform/fileregolare.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace core {
namespace {

// The archive is written from the first command on: one that cannot be written is said so now,
// not at the first save. SQLite opens a file it may not write read-only without a word, and a
// folder it may not write fails only when a change needs its journal.
void verificaScrittura(const db::Connection &archivio, const QString &percorso)
{
    sqlite3 *sqlite = archivio.handle();
    if (sqlite && sqlite3_db_readonly(sqlite, "main") == 1)
        throw core::errors::AppError(core::errors::PermissionDenied,
                                     QStringLiteral("Archivio in sola lettura: ") + percorso);
    // The journal is made beside the file itself, not beside a link to it.
    const QString cartella = QFileInfo(percorsoReale(percorso)).absolutePath();
    QTemporaryFile prova(QDir(cartella).filePath(QStringLiteral(".prova-scrittura-XXXXXX")));
    if (!prova.open())
        throw core::errors::AppError(core::errors::PermissionDenied,
                                     QStringLiteral("Archivio in sola lettura: la cartella ") +
                                         cartella + QStringLiteral(" non permette di scrivere"));
}

} // namespace

// An empty file is no archive either: it has none of the tables.
void verificaFormatoArchivio(const QString &percorso)
{
    const QString reale = percorsoReale(percorso);
    const platform::Apertura aperto = platform::apriRegolare(reale);
    if (aperto.nonRegolare)
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     platform::testoNonRegolare(reale));
    if (aperto.errore == ENOENT)
        throw core::errors::DbError(core::errors::CouldNotFindFile,
                                    QStringLiteral("Impossibile trovare il file '%1'.").arg(reale));
    if (!aperto.ok())
        throw core::errors::erroreDiSistema(aperto.errore, reale);
    static constexpr char kIntestazione[] = "SQLite format 3"; // with its closing NUL: 16 bytes
    char letto[sizeof kIntestazione] = {};
    ssize_t n = 0;
    do
        n = ::read(aperto.fd, letto, sizeof letto);
    while (n < 0 && errno == EINTR);
    const int errore = errno;
    ::close(aperto.fd);
    if (n < 0)
        throw core::errors::erroreDiSistema(errore, reale);
    if (n == 0)
        throw tabellaMancante(core::schema::mainTables().value(0));
    if (size_t(n) < sizeof letto || std::memcmp(letto, kIntestazione, sizeof letto) != 0)
        throw core::errors::AppError(core::errors::UnrecognizedFormat,
                                     reale + QStringLiteral(": il file non è un archivio."));
}

Archivio::Archivio(QObject *parent)
    : QObject(parent)
{
}

Archivio::~Archivio()
{
    chiudi();
}

void Archivio::apri(const QString &percorso)
{
    chiudi();
    m_giornaliEstranei.clear();
    // The file itself: a link may lead anywhere, and nothing is made beside what is no archive.
    const QString reale = percorsoReale(percorso);
    verificaFormatoArchivio(reale);
    if (!m_segno || m_segno->archivio() != reale)
        m_segno = std::make_unique<SegnoUso>(reale);
    try {
        // Held before anything is judged or opened, so that nothing opens a file that a backup
        // is replacing, and other workstations see this one from then on. A backup that stopped
        // half-way (a frozen workstation) must not hang this start for ever.
        if (!m_segno->condiviso())
            throw m_segno->rifiuto();
        // Before the connection opens, which would apply them.
        m_giornaliEstranei = scartaGiornaliEstranei(*m_segno);
        m_connessione.open(percorso, core::schema::mainTables());
        core::schema::verificaArchivio(m_connessione);
        verificaScrittura(m_connessione, percorso);
    } catch (...) {
        chiudi();
        m_segno.reset(); // no other workstation takes a refused opening for one at work
        throw;
    }
    m_percorso = percorso;
}

void Archivio::verifica(const QString &percorso)
{
    const QString reale = percorsoReale(percorso);
    verificaFormatoArchivio(reale);
    const QFileInfo file(reale);
    if (!file.isWritable())
        throw core::errors::AppError(core::errors::PermissionDenied,
                                     QStringLiteral("Archivio in sola lettura: ") + percorso);
    if (!QFileInfo(file.absolutePath()).isWritable())
        throw core::errors::AppError(core::errors::PermissionDenied,
                                     QStringLiteral("Archivio in sola lettura: la cartella ") +
                                         file.absolutePath() +
                                         QStringLiteral(" non permette di scrivere"));
    // Read-only: nothing is written, no journal is made or applied.
    db::Connection connessione;
    connessione.open(reale, core::schema::mainTables(), true);
}

void Archivio::chiudi()
{
    m_connessione.close();
    strutturaCambiata(); // the next opening may be of another file, or of this one upgraded
    // Other workstations may be alone now (the backup takes the mark again itself).
    if (m_segno)
        m_segno->rilascia();
}

bool Archivio::aperto() const
{
    return m_connessione.isOpen();
}

QString Archivio::percorso() const
{
    return m_percorso;
}

SegnoUso *Archivio::segno() const
{
    return m_segno.get();
}

QList<GiornaleEstraneo> Archivio::giornaliEstranei() const
{
    return m_giornaliEstranei;
}

bool Archivio::inTransazione() const
{
    sqlite3 *sqlite = m_connessione.handle();
    return sqlite && sqlite3_get_autocommit(sqlite) == 0;
}

QHash<QString, int> Archivio::larghezzeTesto(const QString &tabella) const
{
    // A page's save measures its texts against these: read at every save, the table's column
    // list cost a tenth of it.
    const QString chiave = tabella.toUpper();
    if (const auto kept = m_larghezze.constFind(chiave); kept != m_larghezze.constEnd())
        return *kept;
    QHash<QString, int> larghezze;
    db::Reader colonne = db::exec(
        m_connessione, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {tabella});
    while (colonne.next())
        if (const std::optional<int> larghezza = schema::larghezzaTesto(colonne.text(1)))
            larghezze.insert(colonne.text(0), *larghezza);
    m_larghezze.insert(chiave, larghezze);
    return larghezze;
}

void Archivio::strutturaCambiata()
{
    m_larghezze.clear();
}

void Archivio::annuncia(const QStringList &tabelle)
{
    emit cambiato(tabelle);
}

void Archivio::annunciaSeConfermato(const QStringList &tabelle)
{
    if (aperto() && !inTransazione())
        annuncia(tabelle);
}

UnitaDiLavoro::UnitaDiLavoro(Archivio &archivio, const QStringList &tabelle)
    : m_archivio(archivio)
    , m_tabelle(tabelle)
    , m_transazione(core::connection(archivio), db::Transaction::Immediate)
{
}

void UnitaDiLavoro::commit()
{
    m_transazione.commit();
    m_archivio.annuncia(m_tabelle);
}

} // namespace core

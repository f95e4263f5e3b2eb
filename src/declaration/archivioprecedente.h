#pragma once

#include <QSqlDatabase>
#include <QString>

// The archive that the previous year's edition of the program kept: found from this year's data
// folder, opened read-only, never written.
namespace declaration::sx {

// The previous year's main database for a data folder: the folder with every "A17" replaced by
// "A16" (exact case) and "TelvaroDB.mdb" appended, so ~/TelvaroA17/TelvaroDAT gives
// ~/TelvaroA16/TelvaroDAT/TelvaroDB.mdb. A folder without "A17" has no previous-year archive:
// "" then, never this year's own archive.
QString percorsoArchivioPrecedente(const QString &cartellaArchivi);
// The same for the data folder in use (config.dat).
QString percorsoArchivioPrecedente();

// True when `percorso` names the file of the archive in use (cnArchivio), however the path is
// written: relative, with "..", through a link. Last year's data must never be read from it.
bool archivioInUso(const QString &percorso);
// True, after the warning that says so, when `percorso` is the archive in use: last year's data
// read from it would be this year's own.
bool rifiutaArchivioInUso(const QString &percorso);

// One command's access to the previous-year archive. The archive is opened at the first need
// and stays open until the command ends (the object is destroyed); when it cannot be opened,
// the user is told once, and every later need of the same command answers False in silence.
class ArchivioPrecedente
{
public:
    // `percorso` "" means there is no previous-year archive.
    explicit ArchivioPrecedente(const QString &percorso = percorsoArchivioPrecedente());
    ~ArchivioPrecedente();
    ArchivioPrecedente(const ArchivioPrecedente &) = delete;
    ArchivioPrecedente &operator=(const ArchivioPrecedente &) = delete;

    QString percorso() const { return m_percorso; }

    // Opens the archive read-only. A missing file shows "Non esiste il database in " and the
    // path (warning); the archive in use is refused by rifiutaArchivioInUso; a file that
    // is no archive of ours shows "In apriDB770_AnnoPrec() ", the error number and description.
    // No path: False without a message.
    bool apriDB770_AnnoPrec();
    void chiudiArchivioPrecedente();
    // The open connection (read-only); apriDB770_AnnoPrec() must have answered True.
    QSqlDatabase connessione() const;

    // The previous year's SX4 column 2 (SX004002) of the declarant with this fiscal code: its
    // first declaration by key, its SX module with the lowest number. True when the archive is
    // open and the lookup ran to its end; `credito` changes only when a value was found. A read
    // that fails answers False without a message and leaves `credito` as it was.
    bool creditoSXPrecedente(const QString &codFisc, double &credito);

private:
    enum class Stato { Chiuso, Aperto, NonDisponibile };
    QString m_percorso;
    QString m_nomeConnessione;
    Stato m_stato = Stato::Chiuso;
};

} // namespace declaration::sx

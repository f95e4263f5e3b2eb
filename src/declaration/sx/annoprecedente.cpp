#include "declaration/sx/annoprecedente.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace declaration::sx {

QString percorsoArchivioPrecedente(const QString &cartellaArchivi)
{
    // Without "A17" the replacement would leave this year's folder, and the lookup would read
    // this year's own archive as last year's.
    if (!cartellaArchivi.contains(QLatin1String("A17")))
        return QString();
    QString cartella = cartellaArchivi;
    cartella.replace(QLatin1String("A17"), QLatin1String("A16"));
    return QDir(cartella.trimmed()).filePath(QStringLiteral("TelvaroDB.mdb"));
}

QString percorsoArchivioPrecedente()
{
    return percorsoArchivioPrecedente(core::percorsoArchivi());
}

bool archivioInUso(const core::Archivio &archivio, const QString &percorso)
{
    const QString candidato = percorso.trimmed();
    if (candidato.isEmpty())
        return false;
    // The file the connection has open, not the name it was opened by.
    QString aperto;
    if (sqlite3 *handle = core::connection(archivio).handle())
        if (const char *nome = sqlite3_db_filename(handle, "main"); nome && *nome)
            aperto = QString::fromUtf8(nome);
    if (aperto.isEmpty())
        aperto = core::percorsoDatabase();
    // One file on disk, whatever names lead to it: the same device and inode.
    std::error_code errore;
    const bool stesso =
        std::filesystem::equivalent(QFile::encodeName(candidato).toStdString(),
                                    QFile::encodeName(aperto).toStdString(), errore);
    return !errore && stesso;
}

bool rifiutaArchivioInUso(const core::Archivio &archivio, const QString &percorso,
                          const Domande &domande)
{
    if (!archivioInUso(archivio, percorso))
        return false;
    domande.avvisa(QStringLiteral("Percorso archivio anno precedente (") + percorso +
                       QStringLiteral(") non valido: è l'archivio in uso! "
                                      "Impossibile Continuare!"),
                   platform::vbExclamation);
    return true;
}

} // namespace declaration::sx

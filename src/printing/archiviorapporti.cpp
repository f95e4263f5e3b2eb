#include "printing/archiviorapporti.h"

#include "core/copiaarchivio.h"
#include "core/segnouso.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/schema.h"
#include "platform/ui.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace printing {
namespace {

// Copies `source`, only when it is a regular file, beside `target` and puts the copy in its place
// in one step; the failure's description, empty when the copy is there. Workstations that start
// together in one program folder each make their copy: none of them ever finds the target
// missing, half written, or in the way of its own. A link at the target is replaced, never
// written through.
QString copiaAlPosto(const QString &source, const QString &target)
{
    try {
        core::FileNuovo copia = core::preparaCopia(source, target);
        // As the shipped file is readable, and writable by its owner even when that one is not.
        struct stat origine = {};
        if (::stat(QFile::encodeName(source).constData(), &origine) == 0)
            ::fchmod(copia.fd(), (origine.st_mode & 0777) | S_IRUSR | S_IWUSR);
        copia.mettiAlPosto();
    } catch (const core::errors::AppError &error) {
        return error.description();
    }
    return {};
}

} // namespace

ArchivioRapporti::ArchivioRapporti() = default;

ArchivioRapporti::~ArchivioRapporti() = default;

void ArchivioRapporti::copiaRapporti(const QString &source, const QString &target)
{
    const QString failure = copiaAlPosto(source, target);
    if (!failure.isEmpty()) {
        platform::msgBox(QStringLiteral("Non ho copiato ") + source + QStringLiteral(" in ") +
                         target + QStringLiteral("!!!"));
        platform::msgBox(failure);
        return;
    }
    if (!core::esisteFile(target)) {
        platform::msgBox(QStringLiteral("Manca file Rapporti: il programma non può proseguire"));
        platform::endProgram(1);
    }
}

bool ArchivioRapporti::apri()
{
    const QString path = core::fileProgramma(QStringLiteral("Rap770stampe.mdb"));
    if (!core::esisteFile(path)) {
        platform::msgBox(QStringLiteral("Non esiste il database rap770stampe.mdb!"),
                         platform::vbExclamation);
        return false;
    }
    try {
        m_connessione.open(path, core::schema::reportTables());
        // A scratch copy made afresh at every start: nothing in it has to outlive a crash, so
        // its writes need not wait for the disk.
        core::db::exec(m_connessione, QStringLiteral("PRAGMA synchronous = OFF"));
        core::db::exec(m_connessione, QStringLiteral("PRAGMA journal_mode = MEMORY"));
        return true;
    } catch (const std::exception &error) {
        platform::msgBox(core::errors::numeroEDescrizione(error, QStringLiteral(" ")));
        return false;
    }
}

void ArchivioRapporti::chiudi()
{
    m_connessione.close();
}

bool ArchivioRapporti::aperto() const
{
    return m_connessione.isOpen();
}

QSqlRecord ArchivioRapporti::campi(const QString &tabella) const
{
    return m_connessione.record(tabella);
}

} // namespace printing

#include "printing/archiviorapporti.h"

#include "core/segnouso.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/schema.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace printing {
namespace {

// Copies `source`, only when it is a regular file, beside `target` and puts the copy in its place
// in one step; the failure's description, empty when the copy is there. Workstations that start
// together in one program folder each make their copy: none of them ever finds the target
// missing, half written, or in the way of its own. A link at the target is replaced, never
// written through.
QString copiaAlPosto(const QString &source, const QString &target)
{
    QFile origine;
    const platform::Apertura aperto = platform::apriFileRegolare(origine, source);
    if (aperto.nonRegolare)
        return platform::testoNonRegolare(source);
    if (aperto.errore == ENOENT)
        return core::errors::descriptionOf(core::errors::FileNotFound);
    if (!aperto.ok())
        return core::errors::descriptionOfErrno(aperto.errore);
    QTemporaryFile copia(target + QStringLiteral(".XXXXXX"));
    if (!copia.open())
        return core::errors::descriptionOf(core::errors::fileError(copia, target));
    char blocco[64 * 1024];
    qint64 letti = 0;
    while ((letti = origine.read(blocco, sizeof blocco)) > 0)
        if (copia.write(blocco, letti) != letti)
            return core::errors::descriptionOf(core::errors::fileError(copia, target));
    if (letti < 0)
        return core::errors::descriptionOf(core::errors::fileError(origine, source));
    // As the shipped file is readable, and writable by its owner even when that one is not.
    copia.setPermissions(origine.permissions() | QFile::WriteOwner | QFile::ReadOwner);
    if (!copia.flush())
        return core::errors::descriptionOf(core::errors::fileError(copia, target));
    if (::rename(QFile::encodeName(copia.fileName()).constData(),
                 QFile::encodeName(target).constData()) != 0)
        return core::errors::descriptionOf(core::errors::erroreDiSistema(errno, target));
    copia.setAutoRemove(false); // it is the target now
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

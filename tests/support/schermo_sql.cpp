// A screen's source, built by the tests of the layers (tests/CMakeLists.txt) the way a screen's
// library is: the plain use of the archive compiles, and each way to SQL on the main archive
// (its connection, a statement, the storage layers' own header) does not.
#include "core/archivio.h"
#if defined(CON_INTESTAZIONE_SQL)
#include "core/archivio_sql.h"
#endif

#include <QString>

bool usaArchivio(core::Archivio &archivio)
{
#if defined(CON_EXEC)
    archivio.exec(QStringLiteral("delete from [770SX]"));
#elif defined(CON_SCALAR)
    return archivio.scalar(QStringLiteral("select count(*) from [770SX]")).toBool();
#elif defined(CON_CONNECTION)
    return archivio.connection().handle() != nullptr;
#elif defined(CON_CHIAVE)
    return core::ChiaveSql::connection(archivio).handle() != nullptr;
#elif defined(CON_INTESTAZIONE_SQL)
    return core::scalar(archivio, QStringLiteral("select count(*) from [770SX]")).toBool();
#endif
    return archivio.aperto() && !archivio.inTransazione();
}

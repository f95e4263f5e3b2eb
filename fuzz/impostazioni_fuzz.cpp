// A libFuzzer target over the readers of the program folder's own texts: any bytes as the
// settings file and as config.dat. They must neither crash nor trip a sanitizer; a value is
// never longer than its bound, and config.dat is read or refused with its error.

#include "ambiente.h"
#include "core/database.h"
#include "core/errors.h"
#include "core/globals.h"

#include <QFile>

#include <cstdlib>

namespace {

void scrivi(const QString &name, const uint8_t *data, size_t size)
{
    QFile file(core::fileProgramma(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    core::setPercorsoProgramma(fuzz::ambiente(argc, argv).path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    scrivi(QStringLiteral("impostazioni.ini"), data, size);
    scrivi(QStringLiteral("config.dat"), data, size);
    for (const char *key : {"sito/web", "sito/ftp", "sito/cartella", "installazione/id",
                            "telematico/CodFiscSoftware", "accesso/codice", "database/password"})
        if (core::impostazione(QLatin1String(key)).size() > 4096)
            std::abort();
    try {
        core::leggiConfigurazione();
        if (core::rigaConfig().size() > 4096)
            std::abort();
    } catch (const core::errors::AppError &) {
        // Refused with its error.
    }
    return 0;
}

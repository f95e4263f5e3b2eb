// A libFuzzer target over the import of one file: the readers take any bytes as the lines of a
// supply file. It must neither crash nor trip a sanitizer, and a file whose first record is a
// refused record A, or that is refused whole, must leave the archive untouched.

#include "lib/bench.h"
#include "lib/programfolder.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "platform/cp1252.h"
#include "telematic/campi.h"
#include "telematic/importazione.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QCoreApplication> app;
std::unique_ptr<testing::SilentUi> ui;
std::unique_ptr<testing::ProgramFolder> folder;
QString file;

qint64 modifiche()
{
    return db::scalar(shell::cnArchivio(), QStringLiteral("SELECT total_changes()")).toLongLong();
}

// Every input starts from the same small archive: one declaration with one SX module.
void svuota()
{
    for (const char *table :
         {"770STerario", "770STregioni", "770SVcomuni", "770SX", "770SY", "770Testa"})
        db::exec(shell::cnArchivio(), QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
    db::exec(shell::cnArchivio(),
             "INSERT INTO [770Testa] ([Key770], [CodFiscDichiarante], [Denominazione]) "
             "VALUES (1, '01234567890', 'ALFA')");
    db::exec(shell::cnArchivio(),
             "INSERT INTO [770SX] ([Key770], [Modulo], [SX004006]) VALUES (1, 1, 10)");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    app = std::make_unique<QCoreApplication>(*argc, *argv);
    ui = std::make_unique<testing::SilentUi>();
    platform::setUserInterface(ui.get());
    folder = std::make_unique<testing::ProgramFolder>();
    folder->open();
    file = folder->file(QStringLiteral("input.txt"));
    // The archive is thrown away: no wait for the disk at every firm.
    db::exec(shell::cnArchivio(), QStringLiteral("PRAGMA synchronous = OFF"));
    db::exec(shell::cnArchivio(), QStringLiteral("PRAGMA journal_mode = MEMORY"));
    // Closed before Qt's own globals go (they were made after the application and the folder).
    std::atexit([] {
        folder.reset();
        platform::setUserInterface(nullptr);
        ui.reset();
        app.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    svuota();
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const qint64 prima = modifiche();
    const telematic::EsitoImportazione esito = telematic::importaFile(file, {});
    // A file refused at its first record (a well-formed record A of another supply code), or
    // refused whole, must leave the archive as it was.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype fine = bytes.indexOf('\n');
    const QByteArray primaRiga = fine < 0 ? bytes : bytes.left(fine + 1);
    const bool recordARifiutato =
        primaRiga.size() == telematic::LunghezzaRecord && primaRiga.startsWith('A') &&
        primaRiga.endsWith("\r\n") &&
        telematic::leggiCampo770(QStringLiteral("A"), QStringLiteral("CodFornitura"),
                                 platform::cp1252::decode(primaRiga.left(
                                     telematic::LunghezzaRecord - 2))) != QLatin1String("77017");
    if (recordARifiutato && !esito.fermatoAlRecordA)
        std::abort();
    if ((recordARifiutato || esito.rifiutato) && modifiche() != prima)
        std::abort();
    return 0;
}

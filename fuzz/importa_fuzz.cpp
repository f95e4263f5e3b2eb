// A libFuzzer target over the import of one file: the readers take any bytes as the lines of a
// supply file. It must neither crash nor trip a sanitizer, and a file whose first record is a
// refused record A, or that is refused whole (nearly every input: it lacks its record Z), must
// leave the archive as it was.

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/import/importazione.h"
#include "declaration/supply/campi.h"
#include "ambiente.h"
#include "platform/cp1252.h"

#include <QFile>

#include <cstdlib>

namespace {

QString file;
core::Archivio *archivio = nullptr; // the folder's

// Every row of the declaration tables, as text.
QString contenuto()
{
    QString tutto;
    for (const QString &table :
         {core::columns::STErario, core::columns::STRegioni, core::columns::SVComuni,
          core::columns::SX, core::columns::SY, core::columns::Testa}) {
        core::db::Reader q =
            core::exec(*archivio, QStringLiteral("SELECT * FROM [%1] ORDER BY rowid").arg(table));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                tutto += q.value(i).toString() + QLatin1Char('|');
        tutto += QLatin1Char('\n');
    }
    return tutto;
}

// Every input starts from the same small archive: one declaration with one SX module.
void svuota()
{
    for (const char *table :
         {"770STerario", "770STregioni", "770SVcomuni", "770SX", "770SY", "770Testa"})
        core::exec(*archivio, QStringLiteral("DELETE FROM [%1]").arg(QLatin1String(table)));
    core::exec(*archivio,
               "INSERT INTO [770Testa] ([Key770], [CodFiscDichiarante], [Denominazione]) "
               "VALUES (1, '01234567890', 'ALFA')");
    core::exec(*archivio, "INSERT INTO [770SX] ([Key770], [Modulo], [SX004006]) VALUES (1, 1, 10)");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    testing::ProgramFolder &folder = fuzz::ambiente(argc, argv);
    folder.open();
    archivio = &folder.archivio();
    file = folder.file(QStringLiteral("input.txt"));
    // The archive is thrown away: no wait for the disk at every firm.
    core::exec(*archivio, QStringLiteral("PRAGMA synchronous = OFF"));
    core::exec(*archivio, QStringLiteral("PRAGMA journal_mode = MEMORY"));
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
    const QString prima = contenuto();
    const declaration::supply::EsitoImportazione esito =
        declaration::supply::importaFile(*archivio, file, {});
    // A file refused at its first record (a well-formed record A of another supply code), or
    // refused whole, must leave the archive as it was.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype fine = bytes.indexOf('\n');
    const QByteArray primaRiga = fine < 0 ? bytes : bytes.left(fine + 1);
    const bool recordARifiutato =
        primaRiga.size() == declaration::supply::LunghezzaRecord && primaRiga.startsWith('A') &&
        primaRiga.endsWith("\r\n") &&
        declaration::supply::leggiCampo770(
            QStringLiteral("A"), QStringLiteral("CodFornitura"),
            platform::cp1252::decode(primaRiga.left(declaration::supply::LunghezzaRecord - 2))) !=
            QLatin1String("77017");
    if (recordARifiutato && !esito.fermatoAlRecordA)
        std::abort();
    if ((recordARifiutato || esito.rifiutato || esito.fermatoAlRecordA) && contenuto() != prima)
        std::abort();
    return 0;
}

/*
 * Produces supply files from generated archives and readies archives for the telematic processing.
 * preparaFornitura adds the intermediary row straight to a closed database file. tutteLeChiavi
 * reads the keys of the open archive (testing::archivio()), and scriviFornituraCompleta writes the
 * file for those keys with the sender from mittenteGenerato. fornituraGenerata needs this order of
 * calls: generate the file, add the intermediary row to it, open it, write the supply, close it.
 * preparaElaborazione and archivioDaElaborare instead change the open archive through its
 * connection and keep a copy of the result.
 */
#include "lib/fornitura_generata.h"

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/storage/tabellafornitori.h"
#include "lib/bench.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"

#include <QFile>

#include <limits>

namespace testing {
namespace {

// The sender's intermediary and the 770forn row share this fiscal code, so the supply's sender
// finds its row.
const QString Intermediario = QStringLiteral("RSSMRA80A01H501U");

} // namespace

declaration::supply::Mittente mittenteGenerato()
{
    declaration::supply::Mittente mittente;
    mittente.tipoFornitore = QStringLiteral("10");
    mittente.cfIntermediario = Intermediario;
    mittente.dataImpegno = QDate(2017, 6, 30);
    return mittente;
}

void preparaFornitura(const QString &path)
{
    // Works on the file at `path` through a connection of its own, which is why fornituraGenerata
    // calls it before folder.open().
    core::db::withFile(path, [](core::db::Connection &connection) {
        core::db::exec(connection,
                       "INSERT INTO [770forn] ([IdeForn], [TipForn], [FirmaIncaricato], "
                       "[CodFiscIncaricato], [Numiscrizcaf]) "
                       "VALUES (1, 'C', 'CAF PROVA', ?, '123')",
                       {Intermediario});
    });
}

QList<qint32> tutteLeChiavi()
{
    QList<qint32> keys;
    core::db::Reader all =
        core::exec(testing::archivio(),
                   "SELECT [Key770] FROM [" + core::columns::Testa + "] ORDER BY [Key770]");
    while (all.next()) {
        // A key beyond 32 bits would name another declaration once cut down.
        bool ok = false;
        // For example, 2147483648 fails the check below instead of becoming -2147483648 when cast
        // to qint32.
        const qint64 key = all.value(0).toLongLong(&ok);
        if (!ok || key < std::numeric_limits<qint32>::min() ||
            key > std::numeric_limits<qint32>::max())
            throw core::errors::AppError(
                core::errors::Overflow,
                QStringLiteral("La chiave %1 della tabella %2 non è un numero di 32 bit.")
                    .arg(all.value(0).toString(), core::columns::Testa));
        keys << qint32(key);
    }
    return keys;
}

QByteArray scriviFornituraCompleta(const QString &out)
{
    declaration::supply::scriviFileTelematico(testing::archivio(), out, tutteLeChiavi(),
                                              mittenteGenerato(), QStringLiteral("01234567890"));
    QFile file(out);
    // An output that cannot be opened gives an empty array, not an exception.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray fornituraGenerata(ProgramFolder &folder, const QString &out, int dichiarazioni,
                             quint32 seed)
{
    // The old database is removed first, so generaArchivio starts from no file.
    QFile::remove(folder.databasePath());
    synthetic::generaArchivio(folder.databasePath(), dichiarazioni, seed);
    preparaFornitura(folder.databasePath());
    folder.open();
    const QByteArray bytes = scriviFornituraCompleta(out);
    folder.close();
    return bytes;
}

void preparaElaborazione()
{
    const core::db::Connection &cn = core::connection(testing::archivio());
    // The same intermediary code as Intermediario, written through the open archive's connection
    // rather than a file of its own.
    core::db::exec(cn, "INSERT INTO [770forn] ([IdeForn], [TipForn], [FirmaIncaricato], "
                       "[CodFiscIncaricato], [Numiscrizcaf]) "
                       "VALUES (1, 'C', 'CAF BENCH', 'RSSMRA80A01H501U', '123')");
    // There is no WHERE, so every front page is changed: NumInvio 0 gives DichiarCorrett 0, and
    // NumInvio 1 or more gives 1.
    core::db::exec(cn, "UPDATE [770Testa] SET [impegnotrasm] = '1', [DichiarCorrett] = "
                       "CASE WHEN [NumInvio] > 0 THEN 1 ELSE 0 END, [DichiarIntegr] = 0");
}

QString archivioDaElaborare(ProgramFolder &folder, const BenchArguments &arguments)
{
    apriArchivioGenerato(folder, arguments);
    preparaElaborazione();
    // The archive is closed before its file is copied, so the copy holds every change made by
    // preparaElaborazione.
    folder.close();
    const QString generato = folder.file("generato.mdb");
    QFile::copy(folder.databasePath(), generato);
    ripristinaArchivio(folder, generato);
    return generato;
}

void creaFornitoriDiProva()
{
    // Two rows keyed 1 and 2, written through the open archive.
    declaration::tabellaFornitori::inserisci(
        testing::archivio(), {1, "C", "CAAF IMPRESE DEL NORD", "01234567897", "0457",
                              "VRDGPP55M12F205K", "01234567897", "VERDI GIUSEPPE"});
    declaration::tabellaFornitori::inserisci(
        testing::archivio(), {2, "P", "BIANCHI LUIGI", "BNCLGU70A01F205X", "0000", "", "", ""});
}

} // namespace testing

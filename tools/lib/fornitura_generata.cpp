#include "lib/fornitura_generata.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"

#include <QFile>
#include <QSqlQuery>

namespace testing {
namespace {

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
    core::db::withFile(path, [](QSqlDatabase &connection) {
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
    QSqlQuery all =
        core::db::exec(core::cnArchivio(),
                       "SELECT [Key770] FROM [" + core::columns::Testa + "] ORDER BY [Key770]");
    while (all.next())
        keys << all.value(0).toInt();
    return keys;
}

QByteArray scriviFornituraCompleta(const QString &out)
{
    declaration::supply::scriviFileTelematico(out, tutteLeChiavi(), mittenteGenerato(),
                                              QStringLiteral("01234567890"));
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testing

#include "lib/fornitura_generata.h"

#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"

#include <QFile>
#include <QSqlQuery>

namespace testing {
namespace {

const QString Intermediario = QStringLiteral("RSSMRA80A01H501U");

} // namespace

telematic::Mittente mittenteGenerato()
{
    telematic::Mittente mittente;
    mittente.tipoFornitore = QStringLiteral("10");
    mittente.cfIntermediario = Intermediario;
    mittente.dataImpegno = QDate(2017, 6, 30);
    return mittente;
}

void preparaFornitura(const QString &path)
{
    db::withFile(path, [](QSqlDatabase &connection) {
        db::exec(connection, "INSERT INTO [770forn] ([IdeForn], [TipForn], [FirmaIncaricato], "
                             "[CodFiscIncaricato], [Numiscrizcaf]) "
                             "VALUES (1, 'C', 'CAF PROVA', ?, '123')",
                 {Intermediario});
    });
}

QList<qint32> tutteLeChiavi()
{
    QList<qint32> keys;
    QSqlQuery all = db::exec(shell::cnArchivio(),
                             "SELECT [Key770] FROM [" + columns::Testa + "] ORDER BY [Key770]");
    while (all.next())
        keys << all.value(0).toInt();
    return keys;
}

QByteArray scriviFornituraCompleta(const QString &out)
{
    telematic::scriviFileTelematico(out, tutteLeChiavi(), mittenteGenerato(),
                                    QStringLiteral("01234567890"));
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace testing

#include "masterdata/codicefiscale.h"

#include "masterdata/mesi.h"
#include "platform/ui.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"

namespace masterdata {
namespace {

bool dueCifre(const QString &testo)
{
    return testo.size() == 2 && testo.at(0).isDigit() && testo.at(1).isDigit() &&
           testo.at(0).unicode() < 128 && testo.at(1).unicode() < 128;
}

// The month letters of the fiscal code, in month order.
int meseDaLettera(QChar lettera)
{
    static const QString lettere = QStringLiteral("ABCDEHLMPRST");
    const qsizetype posizione = lettere.indexOf(lettera, 0, Qt::CaseSensitive);
    return posizione < 0 ? 0 : static_cast<int>(posizione) + 1;
}

} // namespace

DataSesso decodificaDataSesso(const QString &caratteri)
{
    DataSesso risultato{QStringLiteral("--"), QStringLiteral("--"), false};
    const QString cifreAnno = caratteri.left(2);
    if (!dueCifre(cifreAnno))
        return risultato;
    const QString anno =
        (cifreAnno.toInt() < 8 ? QStringLiteral("20") : QStringLiteral("19")) + cifreAnno;

    const int mese = caratteri.size() > 2 ? meseDaLettera(caratteri.at(2)) : 0;
    const QString nomeMese = mese > 0 ? mesi(mese) : QStringLiteral("--");

    const QString cifreGiorno = caratteri.mid(3, 2);
    if (!dueCifre(cifreGiorno))
        return risultato;
    const int valore = cifreGiorno.toInt();
    QString giorno = cifreGiorno;
    risultato.sesso = QStringLiteral("Maschile");
    if (valore > 40) {
        giorno = QString::number(valore - 40);
        risultato.sesso = QStringLiteral("Femminile");
    }
    risultato.data = giorno + '/' + nomeMese + '/' + anno;
    risultato.valida = true;
    return risultato;
}

std::optional<QString> luogoDaCodice(const QString &caratteri)
{
    QSqlQuery righe = db::exec(shell::cnArchivio(),
                               QStringLiteral("SELECT [descomu], [codprov] FROM [%1] "
                                              "WHERE upper([codcomx]) = upper(?) "
                                              "ORDER BY [codcomu], rowid LIMIT 1")
                                   .arg(columns::Comuni),
                               {caratteri});
    if (!righe.next())
        return std::nullopt;
    return db::text(righe.value(0)) + QStringLiteral(" (") + db::text(righe.value(1)) + ')';
}

QString decodificaCF(const QString &caratteri7_11, const QString &caratteri12_15)
{
    const DataSesso dataSesso = decodificaDataSesso(caratteri7_11);
    if (!dataSesso.valida)
        platform::msgBox(QStringLiteral("Caratteri 7-11 non hanno valori validi"));
    const std::optional<QString> luogo = luogoDaCodice(caratteri12_15);
    if (!luogo)
        platform::msgBox(QStringLiteral("Caratteri 12-15 non hanno valore valido"));
    const QString aCapo = QStringLiteral("\r\n");
    return QStringLiteral("Nato a: ") + luogo.value_or(QStringLiteral("----")) + aCapo + aCapo +
           QStringLiteral("Il: ") + dataSesso.data + aCapo + aCapo + QStringLiteral("Sesso: ") +
           dataSesso.sesso + aCapo;
}

} // namespace masterdata

#include "masterdata/codicefiscale.h"

#include "declaration/storage/archivioanagrafiche.h"
#include "masterdata/mesi.h"
#include "platform/ui.h"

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

// The code of a homonym replaces some digits by the letters L M N P Q R S T U V (0 to 9);
// `posizioni` are the places, counted from 0 in `testo`, that hold digits in any code.
QString cifreOmocodia(QString testo, std::initializer_list<int> posizioni)
{
    static const QString lettere = QStringLiteral("LMNPQRSTUV");
    for (int posizione : posizioni) {
        if (posizione >= testo.size())
            continue;
        const qsizetype cifra = lettere.indexOf(testo.at(posizione), 0, Qt::CaseSensitive);
        if (cifra >= 0)
            testo[posizione] = QChar(char16_t(u'0' + cifra));
    }
    return testo;
}

} // namespace

DataSesso decodificaDataSesso(const QString &caratteri7_11)
{
    DataSesso risultato{QStringLiteral("--"), QStringLiteral("--"), false};
    // Year and day digits; the month letter in between is never replaced.
    const QString caratteri = cifreOmocodia(caratteri7_11, {0, 1, 3, 4});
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

std::optional<QString> luogoDaCodice(const core::Archivio &archivio, const QString &caratteri12_15)
{
    // The letter of the place code stays; its three digits may stand as letters.
    return declaration::tabellaComuni::luogoPerCodiceCF(archivio,
                                                        cifreOmocodia(caratteri12_15, {1, 2, 3}));
}

QString decodificaCF(const core::Archivio &archivio, const QString &caratteri7_11,
                     const QString &caratteri12_15)
{
    const DataSesso dataSesso = decodificaDataSesso(caratteri7_11);
    if (!dataSesso.valida)
        platform::msgBox(QStringLiteral("Caratteri 7-11 non hanno valori validi"));
    const std::optional<QString> luogo = luogoDaCodice(archivio, caratteri12_15);
    if (!luogo)
        platform::msgBox(QStringLiteral("Caratteri 12-15 non hanno valore valido"));
    const QString aCapo = QStringLiteral("\r\n");
    return QStringLiteral("Nato a: ") + luogo.value_or(QStringLiteral("----")) + aCapo + aCapo +
           QStringLiteral("Il: ") + dataSesso.data + aCapo + aCapo + QStringLiteral("Sesso: ") +
           dataSesso.sesso + aCapo;
}

} // namespace masterdata

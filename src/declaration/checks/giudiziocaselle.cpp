#include "declaration/checks/giudiziocaselle.h"

#include "core/citazione.h"
#include "core/columns.h"
#include "declaration/checks/importifornitura.h"
#include "platform/cp1252.h"

#include <algorithm>
#include <iterator>

namespace declaration::regole {

namespace {

// The first character of `testo` that the supply file's code page lacks, said; empty when none.
QString motivoCodifica(const QString &testo)
{
    for (const QChar c : testo)
        if (c.unicode() >= 0x80 && platform::cp1252::byteOf(c) < 0)
            return QStringLiteral("il carattere \"%1\" non si può scrivere nel file telematico")
                .arg(c);
    return {};
}

} // namespace

QString motivoTenuto(const Regola &regola, const QString &testo, QString *tenuto)
{
    // Blanks alone are no value, and around a code or a number they are nothing the page shows.
    if (QStringView(testo).trimmed().isEmpty() || regola.genere == Genere::Libero)
        return {};
    const QString valore = regola.genere == Genere::Testo ? testo : testo.trimmed();
    // A number box the page left empty is kept as 0.
    if (regola.genere == Genere::Numero &&
        std::all_of(valore.cbegin(), valore.cend(), [](QChar c) { return c == QLatin1Char('0'); }))
        return {};
    // Judged as the page keeps it: a code an earlier version stored in lower case is the page's
    // code in capitals, as the import would store it.
    const QString tenutoQui = normalizza(regola, valore);
    if (QString perche = motivo(regola, tenutoQui); !perche.isEmpty())
        return perche;
    if (QString perche = motivoCodifica(tenutoQui); !perche.isEmpty())
        return perche;
    if (tenuto && tenutoQui != testo)
        *tenuto = tenutoQui;
    return {};
}

QString motivoTenuto(const Regola &regola, QByteArrayView utf8, QString *tenuto)
{
    // Printable ASCII, nearly every value of an archive, is judged without decoding it and, where
    // the page would keep it as it stands (no letter to raise, no blank to drop), without
    // normalising it; the rule itself judges it all the same.
    if (!std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        return motivoTenuto(regola, QString::fromUtf8(utf8), tenuto);
    // Among printable ASCII only the blank is white space.
    const QByteArrayView ritagliato = utf8.trimmed();
    if (ritagliato.isEmpty() || regola.genere == Genere::Libero)
        return {};
    const QByteArrayView valore = regola.genere == Genere::Testo ? utf8 : ritagliato;
    if (regola.genere == Genere::Numero &&
        std::all_of(valore.begin(), valore.end(), [](char c) { return c == '0'; }))
        return {};
    if (!std::all_of(valore.begin(), valore.end(),
                     [&](char c) { return restaComeSta(regola, char16_t(c)); }))
        return motivoTenuto(regola, QString::fromLatin1(utf8), tenuto);
    // The rule reads a string: a short value is made one in place, without taking memory for it.
    QString perche;
    char16_t largo[64];
    if (valore.size() > qsizetype(std::size(largo))) {
        perche = motivo(regola, QString::fromLatin1(valore));
    } else {
        std::copy(valore.begin(), valore.end(), largo);
        perche = motivo(
            regola, QString::fromRawData(reinterpret_cast<const QChar *>(largo), valore.size()));
    }
    if (perche.isEmpty() && tenuto && valore.size() != utf8.size())
        *tenuto = QString::fromLatin1(valore); // blanks around a code the page drops
    return perche;
}

QString motivoImportoArchiviato(const Regola &regola, double numero)
{
    return motivoImporto(numero, regola.negativo);
}

QString motivoImportoArchiviato(const Regola &regola, const QString &testo)
{
    if (QStringView(testo).trimmed().isEmpty())
        return {};
    const std::optional<double> numero = supply::numeroDaTesto(testo);
    if (!numero)
        return QStringLiteral("il testo \"%1\" non è un importo")
            .arg(core::errors::citazione(testo.trimmed()));
    return motivoImporto(*numero, regola.negativo);
}

ValorePagina comeLaPagina(const Regola &regola, const QString &testo)
{
    if (QStringView(testo).trimmed().isEmpty() || regola.genere == Genere::Libero)
        return {testo, {}};
    // Judged and stored as the page keeps it: in capitals, without blanks, where the page keeps
    // it so ("1 2" of a code is 12); a value the page would refuse ("007" in a box of two
    // digits) is refused, not stored in a form the page never shows.
    const QString giudicato = regola.genere == Genere::Testo ? testo : testo.trimmed();
    QString tenuto = normalizza(regola, giudicato);
    QString perche = motivo(regola, tenuto);
    return {std::move(tenuto), std::move(perche)};
}

QString senzaZeriDelCampo(const Regola &regola, const QString &testo)
{
    if (regola.genere != Genere::Numero)
        return testo;
    QString numero = testo.trimmed();
    while (numero.size() > 1 && numero.startsWith(QLatin1Char('0')))
        numero.remove(0, 1);
    return numero;
}

QString rifiuto(const Casella &casella, const QString &motivo)
{
    // A front-page column that no box types is a field of the declaration.
    const QString nome = casella.numero < 0 && casella.tabella == core::columns::Testa
                             ? QStringLiteral("campo ") + casella.colonna
                             : casella.nome();
    return (nome.contains(casella.colonna) ? nome
                                           : QStringLiteral("%1 (%2)").arg(nome, casella.colonna)) +
           QStringLiteral(": ") + motivo;
}

} // namespace declaration::regole

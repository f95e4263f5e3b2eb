#include "declaration/storage/archivioanagrafiche.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/storage/ucase.h"

#include <QSqlError>

namespace declaration {

QString nomeUfficiale(const QString &nome)
{
    static const QString vocali = QStringLiteral("AEIOU");
    QString risultato;
    for (qsizetype i = 0; i < nome.size(); ++i) {
        const QString scomposto = QString(nome.at(i)).normalized(QString::NormalizationForm_D);
        const QChar base = scomposto.at(0).toUpper();
        risultato += base;
        const bool accentato = scomposto.size() > 1;
        const bool fineParola = i + 1 == nome.size() || !nome.at(i + 1).isLetter();
        if (accentato && fineParola && vocali.contains(base))
            risultato += u'\'';
    }
    return risultato;
}

namespace tabellaComuni {
namespace {

QString tabella()
{
    return '[' + core::columns::Comuni + ']';
}

// The six columns that the form shows, in the order of Comune.
const QString kColonne = QStringLiteral("[codcomu], [descomu], [codprov], [codavpo], [codcomx], "
                                        "[codista]");

// The six columns of kColonne, from `primo` on.
Comune daRiga(const core::db::Reader &riga, int primo)
{
    const auto campo = [&](int i) { return core::db::text(riga.value(primo + i)); };
    return Comune{campo(0), campo(1), campo(2), campo(3), campo(4), campo(5)};
}

QList<Comune> cerca(const core::Archivio &archivio, const QString &condizione,
                    const QVariantList &valori)
{
    // The conditions compare through UCASE: case is ignored for every letter, accented ones too.
    registraUcase(archivio);
    // Names in order regardless of letter case: one typed in mixed case sorts among the
    // capitals, as the lists have always shown them.
    core::db::Reader righe =
        core::exec(archivio,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY [descomu] "
                                  "COLLATE NOCASE, [codcomu], rowid")
                       .arg(kColonne, tabella(), condizione),
                   valori);
    QList<Comune> lista;
    while (righe.next())
        lista << daRiga(righe, 0);
    return lista;
}

// A row of comuni as both the form and the load of a whole list add it: the six columns of
// Comune, then the region code.
QString inserimento()
{
    return core::db::insertSql(core::columns::Comuni, {"codcomu", "descomu", "codprov", "codavpo",
                                                       "codcomx", "codista", "codregi"});
}

// A municipality's code as stored: four digits ("0124").
QString codiceComune(int numero)
{
    return QStringLiteral("%1").arg(numero, 4, 10, QLatin1Char('0'));
}

// The region code of the province: that of its first municipality by code; "00" when the
// province has none.
QString codiceRegione(const core::Archivio &archivio, const QString &provincia)
{
    const QVariant regione = core::scalar(archivio,
                                          QStringLiteral("SELECT [codregi] FROM %1 "
                                                         "WHERE upper([codprov]) = upper(?) "
                                                         "ORDER BY [codcomu], rowid LIMIT 1")
                                              .arg(tabella()),
                                          {provincia});
    return regione.isValid() ? core::db::text(regione) : QStringLiteral("00");
}

// The first row with the code, by rowid, as the form loads one municipality: its rowid and its
// columns.
std::optional<std::pair<QVariant, Comune>> primaRiga(const core::Archivio &archivio,
                                                     const QString &codice)
{
    core::db::Reader righe =
        core::exec(archivio,
                   QStringLiteral("SELECT rowid, %1 FROM %2 WHERE [codcomu] = ? "
                                  "ORDER BY rowid LIMIT 1")
                       .arg(kColonne, tabella()),
                   {codice.trimmed()});
    if (!righe.next())
        return std::nullopt;
    std::pair<QVariant, Comune> trovata{righe.value(0), daRiga(righe, 1)};
    righe.finish();
    return trovata;
}

} // namespace

QList<Comune> perIniziali(const core::Archivio &archivio, const QString &iniziali)
{
    // The list writes a final accent as an apostrophe ("FORLI'"): a name typed with its accent
    // ("FORLÌ") is also looked for the way the list writes it.
    const QString ufficiale = nomeUfficiale(iniziali);
    return cerca(archivio,
                 QStringLiteral("UCASE(substr([descomu], 1, ?)) = UCASE(?) "
                                "OR UCASE(substr([descomu], 1, ?)) = UCASE(?)"),
                 {static_cast<int>(iniziali.size()), iniziali, static_cast<int>(ufficiale.size()),
                  ufficiale});
}

QList<Comune> perProvincia(const core::Archivio &archivio, const QString &sigla)
{
    return cerca(archivio, QStringLiteral("UCASE([codprov]) = UCASE(?)"), {sigla});
}

QList<Comune> perCodiceCF(const core::Archivio &archivio, const QString &codice)
{
    return cerca(archivio, QStringLiteral("UCASE([codcomx]) = UCASE(?)"), {codice});
}

std::optional<QString> luogoPerCodiceCF(const core::Archivio &archivio, const QString &codice)
{
    core::db::Reader righe = core::exec(archivio,
                                        QStringLiteral("SELECT [descomu], [codprov] FROM %1 "
                                                       "WHERE upper([codcomx]) = upper(?) "
                                                       "ORDER BY [codcomu], rowid LIMIT 1")
                                            .arg(tabella()),
                                        {codice});
    if (!righe.next())
        return std::nullopt;
    return core::db::text(righe.value(0)) + QStringLiteral(" (") + core::db::text(righe.value(1)) +
           ')';
}

QString inserisci(core::Archivio &archivio, const Comune &comune)
{
    // The highest code is read under the write lock: two workstations never take the same one.
    core::UnitaDiLavoro unita(archivio, {core::columns::Comuni});
    const QVariant ultimo = core::scalar(archivio, QStringLiteral("SELECT [codcomu] FROM %1 "
                                                                  "WHERE [codcomu] >= '0000' "
                                                                  "AND [codcomu] <= '9999' "
                                                                  "ORDER BY [codcomu] DESC LIMIT 1")
                                                       .arg(tabella()));
    const qint32 numero = core::values::cLng(core::values::Val(core::db::text(ultimo)) + 1);
    if (numero > 9999)
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    const QString codice = codiceComune(numero);
    const QString regione = codiceRegione(archivio, comune.codprov);
    core::exec(archivio, inserimento(),
               {codice, comune.descomu.trimmed(), comune.codprov, comune.codavpo, comune.codcomx,
                comune.codista, regione});
    unita.commit();
    return codice;
}

Modifica modifica(core::Archivio &archivio, const Comune &comune, const Comune &caricato)
{
    core::UnitaDiLavoro unita(archivio, {core::columns::Comuni});
    const QString codice = comune.codcomu.trimmed();
    const auto attuale = primaRiga(archivio, codice);
    if (!attuale)
        return Modifica::Mancante;
    if (attuale->second != caricato)
        return Modifica::Cambiata;
    const QVariant riga = attuale->first;
    const QString regione = codiceRegione(archivio, comune.codprov);
    core::exec(archivio,
               QStringLiteral("UPDATE %1 SET [codcomu] = ?, [descomu] = ?, [codprov] = ?, "
                              "[codista] = ?, [codavpo] = ?, [codcomx] = ?, [codregi] = ? "
                              "WHERE rowid = ?")
                   .arg(tabella()),
               {codice, comune.descomu.trimmed(), comune.codprov, comune.codista, comune.codavpo,
                comune.codcomx, regione, riga});
    unita.commit();
    return Modifica::Fatta;
}

void sostituisci(const core::db::Connection &database, const QList<Voce> &voci)
{
    core::db::Transaction transazione(database);
    core::db::exec(database, QStringLiteral("DELETE FROM %1").arg(tabella()));
    const QString inserisci = inserimento();
    int numero = 0;
    for (const Voce &v : voci) {
        ++numero;
        core::db::exec(database, inserisci,
                       {codiceComune(numero), v.descomu, v.codprov, v.codavpo, v.codcomx, v.codista,
                        v.codregi});
    }
    transazione.commit();
}

} // namespace tabellaComuni
} // namespace declaration

#include "pages/common/salvataggio.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/globals.h"
#include "core/values.h"
#include "platform/ui.h"

#include <QDateTime>
#include <QSqlQuery>

namespace pages {
namespace {

bool frontespizio(const QString &tabella)
{
    return tabella.compare(core::TabelleDB().value(core::columns::Frontespizio),
                           Qt::CaseInsensitive) == 0;
}

QString testoDataOra(const QDateTime &moment)
{
    // As a date-time reads when turned into text: the time is left out at midnight.
    if (moment.time() == QTime(0, 0))
        return core::values::shortDate(moment.date());
    return core::values::shortDate(moment.date()) + ' ' +
           moment.time().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString tabellaDaTabelleDB(const QString &tabella)
{
    const QStringList &nomi = core::TabelleDB();
    for (int i = 0; i < nomi.size(); ++i)
        if (nomi.at(i).compare(tabella, Qt::CaseInsensitive) == 0)
            return core::columns::declarationTable(i);
    throw core::errors::AppError(core::errors::TableNotFound,
                                 QStringLiteral("Tabella sconosciuta: ") + tabella);
}

bool leggiCreazione(std::array<QString, 2> &valori, const QString &tabella, qint32 chiave,
                    int modulo)
{
    const QString nome = tabellaDaTabelleDB(tabella);
    QString sql = QStringLiteral("SELECT [Creaz], [dataVariaz] FROM [") + nome
                  + QStringLiteral("] WHERE [Key770] = ?");
    QVariantList args{chiave};
    if (modulo >= 1) {
        sql += QStringLiteral(" AND [Modulo] = ?");
        args << modulo;
    }
    if (!frontespizio(tabella))
        sql += QStringLiteral(" ORDER BY [Modulo]");
    QSqlQuery query = core::db::exec(core::cnArchivio(), sql, args);
    if (query.next()) {
        valori[0] = core::db::text(query.value(0)).trimmed();
        valori[1].clear();
        if (const auto moment = core::values::dateTimeFromStored(query.value(1)))
            valori[1] = testoDataOra(*moment);
    }
    query.finish();
    if (valori[0].isEmpty())
        valori[0] = QStringLiteral("A");
    return true;
}

bool confermaModifica(qint32 chiave, int modulo, const QString &tabella)
{
    if (platform::msgBox(
            QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                           "generato manualmente.\r\nVuoi confermare la sua modifica?"),
            platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
        platform::vbYes)
        return false;
    std::array<QString, 2> valori;
    leggiCreazione(valori, tabella, chiave, modulo);
    QString messaggio;
    if (valori[0] == QLatin1String("A"))
        messaggio = QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente");
    else if (valori[0] == QLatin1String("M"))
        messaggio = QStringLiteral("Stai memorizzando su di un 770 modificato manualmente");
    const bool data = core::values::isDate(valori[1].section(' ', 0, 0));
    if (!data)
        messaggio += QStringLiteral(" per la prima volta");
    messaggio += data ? QStringLiteral(" in data ") + valori[1]
                      : QStringLiteral(" in data non disponibile");
    return platform::msgBox(messaggio + QStringLiteral("\r\nVuoi continuare?"),
                            platform::vbYesNo + platform::vbQuestion +
                                platform::vbDefaultButton2) == platform::vbYes;
}

bool segnaModifica(qint32 chiave, const QString &tabella, int modulo)
{
    const QString nome = tabellaDaTabelleDB(tabella);
    QString sql = QStringLiteral("UPDATE [") + nome
                  + QStringLiteral("] SET [Creaz] = ?, [dataVariaz] = ? WHERE [Key770] = ?");
    QVariantList args{QStringLiteral("M"),
                      core::values::storedDateTime(QDateTime::currentDateTime()), chiave};
    if (!frontespizio(tabella)) {
        if (modulo == 0) {
            platform::msgBox(QStringLiteral("Attenzione! Trovato Modulo = 0! Aggiornamento "
                                            "manuale non possibile."),
                             platform::vbInformation);
            return false;
        }
        sql += QStringLiteral(" AND [Modulo] = ?");
        args << modulo;
    }
    core::db::exec(core::cnArchivio(), sql, args);
    return true;
}

} // namespace pages

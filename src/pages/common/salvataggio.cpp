#include "pages/common/salvataggio.h"

#include "core/columns.h"
#include "core/dbvalues.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/storage/archiviopagine.h"
#include "platform/ui.h"

#include <QDateTime>

namespace pages {
namespace {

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

bool leggiCreazione(const core::Archivio &archivio, std::array<QString, 2> &valori,
                    const QString &tabella, qint32 chiave, int modulo)
{
    const QStringList &audit = core::columns::audit();
    if (const std::optional<QVariantMap> riga = declaration::pagine::leggiRiga(
            archivio, tabellaDaTabelleDB(tabella), audit, chiave, modulo)) {
        valori[0] = core::db::text(riga->value(audit.at(0))).trimmed();
        valori[1].clear();
        if (const auto moment = core::values::dateTimeFromStored(riga->value(audit.at(1))))
            valori[1] = testoDataOra(*moment);
    }
    if (valori[0].isEmpty())
        valori[0] = QStringLiteral("A");
    return true;
}

bool confermaModifica(const core::Archivio &archivio, qint32 chiave, int modulo,
                      const QString &tabella)
{
    if (platform::msgBox(
            QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                           "generato manualmente.\r\nVuoi confermare la sua modifica?"),
            platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
        platform::vbYes)
        return false;
    std::array<QString, 2> valori;
    leggiCreazione(archivio, valori, tabella, chiave, modulo);
    QString messaggio;
    if (valori[0] == QLatin1String("A"))
        messaggio = QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente");
    else if (valori[0] == QLatin1String("M"))
        messaggio = QStringLiteral("Stai memorizzando su di un 770 modificato manualmente");
    const bool data = core::values::isDate(valori[1].section(' ', 0, 0));
    if (!data)
        messaggio += QStringLiteral(" per la prima volta");
    messaggio +=
        data ? QStringLiteral(" in data ") + valori[1] : QStringLiteral(" in data non disponibile");
    return platform::msgBox(messaggio + QStringLiteral("\r\nVuoi continuare?"),
                            platform::vbYesNo + platform::vbQuestion +
                                platform::vbDefaultButton2) == platform::vbYes;
}

} // namespace pages

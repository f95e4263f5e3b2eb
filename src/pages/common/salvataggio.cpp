/*
 * Asks for confirmation before a hand save over a declaration row, and tells the user how that row
 * was made and when it last changed. Both confermaModifica overloads go through chiediConferma.
 * Only after a Yes to the first question does chiediConferma call back for the creation mark and
 * change time. One overload reads these from the archive through leggiCreazione; the other takes
 * them from a row already read. creazioneDi turns a row into the two texts, with "A" as the
 * default mark.
 */
#include "pages/common/salvataggio.h"

#include "core/columns.h"
#include "core/dbvalues.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/storage/archiviopagine.h"
#include "platform/ui.h"

#include <QDateTime>

#include <functional>

namespace pages {
namespace {

// A midnight value gives the short date alone; 14:05 gives the short date followed by " 14:05:00".
QString testoDataOra(const QDateTime &moment)
{
    // As a date-time reads when turned into text: the time is left out at midnight.
    if (moment.time() == QTime(0, 0))
        return core::values::shortDate(moment.date());
    return core::values::shortDate(moment.date()) + ' ' +
           moment.time().toString(QStringLiteral("HH:mm:ss"));
}

// Fills `valori` as leggiCreazione does from `riga`, the row read with its audit columns in
// capitals; none when there is no row.
void creazioneDi(const std::optional<QVariantMap> &riga, std::array<QString, 2> &valori)
{
    // The first two audit columns are looked up upper-cased, since the row's keys are in capitals.
    const QStringList &audit = core::columns::audit();
    if (riga) {
        valori[0] = core::db::text(riga->value(audit.at(0).toUpper())).trimmed();
        // Clearing first means a Null or unreadable time leaves an empty text, not an earlier one.
        valori[1].clear();
        if (const auto moment =
                core::values::dateTimeFromStored(riga->value(audit.at(1).toUpper())))
            valori[1] = testoDataOra(*moment);
    }
    // An empty mark, whether from no row or a blank or Null cell, becomes "A".
    if (valori[0].isEmpty())
        valori[0] = QStringLiteral("A");
}

// The two questions; `creazione` fills the stamp told by the second, after a Yes to the first.
bool chiediConferma(const std::function<void(std::array<QString, 2> &)> &creazione)
{
    // The default button is No, so pressing Enter refuses.
    if (platform::msgBox(
            QStringLiteral("Stai memorizzando un 770 importato automaticamente o "
                           "generato manualmente.\r\nVuoi confermare la sua modifica?"),
            platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
        platform::vbYes)
        return false;
    std::array<QString, 2> valori;
    creazione(valori);
    QString messaggio;
    // A mark other than "A" or "M" leaves the message empty before the date part.
    if (valori[0] == QLatin1String("A"))
        messaggio = QStringLiteral("Stai memorizzando su di un 770 calcolato automaticamente");
    else if (valori[0] == QLatin1String("M"))
        messaggio = QStringLiteral("Stai memorizzando su di un 770 modificato manualmente");
    // Only the text before the first space is checked as a date. An empty time fails that check,
    // so the message says "per la prima volta" and "in data non disponibile".
    const bool data = core::values::isDate(valori[1].section(' ', 0, 0));
    if (!data)
        messaggio += QStringLiteral(" per la prima volta");
    messaggio +=
        data ? QStringLiteral(" in data ") + valori[1] : QStringLiteral(" in data non disponibile");
    return platform::msgBox(messaggio + QStringLiteral("\r\nVuoi continuare?"),
                            platform::vbYesNo + platform::vbQuestion +
                                platform::vbDefaultButton2) == platform::vbYes;
}

} // namespace

// The name's case-insensitive position in TabelleDB picks the declaration table at the same index.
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
    QStringList audit;
    for (const QString &colonna : core::columns::audit())
        audit << colonna.toUpper();
    creazioneDi(declaration::pagine::leggiRiga(archivio, tabellaDaTabelleDB(tabella), audit, chiave,
                                               modulo),
                valori);
    return true;
}

bool confermaModifica(const core::Archivio &archivio, qint32 chiave, int modulo,
                      const QString &tabella)
{
    return chiediConferma([&](std::array<QString, 2> &valori) {
        leggiCreazione(archivio, valori, tabella, chiave, modulo);
    });
}

bool confermaModifica(const std::optional<QVariantMap> &riga)
{
    return chiediConferma([&](std::array<QString, 2> &valori) { creazioneDi(riga, valori); });
}

} // namespace pages

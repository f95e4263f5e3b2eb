#include "services/messaggio.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "platform/transfer.h"
#include "platform/ui.h"
#include "services/servizi.h"
#include "services/sito.h"

#include <QFile>
#include <QTextStream>

namespace services {
namespace {

QString fileLocale()
{
    return core::fileProgramma(QStringLiteral("MESSAGGIO.txt"));
}

std::optional<int> numero(const QString &line)
{
    const double value = core::values::Val(line);
    if (value < 0 || value > 32767)
        return std::nullopt;
    return int(value);
}

} // namespace

Messaggio leggiMessaggio()
{
    Messaggio m;
    try {
        QSqlQuery row = core::db::exec(core::cnArchivio(),
                                       "SELECT [idMsg], [nrVedi], [nrVisto], [Testo] FROM [" +
                                           core::columns::MsgCircolari + "] WHERE [myKey] = ?",
                                       {1});
        if (row.next()) {
            m.id = int(core::db::number(row.value(0)));
            m.nrVedi = int(core::db::number(row.value(1)));
            m.nrVisto = int(core::db::number(row.value(2)));
            m.testo = core::db::text(row.value(3));
            m.presente = true;
        }
    } catch (const std::exception &error) {
        // No message is shown when the row cannot be read.
        core::errors::registraFallimento(core::errors::lcSito(),
                                         QStringLiteral("reading the circular message"), error);
    }
    return m;
}

bool salvaMessaggio(int id, int nrVedi, const QString &testo, bool soloVisto)
{
    try {
        QSqlQuery query =
            soloVisto ? core::db::exec(core::cnArchivio(),
                                       "UPDATE [" + core::columns::MsgCircolari +
                                           "] SET [nrVisto] = COALESCE([nrVisto], 0) + 1 "
                                           "WHERE [myKey] = 1")
                      : core::db::exec(core::cnArchivio(),
                                       "UPDATE [" + core::columns::MsgCircolari +
                                           "] SET [idMsg] = ?, [nrVedi] = ?, [nrVisto] = 0, "
                                           "[Testo] = ? WHERE [myKey] = 1",
                                       {id, nrVedi, testo});
        return query.numRowsAffected() > 0;
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcSito(),
                                         QStringLiteral("saving the circular message"), error);
        return false;
    }
}

std::optional<MessaggioSito> leggiFileMessaggio(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QTextStream in(&file);
    QStringList lines;
    while (lines.size() < 3 && !in.atEnd())
        lines << in.readLine();
    if (lines.size() < 3)
        return std::nullopt;
    const auto id = numero(lines.at(0));
    const auto nrVedi = numero(lines.at(1));
    if (!id || !nrVedi)
        return std::nullopt;
    return MessaggioSito{*id, *nrVedi, lines.at(2).trimmed()};
}

void scaricaMessaggio()
{
    const Messaggio stored = leggiMessaggio();
    if (!sito().web.isEmpty())
        DownloadFile(platform::joinUrl(sito().web, {QStringLiteral("UPLOAD/770_MC/MESSAGGIO.txt")}),
                     fileLocale());
    // A damaged file on the site is passed over: the main window loads all the same.
    const std::optional<MessaggioSito> nuovo = leggiFileMessaggio(fileLocale());
    if (nuovo && nuovo->id > stored.id)
        salvaMessaggio(nuovo->id, nuovo->nrVedi, nuovo->testo, false);
}

void mostraMessaggio()
{
    const Messaggio m = leggiMessaggio();
    if (m.presente && m.nrVedi > m.nrVisto) {
        salvaMessaggio(m.id, m.nrVedi, m.testo, true);
        platform::msgBox(m.testo, platform::vbInformation);
    }
}

} // namespace services

#include "declaration/storage/periodiarchivio.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/statements_sql.h"
#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/storage/lookups.h"
#include "declaration/common/scritturaannidata.h"
#include "platform/ui.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace declaration::checks {
namespace {

// The period cells of a prospetto's lines, in line order.
QStringList celleDelPeriodo(int prospetto)
{
    QStringList celle;
    for (int line = core::columns::firstLine(prospetto); line <= core::columns::lastLine(prospetto);
         ++line)
        celle << core::columns::cell(core::columns::letters(prospetto), line, 1);
    return celle;
}

// Whether the six digits "mmyyyy" of `cifre` are a month and a year, which stay as they are.
bool meseEAnno(qint64 cifre)
{
    const qint64 mese = cifre / 10000;
    return mese >= 1 && mese <= 12 && cifre % 10000 != 0;
}

// What a stored period becomes: the same text when it needs no repair.
QString periodoRiparato(const QString &stored)
{
    // Six plain digits of a month and a year, nearly every stored period, need nothing.
    if (stored.size() == 6)
        if (const std::optional<qint64> cifre = core::values::digitsValue(stored))
            if (meseEAnno(*cifre))
                return stored;
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return stored;
    // A box typed only in part holds "_" in place of the missing digits.
    const QString candidate = periodoSeiCifre(QString(trimmed).replace('_', '0'));
    // Six digits: the telematic record has room for exactly six, and a shorter period would
    // shift every later field of it.
    return periodoValido(candidate) ? candidate : QStringLiteral(""); // an empty text, not Null
}

// Whether a stored text is one that periodoRiparato keeps as it is, blank or six plain digits of
// a month and a year, read from its bytes: nearly every box of an archive, which need not become
// a string.
bool periodoIntatto(std::optional<QByteArrayView> testo)
{
    if (!testo)
        return false;
    if (std::all_of(testo->begin(), testo->end(), [](char c) {
            return c == ' ' || (c >= '\t' && c <= '\r'); // what trimming takes away
        }))
        return true;
    if (testo->size() != 6)
        return false;
    qint64 cifre = 0;
    for (const char c : *testo) {
        if (c < '0' || c > '9')
            return false;
        cifre = cifre * 10 + (c - '0');
    }
    return meseEAnno(cifre);
}

bool correggiPeriodi(core::Archivio &archivio, int prospetto)
{
    const QString tabella = core::columns::declarationTable(prospetto);
    const QStringList celle = celleDelPeriodo(prospetto);
    // The boxes that may need a repair, in row and line order; the others hold six digits of a
    // month and a year, which stay as they are.
    struct Periodo
    {
        qint64 rowid;
        int cella;
        QVariant stored;
    };
    const auto leggiPeriodi = [&] {
        QList<Periodo> periodi;
        QStringList elenco;
        for (const QString &cella : celle)
            elenco << '[' + cella + ']';
        // Every module of the archive: read through SQLite's own interface, which costs a
        // fraction of Qt SQL's for each row.
        core::db::Reader query = core::db::Statements(archivio).bind(
            QStringLiteral("SELECT rowid, ") + elenco.join(", ") + QStringLiteral(" FROM [") +
            tabella + QStringLiteral("] ORDER BY [Key770], [Modulo], rowid"));
        while (query.next()) {
            const qint64 rowid = query.value(0).toLongLong();
            for (int i = 0; i < celle.size(); ++i)
                if (!periodoIntatto(query.rawText(i + 1)))
                    periodi.append({rowid, i, query.value(i + 1)});
        }
        return periodi;
    };
    // Boxes that all hold a period as it should be need nothing written, and no write lock.
    const VersioneArchivio letta = versioneArchivio(archivio);
    QList<Periodo> periodi = leggiPeriodi();
    if (periodi.isEmpty())
        return true;
    // Read again inside the unit of work that repairs them when another workstation saved
    // since, so that a box it saved meanwhile is not overwritten with its repair.
    ScritturaAnnidata scrittura(archivio, {tabella}, QStringLiteral("correggi_periodi"));
    if (versioneArchivio(archivio) != letta)
        periodi = leggiPeriodi();

    // A Null box stops the repair, and the rows repaired before it keep their repair; a write
    // that fails leaves the whole repair undone (the unit of work rolls back as it goes).
    bool completo = true;
    for (const Periodo &periodo : std::as_const(periodi)) {
        const QVariant &stored = periodo.stored;
        if (stored.isNull()) {
            completo = false; // a Null box cannot be read as a period
            break;
        }
        const QString repaired = periodoRiparato(stored.toString());
        if (repaired != stored.toString())
            core::exec(archivio,
                       QStringLiteral("UPDATE [") + tabella + QStringLiteral("] SET [") +
                           celle.at(periodo.cella) + QStringLiteral("] = ? WHERE rowid = ?"),
                       {repaired, periodo.rowid});
    }
    scrittura.commit();
    return completo;
}

// One term per line: a payment date that is not blank with an amount paid of exactly 0.
QString condizioneImportoZero(int prospetto)
{
    QStringList termini;
    const QString prefisso = core::columns::letters(prospetto);
    for (int line = core::columns::firstLine(prospetto); line <= core::columns::lastLine(prospetto);
         ++line)
        termini << QStringLiteral("(LENGTH(TRIM([%1])) > 0 AND [%2] = 0)")
                       .arg(core::columns::cell(prefisso, line, 14),
                            core::columns::cell(prefisso, line, 7));
    return termini.join(QStringLiteral(" OR "));
}

} // namespace

bool controllaDateVersamenti(const core::Archivio &archivio, const Domande &domande)
{
    struct Quadro
    {
        int prospetto;
        const char *nome;
    };
    const Quadro quadri[] = {{core::columns::ProspettoSTErario, "ST ERARIO"},
                             {core::columns::ProspettoSTRegioni, "ST REGIONI"},
                             {core::columns::ProspettoSV, "SV COMUNI"}};
    try {
        for (const Quadro &quadro : quadri) {
            QList<qint32> chiavi;
            {
                core::db::Reader query =
                    core::exec(archivio, QStringLiteral("SELECT [Key770] FROM [") +
                                             core::columns::declarationTable(quadro.prospetto) +
                                             QStringLiteral("] WHERE ") +
                                             condizioneImportoZero(quadro.prospetto) +
                                             QStringLiteral(" ORDER BY [Key770], [Modulo]"));
                while (query.next())
                    chiavi << qint32(query.value(0).toLongLong());
            }
            // One message per module: the user finds each one to correct.
            for (qint32 chiave : std::as_const(chiavi))
                domande.avvisa(QStringLiteral("Attenzione! Nel quadro ") +
                                   QLatin1String(quadro.nome) +
                                   QStringLiteral(", per il 770 del sostituto d'imposta ") +
                                   declaration::denominazioneDitta(archivio, chiave) +
                                   QStringLiteral(" sono state trovate delle date di "
                                                  "versamento con importo pari a zero!\r\n"
                                                  "Correggere gli errori prima di elaborare e "
                                                  "trasmettere il relativo file telematico!"),
                               platform::vbInformation);
        }
        return true;
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("controllaDateVersamenti"), error);
        return false;
    }
}

bool correggiPeriodiSTErario(core::Archivio &archivio)
{
    return correggiPeriodi(archivio, core::columns::ProspettoSTErario);
}

bool correggiPeriodiSTRegioni(core::Archivio &archivio)
{
    return correggiPeriodi(archivio, core::columns::ProspettoSTRegioni);
}

bool correggiPeriodiSV(core::Archivio &archivio)
{
    return correggiPeriodi(archivio, core::columns::ProspettoSV);
}

} // namespace declaration::checks

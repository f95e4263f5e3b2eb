/*
 * Repairs and checks the period and payment cells of the ST Erario, ST Regioni and SV declaration
 * tables in the main archive. correggiPeriodi reads every row's period cells first. Then, inside a
 * savepoint, it rewrites each stored period that periodoRiparato changes: short numbers are padded
 * to six digits by periodoSeiCifre, and periods that periodoValido refuses become empty text. The
 * three correggiPeriodi* entry points each run it for one prospetto. controllaDateVersamenti
 * builds a condition over all lines of the same three prospetti and warns once for each matching
 * row. Exceptions are caught and returned as false.
 */
#include "checks/controlloperiodi.h"

#include "platform/ui.h"
#include "register/lookups.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/common/values.h"
#include "shell/database.h"

#include <QList>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace checks {
namespace {

// The period cells of a prospetto's lines, in line order.
QStringList celleDelPeriodo(int prospetto)
{
    QStringList celle;
    for (int line = columns::firstLine(prospetto); line <= columns::lastLine(prospetto); ++line)
        celle << columns::cell(columns::letters(prospetto), line, 1);
    return celle;
}

// What a stored period becomes: the same text when it needs no repair.
QString periodoRiparato(const QString &stored)
{
    // A blank or empty period is returned exactly as stored, so the caller's comparison finds no
    // change and writes nothing for it.
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        return stored;
    // A box typed only in part holds "_" in place of the missing digits.
    const QString candidate = periodoSeiCifre(QString(trimmed).replace('_', '0'));
    // Six digits: the telematic record has room for exactly six, and a shorter period would
    // shift every later field of it.
    return periodoValido(candidate) ? candidate : QStringLiteral(""); // an empty text, not Null
}

bool correggiPeriodi(int prospetto)
{
    const QString tabella = columns::declarationTable(prospetto);
    const QStringList celle = celleDelPeriodo(prospetto);
    try {
        struct Riga
        {
            qint64 rowid;
            QVariantList periodi;
        };
        // All rows are read and the query is closed, at the end of the inner block, before any
        // UPDATE runs on the same table.
        QList<Riga> righe;
        {
            QStringList elenco;
            for (const QString &cella : celle)
                elenco << '[' + cella + ']';
            // Ordering by declaration, module and rowid decides which rows are already repaired
            // when the repair stops at a Null box.
            QSqlQuery query = db::exec(shell::cnArchivio(),
                                       QStringLiteral("SELECT rowid, ") + elenco.join(", ") +
                                           QStringLiteral(" FROM [") + tabella +
                                           QStringLiteral("] ORDER BY [Key770], [Modulo], rowid"));
            while (query.next()) {
                Riga riga{query.value(0).toLongLong(), {}};
                for (int i = 0; i < celle.size(); ++i)
                    riga.periodi << query.value(i + 1);
                righe << riga;
            }
        }

        // The rows repaired before a failure keep their repair: what was written is kept.
        db::Savepoint scrittura(shell::cnArchivio(), QStringLiteral("correggi_periodi"));
        // Returns false at the first Null cell, so the cells and rows after it stay as they were,
        // while earlier updates remain.
        const auto ripara = [&] {
            for (const Riga &riga : std::as_const(righe)) {
                for (int i = 0; i < celle.size(); ++i) {
                    const QVariant &stored = riga.periodi.at(i);
                    if (stored.isNull())
                        return false; // a Null box cannot be read as a period
                    const QString repaired = periodoRiparato(stored.toString());
                    // Only changed cells are written: a stored "012024" returns unchanged from
                    // periodoSeiCifre and causes no UPDATE.
                    if (repaired != stored.toString())
                        db::exec(shell::cnArchivio(),
                                 QStringLiteral("UPDATE [") + tabella + QStringLiteral("] SET [") +
                                     celle.at(i) + QStringLiteral("] = ? WHERE rowid = ?"),
                                 {repaired, riga.rowid});
                }
            }
            return true;
        };
        bool completo = false;
        // An exception from an UPDATE ends the loop with completo still false, but still reaches
        // release below, so earlier writes are kept.
        try {
            completo = ripara();
        } catch (const std::exception &) {
        }
        // Reached both after success and after a caught write failure; only a failure of the read
        // or of release itself reaches the outer catch.
        scrittura.release();
        return completo;
    } catch (const std::exception &) {
        return false;
    }
}

// One term per line: a payment date that is not blank with an amount paid of exactly 0.
QString condizioneImportoZero(int prospetto)
{
    QStringList termini;
    const QString prefisso = columns::letters(prospetto);
    // The %1 cell (column 14) is the date and the %2 cell (column 7) the amount; a Null date or
    // amount makes its term NULL in SQL, so that line does not match. Two lines give "(...) OR
    // (...)".
    for (int line = columns::firstLine(prospetto); line <= columns::lastLine(prospetto); ++line)
        termini << QStringLiteral("(LENGTH(TRIM([%1])) > 0 AND [%2] = 0)")
                       .arg(columns::cell(prefisso, line, 14), columns::cell(prefisso, line, 7));
    return termini.join(QStringLiteral(" OR "));
}

} // namespace

QString periodoSeiCifre(const QString &periodo)
{
    static const QRegularExpression shortNumber(QStringLiteral("^\\d{1,5}$"));
    const QString trimmed = periodo.trimmed();
    // Only 1 to 5 digits are padded: "12024" becomes "012024". An empty text, six or more digits,
    // or any non-digit is returned trimmed but otherwise unchanged.
    return shortNumber.match(trimmed).hasMatch() ? trimmed.rightJustified(6, '0') : trimmed;
}

bool periodoValido(const QString &periodo)
{
    const auto period = values::periodFromMmyyyy(periodo);
    // True only when periodFromMmyyyy yields a period and its year is above 0.
    return period && period->year > 0;
}

// Returns true even after warnings were shown; false only when an exception stops the remaining
// prospetti.
bool controllaDateVersamenti()
{
    struct Quadro
    {
        int prospetto;
        const char *nome;
    };
    const Quadro quadri[] = {{columns::ProspettoSTErario, "ST ERARIO"},
                             {columns::ProspettoSTRegioni, "ST REGIONI"},
                             {columns::ProspettoSV, "SV COMUNI"}};
    try {
        for (const Quadro &quadro : quadri) {
            // The keys are collected and the query closed before any message box is shown.
            QList<qint32> chiavi;
            {
                QSqlQuery query = db::exec(shell::cnArchivio(),
                                           QStringLiteral("SELECT [Key770] FROM [") +
                                               columns::declarationTable(quadro.prospetto) +
                                               QStringLiteral("] WHERE ") +
                                               condizioneImportoZero(quadro.prospetto) +
                                               QStringLiteral(" ORDER BY [Key770], [Modulo]"));
                while (query.next())
                    chiavi << qint32(query.value(0).toLongLong());
            }
            // One message per module: the user finds each one to correct.
            for (qint32 chiave : std::as_const(chiavi))
                platform::msgBox(QStringLiteral("Attenzione! Nel quadro ") +
                                     QLatin1String(quadro.nome) +
                                     QStringLiteral(", per il 770 del sostituto d'imposta ") +
                                     registro::denominazioneDitta(chiave) +
                                     QStringLiteral(" sono state trovate delle date di "
                                                    "versamento con importo pari a zero!\r\n"
                                                    "Correggere gli errori prima di elaborare e "
                                                    "trasmettere il relativo file telematico!"),
                                 64);
        }
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool correggiPeriodiSTErario()
{
    // Each of the three wrappers runs the same repair for one prospetto and returns its result.
    return correggiPeriodi(columns::ProspettoSTErario);
}

bool correggiPeriodiSTRegioni()
{
    return correggiPeriodi(columns::ProspettoSTRegioni);
}

bool correggiPeriodiSV()
{
    return correggiPeriodi(columns::ProspettoSV);
}

} // namespace checks

/*
 * Brings the main archive's tables up to date at each start: it adds the audit and signature
 * columns an older file lacks, fills their empty cells, then runs a series of tidying checks and
 * sets TipoSostituto on the front page table. Every step goes through passo, which swallows a
 * std::exception, so one failing step still lets the following ones run. Every statement goes to
 * the connection cnArchivio returns. Columns are added before anything else, since the fills that
 * follow write into them.
 */
#include "shell/upgrade.h"

#include "checks/controlloperiodi.h"
#include "checks/moduli.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/database.h"
#include "shell/globals.h"
#include "shell/riparazione.h"

#include <QSqlQuery>

#include <functional>

namespace shell {
namespace {

// A step that fails costs nothing but its time: the next one runs.
void passo(const std::function<void()> &azione)
{
    try {
        azione();
    } catch (const std::exception &) {
    }
}

bool haColonna(const QString &tabella, const QString &colonna)
{
    QSqlQuery info = db::exec(cnArchivio(), QStringLiteral("PRAGMA table_info([%1])").arg(tabella));
    while (info.next())
        if (info.value(1).toString().compare(colonna, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds a column that an older file lacks; a column already there is left as it is.
void aggiungiColonna(const QString &tabella, const QString &colonna, const QString &tipo)
{
    passo([&] {
        // The check also runs inside passo, so a table that cannot be read is skipped together
        // with its column.
        if (!haColonna(tabella, colonna))
            db::exec(
                cnArchivio(),
                QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] %3").arg(tabella, colonna, tipo));
    });
}

void riempiVuoti(const QString &tabella, const QString &colonna, const QString &valore)
{
    passo([&] {
        // Cells that are NULL or hold only blanks get the value, which is bound as a parameter;
        // cells already filled keep theirs.
        db::exec(cnArchivio(),
                 QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [%2] IS NULL OR TRIM([%2]) = ''")
                     .arg(tabella, colonna),
                 {valore});
    });
}

void aggiungiAudit(const QString &tabella)
{
    aggiungiColonna(tabella, QStringLiteral("Creaz"), QStringLiteral("TEXT(1)"));
    // Example: a row whose Creaz is NULL ends up with Creaz = 'A'; dataVariaz is added but left
    // empty.
    riempiVuoti(tabella, QStringLiteral("Creaz"), QStringLiteral("A"));
    aggiungiColonna(tabella, QStringLiteral("dataVariaz"), QStringLiteral("DATETIME"));
}

void azzeraPerPersone(const QString &colonna)
{
    // Letter case plays no part in the comparison, as it never did for these codes.
    passo([&] {
        // Only rows whose Tipodit is P, in either case, get 0 in the column.
        db::exec(cnArchivio(),
                 QStringLiteral("UPDATE [%1] SET [%2] = 0 WHERE [Tipodit] = ? COLLATE NOCASE")
                     .arg(columns::Testa, colonna),
                 {QStringLiteral("P")});
    });
}

} // namespace

void aggiornaStruttura()
{
    // All the column additions come before the checks, so those run on tables that already have
    // the new columns.
    aggiungiAudit(columns::STErario);
    aggiungiAudit(columns::STRegioni);
    aggiungiAudit(columns::Testa);
    aggiungiAudit(columns::SVComuni);
    for (const char *firma : {"firmaIncaEstesa", "firmaConformEstesa"}) {
        aggiungiColonna(columns::Testa, QLatin1String(firma), QStringLiteral("TEXT(50)"));
        riempiVuoti(columns::Testa, QLatin1String(firma), QStringLiteral(" "));
    }
    aggiungiAudit(columns::SX);
    aggiungiAudit(columns::SY);

    passo([] { sostituisciNull(percorsoDatabase()); });
    // There is one passo for each quadro, from ProspettoSTErario through ProspettoSY inclusive, so
    // one quadro that fails does not stop the rest.
    for (int quadro = columns::ProspettoSTErario; quadro <= columns::ProspettoSY; ++quadro)
        passo([quadro] { checks::eliminaModuliVuoti(quadro, true); });
    passo([] { checks::rinumeraModuli(); });
    passo([] { checks::controllaDateVersamenti(); });
    // Three separate statements, each in its own passo.
    for (const char *colonna : {"Stato", "NaturaGiuridica", "Situazione"})
        azzeraPerPersone(QLatin1String(colonna));
    passo([] { checks::correggiPeriodiSTErario(); });
    passo([] { checks::correggiPeriodiSTRegioni(); });
    passo([] { checks::correggiPeriodiSV(); });
    // Runs last and sets the value on every row of the front page table, whatever it was before;
    // the function wraps itself in passo.
    impostaTipoSostituto();
}

void impostaTipoSostituto()
{
    passo([] {
        db::exec(cnArchivio(),
                 QStringLiteral("UPDATE [%1] SET [TipoSostituto] = 1").arg(columns::Testa));
    });
}

} // namespace shell

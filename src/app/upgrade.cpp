#include "app/upgrade.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/riparazione.h"
#include "declaration/controlloperiodi.h"
#include "declaration/moduli.h"
#include "platform/ui.h"

#include <QSqlQuery>

#include <functional>

namespace app {
namespace {

// Set when another workstation keeps the archive busy: every step would wait as long in vain,
// so the rest of the upgrade is left to the next start.
bool &archivioOccupato()
{
    static bool occupato = false;
    return occupato;
}

bool occupato(const std::exception &error)
{
    return core::errors::numberOf(error) == core::errors::CouldNotSaveLocked;
}

void rinvia(const std::exception &error)
{
    archivioOccupato() = true;
    core::errors::registraFallimento(
        core::errors::lcAvvio(),
        QStringLiteral("schema upgrade (skipped: another workstation is writing; it runs at the "
                       "next start)"),
        error);
}

// A step that fails costs nothing but its time: the next one runs, and the log names the step.
void passo(const QString &nome, const std::function<void()> &azione)
{
    if (archivioOccupato())
        return;
    core::errors::eseguiMostrando(azione, [&nome](const std::exception &error) {
        if (occupato(error))
            return rinvia(error);
        core::errors::registraFallimento(core::errors::lcAvvio(),
                                         QStringLiteral("schema upgrade: ") + nome, error);
    });
}

// Whether the archive can be written now; one bounded wait, where every step would wait again.
bool archivioLibero()
{
    try {
        core::db::exec(core::cnArchivio(), QStringLiteral("BEGIN IMMEDIATE"));
        core::db::exec(core::cnArchivio(), QStringLiteral("ROLLBACK"));
        return true;
    } catch (const std::exception &error) {
        if (!occupato(error))
            return true; // any other failure is met, and logged, by the steps themselves
        rinvia(error);
        return false;
    }
}

bool haColonna(const QString &tabella, const QString &colonna)
{
    QSqlQuery info =
        core::db::exec(core::cnArchivio(), QStringLiteral("PRAGMA table_info([%1])").arg(tabella));
    while (info.next())
        if (info.value(1).toString().compare(colonna, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds a column that an older file lacks; a column already there is left as it is.
void aggiungiColonna(const QString &tabella, const QString &colonna, const QString &tipo)
{
    passo(QStringLiteral("new column ") + tabella + '.' + colonna, [&] {
        if (!haColonna(tabella, colonna))
            core::db::exec(
                core::cnArchivio(),
                QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] %3").arg(tabella, colonna, tipo));
    });
}

void riempiVuoti(const QString &tabella, const QString &colonna, const QString &valore)
{
    passo(QStringLiteral("empty cells of ") + tabella + '.' + colonna, [&] {
        core::db::exec(
            core::cnArchivio(),
            QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [%2] IS NULL OR TRIM([%2]) = ''")
                .arg(tabella, colonna),
            {valore});
    });
}

void aggiungiAudit(const QString &tabella)
{
    aggiungiColonna(tabella, QStringLiteral("Creaz"), QStringLiteral("TEXT(1)"));
    riempiVuoti(tabella, QStringLiteral("Creaz"), QStringLiteral("A"));
    aggiungiColonna(tabella, QStringLiteral("dataVariaz"), QStringLiteral("DATETIME"));
}

void azzeraPerPersone(const QString &colonna)
{
    // Letter case plays no part in the comparison, as it never did for these codes.
    passo(colonna + QStringLiteral(" of persons"), [&] {
        core::db::exec(core::cnArchivio(),
                       QStringLiteral("UPDATE [%1] SET [%2] = 0 WHERE [Tipodit] = ? COLLATE NOCASE")
                           .arg(core::columns::Testa, colonna),
                       {QStringLiteral("P")});
    });
}

} // namespace

void aggiornaStruttura()
{
    archivioOccupato() = false;
    if (!archivioLibero())
        return;
    aggiungiAudit(core::columns::STErario);
    aggiungiAudit(core::columns::STRegioni);
    aggiungiAudit(core::columns::Testa);
    aggiungiAudit(core::columns::SVComuni);
    for (const char *firma : {"firmaIncaEstesa", "firmaConformEstesa"}) {
        aggiungiColonna(core::columns::Testa, QLatin1String(firma), QStringLiteral("TEXT(50)"));
        riempiVuoti(core::columns::Testa, QLatin1String(firma), QStringLiteral(" "));
    }
    aggiungiAudit(core::columns::SX);
    aggiungiAudit(core::columns::SY);

    passo(QStringLiteral("Null replacement"),
          [] { core::sostituisciNull(core::percorsoDatabase()); });
    for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
         ++quadro)
        passo(QStringLiteral("empty modules"), [quadro] {
            declaration::checks::eliminaModuliVuoti(core::archivioProgramma(), quadro,
                                                    declaration::Domande{platform::chiedi});
        });
    passo(QStringLiteral("module renumbering"),
          [] { declaration::checks::rinumeraModuli(core::archivioProgramma()); });
    passo(QStringLiteral("payment dates"), [] {
        declaration::checks::controllaDateVersamenti(core::archivioProgramma(),
                                                     declaration::Domande{platform::chiedi});
    });
    for (const char *colonna : {"Stato", "NaturaGiuridica", "Situazione"})
        azzeraPerPersone(QLatin1String(colonna));
    passo(QStringLiteral("periods of ST Erario"),
          [] { declaration::checks::correggiPeriodiSTErario(core::archivioProgramma()); });
    passo(QStringLiteral("periods of ST Regioni"),
          [] { declaration::checks::correggiPeriodiSTRegioni(core::archivioProgramma()); });
    passo(QStringLiteral("periods of SV"),
          [] { declaration::checks::correggiPeriodiSV(core::archivioProgramma()); });
    impostaTipoSostituto();
}

void impostaTipoSostituto()
{
    passo(QStringLiteral("withholding-agent type"), [] {
        core::db::exec(
            core::cnArchivio(),
            QStringLiteral("UPDATE [%1] SET [TipoSostituto] = 1").arg(core::columns::Testa));
    });
}

} // namespace app

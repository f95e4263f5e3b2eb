/*
 * Runs the start-up schema upgrade of the archive as a sequence of logged steps. inizia probes the
 * write lock once; when another writer holds it, m_rinviato is set and every later passo,
 * aggiungiColonna, riempiVuoti and daSolo call returns without acting. Each step runs through
 * errors::eseguiMostrando. A lock failure inside a step also sets m_rinviato, while other failures
 * are only logged and the next step runs. daSolo also requires the in-use mark to be held
 * exclusively, and takes it shared again afterwards.
 */
#include "core/aggiornamentoarchivio.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/errors.h"
#include "core/segnouso.h"

#include <QScopeGuard>

namespace core {
namespace {

bool occupato(const std::exception &error)
{
    return errors::numberOf(error) == errors::CouldNotSaveLocked;
}

} // namespace

AggiornamentoArchivio::AggiornamentoArchivio(Archivio &archivio)
    : m_archivio(archivio)
{
}

void AggiornamentoArchivio::rinvia(const std::exception &error)
{
    // Stays set for the rest of this object's use; only the next inizia clears it.
    m_rinviato = true;
    errors::registraFallimento(
        errors::lcAvvio(),
        QStringLiteral("schema upgrade (skipped: another workstation is writing; it runs at the "
                       "next start)"),
        error);
}

bool AggiornamentoArchivio::inizia()
{
    m_rinviato = false;
    try {
        // Beginning and at once rolling back only tests whether the write lock can be taken;
        // nothing is written.
        core::exec(m_archivio, QStringLiteral("BEGIN IMMEDIATE"));
        core::exec(m_archivio, QStringLiteral("ROLLBACK"));
        return true;
    } catch (const std::exception &error) {
        if (!occupato(error))
            return true; // any other failure is met, and logged, by the steps themselves
        rinvia(error);
        return false;
    }
}

void AggiornamentoArchivio::passo(const QString &nome, const std::function<void()> &azione)
{
    if (m_rinviato)
        return;
    errors::eseguiMostrando(azione, [&](const std::exception &error) {
        // A lock met in the middle of the upgrade stops all later steps, not just this one.
        if (occupato(error))
            return rinvia(error);
        errors::registraFallimento(errors::lcAvvio(), QStringLiteral("schema upgrade: ") + nome,
                                   error);
    });
}

bool AggiornamentoArchivio::haColonna(const QString &tabella, const QString &colonna)
{
    core::db::Reader info =
        core::exec(m_archivio, QStringLiteral("PRAGMA table_info([%1])").arg(tabella));
    while (info.next())
        if (info.value(1).toString().compare(colonna, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void AggiornamentoArchivio::aggiungiColonna(const QString &tabella, const QString &colonna,
                                            const QString &tipo)
{
    passo(QStringLiteral("new column ") + tabella + '.' + colonna, [&] {
        // Run at every start, so a column already present is skipped rather than added twice.
        if (haColonna(tabella, colonna))
            return;
        core::exec(
            m_archivio,
            QStringLiteral("ALTER TABLE [%1] ADD COLUMN [%2] %3").arg(tabella, colonna, tipo));
        // The cached text widths are forgotten because the table's columns changed.
        m_archivio.strutturaCambiata();
    });
}

void AggiornamentoArchivio::riempiVuoti(const QString &tabella, const QString &colonna,
                                        const QString &valore)
{
    passo(QStringLiteral("empty cells of ") + tabella + '.' + colonna, [&] {
        // A cell of only spaces counts as blank too; filled cells are never overwritten.
        core::exec(m_archivio,
                   QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [%2] IS NULL OR TRIM([%2]) = ''")
                       .arg(tabella, colonna),
                   {valore});
    });
}

bool AggiornamentoArchivio::daSolo(const std::function<void()> &riparazioni)
{
    if (m_rinviato)
        return false;
    SegnoUso *segno = m_archivio.segno();
    // With no mark at all the repairs run.
    if (segno && !segno->esclusivo()) {
        qCInfo(errors::lcAvvio,
               "schema upgrade: the repairs are left to a later start (another workstation has "
               "the archive open)");
        return false;
    }
    // Shared again however the repairs end: the mark is this instance's for its whole run.
    const auto condiviso = qScopeGuard([segno] {
        if (segno && !segno->condiviso())
            qCWarning(errors::lcAvvio, "schema upgrade: the archive's in-use mark was not "
                                       "taken again after the repairs");
    });
    riparazioni();
    return true;
}

} // namespace core

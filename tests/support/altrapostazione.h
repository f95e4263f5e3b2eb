#pragma once

#include "core/archivio_sql.h"
#include "core/sql.h"
#include "lib/programfolder.h"
#include "support/scripted_ui.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace testing {

// Whether another workstation could store a change in the archive at `percorso` now, without
// waiting: BEGIN IMMEDIATE, an INSERT and COMMIT on a connection of its own with no busy
// timeout. A reader's lock held here fails the COMMIT, a writer's the BEGIN.
inline bool altraPostazioneScrive(const QString &percorso)
{
    const QString nome = QStringLiteral("altra_postazione");
    bool scrive = false;
    {
        QSqlDatabase altra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome);
        altra.setDatabaseName(percorso);
        altra.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (altra.open()) {
            QSqlQuery q(altra);
            scrive = q.exec(QStringLiteral("BEGIN IMMEDIATE")) &&
                     q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [sonda_postazione] (x)")) &&
                     q.exec(QStringLiteral("INSERT INTO [sonda_postazione] VALUES (1)")) &&
                     q.exec(QStringLiteral("COMMIT"));
            if (!scrive)
                q.exec(QStringLiteral("ROLLBACK"));
        }
    }
    QSqlDatabase::removeDatabase(nome);
    return scrive;
}

// Another workstation on the archive the program has open: a connection of its own that waits
// for no lock, on which a test writes, or takes a lock, while the program is at some step.
class AltraPostazione
{
public:
    AltraPostazione()
    {
        m_db.open(testing::archivio().percorso(), {});
        m_db.setBusyTimeout(0);
    }
    AltraPostazione(const AltraPostazione &) = delete;
    AltraPostazione &operator=(const AltraPostazione &) = delete;

    // Runs one statement; a failure throws core::errors::DbError.
    void esegui(const QString &sql, const QVariantList &valori = {})
    {
        core::db::exec(m_db, sql, valori);
    }

private:
    core::db::Connection m_db;
};

// Whether another workstation could store a change now in the archive the program has open;
// with none open, a box holds nothing and the answer is yes.
inline bool altraPostazioneScriveNellArchivioAperto()
{
    const core::db::Connection &archivio = core::connection(testing::archivio());
    return !archivio.isOpen() || altraPostazioneScrive(archivio.databaseName());
}

// From now on, while each message or input box of `ui` waits for the user, another workstation
// tries to save in the archive the program has open; the texts of the boxes during which it
// could not go to `bloccati`, which a test expects empty.
inline void sondaAltraPostazione(ScriptedUi &ui, QStringList &bloccati)
{
    ui.duranteMessaggio = [&bloccati](const ScriptedUi::Message &m) {
        if (!altraPostazioneScriveNellArchivioAperto())
            bloccati << m.text;
    };
    ui.duranteInput = [&bloccati](const platform::InputBoxOptions &o) {
        if (!altraPostazioneScriveNellArchivioAperto())
            bloccati << o.prompt;
    };
}

} // namespace testing

#pragma once

#include "core/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace testing {

// Another workstation in the middle of a write to the archive at `percorso`: BEGIN IMMEDIATE on
// a connection of its own, held until this object goes. Meanwhile the program's connection waits
// `attesa` milliseconds for a lock before it gives up, so that a test does not wait five seconds.
class ArchivioTrattenuto
{
public:
    explicit ArchivioTrattenuto(const QString &percorso, int attesa = 200)
        : m_attesaPrima(core::attesaArchivio())
    {
        core::setAttesaArchivio(attesa);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nome());
        db.setDatabaseName(percorso);
        m_trattiene = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~ArchivioTrattenuto()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(nome(), false);
            if (m_trattiene)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(nome());
        core::setAttesaArchivio(m_attesaPrima);
    }
    ArchivioTrattenuto(const ArchivioTrattenuto &) = delete;
    ArchivioTrattenuto &operator=(const ArchivioTrattenuto &) = delete;

    // True once the lock is held.
    bool trattiene() const { return m_trattiene; }

private:
    static QString nome() { return QStringLiteral("archivio_trattenuto"); }

    int m_attesaPrima;
    bool m_trattiene = false;
};

} // namespace testing

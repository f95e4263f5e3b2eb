#pragma once

#include "core/archivio.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A program folder for one test: config.dat pointing at its own TelvaroDAT/ with a fresh empty
// TelvaroDB.mdb, Rap770.mdb, the settings file (with the access code below), the folders Salvo/
// and Aggiorna/, the report templates in REPORT/. open() opens the archive as the program's start
// does (the printouts' scratch archive: rapportiprova.h); the destructor closes it.
namespace testing {

class ProgramFolder
{
public:
    // The access code that the settings file holds.
    static inline const QString codiceAccesso = QStringLiteral("52790638");

    ProgramFolder();
    ~ProgramFolder();

    QString path() const;         // the program folder
    QString dataFolder() const;   // TelvaroDAT/ inside it
    QString databasePath() const; // TelvaroDAT/TelvaroDB.mdb
    QString file(const QString &name) const;
    // Writes one value of the settings file ("section/key").
    void setSetting(const QString &key, const QVariant &value);

    // Sets the program folder and opens the archive.
    void open();
    // The archive that open() opened (archivio() below).
    core::Archivio &archivio() const;
    void close();

private:
    QTemporaryDir m_dir;
};

// The archive of the test or tool process, as the program's start makes one: every program
// folder opens it on its own file, and the fixtures below write to it.
core::Archivio &archivio();

} // namespace testing

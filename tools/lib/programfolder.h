#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// A program folder for one test: config.dat pointing at its own TelvaroDAT/ with a fresh empty
// TelvaroDB.mdb, Rap770.mdb, the settings file (with the access code below), the folders Salvo/
// and Aggiorna/. open() opens both databases through the program's own start-up routines; the
// destructor closes them.
namespace testing {

class ProgramFolder
{
public:
    // The access code that the settings file holds.
    static inline const QString codiceAccesso = QStringLiteral("52790638");

    ProgramFolder();
    ~ProgramFolder();

    QString path() const;          // the program folder
    QString dataFolder() const;    // TelvaroDAT/ inside it
    QString databasePath() const;  // TelvaroDAT/TelvaroDB.mdb
    QString file(const QString &name) const;
    // Writes one value of the settings file ("section/key").
    void setSetting(const QString &key, const QVariant &value);

    // Sets the program folder and opens cnArchivio and cnStampe.
    void open();
    void close();

private:
    QTemporaryDir m_dir;
};

} // namespace testing

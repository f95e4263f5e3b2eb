#include "lib/programfolder.h"

#include "shell/codiceaccesso.h"
#include "shell/database.h"
#include "shell/globals.h"
#include "shell/schema.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace testing {

ProgramFolder::ProgramFolder()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("TelvaroDAT"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Salvo"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Aggiorna"));
    QFile config(file(QStringLiteral("config.dat")));
    if (config.open(QIODevice::WriteOnly))
        config.write(("  " + dataFolder() + "\r\n").toUtf8());
    QFile settings(file(QStringLiteral("impostazioni.ini")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[database]\npassword=test-password\n");
    settings.close();
    // A small work factor: every test builds a folder.
    shell::scriviCodiceAccesso(settings.fileName(), codiceAccesso, 100);
    schema::createEmptyDatabase(databasePath(), schema::Database::Main);
    schema::createEmptyDatabase(file(QStringLiteral("Rap770.mdb")), schema::Database::Report);
}

ProgramFolder::~ProgramFolder()
{
    close();
}

QString ProgramFolder::path() const
{
    return m_dir.path();
}

QString ProgramFolder::dataFolder() const
{
    return QDir(m_dir.path()).filePath(QStringLiteral("TelvaroDAT"));
}

QString ProgramFolder::databasePath() const
{
    return QDir(dataFolder()).filePath(QStringLiteral("TelvaroDB.mdb"));
}

QString ProgramFolder::file(const QString &name) const
{
    return QDir(m_dir.path()).filePath(name);
}

void ProgramFolder::setSetting(const QString &key, const QVariant &value)
{
    QSettings settings(file(QStringLiteral("impostazioni.ini")), QSettings::IniFormat);
    settings.setValue(key, value);
}

void ProgramFolder::open()
{
    shell::setPercorsoProgramma(path());
    shell::apriDatabase();
    shell::copiaRapporti(file(QStringLiteral("Rap770.mdb")), file(QStringLiteral("Rap770stampe.mdb")));
    shell::apriDatabaseStampe();
}

void ProgramFolder::close()
{
    shell::chiudiDatabaseStampe();
    shell::chiudiDatabase();
}

} // namespace testing

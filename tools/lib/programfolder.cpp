#include "lib/programfolder.h"

#include "core/codiceaccesso.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"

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
    core::scriviCodiceAccesso(settings.fileName(), codiceAccesso, 100);
    // The report templates, as the set-up installs them.
    QDir(m_dir.path()).mkpath(QStringLiteral("REPORT"));
    const QDir templates(QStringLiteral(":/resources/report"));
    for (const QString &name : templates.entryList(QDir::Files))
        QFile::copy(templates.filePath(name), QDir(file(QStringLiteral("REPORT"))).filePath(name));
    core::schema::createEmptyDatabase(databasePath(), core::schema::Database::Main);
    core::schema::createEmptyDatabase(file(QStringLiteral("Rap770.mdb")),
                                      core::schema::Database::Report);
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
    core::setPercorsoProgramma(path());
    core::apriDatabase();
    core::copiaRapporti(file(QStringLiteral("Rap770.mdb")),
                        file(QStringLiteral("Rap770stampe.mdb")));
    core::apriDatabaseStampe();
}

void ProgramFolder::close()
{
    core::chiudiDatabaseStampe();
    core::chiudiDatabase();
}

} // namespace testing

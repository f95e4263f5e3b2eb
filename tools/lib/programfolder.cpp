#include "lib/programfolder.h"

#include "core/archivio.h"
#include "core/codiceaccesso.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <stdexcept>

namespace testing {

namespace {

// Copies every file under from into to, keeping the folders.
void copiaCartella(const QString &from, const QString &to)
{
    const QDir source(from);
    QDir(to).mkpath(QStringLiteral("."));
    for (const QFileInfo &entry :
         source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copiaCartella(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

// The folder every ProgramFolder starts from, built once per process: creating the two archives
// from their SQL and hashing the access code cost far more than copying the files.
const QString &modello()
{
    static QTemporaryDir dir;
    static const bool built = [] {
        const QDir root(dir.path());
        for (const char *name : {"TelvaroDAT", "Salvo", "Aggiorna", "REPORT"})
            root.mkpath(QString::fromLatin1(name));
        const QString settingsFile = root.filePath(QStringLiteral("impostazioni.ini"));
        QFile settings(settingsFile);
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[database]\npassword=test-password\n");
        settings.close();
        // A small work factor: the hash is only there for the tests of the guarded commands.
        core::scriviCodiceAccesso(settingsFile, ProgramFolder::codiceAccesso, 100);
        // The report templates, as the set-up installs them.
        const QDir templates(QStringLiteral(":/resources/report"));
        for (const QString &name : templates.entryList(QDir::Files))
            QFile::copy(templates.filePath(name),
                        QDir(root.filePath(QStringLiteral("REPORT"))).filePath(name));
        core::schema::createEmptyDatabase(root.filePath(QStringLiteral("TelvaroDAT/TelvaroDB.mdb")),
                                          core::schema::Database::Main);
        core::schema::createEmptyDatabase(root.filePath(QStringLiteral("Rap770.mdb")),
                                          core::schema::Database::Report);
        return true;
    }();
    Q_UNUSED(built);
    static const QString path = dir.path();
    return path;
}

} // namespace

ProgramFolder::ProgramFolder()
{
    copiaCartella(modello(), m_dir.path());
    // config.dat names this folder's own data folder, so it is written per folder.
    QFile config(file(QStringLiteral("config.dat")));
    if (config.open(QIODevice::WriteOnly))
        config.write(("  " + dataFolder() + "\r\n").toUtf8());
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
    // The folder made its own archive: one that is missing is a fault of the caller, said at once.
    if (!core::apriDatabase(archivio(), [](const QString &) { return false; }))
        throw std::runtime_error("the program folder's archive is missing");
}

core::Archivio &ProgramFolder::archivio() const
{
    return testing::archivio();
}

core::Archivio &archivio()
{
    // Never destroyed: Qt SQL keeps its connections until the process ends.
    static core::Archivio *archivio = new core::Archivio;
    return *archivio;
}

void ProgramFolder::close()
{
    core::chiudiDatabase(archivio());
}

} // namespace testing

#include "core/globals.h"

#include "core/columns.h"

#include <QDir>

namespace core {
namespace {

struct State
{
    QString percorsoProgramma;
    QString rigaConfig;
    QString unitaArchivi;
    QString cartellaArchivi;
    QString versioneDB;
    bool schermoPiccolo = false;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

QString percorsoProgramma()
{
    return state().percorsoProgramma;
}

void setPercorsoProgramma(const QString &folder)
{
    state().percorsoProgramma = folder;
}

QString fileProgramma(const QString &name)
{
    return QDir(state().percorsoProgramma).filePath(name);
}

QString rigaConfig()
{
    return state().rigaConfig;
}

QString unitaArchivi()
{
    return state().unitaArchivi;
}

QString cartellaArchivi()
{
    return state().cartellaArchivi;
}

QString percorsoArchivi()
{
    return state().cartellaArchivi;
}

QString percorsoDatabase()
{
    return QDir(percorsoArchivi().trimmed()).filePath(QStringLiteral("TelvaroDB.mdb"));
}

void setConfigurazione(const QString &riga)
{
    State &s = state();
    s.rigaConfig = riga;
    // Linux has no drives: a line that begins with "/" is a folder without the drive field.
    if (riga.startsWith('/')) {
        s.unitaArchivi.clear();
        s.cartellaArchivi = riga.trimmed();
    } else {
        s.unitaArchivi = riga.left(2);
        s.cartellaArchivi = riga.mid(2).trimmed();
    }
}

const QStringList &TabelleDB()
{
    static const QStringList names = [] {
        QStringList upper;
        for (const QString &table : columns::declarationTables())
            upper << table.toUpper();
        return upper;
    }();
    return names;
}

QString versioneDB()
{
    return state().versioneDB;
}

void setVersioneDB(const QString &versione)
{
    state().versioneDB = versione;
}

QDate dataProgramma()
{
    return QDate(2017, 5, 22);
}

bool schermoPiccolo()
{
    return state().schermoPiccolo;
}

void setSchermoPiccolo(bool piccolo)
{
    state().schermoPiccolo = piccolo;
}

QString fileImpostazioni()
{
    return fileProgramma(QStringLiteral("impostazioni.ini"));
}

QString passwordDatabase()
{
    QSettings settings(fileImpostazioni(), QSettings::IniFormat);
    return settings.value(QStringLiteral("database/password")).toString();
}

} // namespace core

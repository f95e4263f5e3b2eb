#include "core/globals.h"

#include "core/columns.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <limits>
#include <unistd.h>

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

// Says `testo` once in this run of the program (a message box; on stderr for the tools), however
// often the settings are read again.
void avvisaUnaVolta(const QString &testo)
{
    static QSet<QString> detti;
    if (detti.contains(testo))
        return;
    detti.insert(testo);
    platform::msgBox(testo, platform::vbExclamation);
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
    return databaseNellaCartella(percorsoArchivi().trimmed());
}

QString databaseNellaCartella(const QString &cartella)
{
    return QDir(cartella).filePath(QStringLiteral("TelvaroDB.mdb"));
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

QStringList impostazioni(const QStringList &chiavi)
{
    return impostazioni(fileImpostazioni(), chiavi);
}

QStringList impostazioni(const QString &file, const QStringList &chiavi)
{
    // The file holds a handful of short values: one far larger is not the set-up's, and reading
    // it whole and using what is in it would hold up every start.
    constexpr qint64 kMaxFile = 64 * 1024;
    // A value is an address, a folder, a code or a hash: none needs more than a path does.
    constexpr qsizetype kMaxValore = 4096;
    QStringList valori(chiavi.size());
    const QFileInfo info(file);
    if (!info.exists())
        return valori;
    if (!info.isFile()) {
        avvisaUnaVolta(platform::testoNonRegolare(file));
        return valori;
    }
    if (info.size() > kMaxFile) {
        avvisaUnaVolta(QStringLiteral("Il file %1 supera %2 KB: le impostazioni non vengono "
                                      "lette.")
                           .arg(file)
                           .arg(kMaxFile / 1024));
        return valori;
    }
    const QSettings settings(file, QSettings::IniFormat);
    for (qsizetype i = 0; i < chiavi.size(); ++i) {
        const QString valore = settings.value(chiavi[i]).toString();
        if (valore.size() > kMaxValore)
            avvisaUnaVolta(QStringLiteral("In %1 il valore di %2 supera %3 caratteri: non viene "
                                          "usato.")
                               .arg(file, chiavi[i])
                               .arg(kMaxValore));
        else
            valori[i] = valore;
    }
    return valori;
}

QString impostazione(const QString &chiave)
{
    return impostazioni({chiave}).constFirst();
}

QString passwordDatabase()
{
    return impostazione(QStringLiteral("database/password"));
}

bool corsaFinita(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() ||
        pid == QCoreApplication::applicationPid())
        return false;
    // A process of that number, even another one, keeps what it may have made.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace core

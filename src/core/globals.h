#pragma once

#include <QDate>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

// Program-wide values: set at start-up (the paths again at every reopen of the
// main database) and otherwise only read.
namespace core {

// The program folder: the current directory at start.
QString percorsoProgramma();
void setPercorsoProgramma(const QString &folder);
// A file of the program folder.
QString fileProgramma(const QString &name);

// From config.dat (see database.h).
QString rigaConfig();
QString unitaArchivi();
QString cartellaArchivi();
QString percorsoArchivi();
QString percorsoDatabase();
// The main database of the data folder `cartella`: its TelvaroDB.mdb.
QString databaseNellaCartella(const QString &cartella);
void setConfigurazione(const QString &riga); // derives the values above from one line

// The six declaration tables of core::columns::declarationTables() in upper case, as the
// register, the editors and the reports name them (0 ST Erario .. 4 SY, 5 front page).
const QStringList &TabelleDB();

QString versioneDB();
void setVersioneDB(const QString &versione);
// The program date 22/05/2017: a constant of the program.
QDate dataProgramma();
bool schermoPiccolo();
void setSchermoPiccolo(bool piccolo);

// The settings file of the program folder, written by the set-up (impostazioni.ini).
QString fileImpostazioni();
// A value of the settings file ("section/key"); empty when missing, and, with a word said once,
// when the file or the value is too large to be one of ours.
QString impostazione(const QString &chiave);
// The values of `chiavi`, in their order, read from the file at once, with the same bounds.
QStringList impostazioni(const QStringList &chiavi);
// The same, read from `file`: a settings file that a tool was told of.
QStringList impostazioni(const QString &file, const QStringList &chiavi);
// The main database password (used where the archive leaves the machine); never shown or logged.
QString passwordDatabase();

// True when `pid`, read from the name of a leftover file or folder, is no running process and not
// this one: the leftover is then a dead run's, which a later run may remove.
bool corsaFinita(qint64 pid);

} // namespace core

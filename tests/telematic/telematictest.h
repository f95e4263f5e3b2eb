#pragma once

#include "core/archivio.h"
#include "core/database.h"
#include "core/db.h"
#include "core/globals.h"
#include "declaration/fornitura.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "platform/cp1252.h"

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QString>

// What the tests of the telematic records share: cells of a module, records of a file.
namespace telematictest {

inline void cella(core::Archivio &archivio, const QString &tabella, qint32 key, int modulo,
                  const QString &nome, const QVariant &valore)
{
    archivio.exec("UPDATE [" + tabella + "] SET [" + nome +
                      "] = ? WHERE [Key770] = ? AND [Modulo] = ?",
                  {valore, key, modulo});
}

inline void fornitore(core::Archivio &archivio, qint32 ide, const QString &tipo,
                      const QString &codFisc, const QString &firma, const QString &iscrizione)
{
    archivio.exec("INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato], "
                  "[FirmaIncaricato], [Numiscrizcaf]) VALUES (?, ?, ?, ?, ?)",
                  {ide, tipo, codFisc, firma, iscrizione});
}

inline QVariant testa(const core::Archivio &archivio, qint32 key, const QString &colonna)
{
    return archivio.scalar("SELECT [" + colonna + "] FROM [770Testa] WHERE [Key770] = ?", {key});
}

// The 1900-byte records of a file's bytes, as text.
inline QStringList records(const QByteArray &bytes)
{
    QStringList out;
    for (qsizetype i = 0; i < bytes.size(); i += declaration::supply::LunghezzaRecord)
        out << platform::cp1252::decode(bytes.mid(i, declaration::supply::LunghezzaRecord));
    return out;
}

// A slot as the file holds it: code and value of 16.
inline QString slot(const QString &codice, const QString &valore, bool destra = true)
{
    return codice + (destra ? valore.rightJustified(16) : valore.leftJustified(16));
}

// Whether another instance of the program could store a change in the archive now: a write that
// reaches the disk, which a reader's lock holds back as well as a writer's. `dichiarazioni`, when
// given, receives the number of declarations that the other instance sees.
inline bool altraIstanzaScrive(qint64 *dichiarazioni = nullptr)
{
    bool scrive = false;
    {
        QSqlDatabase altra = QSqlDatabase::addDatabase("QSQLITE", "altra_istanza");
        altra.setDatabaseName(core::percorsoDatabase());
        altra.setConnectOptions("QSQLITE_BUSY_TIMEOUT=100");
        QSqlQuery q(altra);
        scrive = altra.open() && q.exec("CREATE TABLE [sonda_altra_istanza] (x)")
                 && q.exec("DROP TABLE [sonda_altra_istanza]");
        if (dichiarazioni && q.exec("SELECT count(*) FROM [770Testa]") && q.next())
            *dichiarazioni = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase("altra_istanza");
    return scrive;
}

} // namespace telematictest

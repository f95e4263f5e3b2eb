#pragma once

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/globals.h"
#include "declaration/supply/fornitura.h"
#include "declaration/supply/tracciati.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "platform/cp1252.h"

#include <QByteArray>
#include <QList>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>

#include <vector>

// What the tests of the telematic records share: cells of a module, records of a file.
namespace telematictest {

// The slots of a D or I line as written: cell code and value (untrimmed), from position 90 up to
// the first slot whose code is blank.
struct Slot
{
    QString codice;
    QString valore;
};
inline QList<Slot> slotDi(const QString &riga)
{
    using namespace declaration::supply;
    QList<Slot> trovati;
    for (qsizetype i = LunghezzaTestataD; i + LunghezzaSlot <= LunghezzaRecord - 3;
         i += LunghezzaSlot) {
        const QString codice = riga.mid(i, LunghezzaCodice);
        if (codice.trimmed().isEmpty())
            break;
        trovati.append({codice, riga.mid(i + LunghezzaCodice, LunghezzaValore)});
    }
    return trovati;
}

inline void cella(core::Archivio &archivio, const QString &tabella, qint32 key, int modulo,
                  const QString &nome, const QVariant &valore)
{
    core::exec(archivio,
               "UPDATE [" + tabella + "] SET [" + nome +
                   "] = ? WHERE [Key770] = ? AND [Modulo] = ?",
               {valore, key, modulo});
}

inline void fornitore(core::Archivio &archivio, qint32 ide, const QString &tipo,
                      const QString &codFisc, const QString &firma, const QString &iscrizione)
{
    core::exec(archivio,
               "INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato], "
               "[FirmaIncaricato], [Numiscrizcaf]) VALUES (?, ?, ?, ?, ?)",
               {ide, tipo, codFisc, firma, iscrizione});
}

inline QVariant testa(const core::Archivio &archivio, qint32 key, const QString &colonna)
{
    return core::scalar(archivio, "SELECT [" + colonna + "] FROM [770Testa] WHERE [Key770] = ?",
                        {key});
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
    try {
        core::db::Connection altra;
        altra.openOrCreate(core::percorsoDatabase());
        altra.setBusyTimeout(100);
        core::db::exec(altra, "CREATE TABLE [sonda_altra_istanza] (x)");
        core::db::exec(altra, "DROP TABLE [sonda_altra_istanza]");
        scrive = true;
        if (dichiarazioni)
            *dichiarazioni =
                core::db::scalar(altra, "SELECT count(*) FROM [770Testa]").toLongLong();
    } catch (const core::errors::DbError &) {
    }
    return scrive;
}

// What an archive tells its listeners while this lives: each announcement's tables, and whether
// a transaction was still open on the archive then (what it announced was not yet committed).
class Ascolto
{
public:
    struct Annuncio
    {
        QStringList tabelle;
        bool inTransazione = false;
    };

    explicit Ascolto(core::Archivio &archivio)
    {
        m_connessione = QObject::connect(
            &archivio, &core::Archivio::cambiato, [this, &archivio](const QStringList &tabelle) {
                annunci.push_back(
                    {tabelle, sqlite3_get_autocommit(core::connection(archivio).handle()) == 0});
            });
    }
    ~Ascolto() { QObject::disconnect(m_connessione); }
    Ascolto(const Ascolto &) = delete;
    Ascolto &operator=(const Ascolto &) = delete;

    // Every table announced, once each, sorted.
    QStringList tabelle() const
    {
        QStringList tutte;
        for (const Annuncio &annuncio : annunci)
            for (const QString &tabella : annuncio.tabelle)
                if (!tutte.contains(tabella))
                    tutte << tabella;
        tutte.sort();
        return tutte;
    }
    bool tuttiDopoIlCommit() const
    {
        for (const Annuncio &annuncio : annunci)
            if (annuncio.inTransazione)
                return false;
        return true;
    }

    std::vector<Annuncio> annunci;

private:
    QMetaObject::Connection m_connessione;
};

} // namespace telematictest

#pragma once

#include "core/connection.h"
#include "core/sql.h"
#include "core/giornali.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct sqlite3;

namespace core {

class SegnoUso;

// A read-only look at the file `percorso` names (through a link, the file itself) before anything
// opens it or is made beside it: a regular file that begins as every SQLite file does. Throws the
// reason, in the program's words, when it is not.
void verificaFormatoArchivio(const QString &percorso);

// The main archive (TelvaroDB.mdb): made once by the program's start and passed down by
// reference to whatever reads or writes it. It owns the SQLite connection, whose statements are
// prepared once and kept, and the program's mark on the file; it says after each commit which
// tables changed, so that what shows them can read them again.
class Archivio : public QObject
{
    Q_OBJECT

public:
    explicit Archivio(QObject *parent = nullptr);
    ~Archivio() override;
    Archivio(const Archivio &) = delete;
    Archivio &operator=(const Archivio &) = delete;

    // Opens the archive at `percorso` and checks it (shape, damage, objects it does not ship, the
    // right to write); throws core::errors::AppError and leaves it closed on any failure, its
    // in-use mark released. The mark is held shared first (core::SegnoUso), then journals beside
    // it that are not its own are moved aside unapplied (core::scartaGiornaliEstranei). Shows
    // nothing. An archive already open is closed first.
    void apri(const QString &percorso);
    void chiudi();
    bool aperto() const;
    // Whether apri() would take the archive at `percorso`, looked at without changing anything,
    // neither the file nor its folder: a regular SQLite file with the tables of the main
    // database, that this user may write in a folder this user may write. Throws
    // core::errors::AppError (or DbError) with the reason when it would not.
    static void verifica(const QString &percorso);
    QString percorso() const;

    // The mark of this instance on the file; nullptr before the first open.
    SegnoUso *segno() const;
    // What the last opening moved aside: the caller tells the user.
    QList<GiornaleEstraneo> giornaliEstranei() const;

    // Whether a transaction is open on the connection (a caller's, for a write that nests).
    bool inTransazione() const;

    // The declared width of every text column of `tabella` ("TEXT(16)" -> 16), by the column's
    // name as the schema spells it; columns without a width are left out. Read from the file
    // once for each opening and kept: the schema changes only with an opening or an upgrade,
    // which tells strutturaCambiata(). Throws DbError when it cannot be read.
    QHash<QString, int> larghezzeTesto(const QString &tabella) const;
    // Forgets what larghezzeTesto() kept: whatever changes a table's columns calls it.
    void strutturaCambiata();

    // Tells the listeners that `tabelle` changed; UnitaDiLavoro calls it after its commit, as
    // must any other write that commits.
    void annuncia(const QStringList &tabelle);
    // The same, for a write that may have run inside a caller's transaction: at once when none
    // is open any more, else nothing (the transaction's owner tells after its commit).
    void annunciaSeConfermato(const QStringList &tabelle);

signals:
    // After a commit that changed `tabelle` (their names as the schema spells them).
    void cambiato(const QStringList &tabelle);

private:
    // The connection and the SQL on it are the storage layers' own (core/archivio_sql.h, which
    // no screen's library sees): a screen reaches the archive through their named operations.
    friend struct ChiaveSql;
    db::Connection m_connessione;
    QString m_percorso;
    std::unique_ptr<SegnoUso> m_segno;
    QList<GiornaleEstraneo> m_giornaliEstranei;
    mutable QHash<QString, QHash<QString, int>> m_larghezze; // by table name in capitals
};

// A unit of work: a guard and the writes it allows, all in one transaction that takes the write
// lock as it begins (BEGIN IMMEDIATE), so that what the guard read cannot change before the
// writes commit. Rolls back unless committed; after the commit the archive's listeners are told
// that `tabelle` changed.
class UnitaDiLavoro
{
public:
    UnitaDiLavoro(Archivio &archivio, const QStringList &tabelle);
    UnitaDiLavoro(const UnitaDiLavoro &) = delete;
    UnitaDiLavoro &operator=(const UnitaDiLavoro &) = delete;

    Archivio &archivio() const { return m_archivio; }
    void commit();

private:
    Archivio &m_archivio;
    QStringList m_tabelle;
    db::Transaction m_transazione;
};

} // namespace core

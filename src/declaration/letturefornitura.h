#pragma once

#include "core/reader.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Archivio;
}

// The statements of one supply run on the archive's connection, leased from its kept ones for the
// whole run and executed once per declaration, and the read of the list of firms to process. They
// are run and read through SQLite's own interface: Qt SQL describes every column of a result again
// at each execution and copies every row, which for the wide prospetto tables of thousands of
// declarations, or a list of thousands of rows, costs several times the reading itself. Live only
// while the run does (the connection must stay open).
namespace declaration::supply {

class LettureFornitura
{
public:
    explicit LettureFornitura(const core::Archivio &archivio);
    ~LettureFornitura();
    LettureFornitura(const LettureFornitura &) = delete;
    LettureFornitura &operator=(const LettureFornitura &) = delete;

    // Executes `sql` (from the program's own texts) with `values` bound as Reader::exec binds
    // them; throws core::errors::DbError. The previous result of the same statement ends here.
    core::db::Reader &exec(const QString &sql, const QVariantList &values = {},
                           const QVariantList *nullReplacements = nullptr);
    // Executes a statement that returns no rows (an UPDATE); returns the rows it changed.
    int execWrite(const QString &sql, const QVariantList &values = {},
                  const QVariantList *nullReplacements = nullptr);

private:
    const core::db::Connection &m_connection;
    // Leased from the archive's kept statements for the whole run, one per SQL text.
    std::map<QString, std::unique_ptr<core::db::Reader>> m_statements;
};

struct StatoFornitura;
// The run's statements on `archivio`, made on first use.
LettureFornitura &letture(const core::Archivio &archivio, StatoFornitura &stato);

// A read that follows the declarations of a supply run with one execution for the whole run: a
// read per declaration would pay again at each one what SQLite spends to start a statement and
// to hold the texts of a wide row. Column 0 of each row is the position in the run of the
// declaration that the row belongs to.
class RigheDellaCorsa
{
public:
    // `rifiutate`, when given, are the positions of the declarations left out of the run: the
    // rows of theirs that no builder took are passed over.
    explicit RigheDellaCorsa(core::db::Reader &lette, const QSet<qsizetype> *rifiutate = nullptr)
        : righe(lette)
        , m_rifiutate(rifiutate)
    {
    }

    core::db::Reader &righe;

    // Whether the row it stands on (reading one when it stands on none) belongs to the
    // declaration at `posizione`; the rows of a later declaration wait for it. Throws when a
    // row of an earlier one comes, which a read in the run's order never gives.
    bool riga(qsizetype posizione);
    // The row it stands on is taken: the next call reads on.
    void prendi() { m_inRiga = false; }

    // The places of the columns that record B reads, found at its first row.
    std::vector<int> indiciB;

private:
    const QSet<qsizetype> *m_rifiutate;
    bool m_inRiga = false;
    bool m_finita = false;
};

// The run-wide reads of the builders of a supply file.
struct LettureDellaCorsa
{
    QString chiavi; // the run's keys, as a JSON array
    std::optional<RigheDellaCorsa> testate;
    std::map<QString, std::optional<RigheDellaCorsa>> moduli; // by table; none without its index
    QSet<qsizetype> rifiutate; // positions of the declarations left out of the file
};
// The run-wide reads when `key770` is the declaration that the run is at (made on first use);
// nothing when a builder is called on its own.
LettureDellaCorsa *lettureDellaCorsa(qint32 key770, StatoFornitura &stato);

} // namespace declaration::supply

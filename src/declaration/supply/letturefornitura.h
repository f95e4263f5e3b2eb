#pragma once

#include "core/reader.h"
#include "core/statements_sql.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace core {
class Archivio;
}
namespace declaration::regole {
struct Regola;
}

// The reads of one supply run: the run's statements, and the reads that follow its declarations.
namespace declaration::supply {

struct StatoFornitura;
// The run's statements on `archivio`, made on first use.
const core::db::Statements &letture(const core::Archivio &archivio, StatoFornitura &stato);

// A read that follows the declarations of a supply run with one execution for the whole run: a
// read per declaration would pay again at each one what SQLite spends to start a statement and
// to hold the texts of a wide row. Column 0 of each row is the position in the run of the
// declaration that the row belongs to.
class RigheDellaCorsa
{
public:
    // `rifiutate`, when given, are the positions of the declarations left out of the run: the
    // rows of theirs that no builder took are passed over.
    explicit RigheDellaCorsa(core::db::Reader lette, const QSet<qsizetype> *rifiutate = nullptr)
        : righe(std::move(lette))
        , m_rifiutate(rifiutate)
    {
    }

    core::db::Reader righe;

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

// The short values that a run found its boxes' rules taking: a period, a day of payment, a tax
// code or a mark comes back declaration after declaration, and its rule, which looks at nothing
// but the value, takes it each time.
class GiudiziDellaCorsa
{
public:
    // The values remembered: the short ones (the long are names, each of its own declaration).
    static constexpr qsizetype Lunghezza = 16;

    // Whether `regola` took `testo` (of at most Lunghezza bytes) before in the run.
    bool preso(const regole::Regola &regola, QByteArrayView testo) const;
    // Remembers that it took it, up to a bound on what a run of any size holds.
    void prendi(const regole::Regola &regola, QByteArrayView testo);

private:
    struct Chiave
    {
        const regole::Regola *regola = nullptr; // its place in the catalogue
        std::array<char, Lunghezza> testo{};
        qsizetype lunghezza = 0;
        bool operator==(const Chiave &altra) const
        {
            return regola == altra.regola && lunghezza == altra.lunghezza && testo == altra.testo;
        }
    };
    struct Hash
    {
        std::size_t operator()(const Chiave &chiave) const;
    };
    static Chiave chiave(const regole::Regola &regola, QByteArrayView testo);

    std::unordered_set<Chiave, Hash> m_presi;
};

// Why the cell `colonna` of `riga`, read as `letta`, cannot be filed in a box of `regola`: the
// catalogue refuses it once kept as its page keeps it (regole::motivoTenuto on its text, judged
// from its bytes: a text's own, a whole number's digits), or, for an amount, refuses the number
// it holds (regole::motivoImportoArchiviato). Empty when it can be; then `tenuto`, when given,
// receives what the page keeps of a text where that is not the text as stored. `giudizi`, when
// given, are the run's verdicts, asked first and told what is taken.
QString motivoCella(const regole::Regola &regola, const core::db::StoredValue &letta,
                    const core::db::Row &riga, int colonna, GiudiziDellaCorsa *giudizi = nullptr,
                    QString *tenuto = nullptr);

// The run-wide reads of the builders of a supply file.
struct LettureDellaCorsa
{
    QString chiavi; // the run's keys, as a JSON array
    std::optional<RigheDellaCorsa> testate;
    std::map<QString, std::optional<RigheDellaCorsa>> moduli; // by table; none without its index
    QSet<qsizetype> rifiutate; // positions of the declarations left out of the file
    GiudiziDellaCorsa giudizi;
};
// The run-wide reads when `key770` is the declaration that the run is at (made on first use);
// nothing when a builder is called on its own.
LettureDellaCorsa *lettureDellaCorsa(qint32 key770, StatoFornitura &stato);

} // namespace declaration::supply

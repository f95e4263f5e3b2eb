/*
 * Runs SQL against an archive's database connection, caching one prepared reader per statement
 * text, and matches ordered result rows to positions. exec prepares or reuses a Reader and binds
 * values; execWrite runs it to the end. RigheDellaCorsa::riga expects non-decreasing positions
 * across calls. The last two functions create the per-run data and the shared LettureFornitura
 * lazily, keeping them in StatoFornitura.
 */
#include "declaration/letturefornitura.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/reader.h"
#include "declaration/fornitura.h"

namespace declaration::supply {
LettureFornitura::LettureFornitura(const core::Archivio &archivio)
    : m_connection(core::connessione(archivio))
{
    // Throws when the archive has no open handle, so an object never exists without a usable
    // connection.
    if (!core::connessione(archivio).handle())
        core::db::throwClosed();
}

LettureFornitura::~LettureFornitura() = default;

core::db::Reader &LettureFornitura::exec(const QString &sql, const QVariantList &values,
                                         const QVariantList *nullReplacements)
{
    // Statements are keyed by exact SQL text: the first call prepares with BindLater and later
    // calls reuse it.
    auto it = m_statements.find(sql);
    if (it == m_statements.end())
        it = m_statements
                 .emplace(sql, std::make_unique<core::db::Reader>(m_connection, sql,
                                                                  core::db::Reader::BindLater))
                 .first;
    return it->second->exec(values, nullReplacements);
}

int LettureFornitura::execWrite(const QString &sql, const QVariantList &values,
                                const QVariantList *nullReplacements)
{
    return exec(sql, values, nullReplacements).runToEnd();
}

bool RigheDellaCorsa::riga(qsizetype posizione)
{
    for (;;) {
        // Advances only when no row is pending; a row with a larger key stays pending for a later
        // call.
        if (!m_inRiga && !m_finita) {
            m_inRiga = righe.next();
            m_finita = !m_inRiga;
        }
        if (!m_inRiga)
            return false;
        const qint64 della = righe.integer(0);
        // E.g. pending key 3, asked for 5: 3 is skipped if rejected, otherwise the read is out of
        // order and throws.
        if (della < posizione && m_rifiutate && m_rifiutate->contains(della)) {
            m_inRiga = false;
            continue;
        }
        if (della < posizione)
            throw ErroreTelematico(core::errors::Unspecified,
                                   QStringLiteral("Lettura dell'archivio fuori ordine."));
        // True only on an exact key match; a greater key returns false without consuming the row.
        return della == posizione;
    }
}

LettureDellaCorsa *lettureDellaCorsa(qint32 key770, StatoFornitura &stato)
{
    // Null unless posizione indexes chiavi and that entry equals key770.
    if (stato.posizione < 0 || stato.posizione >= stato.chiavi.size() ||
        stato.chiavi.at(stato.posizione) != key770)
        return nullptr;
    if (!stato.corsa) {
        stato.corsa = std::make_shared<LettureDellaCorsa>();
        // The keys are converted once, at creation, so later edits to chiavi are not reflected.
        stato.corsa->chiavi = core::db::jsonArray(stato.chiavi);
    }
    return stato.corsa.get();
}

LettureFornitura &letture(const core::Archivio &archivio, StatoFornitura &stato)
{
    // Created on first use and shared for the state's lifetime.
    if (!stato.letture)
        stato.letture = std::make_shared<LettureFornitura>(archivio);
    return *stato.letture;
}

} // namespace declaration::supply

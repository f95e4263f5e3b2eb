#include "declaration/supply/letturefornitura.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/reader.h"
#include "declaration/supply/fornitura.h"

namespace declaration::supply {

bool RigheDellaCorsa::riga(qsizetype posizione)
{
    for (;;) {
        if (!m_inRiga && !m_finita) {
            m_inRiga = righe.next();
            m_finita = !m_inRiga;
        }
        if (!m_inRiga)
            return false;
        const qint64 della = righe.integer(0);
        if (della < posizione && m_rifiutate && m_rifiutate->contains(della)) {
            m_inRiga = false;
            continue;
        }
        if (della < posizione)
            throw ErroreTelematico(core::errors::Unspecified,
                                   QStringLiteral("Lettura dell'archivio fuori ordine."));
        return della == posizione;
    }
}

LettureDellaCorsa *lettureDellaCorsa(qint32 key770, StatoFornitura &stato)
{
    if (stato.posizione < 0 || stato.posizione >= stato.chiavi.size() ||
        stato.chiavi.at(stato.posizione) != key770)
        return nullptr;
    if (!stato.corsa) {
        stato.corsa = std::make_shared<LettureDellaCorsa>();
        stato.corsa->chiavi = core::db::jsonArray(stato.chiavi);
    }
    return stato.corsa.get();
}

const core::db::Statements &letture(const core::Archivio &archivio, StatoFornitura &stato)
{
    if (!stato.letture)
        stato.letture = std::make_shared<core::db::Statements>(archivio);
    return *stato.letture;
}

} // namespace declaration::supply

#include "declaration/letturefornitura.h"

#include "core/archivio.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/lettura.h"
#include "declaration/fornitura.h"

namespace declaration::supply {
LettureFornitura::LettureFornitura(const core::Archivio &archivio)
    : m_connessione(archivio.connessione())
{
    if (!archivio.handle())
        core::db::chiusa();
}

LettureFornitura::~LettureFornitura() = default;

LettureFornitura::Righe &LettureFornitura::exec(const QString &sql, const QVariantList &values,
                                                const QVariantList *alPostoDiNull)
{
    auto it = m_preparate.find(sql);
    if (it == m_preparate.end())
        it = m_preparate
                 .emplace(sql, std::make_unique<core::db::Lettura>(m_connessione, sql,
                                                                  core::db::Lettura::SenzaValori))
                 .first;
    return it->second->esegui(values, alPostoDiNull);
}

int LettureFornitura::esegui(const QString &sql, const QVariantList &values,
                             const QVariantList *alPostoDiNull)
{
    return exec(sql, values, alPostoDiNull).completa();
}

bool RigheDellaCorsa::riga(qsizetype posizione)
{
    if (!m_inRiga && !m_finita) {
        m_inRiga = righe.next();
        m_finita = !m_inRiga;
    }
    if (!m_inRiga)
        return false;
    const qint64 della = righe.intero(0);
    if (della < posizione)
        throw ErroreTelematico(core::errors::Unspecified,
                               QStringLiteral("Lettura dell'archivio fuori ordine."));
    return della == posizione;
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

LettureFornitura &letture(const core::Archivio &archivio, StatoFornitura &stato)
{
    if (!stato.letture)
        stato.letture = std::make_shared<LettureFornitura>(archivio);
    return *stato.letture;
}

} // namespace declaration::supply

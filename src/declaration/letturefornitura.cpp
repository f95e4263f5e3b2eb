#include "declaration/letturefornitura.h"

#include "core/archivio.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/lettura.h"
#include "declaration/fornitura.h"

#include <sqlite3.h>

namespace declaration::supply {
namespace {

[[noreturn]] void fallisci(sqlite3 *db, int codice)
{
    core::db::fallita(db, codice, QStringLiteral("Errore nella lettura dell'archivio"));
}

} // namespace

bool LettureFornitura::Righe::next()
{
    sqlite3_stmt *const letta = statement();
    const int codice = core::db::avanza(letta);
    if (codice == SQLITE_ROW)
        return true;
    if (codice != SQLITE_DONE)
        fallisci(sqlite3_db_handle(letta), codice);
    return false;
}

LettureFornitura::LettureFornitura(const core::Archivio &archivio)
    : m_connessione(archivio.connessione())
    , m_db(archivio.handle())
{
    if (!m_db)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QStringLiteral("L'archivio non è aperto."));
}

LettureFornitura::~LettureFornitura() = default;

LettureFornitura::Righe LettureFornitura::exec(const QString &sql, const QVariantList &values,
                                               const QVariantList *alPostoDiNull)
{
    auto it = m_preparate.find(sql);
    if (it == m_preparate.end()) {
        Preparata nuova;
        nuova.prestito = std::make_unique<core::db::LeasedStatement>(m_connessione, sql);
        sqlite3_stmt *stmt = nuova.prestito->handle();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const QString nome = QString::fromUtf8(sqlite3_column_name(stmt, i));
            nuova.nomi.insert(nome, i);
            nuova.nomi.insert(nome.toUpper(), i);
        }
        it = m_preparate.emplace(sql, std::move(nuova)).first;
    }
    sqlite3_stmt *stmt = it->second.prestito->handle();
    sqlite3_reset(stmt);
    // Parameters left without a value are Null, not what the last execution bound.
    if (values.size() < sqlite3_bind_parameter_count(stmt))
        sqlite3_clear_bindings(stmt);
    if (const int codice = core::db::legaTutti(stmt, values, it->second.testi, alPostoDiNull);
        codice != SQLITE_OK)
        fallisci(m_db, codice);
    Righe righe;
    righe.leggiDa(it->second.prestito->handleRef());
    righe.m_nomi = &it->second.nomi;
    return righe;
}

int LettureFornitura::esegui(const QString &sql, const QVariantList &values,
                             const QVariantList *alPostoDiNull)
{
    Righe righe = exec(sql, values, alPostoDiNull);
    while (righe.next()) {
    }
    return sqlite3_changes(m_db);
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

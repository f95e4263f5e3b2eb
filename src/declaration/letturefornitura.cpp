#include "declaration/letturefornitura.h"

#include "core/archivio.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/lettura.h"
#include "declaration/fornitura.h"

#include <QSqlError>

#include <sqlite3.h>

namespace declaration::supply {
namespace {

[[noreturn]] void fallisci(sqlite3 *db, int codice)
{
    throw core::errors::DbError(QSqlError(QStringLiteral("Errore nella lettura dell'archivio"),
                                          QString::fromUtf8(sqlite3_errmsg(db)),
                                          QSqlError::StatementError, QString::number(codice)));
}

} // namespace

bool LettureFornitura::Righe::next()
{
    const int codice = sqlite3_step(m_stmt);
    if (codice == SQLITE_ROW)
        return true;
    if (codice != SQLITE_DONE)
        fallisci(m_db, codice);
    return false;
}

int LettureFornitura::Righe::colonne() const
{
    return sqlite3_column_count(m_stmt);
}

QVariant LettureFornitura::Righe::value(int i) const
{
    switch (sqlite3_column_type(m_stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, i));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB: // kept apart, so that no reader takes its bytes for a text
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                                   sqlite3_column_bytes(m_stmt, i)));
    default:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                              sqlite3_column_bytes(m_stmt, i)));
    }
}

std::optional<QByteArrayView> LettureFornitura::Righe::testoGrezzo(int i) const
{
    if (sqlite3_column_type(m_stmt, i) != SQLITE_TEXT)
        return std::nullopt;
    const auto *testo = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QByteArrayView(testo, sqlite3_column_bytes(m_stmt, i));
}

int LettureFornitura::Righe::tipo(int i) const
{
    return sqlite3_column_type(m_stmt, i);
}

qint64 LettureFornitura::Righe::intero(int i) const
{
    return sqlite3_column_int64(m_stmt, i);
}

double LettureFornitura::Righe::reale(int i) const
{
    return sqlite3_column_double(m_stmt, i);
}

LettureFornitura::LettureFornitura(const core::Archivio &archivio)
    : m_db(archivio.handle())
{
    if (!m_db)
        throw core::errors::DbError(core::errors::Unspecified,
                                    QStringLiteral("L'archivio non è aperto."));
}

LettureFornitura::~LettureFornitura()
{
    for (auto &[sql, preparata] : m_preparate)
        sqlite3_finalize(preparata.stmt);
}

LettureFornitura::Righe LettureFornitura::exec(const QString &sql, const QVariantList &values,
                                               const QVariantList *alPostoDiNull)
{
    auto it = m_preparate.find(sql);
    if (it == m_preparate.end()) {
        Preparata nuova;
        const QByteArray testo = sql.toUtf8();
        const int codice =
            sqlite3_prepare_v2(m_db, testo.constData(), int(testo.size()), &nuova.stmt, nullptr);
        if (codice != SQLITE_OK)
            fallisci(m_db, codice);
        for (int i = 0; i < sqlite3_column_count(nuova.stmt); ++i) {
            const QString nome = QString::fromUtf8(sqlite3_column_name(nuova.stmt, i));
            nuova.nomi.insert(nome, i);
            nuova.nomi.insert(nome.toUpper(), i);
        }
        it = m_preparate.emplace(sql, std::move(nuova)).first;
    }
    sqlite3_stmt *stmt = it->second.stmt;
    sqlite3_reset(stmt);
    // Parameters left without a value are Null, not what the last execution bound.
    if (values.size() < sqlite3_bind_parameter_count(stmt))
        sqlite3_clear_bindings(stmt);
    if (const int codice = core::db::legaTutti(stmt, values, it->second.testi, alPostoDiNull);
        codice != SQLITE_OK)
        fallisci(m_db, codice);
    Righe righe;
    righe.m_stmt = stmt;
    righe.m_db = m_db;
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

qint64 LettureFornitura::ultimaRiga() const
{
    return sqlite3_last_insert_rowid(m_db);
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

#pragma once

#include "core/sql.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstddef>
#include <vector>

namespace core {
class Archivio;
}

// Small read-only questions about the declarations of the main archive.
//
// A read that fails throws: no lookup answers its nothing-found value for it. A Null text column
// reads as an empty text.
namespace declaration {

// The display name rule of the lookups: the trimmed Denominazione when not blank, else the
// trimmed Cognome (with a blank and Nome unless `soloCognome`).
QString nomeDichiarante(const QVariant &denominazione, const QVariant &cognome,
                        const QVariant &nome, bool soloCognome);
// NumInvio as numeroInvio reads it: 0 when it is no number that fits. Never throws.
int numeroInvioDi(const QVariant &numInvio);

// --- By fiscal code ---------------------------------------------------------------------------
// Fiscal codes compare without regard to letter case, as the archive always compared them.

// Name of the first declaration (by key) whose fiscal code, trimmed, equals `codFisc`, as
// nomeDaCodFisc gives it; "" when none.
QString denominazioneDaCodFisc(const core::Archivio &archivio, const QString &codFisc);
// The name a lookup by fiscal code shows: the trimmed Denominazione, else the trimmed Cognome, a
// blank and the trimmed Nome.
QString nomeDaCodFisc(const QString &denominazione, const QString &cognome, const QString &nome);
// True when a declaration carries `codFisc` as stored (blanks count).
bool leggiEsisteCodFisc(const core::Archivio &archivio, const QString &codFisc);
// The latest sending of a fiscal code: {highest NumInvio, its Key770}, {0, 0} when no row.
std::array<qint32, 2> ultimoInvio(const core::Archivio &archivio, const QString &codFisc);

// --- Keys -------------------------------------------------------------------------------------

// The key for a new declaration: the highest key in use plus 1 (1 for an empty archive). The
// keys in use are those of the six declaration tables and of TelematicoDettaglio, so that
// neither rows left under a key without 770Testa nor a key that a supply still names are handed
// to another declaration.
qint32 prossimaChiave770(const core::Archivio &archivio);

// --- By key -----------------------------------------------------------------------------------

// Trimmed Denominazione, else (soloCognome) the trimmed Cognome, else Cognome + " " + Nome
// trimmed as one text; "" when the declaration does not exist.
QString denominazione770(const core::Archivio &archivio, qint32 key, bool soloCognome);
// Denominazione as stored when it is not blank, else Cognome + " " + Nome as stored; "" when
// Denominazione is Null or the declaration does not exist.
QString denominazioneDitta(const core::Archivio &archivio, qint32 key);
// Throws core::errors::AppError 3021 (no current record) when 770Testa has no row with the key;
// database errors reach the caller.
void richiediDichiarazione(const core::Archivio &archivio, qint32 key);
// Trimmed CodFiscDichiarante; "" when the declaration does not exist.
QString codFisc770(const core::Archivio &archivio, qint32 key);
// Trimmed rapLegaCodFisc (the legal representative); "" when the declaration does not exist.
QString codFiscRappresentante(const core::Archivio &archivio, qint32 key);
// Trimmed, upper-cased Tipodit ("P" person, "S" other subject); "" when the declaration does
// not exist.
QString tipoDitta(const core::Archivio &archivio, qint32 key);

// --- Modules ----------------------------------------------------------------------------------

// Highest Modulo of the declaration in the prospetto table `tabella` (a name of TabelleDB,
// any letter case); 0 for no module or a name that is not a prospetto table.
int leggiMaxModulo(const core::Archivio &archivio, qint32 key, const QString &tabella);
// The canonical name of a prospetto table of TabelleDB (index 0 to 4) matching `tabella` in
// any letter case; "" when it is none of them. The only way a table name reaches SQL here.
QString tabellaProspetto(const QString &tabella);

// --- Telematic supplies -----------------------------------------------------------------------

// True when the declaration has a row in TelematicoDettaglio (its supply sent or not).
bool inTelematico(const core::Archivio &archivio, qint32 key);
// When the declaration stands in a supply (looked up by key): `stato` becomes four texts
// {supply key, description, processing date, sending date ("" when not sent)} and the answer is
// True; the texts stay empty when the supply's header row is missing. Otherwise False and
// `stato` is left as passed.
bool leggiStatoTelematico(const core::Archivio &archivio, qint32 key, QStringList &stato);

// The status of many declarations one after the other, each as leggiStatoTelematico answers it,
// under one read transaction, with the supplies' rows read once: what one fill of the register
// asks. Lives only while that fill runs (it holds the file's read lock).
class StatiTelematici
{
public:
    explicit StatiTelematici(const core::Archivio &archivio);
    // The supply of the declaration `key` as an index of forniture(), where its four texts
    // stand as statoTelematico gives them; -1 where statoTelematico answers False. Keys asked
    // in ascending order are found by walking on from the one before.
    int fornitura(qint32 key);
    // The texts of each supply met so far, in the order they were met.
    const QList<QStringList> &forniture() const { return m_testi; }

private:
    struct Dettaglio
    {
        qint32 key;
        double numero; // the supply's number as read
    };
    const core::Archivio &m_archivio;
    core::db::ReadTransaction m_lettura;
    std::vector<Dettaglio> m_dettagli; // the lowest supply number of each key, by key
    qint32 m_ultima = 0;               // the key asked last
    bool m_chiesti = false;            // whether one was
    std::size_t m_seguente = 0;        // where the rows of keys from m_ultima on begin
    QHash<qint32, int> m_indici;       // the index in m_testi of each supply number met
    QList<QStringList> m_testi;
};

// --- Formatting -------------------------------------------------------------------------------

// "ddmmyyyy" of a date (a date value or a date text); "00000000" for anything else.
QString dataGGMMAAAA(const QVariant &valore);

} // namespace declaration

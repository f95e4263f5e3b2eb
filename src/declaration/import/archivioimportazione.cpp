/*
 * Gives an import run a lazily filled picture of the archive's declarations and the means to write
 * into it. The declarations by fiscal code, the codes held in a supply and the next key are each
 * read on first use and then updated by the run's own writes through sostituisci and aggiunta,
 * rather than being read again. Each firm is written inside its own savepoint, opened by apriDitta
 * and then either kept by confermaDitta or undone by annullaDitta, which also puts back the firm's
 * cached declarations. rileggiSeLibero drops the cached reads when no transaction is open.
 */
#include "declaration/import/archivioimportazione_p.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/storage/cancella770.h"
#include "declaration/storage/lookups.h"
#include "declaration/supply/letturefornitura.h"

#include <algorithm>
#include <limits>

namespace declaration::supply {

ArchivioImportazione::ArchivioImportazione(core::Archivio &archivio)
    : m_archivio(archivio)
{
}

ArchivioImportazione::~ArchivioImportazione()
{
    // The open firm's savepoint is undone before the statements go.
    m_ditta.reset();
}

const core::db::Statements &ArchivioImportazione::letture()
{
    // Prepared on first use, so a run that reads nothing prepares no statements.
    if (!m_letture)
        m_letture = std::make_unique<core::db::Statements>(m_archivio);
    return *m_letture;
}

void ArchivioImportazione::scrivi(const Colonne &colonne, const RigaValori &valori,
                                  bool comeRipristino)
{
    // Keyed by the INSERT text: each table's statement is prepared once with BindLater and reused
    // for every row of the run.
    auto inserimento = m_inserimenti.find(colonne.insert);
    if (inserimento == m_inserimenti.end())
        inserimento = m_inserimenti
                          .emplace(colonne.insert,
                                   core::db::Reader(core::connection(m_archivio), colonne.insert,
                                                    core::db::Reader::BindLater))
                          .first;
    core::db::Reader &riga = inserimento->second;
    try {
        // A null repair set leaves empty cells Null; the repair columns fill them only when
        // restoring.
        valori.lega(riga, comeRipristino ? &colonne.ripristino : nullptr);
        riga.runToEnd();
    } catch (...) {
        riga.finish(); // nothing of a failed write is left under way
        throw;
    }
}

void ArchivioImportazione::rileggiSeLibero()
{
    // Inside a transaction the cache already reflects this run's writes, so it is kept.
    if (!m_archivio.inTransazione()) {
        m_dichiarazioni.reset();
        m_codiciInFornitura.reset();
        m_prossimaChiave.reset();
    }
}

std::vector<ArchivioImportazione::Dichiarazione> &
ArchivioImportazione::dichiarazioniDelCodice(const QString &cf)
{
    if (!m_dichiarazioni) {
        QHash<QString, std::vector<Dichiarazione>> tutte;
        core::db::Reader q = letture().bind(
            QStringLiteral("SELECT upper([CodFiscDichiarante]), [Key770], coalesce([NumInvio], 0), "
                           "trim(coalesce([DichiarCorrett], '')) NOT IN ('', '0'), "
                           "trim(coalesce([DichiarIntegr], '')) NOT IN ('', '0') FROM [%1]")
                .arg(core::columns::Testa));
        while (q.next()) {
            const QVariant codice = q.value(0);
            if (codice.typeId() != QMetaType::QString) // Null or bytes: no code equals it
                continue;
            tutte[codice.toString()].push_back(
                {q.value(1).toInt(), q.value(2).toInt(), {q.value(3).toInt(), q.value(4).toInt()}});
        }
        m_dichiarazioni = std::move(tutte);
    }
    // A code with no declarations gets an empty list here, which aggiunta can later fill.
    return (*m_dichiarazioni)[cf];
}

bool ArchivioImportazione::inFornitura(const QString &cf)
{
    if (!m_codiciInFornitura) {
        QSet<QString> codici;
        core::db::Reader q =
            letture().bind(QStringLiteral("SELECT DISTINCT upper([DA000000]) FROM [%1]")
                               .arg(core::columns::TelematicoDettaglio));
        while (q.next())
            if (const QVariant codice = q.value(0); codice.typeId() == QMetaType::QString)
                codici.insert(codice.toString());
        m_codiciInFornitura = std::move(codici);
    }
    return m_codiciInFornitura->contains(cf);
}

qint32 ArchivioImportazione::prossimaChiave()
{
    if (!m_prossimaChiave)
        m_prossimaChiave = declaration::prossimaChiave770(m_archivio);
    return *m_prossimaChiave;
}

void ArchivioImportazione::apriDitta(const QString &cf)
{
    m_ditta = std::make_unique<core::db::Savepoint>(core::connection(m_archivio),
                                                    QStringLiteral("ditta_importata"));
    // A copy, taken after the cache is filled, so annullaDitta can put the firm's list back as it
    // was.
    m_dichiarazioniPrima = dichiarazioniDelCodice(cf);
}

void ArchivioImportazione::confermaDitta()
{
    // Release keeps the firm's writes within the outer transaction; reset then drops the object,
    // which has nothing left to undo.
    m_ditta->release();
    m_ditta.reset();
}

void ArchivioImportazione::annullaDitta(const QString &cf)
{
    m_ditta.reset(); // rolls the firm back
    // Restored only if the cache exists; if it was never read, the next read comes from the
    // rolled-back archive anyway. The next key is dropped because keys the firm took are gone.
    if (m_dichiarazioni)
        (*m_dichiarazioni)[cf] = std::move(m_dichiarazioniPrima);
    m_dichiarazioniPrima.clear();
    m_prossimaChiave.reset();
}

const std::vector<ArchivioImportazione::Invio> &
ArchivioImportazione::inviiInArchivio(const QString &specie, const QString &cf, Marche marche)
{
    // Cached by `specie` alone: the first call for a kind fixes the result, so later calls see the
    // archive as it was before the firm's writes.
    auto trovati = m_inviiInArchivio.constFind(specie);
    if (trovati != m_inviiInArchivio.cend())
        return *trovati;
    std::vector<Dichiarazione> dellaSpecie;
    for (const Dichiarazione &d : dichiarazioniDelCodice(cf))
        if (d.marche == marche)
            dellaSpecie.push_back(d);
    // Sorting by sending number, then key, lets consecutive equal numbers group. For example
    // (2,10), (1,7), (1,5) becomes {1: [5,7]}, {2: [10]}.
    std::sort(dellaSpecie.begin(), dellaSpecie.end(), [](const auto &a, const auto &b) {
        return std::pair(a.numInvio, a.key) < std::pair(b.numInvio, b.key);
    });
    std::vector<Invio> invii;
    for (const Dichiarazione &d : dellaSpecie) {
        if (invii.empty() || invii.back().numInvio != d.numInvio)
            invii.push_back({d.numInvio, {}});
        invii.back().chiavi << d.key;
    }
    return *m_inviiInArchivio.emplace(specie, std::move(invii));
}

qint32 ArchivioImportazione::nuovoInvio(const QString &cf, Marche marche)
{
    QSet<qint32> usati;
    for (const Dichiarazione &d : dichiarazioniDelCodice(cf))
        usati.insert(d.numInvio);
    // An original declaration (marks 0,0) takes sending 0 if it is free; otherwise the smallest
    // free positive number is used. For example, used {0,1,3} gives 2.
    if (marche == Marche(0, 0) && !usati.contains(0))
        return 0;
    qint32 numero = 1;
    while (usati.contains(numero))
        ++numero;
    return numero;
}

void ArchivioImportazione::sostituisci(const QString &cf, qint32 chiave)
{
    declaration::eliminaTabelle770(m_archivio, chiave);
    std::erase_if(dichiarazioniDelCodice(cf),
                  [&](const Dichiarazione &d) { return d.key == chiave; });
    // The highest key may have gone: the next one is looked up again.
    if (m_prossimaChiave && chiave + 1 >= *m_prossimaChiave)
        m_prossimaChiave.reset();
}

void ArchivioImportazione::aggiunta(const QString &cf, const Dichiarazione &nuova)
{
    dichiarazioniDelCodice(cf).push_back(nuova);
    // At the qint32 maximum, key + 1 would overflow, so the next key is read from the archive
    // instead.
    if (nuova.key < std::numeric_limits<qint32>::max())
        m_prossimaChiave = nuova.key + 1;
    else
        m_prossimaChiave.reset();
}

} // namespace declaration::supply

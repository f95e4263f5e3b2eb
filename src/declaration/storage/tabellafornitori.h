#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace core {
class Archivio;
}

// The intermediaries who file the telematic supply: table 770forn of the main archive. Every
// function throws core::errors::DbError (or core::errors::AppError) when the database fails.
namespace declaration {

struct Fornitore
{
    qint32 IdeForn = 0;
    QString TipForn; // "C" CAF, "P" person
    QString FirmaIncaricato;
    QString CodFiscIncaricato;
    QString Numiscrizcaf;
    QString codfiscrespcaf;
    QString codicefiscalecaf;
    QString firmaresponsabilecaf;
    bool operator==(const Fornitore &) const = default;
};

namespace tabellaFornitori {

// One above the highest IdeForn; 1 when the table is empty.
qint32 nuovoIdeForn(const core::Archivio &archivio);
// Every intermediary, in order of FirmaIncaricato (then IdeForn).
QList<Fornitore> elenco(const core::Archivio &archivio);
std::optional<Fornitore> leggi(const core::Archivio &archivio, qint32 ideForn);
// Another intermediary (IdeForn other than `ideForn`) whose CodFiscIncaricato is `codice`,
// blanks around and letter case aside; none when there is no such row.
std::optional<Fornitore> altroConCodice(const core::Archivio &archivio, const QString &codice,
                                        qint32 ideForn);
// What a write found: the row written; or nothing written, because another intermediary holds
// the code (`altro`), or, for a change, because the row differs from the one the screen loaded
// (`cambiata`: another workstation changed it) or is gone (none of these).
struct Scrittura
{
    bool scritta = false;
    std::optional<Fornitore> altro;
    bool cambiata = false;
};
// Adds the row under the next IdeForn (its own is not used), unless another intermediary holds its
// code. Both are read under the write's lock: two workstations adding at once never take one
// number or one code twice.
Scrittura inserisci(core::Archivio &archivio, Fornitore fornitore);
// Rewrites the row with the same IdeForn, unless it is gone, differs from `caricato` (the row as
// the screen loaded it) or another intermediary holds its code, all read under the write's lock.
Scrittura modifica(core::Archivio &archivio, const Fornitore &fornitore, const Fornitore &caricato);
// Deletes the row of `caricato` when it still reads as loaded, read under the delete's lock.
enum class Cancellazione { Fatta, Cambiata, Mancante };
Cancellazione cancella(core::Archivio &archivio, const Fornitore &caricato);

} // namespace tabellaFornitori
} // namespace declaration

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
// Adds the row with its own IdeForn.
void inserisci(core::Archivio &archivio, const Fornitore &fornitore);
// Rewrites the row with the same IdeForn; False when there is none.
bool modifica(core::Archivio &archivio, const Fornitore &fornitore);
// Deletes the row; False when there is none.
bool cancella(core::Archivio &archivio, qint32 ideForn);

} // namespace tabellaFornitori
} // namespace declaration

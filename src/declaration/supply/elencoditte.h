#pragma once

#include "declaration/common/domande.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace core {
class Archivio;
}

// The firms of the telematic screen and the bookkeeping of processed supplies, without widgets:
// the list under each filter, marking a supply as sent, clearing its sending, cancelling it, and
// the contacts kept per firm. Everything reads and writes the main archive passed.
namespace declaration::supply {

// Which declarations the list shows (the items of cb770TelematiciFiltro).
enum FiltroDitte { DaElaborare = 0, ElaborateNonInviate = 1, Inviate = 2 };

// The 21 columns of a list row.
enum ColonnaDitte {
    ColNumero = 0,
    ColSelezione = 1,
    ColCodFisc = 2,
    ColNumInvio = 3,
    ColNome = 4,
    ColSTErario = 5,
    ColSTRegioni = 6,
    ColSVComuni = 7,
    ColSX = 8,
    ColTestata = 9,
    ColDataElaborazione = 10,
    ColIsv = 11,
    ColDataInvio = 12,
    ColDescrizione = 13,
    ColIdeinvi = 14,
    ColProinvi = 15,
    ColIdesosti = 16,
    ColPrososti = 17,
    ColCellulare = 18,
    ColEmail = 19,
    ColKey770 = 20,
    NumeroColonneDitte = 21,
};

// One row of the list. A long list holds tens of thousands of them, so a row keeps numbers as
// numbers and shares its supply's columns with the other rows of the supply; `testo` gives each
// of the 21 cells as the list shows it.
struct RigaDitte
{
    qint32 numero = 0; // the row's place in reading order, from 1
    qint32 numInvio = 0;
    qint32 key770 = 0;
    // 'S' or 'N' for ST Erario, ST Regioni, SV and SX (filter 0); 0 shows an empty cell.
    std::array<char, 4> prospetti{};
    QString codFisc;
    QString nome;
    QString cellulare;
    QString email;
    // The supply's columns, ColTestata to ColPrososti (filters 1 and 2); shared, not copied.
    QStringList fornitura;

    QString testo(int colonna) const;
};

} // namespace declaration::supply

// Moved as bytes when a long list grows: every member is.
Q_DECLARE_TYPEINFO(declaration::supply::RigaDitte, Q_RELOCATABLE_TYPE);

namespace declaration::supply {

// The rows of a filter in reading order: filter 0 every declaration in no supply (by key),
// filters 1 and 2 every detail row of a supply not sent or sent (by supply, then as added).
// Column 20 is the declaration's own key, also for a detail row. Filter 0 on an empty archive
// shows "Nessun 770 elaborato!". `conteggio` hears the number of rows after each row. The
// contact columns show what the contact prompts stored.
QList<RigaDitte> caricaditte(const core::Archivio &archivio, int filtro, const Domande &domande,
                             const std::function<void(int)> &conteggio = {});

// The query of filter 0: each declaration in no supply with its firm's columns and whether it
// has ST Erario, ST Regioni, SV and SX rows, by key.
QString sqlDaElaborare();

// Sorts rows on the firm's name, letter case significant; equal names keep their order.
void ordinaPerNome(QList<RigaDitte> &righe);

// The file name of a supply: the trimmed description followed by ".text". Empty when the
// description cannot name a file (empty once trimmed, a path separator, "..", a control or
// reserved character).
QString nomeFileFornitura(const QString &descrizione);
// The refusal of a description that cannot name a file.
QString descrizioneNonValida();

// A supply that is not cancelled (sent or not), as the file it owns names it.
struct FornituraViva
{
    qint32 keyTestata = 0;
    QString descrizione;
};
// The first supply, by key, other than `tranne` whose description gives the file name `nomeFile`
// (as nomeFileFornitura gives it); nothing when none. Database errors reach the caller.
std::optional<FornituraViva> fornituraDelFile(const core::Archivio &archivio,
                                              const QString &nomeFile, qint32 tranne = 0);
// The refusal of a description whose file belongs to the supply `altra`.
QString fileDiAltraFornitura(const QString &nomeFile, const FornituraViva &altra);

// Marks the supply as sent with the protocol typed, after the user agrees. True when marked.
bool Invioforni(core::Archivio &archivio, qint32 keyTestata, const QString &descrizione,
                const QDate &dataInvio, const QString &ideinvi, const QString &proinvi,
                const Domande &domande);
// Cancels the supply after the user agrees: in one unit of work its detail rows (clearing the
// intermediary data and the prospetto boxes of each declaration, by its key) and then its header;
// then the file in `cartella` named after the description, unless another supply's description
// names the same file. True when the rows were deleted.
bool Canceforni(core::Archivio &archivio, qint32 keyTestata, const QString &descrizione,
                const QString &cartella, const Domande &domande);
// Puts a sent supply back among those processed but not sent, after the user agrees.
bool azzeraInvio(core::Archivio &archivio, qint32 keyTestata, const QString &descrizione,
                 const Domande &domande);

// The contact prompts of a firm: ask, check, store (a firm without a ditte row gets one).
// True when something was stored.
bool chiediCellulare(core::Archivio &archivio, qint32 key770, const Domande &domande);
bool chiediEmail(core::Archivio &archivio, qint32 key770, const Domande &domande);

} // namespace declaration::supply

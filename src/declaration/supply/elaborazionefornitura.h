#pragma once

#include "declaration/common/domande.h"
#include "declaration/supply/fornitura.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace core {
class Archivio;
}

// Processing a supply, without widgets: the telematic screen hands over what the user chose and
// ticked; the chain checks it, records the supply and writes its file. Its questions and messages
// go through the screen's Domande.
namespace declaration::supply {

// What the screen hands over when "Elabora" is clicked.
struct SceltaFornitura
{
    struct Ditta
    {
        qint32 key770 = 0;
        int numInvio = 0; // the sending number the list shows
        QString codFisc;  // the fiscal code the list shows
    };
    QList<Ditta> ditte;      // the ticked rows, in list order
    int tipoFornitore = 2;   // cbTipoFor: 0 "01", 1 "06", 2 "10"; -1 none chosen
    QString cfIntermediario; // the first 16 characters of the chosen intermediary
    int compilatore = 1;     // cbCompilatore: 0 "1 - Sostituto", 1 "2 - Fornitore", -1 none
    QString descrizione;     // as typed
    QDate dataImpegno;       // dtpInserimento
    int filtro = 0;          // cb770TelematiciFiltro
    QString identif;         // protocol to replace (filter 2 only)
    QString progre;
    int tipoDichiarazione = 0; // Tipre: 0 "Prima Presentazione", 1 "Sostituzione"
    QString cartella;          // the folder of the supply files
};

// The outcome of one click of "Elabora".
enum class EsitoElaborazione {
    Rifiutata,  // the access code, a check or the description refused it: nothing was changed
    Incompleta, // it started but the supply was not completed: no supply row and no file stay
    Terminata,  // the supply is recorded and its file written whole
};

class ElaborazioneFornitura
{
public:
    // Works on `archivio`, which must outlive it.
    explicit ElaborazioneFornitura(core::Archivio &archivio)
        : m_archivio(archivio)
    {
    }

    // How the chain asks and tells: every question before its transaction opens, every notice
    // after it has ended.
    Domande domande;
    // Told once the access code has been accepted (the screen locks itself).
    std::function<void()> avviata;
    // Told after each declaration written into the file.
    std::function<void(qsizetype fatte, qsizetype totale)> avanzamento;

    // The click of "Elabora": the access code, the checks of every ticked declaration, the Null
    // repair, then elabora(). A repair that fails is told once and ends the run (Incompleta).
    EsitoElaborazione cmelabo(const SceltaFornitura &scelta);

    // Records the supply and writes its file. The questions come first, with no transaction
    // open: the SX questions of each declaration, then whether an existing file is replaced.
    // Then all in one transaction: the SX recomputation of each declaration, the repair of the
    // periods and the purge of empty modules, then the supply header, one detail row per
    // declaration and the file. A description whose file belongs to another supply not
    // cancelled is refused first. When the supply does not complete (a No to replacing the
    // file included), its rows and file are undone and the repairs are kept. The notices of the
    // purge follow the transaction. Ends with "Elaborazione Terminata!" only when the file was
    // written whole and the supply recorded. What it changed is said to the archive's listeners
    // after each commit.
    EsitoElaborazione elabora(const SceltaFornitura &scelta);

    // The key of the supply the last run recorded; 0 when none.
    qint32 keyTestata() const { return m_keyTestata; }

private:
    bool controllaDitte(const SceltaFornitura &scelta);
    // Records the supply (its key into `chiave`) and writes its file, in a savepoint of the
    // chain's transaction; throws FornituraFallita with both undone.
    // The file is confirmed by the caller, once the chain is committed.
    StatoFornitura scriviFornitura(const SceltaFornitura &scelta, const QString &path,
                                   std::optional<FileFornitura> &file, qint32 &chiave);

    core::Archivio &m_archivio;
    qint32 m_keyTestata = 0;
};

// The message after a run that did not complete.
QString fornituraNonCompletata();

// The declarations of `keys` that "Elabora" refuses, in order, each with why as it says it: a
// commitment to e-filing that is not 1 or 2, or corrective and integrative marks that disagree
// with the declaration's sending number. The others go into `elaborabili`, in order.
QList<StatoFornitura::Rifiuto> nonElaborabili(const core::Archivio &archivio,
                                              const QList<qint32> &keys,
                                              QList<qint32> &elaborabili);

} // namespace declaration::supply

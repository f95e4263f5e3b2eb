#pragma once

#include "core/errors.h"
#include "declaration/common/domande.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace core {
class Archivio;
}

// The import of a telematic supply file into the main archive, without a screen:
// the readers of records A, B, D and I and the loop over the lines of a file. The file is outside
// input: every value reaches SQL as a bound parameter, and a cell code names a column only when
// it has its prospetto's form and the target table has that column.
namespace declaration::supply {

// A message for the user: its text, its message-box style, and whether a beep comes first.
struct AvvisoImportazione
{
    QString testo;
    int stile = 0;
    bool beep = false;
};
using Avvisi = std::function<void(const AvvisoImportazione &)>;

// The state that the readers share while one file is read.
struct StatoImportazione
{
    qint32 numRecordImport = 0; // records taken: accepted A, every B, stored D and I, Z
    QString codFiscImport = QStringLiteral(" "); // the fiscal code of the last record B
    qint32 chiaveImport = 0;                     // the key that the last accepted record B created
};

// What an import writes in the cells of its rows that no field of the file fills.
enum class CelleVuote {
    Null,           // Null, as the readers store them
    ComeRipristino, // what the Null repair after the import puts there (see importaFile)
};

// What one import did, for the screen's progress and the tool's summary.
struct EsitoImportazione
{
    bool fermatoAlRecordA = false; // a wrong record A stopped the loop
    bool rifiutato = false;        // the file was refused whole: nothing of it is kept
    QString motivoRifiuto;         // why
    qint32 ditteImportate = 0;     // declarations whose records were all written
    qint32 ditteRifiutate = 0; // firms not imported: refused, undone, or met only out of sequence
    qint32 recordScartati = 0; // records not stored, as the summary counts them
    qint32 recordLetti = 0;    // records read from the file
    qint32 ditteRipetute = 0;  // declarations (code and kind) that more than one record B holds
    // The keys of the declarations that the run stored, in order: all that the tidy after it
    // may touch.
    QList<qint32> chiavi;
    // Those of them whose payment lines the tidy's rebuild must look at: all but those that the
    // run wrote in the rebuild's order (CelleVuote::ComeRipristino).
    QList<qint32> chiaviDaRicostruire;
    // A run read to its end with CelleVuote::ComeRipristino: the highest rowid, before the run,
    // of each table whose later rows only the run wrote, each as the Null repair leaves it.
    QHash<QString, qint64> righePrima;
    // A run that was kept: the highest rowid of every table before the run.
    QHash<QString, qint64> segni;
};

// Reads the lines of one file in order. Each firm (its record B and the D and I records that
// follow it) is written in one savepoint (a transaction of its own when no caller opened one),
// committed at the next record B, A or Z or at finisci(): a failure undoes the firm, leaving its
// old declaration as it was, and its remaining records are skipped. Destroying the reader
// without finisci() undoes the open firm.
//
// A firm is stored only as the file holds it, whole: a record or a value that cannot be stored
// as it stands (a module number outside 1..32767, a module read twice, a cell read twice, a
// blank slot or a cell of another prospetto before the body's blank filler, a record of another
// firm among its own, a value that its cell or column cannot hold) refuses the firm, naming the
// record and the field. A file is refused whole (esito().rifiutato, which the caller's
// transaction then drops) when it has no record Z at its end, when record Z counts other records
// B, D or I than the file holds, or when a second record A or a record after Z comes.
//
// A declaration is the firm's fiscal code (in capitals, as every code is read), its kind
// (ordinary, corrective, supplementary) and its rank among the firm's sendings of that kind in
// the file. It replaces the archive's declaration of the same code and kind that has the same
// rank in the order of their sending numbers, and keeps its sending number; a sending the archive
// lacks takes 0 when it is ordinary and 0 is free, else the first number free above 0. So
// importing the same sendings again, in any order, ends as importing them once.
//
// A record that no firm can take (not 1898 characters and CR LF, of no known type, out of
// sequence) refuses the firm that it follows, or the file when no firm came before it; a file
// whose first record is no record A is refused at once. Every value stored passes the rules that
// the page editor applies to the same box (a reference period of 2016, a payment date from
// 01/01/2016, an amount paid with its payment date, a line with its period). The records not
// stored (every record of a firm not imported among them), the firms not imported and the firms
// that the file holds more than once are told once, by mostraRiepilogo() after finisci(), each
// record by its number in the file and each fault by its byte, and so is every warning given
// while reading: no message waits on the user while the import holds the archive. A firm committed
// on its own is said to the archive's listeners; within a caller's transaction the caller says what
// changed after its commit.
class LettoreImportazione
{
public:
    // Reads into `archivio`, which must outlive it.
    LettoreImportazione(core::Archivio &archivio, Avvisi avvisi,
                        CelleVuote celleVuote = CelleVuote::Null);
    ~LettoreImportazione();
    LettoreImportazione(const LettoreImportazione &) = delete;
    LettoreImportazione &operator=(const LettoreImportazione &) = delete;

    // One line of the file as read, with its line break. False when a wrong record A stops the
    // import: the firm before it is kept, nothing after it is read.
    bool leggiRiga(const QByteArray &riga);
    // Writes the last firm, and judges the file whole: when it is refused (esito().rifiutato) or
    // stopped at a wrong record A the caller keeps nothing.
    void finisci();
    // With CelleVuote::ComeRipristino, for a run that the tidy follows: a firm's modules of ST
    // Erario, ST Regioni, SV and SY are numbered from 1 in the order of the file's numbers, as
    // the tidy's rebuild numbers those of ST and SV (the file numbers a sending's modules across
    // its prospetti), so that the rebuild finds a firm whose lines are in order as it would
    // leave it.
    void numeraModuli();
    // Tells what finisci() found skipped or refused, with the warnings given while reading, in
    // one message: shown once the caller has committed or dropped the import, so that no
    // message waits on the user with the archive locked.
    void mostraRiepilogo();

    // The failure that took the caller's transaction with it (a full disk rolls the whole
    // transaction back): nothing of the run is left to keep, and leggiRiga() reads no further.
    const std::optional<core::errors::AppError> &perdita() const;

    const StatoImportazione &stato() const;
    const EsitoImportazione &esito() const;

private:
    // Records A and Z, which the file has once: 1 when record A (a well-formed line without its
    // line break) is not of this year's supply, else 0; record Z is counted.
    qint16 controllaRecordA(const QString &riga);
    void contaRecord();
    // The parts of the run: the tables' columns, the archive's declarations, the summary and
    // the readers of a firm's records.
    struct Parti;
    // Record Z closes the file: what it counts of the records B, D and I.
    void leggiRecordZ(const QString &riga);
    // Why a file read to its end is refused whole (no supply, no firm, or a record Z missing or
    // counting other records than the file holds); empty when it is whole.
    QString motivoRifiuto() const;

    std::unique_ptr<Parti> m_parti;
    bool m_fermato = false;                          // a wrong record A stopped the loop
    qint32 m_recordA = 0;                            // records A read
    bool m_recordZ = false;                          // record Z was read: it closes the file
    std::array<qint64, 3> m_contati{};               // records B, D and I in the file
    std::optional<std::array<qint64, 3>> m_contatiZ; // what record Z counts (-1: unreadable)
};

// The records of a file of `dimensione` bytes: the size over 1900, or nothing when the size is
// not a multiple of 1900 or the count does not fit in 32 bits.
std::optional<qint32> numeroRecordImportazione(qint64 dimensione);

// Reads every line of the file at `percorso` (checked by the caller) into `archivio` through a
// reader in one transaction, and keeps what it wrote unless the file was refused whole or stopped
// at a wrong record A; what it kept is said to the archive's listeners after the commit.
// `progresso` is called before each line with the records taken so far. Throws
// core::errors::AppError when the file cannot be opened (53 when it is missing, 70 when it may
// not be read) or read; nothing is then kept.
//
// With CelleVuote::ComeRipristino the caller runs riordinaDopoImportazione() after a run that
// was kept: its Null repair then finds nothing to rewrite in the rows just written.
EsitoImportazione importaFile(core::Archivio &archivio, const QString &percorso,
                              const Avvisi &avvisi,
                              const std::function<void(qint32 fatti)> &progresso = {},
                              CelleVuote celleVuote = CelleVuote::Null);

// Tidies the declarations that the import stored (importazione.chiavi), and nothing else: the
// silent Null repair, the purge of their empty modules, their SX computation, the rebuild of
// their payment lines and the Null repair again. A declaration that the file did not hold,
// among them one in a supply, is never touched, and the SX questions name only the stored
// ones. Of the other tables only the rows added since the import began (the previous year's
// suppliers) are repaired, and so are the SX rows added since (the previous year's credit). The SX
// questions go to `domande`, all before the SX writes. Throws what the services below it do not
// trap; a Null repair that fails ends the tidy there. The first repair leaves out the rows that the
// import wrote already repaired (EsitoImportazione::righePrima), and the rebuild and the repair
// after it the declarations whose lines the import wrote in the rebuild's order
// (EsitoImportazione::chiaviDaRicostruire).
//
// The SX computation asks its questions (`SceltaSX::Chiedi`), or keeps the choice that the file's
// SX made between refund and compensation and keeps SX1 column 3 as the file holds it, asking
// nothing (`SceltaSX::ComeNelFile`). Returns how many of the stored declarations the SX
// computation changed.
enum class SceltaSX { Chiedi, ComeNelFile };
qint32 riordinaDopoImportazione(core::Archivio &archivio, const Domande &domande,
                                const EsitoImportazione &importazione,
                                SceltaSX scelta = SceltaSX::Chiedi);

} // namespace declaration::supply

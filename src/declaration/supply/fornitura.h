#pragma once

#include "declaration/supply/campi.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSaveFile;

namespace core {
class Archivio;
}
namespace core::db {
class Statements;
}

// The records of the telematic supply file and the run that writes them. Every builder reads the
// main archive it is given, returns the bytes of the records it built (1900 each, Windows-1252,
// ending with "A", CR, LF). A builder of a declaration's records throws DichiarazioneRifiutata,
// naming every box it refuses, when a value of the declaration cannot be filed exactly: the run
// leaves that declaration out. Any other ErroreTelematico (the archive, the file, the settings,
// the sender) stops the run.
namespace declaration::supply {

struct LettureDellaCorsa;

// Throws one DichiarazioneRifiutata saying every refusal of `motivi`, one a line; nothing when
// there is none.
void rifiutaSe(const QStringList &motivi);
// Runs `costruisci` and adds to `motivi` what a DichiarazioneRifiutata from it says, so that the
// builder after it still judges its part of the declaration.
template <typename Costruisci> void raccogliRifiuti(QStringList &motivi, Costruisci &&costruisci)
{
    try {
        costruisci();
    } catch (const DichiarazioneRifiutata &rifiuto) {
        motivi << rifiuto.description();
    }
}

// The state that the builders of one supply file hand on to one another.
struct StatoFornitura
{
    qint32 numRecordB = 0;
    qint32 numRecordD = 0;
    qint32 numRecordI = 0;
    qint32 numRecordE = 0;
    qint32 numRecordJ = 0;
    qint32 progrModulo = 0; // modules of the current declaration, counted on from SX to SY
    QString codFiscDitta;   // the current declarant's fiscal code, set by recordB
    QString idSoftware;     // the software producer's fiscal code, 16 characters
    QStringList avvisi;     // warnings for the user; they never stop the file
    // The declarations filed, in file order, and those left out for a value that their editor
    // refuses, each with why.
    QList<qint32> scritte;
    struct Rifiuto
    {
        qint32 key770 = 0;
        QString motivo;
    };
    QList<Rifiuto> rifiutate;
    // The run's prepared statements on the archive, made on first use: a state must not outlive
    // the connection it was used on.
    std::shared_ptr<core::db::Statements> letture;
    // The run's declarations in file order and the position of the one being written, which let
    // the D and I builders read each module table once for the whole run; a builder called on
    // its own (no position) reads for its declaration only.
    QList<qint32> chiavi;
    qsizetype posizione = -1;
    std::shared_ptr<LettureDellaCorsa> corsa; // on `letture`: ends with it
};

// Who sends the supply.
struct Mittente
{
    // "01" the firm sends its own declaration; "06" a State administration and "10" an
    // intermediary both send through the intermediary `cfIntermediario`.
    QString tipoFornitore = QStringLiteral("10");
    // "01": the declaration of the supply (a company files with its legal representative's
    // fiscal code, a person with its own).
    qint32 key770 = 0;
    QString cfIntermediario;
    // The intermediary's commitment date, written into each declaration ("00000000" when invalid).
    QDate dataImpegno;

    bool conIntermediario() const { return tipoFornitore != QLatin1String("01"); }
};

// The software producer's fiscal code of the settings file (impostazioni.ini, key
// telematico/CodFiscSoftware), as 16 characters; 16 blanks when unset. Throws ErroreTelematico
// when it is longer.
QString codFiscSoftware();
// The same, of the settings file `fileImpostazioni`.
QString codFiscSoftware(const QString &fileImpostazioni);

// --- Builders ---------------------------------------------------------------------------------

// Record A. Throws when the sender's fiscal code would be blank.
QByteArray FormatVP(core::Archivio &archivio, const Mittente &mittente);
// Record Z with the counters of the run (E and J are set to 0).
QByteArray Rec770_Z(StatoFornitura &stato);

// Brings the declaration's front page up to date before its record B: the four prospetto boxes
// from the modules present, and the intermediary's data (looked up by trimmed fiscal code,
// exactly one row) or, with an empty `cfIncaricato`, none. Throws when the declaration or the
// intermediary cannot be read. Said to the archive's listeners when no caller's transaction
// holds it.
void preparaTestataTelematico(core::Archivio &archivio, qint32 key770, const QString &cfIncaricato,
                              const QDate &dataImpegno);
// Record B of the declaration (after preparaTestataTelematico); sets stato.codFiscDitta and may
// add a warning to stato.avvisi.
QByteArray recordB(core::Archivio &archivio, qint32 key770, const Mittente &mittente,
                   StatoFornitura &stato);
// The columns of 770Testa whose values record B files, for a declaration of subject type
// `tipoDit` (as the row's Tipodit): a change to any other column changes nothing a supply holds.
QStringList colonneRecordB(const QString &tipoDit);

// The D records of SX, ST Erario, ST Regioni and SV and the I records of SY of the declaration,
// in module order: one record per module, continued into further records with the same
// ProgrModulo when its slots do not fit. Each advances stato.progrModulo and numRecordD or
// numRecordI; a declaration without modules of the prospetto gives no bytes.
QByteArray recordDCompensazione(core::Archivio &archivio, qint32 key770, StatoFornitura &stato);
QByteArray recordDErario(core::Archivio &archivio, qint32 key770, StatoFornitura &stato);
QByteArray recordDRegioni(core::Archivio &archivio, qint32 key770, StatoFornitura &stato);
QByteArray recordDComuni(core::Archivio &archivio, qint32 key770, StatoFornitura &stato);
QByteArray recordIPignoramento(core::Archivio &archivio, qint32 key770, StatoFornitura &stato);
// Whether the builders above file the cell `codice` (as "ST002001") of the prospetto table
// `tabella`: a cell they never file would not come back in the declaration's next supply.
bool cellaScritta(const QString &tabella, const QString &codice);

// --- The run ----------------------------------------------------------------------------------

// The builder a run is in, so that a caller can say which record could not be written.
enum class PassoFornitura {
    RecordA,
    RecordB,
    DCompensazione,
    DErario,
    DRegioni,
    DComuni,
    IPignoramento,
    RecordZ,
    File,
};

// Record B and the D and I records of one declaration, in file order; progrModulo starts at 0.
// `passo`, when given, follows the builder in progress. A declaration refused is judged whole
// first: its DichiarazioneRifiutata says every box of it that is refused.
QByteArray recordDichiarazione(core::Archivio &archivio, qint32 key770, const Mittente &mittente,
                               StatoFornitura &stato, PassoFornitura *passo = nullptr);
// The same appended to `out`, where the records are built; after an error, `out` may hold part
// of them.
void recordDichiarazione(core::Archivio &archivio, qint32 key770, const Mittente &mittente,
                         StatoFornitura &stato, QByteArray &out, PassoFornitura *passo = nullptr);
// The D and I records of the declaration (recordDCompensazione ... recordIPignoramento, in that
// order) appended to `out`; `passo` follows the builder in progress.
void recordModuliDichiarazione(core::Archivio &archivio, qint32 key770, StatoFornitura &stato,
                               QByteArray &out, PassoFornitura &passo);

// What a caller follows of a run: the builder in progress and, after each declaration, how many
// declarations are in the file so far.
struct SeguitoFornitura
{
    PassoFornitura passo = PassoFornitura::File;
    std::function<void(qsizetype scritte)> dichiarazioneScritta;
};

// A supply file being written. It holds personal data: owner-only. It appears under its name
// only at conferma(), once the supply it belongs to is committed; dropped before, it leaves no
// file behind, and an existing file of the name is kept as it was.
class FileFornitura
{
public:
    explicit FileFornitura(const QString &path);
    ~FileFornitura();
    FileFornitura(const FileFornitura &) = delete;
    FileFornitura &operator=(const FileFornitura &) = delete;

    // Gathers `bytes` into large writes.
    void scrivi(const QByteArray &bytes);
    // The bytes gathered for the next write: a builder may append to them where they stand, or
    // take them back to an earlier size, as scrivi() would gather them, without a copy of its own;
    // raccolti() then writes them once they are many.
    QByteArray &inAttesa() { return m_attesa; }
    void raccolti();
    // Writes what is gathered, so that a failing write is known before the supply is committed.
    void svuota();
    void conferma();

private:
    static constexpr qsizetype DimensioneScrittura = 1 << 20;

    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_attesa; // written at the next large write
};

// Writes the supply file of the declarations `keys`, in that order, into `file`: record A, each
// declaration, record Z. A declaration holding a value that its editor refuses is left out
// (its front page still brought up to date) and said in the final state's `rifiutate`; when none
// is left, the run throws ErroreTelematico saying them all. The changes to the declarations' front
// pages are made in one savepoint that is undone on an error and released at the end; the caller
// confirms the file once what the savepoint belongs to is committed. The front pages changed are
// said to the archive's listeners when the savepoint was the whole transaction; else its owner says
// them once it commits. Returns the final state.
StatoFornitura scriviFileTelematico(core::Archivio &archivio, FileFornitura &file,
                                    const QList<qint32> &keys, const Mittente &mittente,
                                    const QString &idSoftware, SeguitoFornitura *seguito = nullptr);
// The same into `path`, confirmed at once: after an error there is no file at `path` (an
// existing one is left as it was).
StatoFornitura scriviFileTelematico(core::Archivio &archivio, const QString &path,
                                    const QList<qint32> &keys, const Mittente &mittente,
                                    const QString &idSoftware, SeguitoFornitura *seguito = nullptr);

} // namespace declaration::supply

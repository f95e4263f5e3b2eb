#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include "core/db.h"
#include "declaration/domande.h"
#include "declaration/letturefornitura.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// The import of a telematic supply file into the main archive (cnArchivio), without a screen:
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
    bool rifiutato = false;        // no valid record after A: the file was refused whole
    qint32 ditteImportate = 0;     // firms whose records were all written
    qint32 ditteRifiutate = 0;     // firms refused at record B or undone after a failure
    qint32 recordScartati = 0; // records not stored (out of sequence, of a refused firm, unknown)
    qint32 slotScartati = 0;   // slots whose cell code or value could not be stored
    // A run read to its end with CelleVuote::ComeRipristino: the highest rowid, before the run,
    // of each table whose later rows only the run wrote, each as the Null repair leaves it.
    QHash<QString, qint64> righePrima;
};

// Reads the lines of one file in order. Each firm (its record B and the D and I records that
// follow it) is written in one savepoint (a transaction of its own when no caller opened one),
// committed at the next record B, A or Z or at finisci(): a failure undoes the firm, leaving its
// old declaration as it was, and its remaining records are skipped. Destroying the reader
// without finisci() undoes the open firm.
//
// A declaration is the firm's fiscal code (in capitals, as every code is read), its kind
// (ordinary, corrective, supplementary) and its rank among the firm's sendings of that kind in
// the file. It replaces the archive's declaration of the same code and kind that has the same
// rank in the order of their sending numbers, and keeps its sending number; a sending the archive
// lacks takes 0 when it is ordinary and 0 is free, else the first number free above 0. So
// importing the same sendings again, in any order, ends as importing them once.
//
// Lines that cannot be taken (not 1898 characters and CR LF, of no known type, a record B
// without a fiscal code, a control character in a field) and the records of firms that were not
// imported are told once, by mostraRiepilogo() after finisci(), with their numbers (the line's
// number in the file).
class LettoreImportazione
{
public:
    explicit LettoreImportazione(Avvisi avvisi, CelleVuote celleVuote = CelleVuote::Null);
    ~LettoreImportazione();
    LettoreImportazione(const LettoreImportazione &) = delete;
    LettoreImportazione &operator=(const LettoreImportazione &) = delete;

    // One line of the file as read, with its line break. False when a wrong record A stops the
    // import: the firm before it is kept, nothing after it is read.
    bool leggiRiga(const QByteArray &riga);
    // Writes the last firm. When the lines held no valid record after A it refuses the file
    // instead (esito().rifiutato): the caller then keeps nothing.
    void finisci();
    // Puts back to Null the cells that CelleVuote::ComeRipristino filled in the firms written
    // so far: for a run that no repair follows.
    void rimettiCelleVuote();
    // With CelleVuote::ComeRipristino, for a run that the tidy follows: a firm's modules of ST
    // Erario, ST Regioni and SV are numbered from 1 in the order of the file's numbers, as the
    // tidy's rebuild numbers them (the file numbers a sending's modules across its prospetti),
    // so that the rebuild finds a firm whose lines are in order as it would leave it.
    void numeraModuli() { m_numeraModuli = m_celleVuote == CelleVuote::ComeRipristino; }
    // Tells what finisci() found skipped or refused: shown once the caller has committed or
    // dropped the import, so that no message waits on the user with the archive locked.
    void mostraRiepilogo();

    const StatoImportazione &stato() const { return m_stato; }
    const EsitoImportazione &esito() const { return m_esito; }

    // The readers, also on their own; each takes a well-formed record without its line break.
    qint16 controllaRecordA(const QString &riga);
    void LeggiRecB(const QString &riga);
    void LeggiRecDCOCO(const QString &riga);
    void LeggiRecDER(const QString &riga);
    void LeggiRecDCm(const QString &riga);
    void LeggiRecISY(const QString &riga);
    void contaRecord() { ++m_stato.numRecordImport; }

private:
    // The corrective and supplementary marks of a record B, each 0 or 1.
    using Marche = std::pair<int, int>;
    struct Prospetto;
    struct Colonne;
    struct Cella;
    struct CampoB;
    struct RigaModulo;
    struct Scarto;
    // The archive's declarations of one sending number, of a firm and kind.
    struct Invio
    {
        qint32 numInvio = 0;
        QList<qint32> chiavi;
    };
    // A declaration of the archive as the import matches it: key, sending number and kind.
    struct Dichiarazione
    {
        qint32 key = 0;
        qint32 numInvio = 0;
        Marche marche;
    };
    // The firm's kind of sending, with codFiscImport.
    QString specie(Marche marche) const;
    // The archive's declarations of that kind by sending number, as they stood before this import
    // touched the firm.
    const std::vector<Invio> &inviiInArchivio(const QString &specie, Marche marche);
    // The sending number of a declaration that the archive lacks.
    qint32 nuovoInvio(Marche marche);
    // The archive's declarations of codFiscImport, as the run has left them so far.
    std::vector<Dichiarazione> &dichiarazioniDelCodice();
    // Whether a supply holds codFiscImport.
    bool inFornitura();
    // The key of the next declaration: the highest key plus 1.
    qint32 prossimaChiave();
    // Undoes the open firm, and forgets what the run knew of the archive it touched.
    void annullaSavepoint();
    void leggiModulo(const QString &riga, const Prospetto &prospetto, const QString &lettore);
    void rigaErrata(const QString &inizio);
    void chiudiDitta();
    void numeraDaUno();
    // A firm's only module of ST Erario, ST Regioni or SV gets its lines in the order that the
    // tidy's rebuild gives them (by period, then withheld amount), where that rebuild would
    // change nothing else and the purge and the SX computation before it would find the same.
    void ordinaLinee();
    void annullaDitta(const QString &lettore, const std::exception &error);
    void rifiutaDitta(const QString &motivo);
    // Inserts a row of `valori` into `tabella`, its empty cells filled as m_celleVuote says.
    void scrivi(const QString &tabella, QVariantList valori);
    void scarta(const QString &motivo);
    void avviso(const QString &testo, int stile, bool beep = false);
    QString riepilogo() const;
    // The table's columns, read once per run.
    Colonne &colonne(const QString &tabella);
    // The fields of record B that the reader stores, with their columns of 770Testa.
    const std::vector<CampoB> &campiB(const Colonne &testa);
    // What a slot's code tells in the prospetto's table, worked out once per run.
    const Cella &cella(Colonne &tabella, const Prospetto &prospetto, QStringView codice);
    LettureFornitura &letture();

    Avvisi m_avvisi;
    CelleVuote m_celleVuote;
    bool m_numeraModuli = false;
    // The cells filled for the repair, by row: of the open firm, and of the firms written.
    struct Riempite
    {
        QString tabella;
        qint64 riga = 0; // rowid
        // One bit per column, kept for every row of the run: a list of positions would hold
        // more than the archive's own copy of a large file.
        QVarLengthArray<quint64, 4> colonne;

        void segna(int i)
        {
            if (colonne.size() <= i / 64)
                colonne.resize(i / 64 + 1, 0);
            colonne[i / 64] |= quint64(1) << (i % 64);
        }
        bool segnata(int i) const
        {
            return i / 64 < colonne.size() && (colonne.at(i / 64) >> (i % 64)) & 1;
        }
    };
    std::vector<Riempite> m_riempiteDitta;
    std::vector<Riempite> m_riempite;
    std::optional<AvvisoImportazione> m_riepilogo; // finisci()'s message, not yet shown
    StatoImportazione m_stato;
    EsitoImportazione m_esito;
    qint32 m_riga = 0;      // the number of the line being read
    qint32 m_validi = 0;    // records B and D or I that could be imported
    bool m_fermato = false; // a wrong record A stopped the loop
    // The firm being written: its savepoint is open while it is set.
    std::unique_ptr<core::db::Savepoint> m_ditta;
    // Its module rows, written together when the firm closes (in the order first met).
    std::vector<RigaModulo> m_moduli;
    // The records of this fiscal code are skipped: its record B was refused or its firm undone.
    std::optional<QString> m_cfScartato;
    // Records B met so far per fiscal code and kind: the next one's rank.
    QHash<QString, qint32> m_ranghi;
    QHash<QString, std::vector<Invio>> m_inviiInArchivio;
    // What the run reads of the archive once, inside its transaction, and keeps up to date with
    // its own writes: the declarations by fiscal code in capitals (as SQL's upper() gives it),
    // the codes in a supply and the next key. Read again when no transaction holds the archive
    // between two firms (another workstation may have written meanwhile).
    std::optional<QHash<QString, std::vector<Dichiarazione>>> m_dichiarazioni;
    std::optional<QSet<QString>> m_codiciInFornitura;
    std::optional<qint32> m_prossimaChiave;
    // The firm's declarations as they stood when its savepoint opened, for an undo.
    std::vector<Dichiarazione> m_dichiarazioniPrima;
    std::map<QString, Colonne> m_colonne;
    std::vector<CampoB> m_campiB;
    // The statements of the run, prepared once.
    std::unique_ptr<LettureFornitura> m_letture;
    // What was skipped, by reason in the order first met; the firms not imported.
    std::vector<Scarto> m_scarti;
    QStringList m_ditteNonImportate;
};

// The records of a file of `dimensione` bytes: the size over 1900, or nothing when the size is
// not a multiple of 1900 or the count does not fit in 32 bits.
std::optional<qint32> numeroRecordImportazione(qint64 dimensione);

// Reads every line of the file at `percorso` (checked by the caller) through a reader, and keeps
// what it wrote unless the file was refused whole. `progresso` is called before each line with
// the records taken so far. Throws core::errors::AppError when the file cannot be opened or read;
// the firm being written is then undone.
//
// With CelleVuote::ComeRipristino the caller runs riordinaDopoImportazione() after a run that
// reached the end of the file: its Null repair then finds nothing to rewrite in the rows just
// written. A run stopped by a wrong record A, or cut short by a read failure, is followed by no
// repair, and keeps its empty cells Null. Whether the file holds a wrong record A is known before
// anything is written: only a run that will read the file to its end numbers its modules as the
// tidy does (LettoreImportazione::numeraModuli).
EsitoImportazione importaFile(const QString &percorso, const Avvisi &avvisi,
                              const std::function<void(qint32 fatti)> &progresso = {},
                              CelleVuote celleVuote = CelleVuote::Null);

// Tidies the archive after an import: the silent Null repair, the purge of empty modules of
// every prospetto, the SX computation of every declaration, the rebuild of the payment lines and
// the Null repair again. The SX questions go to `domande`, all before the SX writes. Throws what
// the services below it do not trap. Given the import's outcome, the first repair leaves out the
// rows that the import wrote already repaired (EsitoImportazione::righePrima); the second looks
// at the tables that the purge, the SX computation and the rebuild write, and elsewhere only at
// rows added since the first, which left no Null behind it.
void riordinaDopoImportazione(const Domande &domande, const EsitoImportazione &importazione = {});

} // namespace declaration::supply

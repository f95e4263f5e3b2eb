#pragma once

// The readers of the records of a firm: record B, which begins the firm and its declaration,
// and the D and I records of its modules, which the firm collects and writes together when it
// closes. Each firm is written in one savepoint, whole or not at all.

#include "core/errors.h"
#include "declaration/import/archivioimportazione_p.h"
#include "declaration/import/tabelleimportazione_p.h"
#include "declaration/import/controllovalori_p.h"
#include "declaration/import/importazione.h"
#include "declaration/import/riepilogoimportazione_p.h"
#include "declaration/import/riordinomoduli_p.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace core {
class Archivio;
}

namespace declaration::supply {

// The corrective and supplementary marks of a record B, each 0 or 1.
std::pair<int, int> marcheInvio(const QString &riga);

class LettoreDitte
{
public:
    // Reads into `archivio` through the run's other parts; all must outlive it.
    LettoreDitte(core::Archivio &archivio, CelleVuote celleVuote, TabelleImportazione &tabelle,
                 ArchivioImportazione &dichiarazioni, RiepilogoImportazione &riepilogo);

    // The next line of the file: its number.
    qint32 nuovaRiga() { return ++m_riga; }
    qint32 riga() const { return m_riga; }
    // Records B and D or I that could be imported.
    qint32 validi() const { return m_validi; }
    StatoImportazione &stato() { return m_stato; }
    const StatoImportazione &stato() const { return m_stato; }
    const std::optional<core::errors::AppError> &perdita() const { return m_perdita; }
    // See LettoreImportazione::numeraModuli().
    void numeraModuli() { m_numeraModuli = m_celleVuote == CelleVuote::ComeRipristino; }

    // Each takes a well-formed record without its line break.
    void LeggiRecB(const QString &riga);
    void LeggiRecDCOCO(const QString &riga);
    void LeggiRecDER(const QString &riga);
    void LeggiRecDCm(const QString &riga);
    void LeggiRecISY(const QString &riga);
    // A record D of its header alone, which belongs to the module of ST or SV read last when its
    // last slot filled its record: read into it. False when it is no such record.
    bool LeggiRecDSeguito(const QString &riga);

    // Writes the firm being read, or refuses it when a payment line breaks the editor's rules.
    void chiudiDitta();
    // A record that is not whole (`inizio` its first characters): it refuses the firm it
    // begins or belongs to. False when the file is refused.
    bool rigaErrata(const QString &inizio, const QString &motivo);
    // A record that no firm can take: it refuses the firm being read, is counted with the firm
    // already refused, or refuses the file before the first firm. False when the file is refused.
    bool recordSenzaDitta(const QString &motivo);

    // The keys of the declarations written so far into `esito`: all of them, and those whose
    // payment lines the tidy's rebuild must look at.
    void chiavi(EsitoImportazione &esito) const;

private:
    // The module table of a D or I record and how its row is found.
    struct Prospetto
    {
        QString prefisso;     // cell codes that the record may fill: "SV", "ST", "SX", "SY"
        QString tabella;      // the prospetto table
        QString cellaTestata; // the header cell that takes the fiscal code ("" when none)
    };
    // The last D or I record of the firm being read: a record that continues its module follows
    // it with the same number.
    struct UltimoModulo
    {
        Prospetto prospetto;
        QString lettore;
        int letto = 0; // the module number as the file holds it
    };
    // What the field loop of record B does with one layout row that has a column.
    struct CampoB
    {
        int riga = 0;
        const Campo *campo = nullptr; // where the reader finds it
        QString colonna;
        int posizione = -1; // of the column in 770Testa
        std::optional<QString> fisso;
        QString predefinito;
        bool codiceFiscale = false;
        bool data = false;
        bool marca = false;
        const regole::Casella *casella = nullptr; // the box whose rule judges the field
    };
    using Marche = ArchivioImportazione::Marche;

    // The slots of a record D or I as they stand in the line.
    struct CorpoVisto;
    static CorpoVisto corpoDi(const QString &riga);

    // The firm's kind of sending, with codFiscImport.
    QString specie(Marche marche) const;
    // Whether no field of record B holds a control character or a byte that the code page
    // lacks; one that does refuses the firm.
    bool bytesAmmessiB(const QString &riga, const QString &cf, Marche marche);
    // The sending number that the firm's declaration takes, of the declaration that it replaces
    // (`sostituisce`) or a new one.
    qint32 invioDellaDitta(const QString &chiaveSpecie, qint32 rango, Marche marche,
                           bool &sostituisce);
    // Writes the firm's 770Testa row; a field that its column cannot take refuses the firm.
    void scriviTestata(const QString &riga, qint32 numInvio, Marche marche);
    void leggiModulo(const QString &riga, const Prospetto &prospetto, const QString &lettore);
    // The record's slots into the firm's module row `letto`; false when one refuses the firm.
    bool leggiSlot(const CorpoVisto &corpo, const Prospetto &prospetto, const QString &lettore,
                   int letto);
    // A record of another firm than the one being read (out of sequence).
    void fuoriSequenza(const Prospetto &prospetto, const QString &cf);
    // Refuses the firm for a fault of the record being read, at its byte `byte`.
    void rifiutaCon(const QString &motivo, int byte);
    void annullaDitta(const QString &lettore, const std::exception &error);
    // The firm's module rows are done with.
    void liberaModuli();
    // Refuses the firm being read for a fault of record `record` (the one being read when none):
    // the firm's other records are counted as not imported.
    void rifiutaDitta(const QString &motivo, qint32 record = 0);
    // A record of a firm that no record B began (out of sequence): that firm is named.
    void dittaSenzaRecordB(const QString &cf);
    void scarta(const QString &motivo) { m_riepilogo.scarta(motivo, m_riga); }
    // The fields of record B that the reader stores, with their columns of 770Testa.
    const std::vector<CampoB> &campiB(const Colonne &testa);

    core::Archivio &m_archivio;
    TabelleImportazione &m_tabelle;
    ControlloValori m_valori;
    RiordinoModuli m_riordino;
    ArchivioImportazione &m_dichiarazioni;
    RiepilogoImportazione &m_riepilogo;
    bool m_transazioneChiamante; // the caller's transaction holds the run
    std::optional<core::errors::AppError> m_perdita;
    CelleVuote m_celleVuote;
    bool m_numeraModuli = false;
    StatoImportazione m_stato;
    qint32 m_riga = 0;   // the number of the line being read
    qint32 m_validi = 0; // records B and D or I that could be imported
    // The firm's module rows, written together when the firm closes (in the order first met).
    std::vector<RigaModulo> m_moduli;
    std::vector<RigaModulo> m_righeLibere; // written or dropped, for the next ones
    std::optional<UltimoModulo> m_ultimoModulo;
    // The records of this fiscal code are skipped: its record B was refused or its firm undone.
    std::optional<QString> m_cfScartato;
    bool m_unaDitta = false;       // a record B (or what began as one) has been read
    QList<qint32> m_recordDitta;   // the records of the firm being written, by number
    QString m_ultimoFuoriSequenza; // the firm of the last record out of sequence
    QString m_esitoPrevisto;       // what a commit of the firm being read does
    // Records B met so far per fiscal code and kind: the next one's rank.
    QHash<QString, qint32> m_ranghi;
    std::vector<CampoB> m_campiB;
    // The keys of the firms written so far (a declaration replaced later is taken out).
    QSet<qint32> m_chiaviScritte;
    // Those whose payment lines are as the tidy's rebuild leaves them.
    QSet<qint32> m_chiaviInOrdine;
};

} // namespace declaration::supply

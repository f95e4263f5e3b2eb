#include "declaration/import/importazione.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/riparazione.h"
#include "core/values.h"
#include "declaration/import/archivioimportazione_p.h"
#include "declaration/supply/campi.h"
#include "declaration/import/tabelleimportazione_p.h"
#include "declaration/import/controllovalori_p.h"
#include "declaration/supply/fornitura.h"
#include "declaration/import/lettoreditte_p.h"
#include "declaration/import/riepilogoimportazione_p.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace declaration::supply {

namespace {

// The records of a file, each of the 1900 bytes that the layout gives it (the last one may come
// short), read in large blocks: a line break out of place never shifts the records after it. A
// record is a view of the buffer, valid until the next one.
class RecordDelFile
{
public:
    explicit RecordDelFile(QFile &file)
        : m_file(file)
        , m_dati(Blocco, Qt::Uninitialized)
    {
    }

    // The next record; nothing at the end of the file. Throws core::errors::AppError when the
    // file cannot be read.
    std::optional<QByteArray> prossimo()
    {
        if (m_inizio >= m_fine && !leggiBlocco())
            return std::nullopt;
        const qsizetype lunghezza = std::min<qsizetype>(LunghezzaRecord, m_fine - m_inizio);
        const QByteArray record = QByteArray::fromRawData(m_dati.constData() + m_inizio, lunghezza);
        m_inizio += lunghezza;
        return record;
    }

private:
    // Whole records: one never straddles two blocks.
    static constexpr qsizetype Blocco = qsizetype(LunghezzaRecord) * 552;

    bool leggiBlocco()
    {
        m_inizio = 0;
        m_fine = 0;
        while (m_fine < Blocco) {
            const qint64 letti = m_file.read(m_dati.data() + m_fine, Blocco - m_fine);
            if (letti < 0)
                throw core::errors::AppError(core::errors::numberOf(m_file.error()),
                                             m_file.errorString());
            if (letti == 0)
                break;
            m_fine += letti;
        }
        return m_fine > 0;
    }

    QFile &m_file;
    QByteArray m_dati;
    qsizetype m_inizio = 0;
    qsizetype m_fine = 0;
};

// A byte as a message shows it: a character that can be read, else its code.
QString byteMostrato(char byte)
{
    const uchar b = uchar(byte);
    if (b >= 0x21 && b < 0x7F)
        return QStringLiteral("\"%1\"").arg(QLatin1Char(byte));
    return QStringLiteral("0x%1").arg(b, 2, 16, QLatin1Char('0'));
}

// Why a record of the file is not whole: empty when it is 1898 characters and CR LF.
QString motivoForma(const QByteArray &grezza)
{
    if (grezza.size() != LunghezzaRecord)
        return QStringLiteral("di lunghezza errata (%1 byte su %2): il file finisce al byte %3")
            .arg(grezza.size())
            .arg(LunghezzaRecord)
            .arg(grezza.size());
    if (!grezza.endsWith("\r\n"))
        return QStringLiteral("senza CR LF finale, ai byte %1 e %2")
            .arg(LunghezzaRecord - 1)
            .arg(LunghezzaRecord);
    return {};
}

// Whether a record A (a well-formed line without its line break) is of this year's supply.
bool recordAValido(const QString &riga)
{
    return leggiCampo770(QStringLiteral("A"), QStringLiteral("CodFornitura"), riga) ==
           QLatin1String("77017");
}

} // namespace

// The run's parts, which the readers of a firm reach by reference: built and destroyed together.
struct LettoreImportazione::Parti
{
    Parti(core::Archivio &archivio, Avvisi avvisi, CelleVuote celleVuote)
        : tabelle(archivio)
        , dichiarazioni(archivio)
        , riepilogo(std::move(avvisi))
        , ditte(archivio, celleVuote, tabelle, dichiarazioni, riepilogo)
    {
    }

    TabelleImportazione tabelle;
    ArchivioImportazione dichiarazioni;
    RiepilogoImportazione riepilogo;
    LettoreDitte ditte;
};

LettoreImportazione::LettoreImportazione(core::Archivio &archivio, Avvisi avvisi,
                                         CelleVuote celleVuote)
    : m_parti(std::make_unique<Parti>(archivio, std::move(avvisi), celleVuote))
{
}

LettoreImportazione::~LettoreImportazione() = default;

void LettoreImportazione::numeraModuli()
{
    m_parti->ditte.numeraModuli();
}

const std::optional<core::errors::AppError> &LettoreImportazione::perdita() const
{
    return m_parti->ditte.perdita();
}

const StatoImportazione &LettoreImportazione::stato() const
{
    return m_parti->ditte.stato();
}

const EsitoImportazione &LettoreImportazione::esito() const
{
    return m_parti->riepilogo.esito();
}

qint16 LettoreImportazione::controllaRecordA(const QString &riga)
{
    if (!recordAValido(riga)) {
        m_parti->riepilogo.avviso(QStringLiteral("Anno fornitura 770 errato"),
                                  platform::vbExclamation);
        return 1;
    }
    return 0;
}

void LettoreImportazione::contaRecord()
{
    ++m_parti->ditte.stato().numRecordImport;
}

bool LettoreImportazione::leggiRiga(const QByteArray &grezza)
{
    LettoreDitte &ditte = m_parti->ditte;
    RiepilogoImportazione &riepilogo = m_parti->riepilogo;
    if (ditte.perdita())
        return false;
    const qint32 record = ditte.nuovaRiga();
    // A record Z closes the file: a line after it is a file of another shape.
    if (m_recordZ) {
        riepilogo.rifiutaFile(
            QStringLiteral("Un record dopo il record Z (record num. %1)").arg(record));
        return false;
    }
    // The records that record Z counts, as the lines of the file give them.
    if (!grezza.isEmpty())
        if (const char *tipo = std::strchr("BDI", grezza.at(0)); tipo && *tipo)
            ++m_contati[size_t(tipo - "BDI")];
    // Every record is 1898 characters and CR LF: a line cut, joined or broken elsewhere would
    // put its fields where others belong.
    const QString forma = motivoForma(grezza);
    // A file that does not begin with its record A is no supply: nothing more of it is read.
    if (record == 1 && (!forma.isEmpty() || !grezza.startsWith('A'))) {
        riepilogo.rifiutaFile(
            QStringLiteral("Nessun record A valido: il file non è una fornitura telematica "
                           "(record num. 1: ") +
            (!grezza.startsWith('A')
                 ? QStringLiteral("di tipo %1, al byte 1")
                       .arg(grezza.isEmpty() ? QString() : byteMostrato(grezza.at(0)))
                 : forma) +
            QLatin1Char(')'));
        return false;
    }
    if (!forma.isEmpty()) {
        QByteArray inizio = grezza.left(LunghezzaRiga);
        while (inizio.endsWith('\n') || inizio.endsWith('\r'))
            inizio.chop(1);
        return ditte.rigaErrata(decodifica(inizio), forma);
    }
    const QString riga = decodifica(grezza.left(LunghezzaRiga));
    const QString tipo = riga.left(1);
    if (tipo == QLatin1String("A")) {
        ditte.chiudiDitta();
        if (m_recordA > 0) {
            riepilogo.rifiutaFile(
                QStringLiteral("Un secondo record A (record num. %1)").arg(record));
            return false;
        }
        ++m_recordA;
        if (controllaRecordA(riga) == 1) {
            m_fermato = true;
            return false;
        }
        contaRecord();
    } else if (tipo == QLatin1String("B")) {
        ditte.chiudiDitta();
        ditte.LeggiRecB(riga);
        contaRecord();
    } else if (tipo == QLatin1String("D")) {
        // A module whose last slot filled its record is followed by a record of its header
        // alone, which belongs to that module.
        if (!ditte.LeggiRecDSeguito(riga)) {
            const QString prefisso = riga.mid(InizioCorpo, 2);
            if (prefisso == QLatin1String("SV"))
                ditte.LeggiRecDCOCO(riga);
            else if (prefisso == QLatin1String("ST"))
                ditte.LeggiRecDER(riga);
            else
                ditte.LeggiRecDCm(riga);
        }
    } else if (tipo == QLatin1String("I")) {
        ditte.LeggiRecISY(riga);
    } else if (tipo == QLatin1String("Z")) {
        ditte.chiudiDitta();
        contaRecord();
        leggiRecordZ(riga);
    } else {
        // A record that the import cannot read (a type in lower case, an E record) is no
        // less a part of the firm it stands in: that firm is not imported without it.
        return ditte.recordSenzaDitta(
            QStringLiteral("di tipo %1 sconosciuto").arg(byteMostrato(grezza.at(0))) + alByte(1));
    }
    // A record out of sequence before the first firm refuses the file.
    return !ditte.perdita() && riepilogo.rifiutoFile().isEmpty();
}

void LettoreImportazione::leggiRecordZ(const QString &riga)
{
    m_recordZ = true;
    std::array<qint64, 3> contati{};
    const QStringList nomi{QStringLiteral("NurecB"), QStringLiteral("NurecD"),
                           QStringLiteral("NurecI")};
    for (int i = 0; i < 3; ++i) {
        const Campo *campo = campoDi(TracciatoZ(), nomi.at(i));
        const std::optional<qint64> numero =
            campo ? core::values::digitsValue(
                        QStringView(riga).mid(campo->posizioneCampo - 1, campo->lunghezzaCampo))
                  : std::nullopt;
        contati[size_t(i)] = numero.value_or(-1);
    }
    m_contatiZ = contati;
}

QString LettoreImportazione::motivoRifiuto() const
{
    const std::array<qint64, 3> &letti = m_contati;
    // Anything but a supply is refused before it may change the archive.
    if (m_parti->ditte.riga() == 0)
        return QStringLiteral("Il file è vuoto");
    if (m_recordA == 0)
        return QStringLiteral("Nessun record A valido: il file non è una fornitura telematica");
    if (letti[0] == 0)
        return QStringLiteral("Nessun record B: il file non contiene dichiarazioni");
    if (m_parti->ditte.validi() == 0)
        return QStringLiteral("Nessun record valido dopo il record A");
    if (!m_contatiZ)
        return QStringLiteral("Manca il record Z finale: il file è incompleto");
    if (std::any_of(m_contatiZ->cbegin(), m_contatiZ->cend(), [](qint64 n) { return n < 0; }))
        return QStringLiteral("Il record Z non riporta il numero dei record B, D e I");
    if (*m_contatiZ != letti)
        return QStringLiteral("Il record Z conta %1 record B, %2 D e %3 I; il file ne "
                              "contiene %4, %5 e %6")
            .arg((*m_contatiZ)[0])
            .arg((*m_contatiZ)[1])
            .arg((*m_contatiZ)[2])
            .arg(letti[0])
            .arg(letti[1])
            .arg(letti[2]);
    return {};
}

void LettoreImportazione::finisci()
{
    m_parti->ditte.chiudiDitta();
    EsitoImportazione &esito = m_parti->riepilogo.esito();
    esito.fermatoAlRecordA = m_fermato;
    m_parti->ditte.chiavi(esito);
    QString motivo = m_parti->riepilogo.rifiutoFile();
    if (motivo.isEmpty() && !m_fermato)
        motivo = motivoRifiuto();
    m_parti->riepilogo.concludi(motivo);
}

void LettoreImportazione::mostraRiepilogo()
{
    m_parti->riepilogo.mostra();
}

std::optional<qint32> numeroRecordImportazione(qint64 dimensione)
{
    if (dimensione < 0 || dimensione % LunghezzaRecord != 0 ||
        dimensione / LunghezzaRecord > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(dimensione / LunghezzaRecord);
}

EsitoImportazione importaFile(core::Archivio &archivio, const QString &percorso,
                              const Avvisi &avvisi, const std::function<void(qint32)> &progresso,
                              CelleVuote celleVuote)
{
    // Opened by hand so that the reason is known: a file that exists but may not be read is
    // "permission denied", not "file not found"; one that is not a regular file (a pipe would
    // hold the import for ever) is refused by name.
    QFile file;
    const platform::Apertura aperto = platform::apriFileRegolare(file, percorso);
    if (aperto.nonRegolare)
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     platform::testoNonRegolare(percorso));
    if (!aperto.ok())
        throw core::errors::erroreDiSistema(
            aperto.errore, QStringLiteral("Impossibile leggere il file ") + percorso);
    // The firms go to the file together (one wait for the disk, not one per firm), and only a
    // file read whole and found whole is kept.
    // Taken for writing at once: a read lock taken first could not become a write lock while
    // another workstation writes (SQLite would refuse it without waiting).
    std::optional<core::db::Transaction> insieme(std::in_place, core::connection(archivio),
                                                 core::db::Transaction::Immediate);
    // Every table's last row before the run: of the tables that are not a declaration's, the tidy
    // repairs only the rows added after it. Of the tables whose new rows only the import writes
    // before its tidy (the SX credit of the previous year adds SX rows of its own, holding Nulls),
    // a row above the mark is the import's; one it wrote on a rowid freed by a replaced
    // declaration is simply looked at again.
    const QHash<QString, qint64> segni = core::ultimeRighe(archivio);
    QHash<QString, qint64> righePrima;
    if (celleVuote == CelleVuote::ComeRipristino)
        for (const QString &tabella :
             {core::columns::Testa, core::columns::STErario, core::columns::STRegioni,
              core::columns::SVComuni, core::columns::SY})
            if (const auto segno = segni.constFind(tabella); segno != segni.cend())
                righePrima.insert(tabella, *segno);
    LettoreImportazione lettore(archivio, avvisi, celleVuote);
    lettore.numeraModuli();
    RecordDelFile records(file);
    // A file that cannot be read to its end is not kept: the transaction goes with the reader's
    // firm.
    std::optional<QByteArray> record;
    qint32 letti = 0;
    while ((record = records.prossimo())) {
        ++letti;
        if (progresso)
            progresso(lettore.stato().numRecordImport);
        if (!lettore.leggiRiga(*record))
            break;
    }
    lettore.finisci();
    if (const std::optional<core::errors::AppError> &perdita = lettore.perdita())
        throw *perdita; // the run is gone with its transaction: nothing was imported
    EsitoImportazione esito = lettore.esito();
    esito.recordLetti = letti;
    // What the reader wrote of a refused file goes with the transaction: no firm and no record
    // of it is kept.
    const bool tenuta = !esito.rifiutato && !esito.fermatoAlRecordA;
    if (tenuta) {
        insieme->commit();
    } else {
        esito.ditteRifiutate += esito.ditteImportate;
        esito.ditteImportate = 0;
        esito.recordScartati = letti;
    }
    insieme.reset(); // a refused file is dropped here, before its message
    if (tenuta)
        archivio.annuncia(core::columns::declarationTables());
    lettore.mostraRiepilogo();
    if (progresso)
        progresso(lettore.stato().numRecordImport);
    if (!esito.rifiutato && !esito.fermatoAlRecordA) {
        esito.righePrima = std::move(righePrima);
        esito.segni = segni;
    } else {
        esito.chiavi.clear();
        esito.chiaviDaRicostruire.clear();
    }
    return esito;
}

} // namespace declaration::supply

#include "declaration/importazione.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/riparazione.h"
#include "core/schema.h"
#include "core/values.h"
#include "declaration/campi.h"
#include "declaration/fornitura.h"
#include "declaration/importazioneinterna.h"
#include "platform/fileregolare.h"
#include "platform/ui.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace declaration::supply {

namespace {

constexpr int LunghezzaRiga = LunghezzaRecord - 2; // a record without its CR LF
constexpr int NumeriMostrati = 10;

// Whether a column of the declared type has INTEGER, REAL or NUMERIC affinity, by SQLite's
// rules in their order.
bool affinitaNumerica(const QString &tipo)
{
    const QString t = tipo.toUpper();
    if (t.contains(QLatin1String("INT")))
        return true;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")) || t.contains(QLatin1String("BLOB")) || t.isEmpty())
        return false;
    return true;
}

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

} // namespace

LettoreImportazione::LettoreImportazione(core::Archivio &archivio, Avvisi avvisi,
                                         CelleVuote celleVuote)
    : m_archivio(archivio)
    , m_transazioneChiamante(archivio.inTransazione())
    , m_avvisi(std::move(avvisi))
    , m_celleVuote(celleVuote)
{
}

void LettoreImportazione::scrivi(const QString &tabella, const QVariantList &valori)
{
    const Colonne &colonne = this->colonne(tabella);
    letture().esegui(colonne.insert, valori,
                     m_celleVuote == CelleVuote::ComeRipristino ? &colonne.ripristino : nullptr);
}

LettoreImportazione::~LettoreImportazione()
{
    // The open firm's savepoint is undone before the statements go.
    m_ditta.reset();
}

void LettoreImportazione::avviso(const QString &testo, int stile, bool beep)
{
    // Shown by mostraRiepilogo(), once the import no longer holds the archive.
    m_raccolti.push_back({testo, stile, beep});
}

LettureFornitura &LettoreImportazione::letture()
{
    if (!m_letture)
        m_letture = std::make_unique<LettureFornitura>(m_archivio);
    return *m_letture;
}

LettoreImportazione::Colonne &LettoreImportazione::colonne(const QString &tabella)
{
    auto trovata = m_colonne.find(tabella);
    if (trovata == m_colonne.end()) {
        Colonne c;
        core::db::Lettura q = m_archivio.exec(
            QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {tabella});
        static const QRegularExpression numerico(QStringLiteral("INT|DOUBLE|REAL|NUM|FLOAT"));
        while (q.next()) {
            const QString nome = q.value(0).toString();
            const QString dichiarato = q.value(1).toString();
            c.indice.insert(nome.toUpper(), int(c.nomi.size()));
            c.nomi << nome;
            c.numerica << numerico.match(dichiarato.toUpper()).hasMatch();
            c.affinitaNumerica << affinitaNumerica(dichiarato);
            c.ripristino << core::valoreRipristinato(dichiarato).value_or(QVariant());
            const QString tipo = dichiarato.trimmed().toUpper();
            c.larghezza << core::schema::larghezzaTesto(tipo).value_or(-1);
            c.intervallo << (tipo == QLatin1String("SMALLINT")
                                 ? std::optional(std::pair<qint64, qint64>(
                                       std::numeric_limits<qint16>::min(),
                                       std::numeric_limits<qint16>::max()))
                             : tipo == QLatin1String("INTEGER")
                                 ? std::optional(std::pair<qint64, qint64>(
                                       std::numeric_limits<qint32>::min(),
                                       std::numeric_limits<qint32>::max()))
                                 : std::nullopt);
        }
        c.insert = core::db::insertSql(tabella, c.nomi);
        trovata = m_colonne.emplace(tabella, std::move(c)).first;
    }
    return trovata->second;
}

bool LettoreImportazione::leggiRiga(const QByteArray &grezza)
{
    if (m_perdita)
        return false;
    ++m_riga;
    // A record Z closes the file: a line after it is a file of another shape.
    if (m_recordZ) {
        m_rifiutoFile = QStringLiteral("Un record dopo il record Z (record num. %1)").arg(m_riga);
        return false;
    }
    // The records that record Z counts, as the lines of the file give them.
    if (!grezza.isEmpty())
        switch (grezza.at(0)) {
        case 'B':
            ++m_contati[0];
            break;
        case 'D':
            ++m_contati[1];
            break;
        case 'I':
            ++m_contati[2];
            break;
        default:
            break;
        }
    // Every record is 1898 characters and CR LF: a line cut, joined or broken elsewhere would
    // put its fields where others belong.
    const QString forma = motivoForma(grezza);
    // A file that does not begin with its record A is no supply: nothing more of it is read.
    if (m_riga == 1 && (!forma.isEmpty() || !grezza.startsWith('A'))) {
        m_rifiutoFile =
            QStringLiteral("Nessun record A valido: il file non è una fornitura telematica "
                           "(record num. 1: ") +
            (!grezza.startsWith('A')
                 ? QStringLiteral("di tipo %1, al byte 1")
                       .arg(grezza.isEmpty() ? QString() : byteMostrato(grezza.at(0)))
                 : forma) +
            QLatin1Char(')');
        return false;
    }
    if (!forma.isEmpty()) {
        QByteArray inizio = grezza.left(LunghezzaRiga);
        while (inizio.endsWith('\n') || inizio.endsWith('\r'))
            inizio.chop(1);
        return rigaErrata(decodifica(inizio), forma);
    }
    const QString riga = decodifica(grezza.left(LunghezzaRiga));
    const QString tipo = riga.left(1);
    if (tipo == QLatin1String("A")) {
        chiudiDitta();
        if (m_recordA > 0) {
            m_rifiutoFile = QStringLiteral("Un secondo record A (record num. %1)").arg(m_riga);
            return false;
        }
        ++m_recordA;
        if (controllaRecordA(riga) == 1) {
            m_fermato = true;
            return false;
        }
        ++m_stato.numRecordImport;
    } else if (tipo == QLatin1String("B")) {
        chiudiDitta();
        LeggiRecB(riga);
        ++m_stato.numRecordImport;
    } else if (tipo == QLatin1String("D")) {
        const QString prefisso = riga.mid(InizioCorpo, 2);
        // A module whose last slot filled its record is followed by a record of its header
        // alone, which belongs to that module.
        if (m_ultimoModulo &&
            QStringView(riga)
                .mid(InizioCorpo, LunghezzaRiga - 1 - InizioCorpo)
                .trimmed()
                .isEmpty() &&
            numeroModulo(QStringView(riga).mid(17, 8)) == m_ultimoModulo->letto &&
            (m_ultimoModulo->prospetto.prefisso == QLatin1String("ST") ||
             m_ultimoModulo->prospetto.prefisso == QLatin1String("SV"))) {
            const UltimoModulo ultimo = *m_ultimoModulo;
            leggiModulo(riga, ultimo.prospetto, ultimo.lettore);
        } else if (prefisso == QLatin1String("SV"))
            LeggiRecDCOCO(riga);
        else if (prefisso == QLatin1String("ST"))
            LeggiRecDER(riga);
        else
            LeggiRecDCm(riga);
    } else if (tipo == QLatin1String("I")) {
        LeggiRecISY(riga);
    } else if (tipo == QLatin1String("Z")) {
        chiudiDitta();
        contaRecord();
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
    } else {
        // A record that the import cannot read (a type in lower case, an E record) is no
        // less a part of the firm it stands in: that firm is not imported without it.
        return recordSenzaDitta(
            QStringLiteral("di tipo %1 sconosciuto").arg(byteMostrato(grezza.at(0))) + alByte(1));
    }
    // A record out of sequence before the first firm refuses the file.
    return !m_perdita && m_rifiutoFile.isEmpty();
}

bool LettoreImportazione::rigaErrata(const QString &inizio, const QString &motivo)
{
    // A record B begins a firm, which is refused whole. Any other record is a piece of the firm
    // being read, or of none.
    if (inizio.startsWith(QLatin1Char('B'))) {
        chiudiDitta();
        m_unaDitta = true;
        m_stato.codFiscImport = codiceFiscale(inizio.mid(1, 16).trimmed());
        m_stato.chiaveImport = 0;
        if (!m_stato.codFiscImport.isEmpty())
            ++m_ranghi[specie(marcheInvio(inizio))];
        rifiutaDitta(motivo);
        return true;
    }
    return recordSenzaDitta(motivo);
}

bool LettoreImportazione::recordSenzaDitta(const QString &motivo)
{
    if (m_ditta) {
        rifiutaDitta(motivo);
        return true;
    }
    if (m_unaDitta) {
        scarta(motivo); // the firm it follows is already not imported
        return true;
    }
    m_rifiutoFile =
        QStringLiteral("Un record prima della prima ditta (record num. %1): ").arg(m_riga) + motivo;
    return false;
}

void LettoreImportazione::dittaSenzaRecordB(const QString &cf)
{
    if (cf.isEmpty() || cf == m_ultimoFuoriSequenza)
        return;
    m_ultimoFuoriSequenza = cf;
    ++m_esito.ditteRifiutate;
    if (!m_ditteNonImportate.contains(cf))
        m_ditteNonImportate << cf;
}

void LettoreImportazione::scarta(const QString &motivo, qint32 record)
{
    ++m_esito.recordScartati;
    auto s = std::find_if(m_scarti.begin(), m_scarti.end(),
                          [&](const Scarto &x) { return x.motivo == motivo; });
    if (s == m_scarti.end())
        s = m_scarti.insert(m_scarti.end(), Scarto{motivo, 0, {}});
    ++s->quanti;
    if (s->numeri.size() < NumeriMostrati)
        s->numeri << (record > 0 ? record : m_riga);
}

void LettoreImportazione::rifiutaDitta(const QString &motivo, qint32 record)
{
    m_ultimoModulo.reset();
    if (m_ditta) {
        m_moduli.clear();
        annullaSavepoint();
    }
    ++m_esito.ditteRifiutate;
    const QString cf = m_stato.codFiscImport.trimmed();
    m_cfScartato = cf;
    m_stato.chiaveImport = 0;
    const qint32 colpevole = record > 0 ? record : m_riga;
    const QString nome =
        cf.isEmpty() ? QStringLiteral("senza codice fiscale (record num. %1)").arg(colpevole) : cf;
    if (!m_ditteNonImportate.contains(nome))
        m_ditteNonImportate << nome;
    esitoCopia(QStringLiteral("non importato"));
    // What was read of the firm goes with it.
    for (const qint32 letto : std::as_const(m_recordDitta))
        if (letto != colpevole)
            scarta(QStringLiteral("di ditte non importate"), letto);
    m_recordDitta.clear();
    scarta(motivo, colpevole);
}

void LettoreImportazione::esitoCopia(const QString &esito)
{
    if (!m_copiaInCorso)
        return;
    m_copie[m_copiaInCorso->first][m_copiaInCorso->second].esito = esito;
    m_copiaInCorso.reset();
}

QString LettoreImportazione::riepilogo() const
{
    qint32 totale = 0;
    QStringList righe;
    for (const Scarto &s : m_scarti) {
        totale += s.quanti;
        QStringList numeri;
        for (const qint32 n : s.numeri)
            numeri << QString::number(n);
        righe << QStringLiteral("%1 %2 (record num. %3%4)")
                     .arg(s.quanti)
                     .arg(s.motivo, numeri.join(QStringLiteral(", ")),
                          s.quanti > s.numeri.size() ? QStringLiteral(" ...") : QString());
    }
    // The firms that more than one record B holds, each copy with what was done with it.
    QStringList ripetute;
    for (const QString &cf : m_codiciInOrdine) {
        const QList<Copia> &copie = m_copie[cf];
        if (copie.size() < 2)
            continue;
        if (ripetute.size() == NumeriMostrati) {
            ripetute << QStringLiteral("...");
            break;
        }
        QStringList fatte;
        for (const Copia &copia : copie)
            fatte << QStringLiteral("record num. %1 %2").arg(copia.record).arg(copia.esito);
        ripetute << QStringLiteral("%1 (%2 volte: %3)")
                        .arg(cf)
                        .arg(copie.size())
                        .arg(fatte.join(QStringLiteral("; ")));
    }
    QStringList parti;
    if (totale > 0)
        parti << (totale == 1 ? QStringLiteral("1 record non è stato importato:")
                              : QStringLiteral("%1 record non sono stati importati:").arg(totale)) +
                     QStringLiteral("\r\n") + righe.join(QStringLiteral("\r\n"));
    if (!m_ditteNonImportate.isEmpty())
        parti << QStringLiteral("Ditte non importate (%1): ").arg(m_esito.ditteRifiutate) +
                     m_ditteNonImportate.mid(0, NumeriMostrati).join(QStringLiteral(", ")) +
                     (m_ditteNonImportate.size() > NumeriMostrati ? QStringLiteral(" ...")
                                                                  : QString());
    if (!ripetute.isEmpty())
        parti << QStringLiteral("Ditte presenti più volte nel file:\r\n") +
                     ripetute.join(QStringLiteral("\r\n"));
    return parti.join(QStringLiteral("\r\n"));
}

void LettoreImportazione::finisci()
{
    chiudiDitta();
    m_esito.fermatoAlRecordA = m_fermato;
    m_esito.chiavi = QList<qint32>(m_chiaviScritte.cbegin(), m_chiaviScritte.cend());
    std::sort(m_esito.chiavi.begin(), m_esito.chiavi.end());
    for (const qint32 chiave : std::as_const(m_esito.chiavi))
        if (!m_chiaviInOrdine.contains(chiave))
            m_esito.chiaviDaRicostruire << chiave;
    m_esito.ditteRipetute = 0;
    for (const QList<Copia> &copie : std::as_const(m_copie))
        m_esito.ditteRipetute += copie.size() > 1 ? 1 : 0;
    const QString testo = riepilogo();
    // The warnings given while the file was read, each as it was given, after the summary.
    QStringList avvisi;
    bool beep = false;
    for (size_t i = 0; i < m_raccolti.size(); ++i) {
        beep = beep || m_raccolti.at(i).beep;
        if (i < size_t(NumeriMostrati))
            avvisi << m_raccolti.at(i).testo;
    }
    if (m_raccolti.size() > size_t(NumeriMostrati))
        avvisi << QStringLiteral("... e altri %1 avvisi")
                      .arg(m_raccolti.size() - size_t(NumeriMostrati));
    QString motivo = m_rifiutoFile;
    if (motivo.isEmpty() && !m_fermato) {
        const std::array<qint64, 3> &letti = m_contati;
        // Anything but a supply is refused before it may change the archive.
        if (m_riga == 0)
            motivo = QStringLiteral("Il file è vuoto");
        else if (m_recordA == 0)
            motivo =
                QStringLiteral("Nessun record A valido: il file non è una fornitura telematica");
        else if (letti[0] == 0)
            motivo = QStringLiteral("Nessun record B: il file non contiene dichiarazioni");
        else if (m_validi == 0)
            motivo = QStringLiteral("Nessun record valido dopo il record A");
        else if (!m_contatiZ)
            motivo = QStringLiteral("Manca il record Z finale: il file è incompleto");
        else if (std::any_of(m_contatiZ->cbegin(), m_contatiZ->cend(),
                             [](qint64 n) { return n < 0; }))
            motivo = QStringLiteral("Il record Z non riporta il numero dei record B, D e I");
        else if (*m_contatiZ != letti)
            motivo = QStringLiteral("Il record Z conta %1 record B, %2 D e %3 I; il file ne "
                                    "contiene %4, %5 e %6")
                         .arg((*m_contatiZ)[0])
                         .arg((*m_contatiZ)[1])
                         .arg((*m_contatiZ)[2])
                         .arg(letti[0])
                         .arg(letti[1])
                         .arg(letti[2]);
    }
    m_esito.rifiutato = !motivo.isEmpty();
    m_esito.motivoRifiuto = motivo;
    if (!motivo.isEmpty()) {
        QStringList parti{QStringLiteral("File telematico errato!!"), motivo + QLatin1Char('.')};
        if (!testo.isEmpty())
            parti << testo;
        parti << avvisi << QStringLiteral("Elaborazione annullata");
        m_riepilogo = AvvisoImportazione{parti.join(QStringLiteral("\r\n")), 48, true};
        return;
    }
    if (testo.isEmpty() && m_raccolti.size() == 1) {
        m_riepilogo = m_raccolti.front();
        return;
    }
    QStringList parti;
    if (!testo.isEmpty())
        parti << QStringLiteral("Attenzione! ") + testo;
    parti << avvisi;
    if (!parti.isEmpty())
        m_riepilogo = AvvisoImportazione{parti.join(QStringLiteral("\r\n")), 48, beep};
}

void LettoreImportazione::mostraRiepilogo()
{
    m_raccolti.clear();
    if (!m_riepilogo)
        return;
    const AvvisoImportazione riepilogo = *m_riepilogo;
    m_riepilogo.reset();
    if (m_avvisi)
        m_avvisi(riepilogo);
}

void LettoreImportazione::chiudiDitta()
{
    m_ultimoModulo.reset();
    if (!m_ditta)
        return;
    // A value that the editor would refuse in its line refuses the firm.
    if (!controllaLinee())
        return;
    QString lettore = QStringLiteral("LeggiRecB");
    try {
        bool inOrdine = false;
        if (m_numeraModuli) {
            numeraDaUno();
            inOrdine = ordinaLinee();
        }
        for (RigaModulo &riga : m_moduli) {
            lettore = riga.lettore;
            scrivi(riga.tabella, riga.valori);
        }
        lettore = QStringLiteral("LeggiRecB");
        m_moduli.clear();
        m_ditta->release();
        m_ditta.reset();
        m_archivio.annunciaSeConfermato(core::columns::declarationTables());
        ++m_esito.ditteImportate;
        m_recordDitta.clear();
        esitoCopia(m_esitoPrevisto);
        m_chiaviScritte.insert(m_stato.chiaveImport);
        if (inOrdine)
            m_chiaviInOrdine.insert(m_stato.chiaveImport);
    } catch (const std::exception &error) {
        annullaDitta(lettore, error);
    }
}

void LettoreImportazione::annullaDitta(const QString &lettore, const std::exception &error)
{
    m_moduli.clear();
    if (m_ditta) {
        annullaSavepoint();
        ++m_esito.ditteRifiutate;
        const QString cf = m_stato.codFiscImport.trimmed();
        if (!cf.isEmpty() && !m_ditteNonImportate.contains(cf))
            m_ditteNonImportate << cf;
        esitoCopia(QStringLiteral("non importato"));
        for (const qint32 letto : std::as_const(m_recordDitta))
            scarta(QStringLiteral("di ditte non importate"), letto);
        m_recordDitta.clear();
    }
    // A failure that ended the caller's transaction ends the run: what it held is gone, and a
    // firm written after it would be committed on its own.
    if (m_transazioneChiamante && !m_perdita && !m_archivio.inTransazione())
        m_perdita.emplace(core::errors::numberOf(error), core::errors::descriptionOf(error));
    // The firm's later records must not land anywhere: its declaration is as it was.
    m_cfScartato = m_stato.codFiscImport.trimmed();
    m_stato.chiaveImport = 0;
    avviso(lettore + QStringLiteral(" - Errore = ") +
               core::errors::numeroEDescrizione(error, QStringLiteral("\r\n")),
           platform::vbInformation);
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
        throw core::errors::AppError(core::errors::numberOfErrno(aperto.errore),
                                     core::errors::descrizioneErrno(aperto.errore));
    // The firms go to the file together (one wait for the disk, not one per firm), and only a
    // file read whole and found whole is kept.
    std::optional<core::db::Transaction> insieme(std::in_place, archivio.connessione());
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
    while ((record = records.prossimo())) {
        if (progresso)
            progresso(lettore.stato().numRecordImport);
        if (!lettore.leggiRiga(*record))
            break;
    }
    lettore.finisci();
    if (const std::optional<core::errors::AppError> &perdita = lettore.perdita())
        throw *perdita; // the run is gone with its transaction: nothing was imported
    EsitoImportazione esito = lettore.esito();
    // What the reader wrote of a refused file goes with the transaction.
    const bool tenuta = !esito.rifiutato && !esito.fermatoAlRecordA;
    if (tenuta)
        insieme->commit();
    else
        esito.ditteImportate = 0;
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

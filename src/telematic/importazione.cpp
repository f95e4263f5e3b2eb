#include "telematic/importazione.h"

#include "checks/moduli.h"
#include "checks/sequenze.h"
#include "pages/sx/calcolosx.h"
#include "platform/cp1252.h"
#include "platform/ui.h"
#include "register/cancella770.h"
#include "register/lookups.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/common/errors.h"
#include "shell/database.h"
#include "shell/riparazione.h"
#include "telematic/campi.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <limits>

namespace telematic {

// The module table of a D or I record and how its row is found.
struct LettoreImportazione::Prospetto
{
    QString prefisso;     // cell codes that the record may fill: "SV", "ST", "SX", "SY"
    QString tabella;      // the prospetto table
    // When not empty, a prospetto row is found by this cell holding the firm's fiscal code as well
    // as by Key770 and Modulo, and a new row is created with the code in it.
    QString cellaTestata; // the header cell that takes the fiscal code ("" when none)
};

namespace {

// leggiRiga reads a D record's two-letter prefix from here, and LeggiRecDER reads the first slot's
// line number from two characters further on.
constexpr int InizioCorpo = LunghezzaTestataD; // 0-based start of the slots

// Rows of the record-B layout that the field loop takes, and what it stores for them.
constexpr int PrimaRigaB = 6;
// The loop runs from PrimaRigaB to UltimaRigaB inclusive, and also stops at the end of the layout
// if the layout is shorter.
constexpr int UltimaRigaB = 91;

// The value stored when the file's field is blank. For example, row 46 gives "1", row 80 (not
// listed, but ≥ 75) gives "0", and row 12 gives a single blank.
QString predefinitoB(int riga)
{
    switch (riga) {
    case 15: case 26: case 30: case 38: case 69:
        return QStringLiteral("00000000");
    case 23: case 39: case 72:
        return QStringLiteral("00000000000");
    case 46:
        return QStringLiteral("1");
    case 9: case 20: case 21: case 22: case 25: case 33: case 48: case 49: case 51: case 52:
    case 54: case 55: case 57: case 58: case 60: case 61: case 62: case 63: case 64: case 65:
    case 67: case 68:
        return QStringLiteral("0");
    default:
        return riga >= 75 ? QStringLiteral("0") : QStringLiteral(" ");
    }
}

// The 770Testa column of a layout row of record B, and whether the file's value is replaced.
struct DestinazioneB
{
    QString colonna; // "" when the table has no column for it
    // When set, this value replaces both the file's value and the default from predefinitoB.
    std::optional<QString> fisso;
};

// Rows 76, 77 and 80 to 91 are skipped (empty column). Rows 78 and 79 are written as "0" into
// columns named differently from their layout fields. Row 63 keeps its own column but is always
// written as "0".
DestinazioneB destinazioneB(int riga, const QString &nomeCampo)
{
    switch (riga) {
    case 63: // the particular situations are never carried over
        return {nomeCampo, QStringLiteral("0")};
    case 78:
        return {QStringLiteral("AltreRitenute"), QStringLiteral("0")};
    case 79:
        return {QStringLiteral("NonTrasmissioneQuadriST_SV_SX"), QStringLiteral("0")};
    case 76: case 77: case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87:
    case 88: case 89: case 90: case 91:
        return {};
    default:
        return {nomeCampo, std::nullopt};
    }
}

// A whole number as the design's Val reads one: leading blanks, then digits (and nothing when
// there are none, which counts as 0). Nothing for a number that does not fit a module number.
std::optional<int> numeroModulo(const QString &testo)
{
    // The text is trimmed, then digits are read until the first non-digit. isDigit also accepts
    // non-ASCII digits, so the extra test keeps to '0'-'9'. For example, "  0012ab" gives 12,
    // blanks alone give 0, and "40000" gives nothing, because it passes the qint16 limit.
    const QString t = testo.trimmed();
    qint64 n = 0;
    for (const QChar c : t) {
        if (!c.isDigit() || c.unicode() > '9')
            break;
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<qint16>::max())
            return std::nullopt;
    }
    return int(n);
}

// A cell code of the prospetto: its two letters and six digits.
bool codiceValido(const QString &codice, const QString &prefisso)
{
    // Built once and shared by every call. For example, "SV001001" with prefix "SV" matches, while
    // "SV00100" or "Sv001001" does not.
    static const QRegularExpression forma(QStringLiteral("^[A-Z]{2}[0-9]{6}$"));
    return codice.startsWith(prefisso) && forma.match(codice).hasMatch();
}

} // namespace

LettoreImportazione::LettoreImportazione(Avvisi avvisi)
    : m_avvisi(std::move(avvisi))
{
}

LettoreImportazione::~LettoreImportazione() = default; // an open firm's savepoint is undone

// Messages go only to the callback given to the constructor; without one they are dropped.
void LettoreImportazione::avviso(const QString &testo, int stile, bool beep)
{
    if (m_avvisi)
        m_avvisi({testo, stile, beep});
}

// Caches, per table, each column's upper-cased name, mapped to whether its declared type looks
// numeric. For example, INTEGER or DOUBLE gives true and TEXT gives false. The cache lives as long
// as the reader. A caller should finish with the returned reference before it asks for another
// table, because inserting one may rehash the cache.
const QHash<QString, bool> &LettoreImportazione::colonne(const QString &tabella)
{
    auto trovata = m_colonne.find(tabella);
    if (trovata == m_colonne.end()) {
        QHash<QString, bool> nomi;
        QSqlQuery q = db::exec(shell::cnArchivio(),
                               QStringLiteral("SELECT name, type FROM pragma_table_info(?)"),
                               {tabella});
        static const QRegularExpression numerico(QStringLiteral("INT|DOUBLE|REAL|NUM|FLOAT"));
        while (q.next())
            nomi.insert(q.value(0).toString().toUpper(),
                        numerico.match(q.value(1).toString().toUpper()).hasMatch());
        trovata = m_colonne.insert(tabella, nomi);
    }
    return *trovata;
}

bool LettoreImportazione::leggiRiga(const QString &riga)
{
    const QString tipo = riga.left(1);
    if (tipo == QLatin1String("A")) {
        chiudiDitta();
        if (controllaRecordA(riga) == 1)
            return false;
        ++m_stato.numRecordImport;
    } else if (tipo == QLatin1String("B")) {
        chiudiDitta();
        LeggiRecB(riga);
        ++m_stato.numRecordImport;
    } else if (tipo == QLatin1String("D")) {
        // The prefix of the first slot's code picks the reader: SV, ST, or anything else, which
        // goes to the SX table.
        const QString prefisso = riga.mid(InizioCorpo, 2);
        if (prefisso == QLatin1String("SV"))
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
    } else {
        // The message numbers the record one past the count of records stored so far.
        ++m_esito.recordScartati;
        avviso(QStringLiteral("Record num: %1 di tipo \"%2\" sconosciuto: verrà ignorato!!")
                   .arg(m_stato.numRecordImport + 1)
                   .arg(tipo),
               48);
    }
    return true;
}

void LettoreImportazione::finisci()
{
    // importaFile calls this before it commits, so the last firm is released, or undone, before
    // the transaction ends.
    chiudiDitta();
}

void LettoreImportazione::chiudiDitta()
{
    if (!m_ditta)
        return;
    try {
        // Releasing merges the firm into the outer transaction. The firm is counted as imported
        // only if the release succeeds; if it throws, annullaDitta rolls the firm back instead.
        m_ditta->release();
        m_ditta.reset();
        ++m_esito.ditteImportate;
    } catch (const std::exception &error) {
        annullaDitta(QStringLiteral("LeggiRecB"), error);
    }
}

void LettoreImportazione::annullaDitta(const QString &lettore, const std::exception &error)
{
    // The firm is counted as refused only if a savepoint was still open. After an earlier refusal
    // there is none, so nothing is counted twice.
    if (m_ditta) {
        m_ditta.reset(); // rolls the firm back
        ++m_esito.ditteRifiutate;
    }
    // The firm's later records must not land anywhere: its declaration is as it was.
    m_cfScartato = m_stato.codFiscImport;
    m_stato.chiaveImport = 0;
    avviso(lettore + QStringLiteral(" - Errore = ") + QString::number(errors::numberOf(error)) +
               QStringLiteral("\r\n") + errors::descriptionOf(error),
           64);
}

qint16 LettoreImportazione::controllaRecordA(const QString &riga)
{
    // Any supply code other than the one fixed here returns 1, which makes leggiRiga stop the
    // import.
    if (leggiCampo770(QStringLiteral("A"), QStringLiteral("CodFornitura"), riga) !=
        QLatin1String("77017")) {
        avviso(QStringLiteral("Anno fornitura 770 errato"), 48);
        return 1;
    }
    return 0;
}

void LettoreImportazione::LeggiRecB(const QString &riga)
{
    const QString B = QStringLiteral("B");
    // A new B record clears the previous refusal, so a later firm with the same code gets its own
    // chance.
    m_stato.codFiscImport = leggiCampo770(B, QStringLiteral("CodFiscDichiarante"), riga);
    m_cfScartato.reset();
    QString nome = leggiCampo770(B, QStringLiteral("Denominazione"), riga).trimmed();
    if (nome.isEmpty())
        nome = leggiCampo770(B, QStringLiteral("Cognome"), riga).trimmed() + QLatin1Char(' ') +
               leggiCampo770(B, QStringLiteral("Nome"), riga).trimmed();

    QSqlDatabase cn = shell::cnArchivio();
    try {
        if (db::scalar(cn,
                       QStringLiteral("SELECT 1 FROM [%1] WHERE [DA000000] = ? LIMIT 1")
                           .arg(columns::TelematicoDettaglio),
                       {m_stato.codFiscImport})
                .isValid()) {
            ++m_esito.ditteRifiutate;
            m_cfScartato = m_stato.codFiscImport;
            avviso(QStringLiteral("Ditta ") + nome +
                       QStringLiteral(" ha telematico già preparato: lo devi\r\n"
                                      "cancellare. Elaborazione fallita!"),
                   48);
            return;
        }

        // Everything written for this firm from here on is undone together if the savepoint is
        // rolled back.
        m_ditta = std::make_unique<db::Savepoint>(cn, QStringLiteral("ditta_importata"));

        // Only a declaration that was there before this import is replaced: two sendings of
        // one firm in the same file are both kept.
        QList<qint32> chiavi;
        QSqlQuery q = db::exec(cn,
                               QStringLiteral("SELECT [Key770] FROM [%1] WHERE "
                                              "[CodFiscDichiarante] = ? ORDER BY [Key770]")
                                   .arg(columns::Testa),
                               {m_stato.codFiscImport});
        // Keys created earlier in this same import are left out, so a second B record for a firm
        // never deletes the first one.
        while (q.next())
            if (!m_chiaviImportate.contains(q.value(0).toInt()))
                chiavi << q.value(0).toInt();
        q.finish();
        // Exactly one earlier declaration is replaced. With none there is nothing to delete; with
        // two or more, none is deleted and the new declaration is added beside them.
        if (chiavi.size() == 1)
            registro::eliminaTabelle770(chiavi.first());
        // The new key is taken only after the old tables are deleted, and it becomes the key that
        // leggiModulo writes under.
        m_stato.chiaveImport = registro::prossimaChiave770();

        QStringList nomi{QStringLiteral("Key770"), QStringLiteral("CodFiscDichiarante"),
                         QStringLiteral("ProgrModulo")};
        QVariantList valori{m_stato.chiaveImport, m_stato.codFiscImport, 1};
        const QHash<QString, bool> &presenti = colonne(columns::Testa);
        const Tracciato &tracciato = TracciatoB();
        QString denominazione;
        for (int r = PrimaRigaB; r <= UltimaRigaB && r < tracciato.size(); ++r) {
            const QString &nomeCampo = tracciato.at(r).nomeCampo;
            const DestinazioneB dest = destinazioneB(r, nomeCampo);
            if (dest.colonna.isEmpty())
                continue;
            // A blank field takes its row's default, and a fixed value then overrides both.
            QString valore = leggiCampo770(B, nomeCampo, riga);
            if (valore.trimmed().isEmpty())
                valore = predefinitoB(r);
            if (dest.fisso)
                valore = *dest.fisso;
            // Row 12's final value decides Tipodit below: "S" when it is not blank, "P" when it
            // is.
            if (r == 12)
                denominazione = valore;
            // A field that its column cannot take costs only itself.
            const auto colonna = presenti.find(dest.colonna.toUpper());
            // A column missing from the table, or non-numeric text for a numeric column (when
            // numeroDaTesto reads nothing), drops only this field. The header row is still
            // inserted with the rest.
            QString motivo;
            if (colonna == presenti.end())
                motivo = QStringLiteral("%1\r\nColonna %2 inesistente.")
                             .arg(errors::ItemNotFound)
                             .arg(dest.colonna);
            else if (*colonna && !valore.trimmed().isEmpty() && !numeroDaTesto(valore))
                motivo = QStringLiteral("%1\r\nTipo non corrispondente: campo %2 = \"%3\".")
                             .arg(errors::TypeMismatch)
                             .arg(nomeCampo, valore);
            if (!motivo.isEmpty()) {
                ++m_esito.slotScartati;
                avviso(QStringLiteral("LeggiRecB - Errore = ") + motivo, 64);
                continue;
            }
            nomi << dest.colonna;
            valori << valore;
        }
        nomi << QStringLiteral("Tipodit");
        valori << (denominazione.trimmed().isEmpty() ? QStringLiteral("P") : QStringLiteral("S"));

        // One insert carries every kept column. The key is remembered so that the replacement test
        // ignores it for the rest of the file.
        db::exec(cn, db::insertSql(columns::Testa, nomi), valori);
        m_chiaviImportate.insert(m_stato.chiaveImport);
    } catch (const std::exception &error) {
        annullaDitta(QStringLiteral("LeggiRecB"), error);
    }
}

void LettoreImportazione::LeggiRecDCOCO(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SV"), columns::SVComuni, QStringLiteral("SV001001")},
                QStringLiteral("LeggiRecDCOCO"));
}

void LettoreImportazione::LeggiRecDER(const QString &riga)
{
    // The first slot's line (characters 3-5 of its code) tells ST Erario from ST Regioni.
    const int linea = numeroModulo(riga.mid(InizioCorpo + 2, 3)).value_or(0);
    leggiModulo(riga,
                {QStringLiteral("ST"), linea <= 13 ? columns::STErario : columns::STRegioni,
                 QStringLiteral("ST001001")},
                QStringLiteral("LeggiRecDER"));
}

void LettoreImportazione::LeggiRecDCm(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SX"), columns::SX, QString()}, QStringLiteral("LeggiRecDCm"));
}

void LettoreImportazione::LeggiRecISY(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SY"), columns::SY, QString()}, QStringLiteral("LeggiRecISY"));
}

// Checks that the record belongs to the open firm, reads the module number, finds the prospetto
// row for the declaration and module (creating it if needed), and then writes every valid slot
// into it with one UPDATE by rowid.
void LettoreImportazione::leggiModulo(const QString &riga, const Prospetto &prospetto,
                                      const QString &lettore)
{
    const qint32 numero = m_stato.numRecordImport;
    // Characters 1 to 16 hold the fiscal code. A code other than the current firm's means the
    // record does not follow its B record.
    const QString cf = riga.mid(1, 16).trimmed();
    if (cf != m_stato.codFiscImport) {
        ++m_esito.recordScartati;
        const QString inizio = prospetto.prefisso == QLatin1String("SX")
                                   ? QStringLiteral("Record Compensazione  num: ")
                                   : QStringLiteral("Record Versamento ('D') num: ");
        avviso(inizio + QString::number(numero) + QStringLiteral(" fuori sequenza: verrà ignorato!!"),
               48, true);
        return;
    }
    // No open savepoint also covers a record that follows a firm already closed by an A, B or Z
    // record.
    if (m_cfScartato == cf || !m_ditta) {
        // The firm was refused or undone: its records belong to no declaration of this import.
        ++m_esito.recordScartati;
        avviso(QStringLiteral("Record num: %1 della ditta %2 non importata: verrà ignorato!!")
                   .arg(numero)
                   .arg(cf),
               48);
        return;
    }
    // Characters 17 to 24 hold the module number. A number beyond the qint16 range drops the whole
    // record.
    const std::optional<int> letto = numeroModulo(riga.mid(17, 8));
    if (!letto) {
        ++m_esito.recordScartati;
        avviso(QStringLiteral("Record num: %1: numero modulo \"%2\" non valido: verrà ignorato!!")
                   .arg(numero)
                   .arg(riga.mid(17, 8).trimmed()),
               48);
        return;
    }
    // A module number of 0, or one that is all blanks, counts as module 1.
    const int modulo = *letto == 0 ? 1 : *letto;

    QSqlDatabase cn = shell::cnArchivio();
    try {
        QString dove = QStringLiteral("[Key770] = ? AND [Modulo] = ?");
        QVariantList chiave{m_stato.chiaveImport, modulo};
        QStringList inserite{QStringLiteral("Key770"), QStringLiteral("Modulo")};
        // For example, the SV and ST tables also match on their header cell, so each firm gets its
        // own row there.
        if (!prospetto.cellaTestata.isEmpty()) {
            dove += QStringLiteral(" AND [%1] = ?").arg(prospetto.cellaTestata);
            chiave << m_stato.codFiscImport;
            inserite << prospetto.cellaTestata;
        }
        // If more than one row matches, the one with the lowest rowid is used.
        const QVariant rowid = db::scalar(
            cn,
            QStringLiteral("SELECT rowid FROM [%1] WHERE %2 ORDER BY rowid LIMIT 1")
                .arg(prospetto.tabella, dove),
            chiave);
        qint64 id = 0;
        if (rowid.isValid()) {
            id = rowid.toLongLong();
        } else {
            // The rowid of the new row is taken from the insert, so that the UPDATE below can find
            // it.
            QSqlQuery q = db::exec(cn, db::insertSql(prospetto.tabella, inserite), chiave);
            id = q.lastInsertId().toLongLong();
        }

        // Later slots with the same code overwrite earlier ones.
        QStringList codici;
        QVariantList valori;
        const QHash<QString, bool> &presenti = colonne(prospetto.tabella);
        // Reading stops at the first slot whose code lacks the prefix, for example blank filler
        // slots at the end of the record.
        for (const Slot &s : leggiSlot(riga)) {
            const QString codice = s.codice.trimmed();
            if (!codice.startsWith(prospetto.prefisso))
                break;
            const QString valore = s.valore.trimmed();
            QString motivo;
            QVariant dato = valore;
            const auto colonna = presenti.find(codice.toUpper());
            // A code that is not two letters and six digits, or that names no column, drops only
            // this slot.
            if (!codiceValido(codice, prospetto.prefisso) || colonna == presenti.end()) {
                motivo = QStringLiteral("casella %1 inesistente").arg(codice);
            } else if (valore.right(4).contains(QLatin1Char(',')) && numeroDaTesto(valore.right(4))) {
                if (const auto n = numeroDaTesto(valore))
                    dato = *n;
                else
                    motivo = QStringLiteral("casella %1: importo \"%2\" non valido")
                                 .arg(codice, valore);
            } else if (*colonna && !valore.isEmpty() && !numeroDaTesto(valore)) {
                motivo = QStringLiteral("casella %1: \"%2\" non è un numero").arg(codice, valore);
            }
            if (!motivo.isEmpty()) {
                ++m_esito.slotScartati;
                avviso(QStringLiteral("Record num: %1: %2: verrà ignorata!!").arg(numero).arg(motivo),
                       48);
                continue;
            }
            // A repeated code replaces the value already collected, in its original place, so the
            // UPDATE names each column once.
            const qsizetype gia = codici.indexOf(codice);
            if (gia >= 0) {
                valori[gia] = dato;
            } else {
                codici << codice;
                valori << dato;
            }
        }
        // With no valid slot nothing is updated, but a row just created stays, and the record
        // still counts as imported.
        if (!codici.isEmpty()) {
            QStringList assegnazioni;
            for (const QString &c : std::as_const(codici))
                assegnazioni << QLatin1Char('[') + c + QStringLiteral("] = ?");
            valori << id;
            db::exec(cn,
                     QStringLiteral("UPDATE [%1] SET %2 WHERE rowid = ?")
                         .arg(prospetto.tabella, assegnazioni.join(QStringLiteral(", "))),
                     valori);
        }
        ++m_stato.numRecordImport;
    } catch (const std::exception &error) {
        // A failing record is counted as discarded, and the whole firm is rolled back with it.
        ++m_esito.recordScartati;
        annullaDitta(lettore, error);
    }
}

// The size must be a whole number of records. For example, 3 × LunghezzaRecord bytes gives 3; one
// byte more, a negative size, or a count beyond qint32 gives nothing.
std::optional<qint32> numeroRecordImportazione(qint64 dimensione)
{
    if (dimensione < 0 || dimensione % LunghezzaRecord != 0 ||
        dimensione / LunghezzaRecord > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(dimensione / LunghezzaRecord);
}

EsitoImportazione importaFile(const QString &percorso, const Avvisi &avvisi,
                              const std::function<void(qint32)> &progresso)
{
    QFile file(percorso);
    // A file that cannot be opened throws before any transaction starts.
    if (!file.open(QIODevice::ReadOnly))
        throw errors::AppError(errors::numberOf(file.error()), file.errorString());
    // The firms go to the file together (one wait for the disk, not one per firm); each is
    // still whole or absent, and a stop keeps what was read before it.
    db::Transaction insieme(shell::cnArchivio());
    LettoreImportazione lettore(avvisi);
    // Releases the open firm and commits every firm read so far. Each exit path runs this before
    // it returns or throws.
    auto conserva = [&] {
        lettore.finisci();
        insieme.commit();
    };
    while (!file.atEnd()) {
        // Progress is reported before each line, with the number of records stored so far, and
        // once more at the end.
        if (progresso)
            progresso(lettore.stato().numRecordImport);
        QByteArray riga = file.readLine();
        // Only an empty read with a device error counts as a failure. The firms read before it are
        // committed, then the error is thrown.
        if (riga.isEmpty() && file.error() != QFileDevice::NoError) {
            const errors::AppError error(errors::numberOf(file.error()), file.errorString());
            conserva();
            throw error;
        }
        // A record ends with CR LF; the line is the record without them.
        if (riga.endsWith('\n'))
            riga.chop(1);
        if (riga.endsWith('\r'))
            riga.chop(1);
        // A false return means record A was refused. The firms before it are kept, and the result
        // is marked as stopped.
        if (!lettore.leggiRiga(platform::cp1252::decode(riga))) {
            conserva();
            EsitoImportazione esito = lettore.esito();
            esito.fermatoAlRecordA = true;
            return esito;
        }
    }
    conserva();
    if (progresso)
        progresso(lettore.stato().numRecordImport);
    return lettore.esito();
}

// Calls the repairs and tidy-ups in a fixed order, with a database repair both first and last. The
// loop relies on the quadro constants running consecutively from ProspettoSTErario to ProspettoSY.
void riordinaDopoImportazione()
{
    shell::ripristinaDatabase(false);
    for (int quadro = columns::ProspettoSTErario; quadro <= columns::ProspettoSY; ++quadro)
        checks::eliminaModuliVuoti(quadro, false);
    sx::calcolaSX(0);
    checks::compattaQuadri();
    shell::ripristinaDatabase(false);
}

} // namespace telematic

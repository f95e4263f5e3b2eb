#include "declaration/import/lettoreditte_p.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/sql.h"
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/supply/campi.h"
#include "declaration/supply/fornitura.h"
#include "platform/ui.h"

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace declaration::supply {

namespace {

// Rows of the record-B layout that the field loop takes, and what it stores for them.
constexpr int PrimaRigaB = 6;
constexpr int UltimaRigaB = 91;

QString predefinitoB(int riga)
{
    switch (riga) {
    case 15:
    case 26:
    case 30:
    case 38:
    case 69:
        return QStringLiteral("00000000");
    case 23:
    case 39:
    case 72:
        return QStringLiteral("00000000000");
    case 46:
        return QStringLiteral("1");
    case 9:
    case 20:
    case 21:
    case 22:
    case 25:
    case 33:
    case 48:
    case 49:
    case 51:
    case 52:
    case 54:
    case 55:
    case 57:
    case 58:
    case 60:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
    case 67:
    case 68:
        return QStringLiteral("0");
    default:
        return riga >= 75 ? QStringLiteral("0") : QStringLiteral(" ");
    }
}

// The 770Testa column of a layout row of record B, and whether the file's value is replaced.
struct DestinazioneB
{
    QString colonna; // "" when the table has no column for it
    std::optional<QString> fisso;
};

DestinazioneB destinazioneB(int riga, const QString &nomeCampo)
{
    switch (riga) {
    case 63: // the particular situations are never carried over
        return {nomeCampo, QStringLiteral("0")};
    case 78:
        return {QStringLiteral("AltreRitenute"), QStringLiteral("0")};
    case 79:
        return {QStringLiteral("NonTrasmissioneQuadriST_SV_SX"), QStringLiteral("0")};
    case 76:
    case 77:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86:
    case 87:
    case 88:
    case 89:
    case 90:
    case 91:
        return {};
    default:
        return {nomeCampo, std::nullopt};
    }
}

constexpr int SlotPerRecord = (LunghezzaRecord - 3 - LunghezzaTestataD) / LunghezzaSlot;

// Whether every character is blank, as trimmed() sees it. Four spaces at a time, as a record's
// filler is.
bool bianco(QStringView testo)
{
    constexpr quint64 quattroSpazi = 0x0020002000200020ULL;
    qsizetype i = 0;
    for (; i + 4 <= testo.size(); i += 4) {
        quint64 quattro;
        std::memcpy(&quattro, testo.data() + i, sizeof quattro);
        if (quattro != quattroSpazi)
            break;
    }
    return std::all_of(testo.begin() + i, testo.end(), [](QChar c) { return c.isSpace(); });
}

// The fields of record B by layout row, each where the reader finds its name: looked up once.
const QList<Campo> &campiLetturaB()
{
    static const QList<Campo> campi = [] {
        QList<Campo> trovati;
        for (const Campo &campo : TracciatoB())
            trovati << *cercaCampoLettura(QStringLiteral("B"), campo.nomeCampo);
        return trovati;
    }();
    return campi;
}

} // namespace

// The slots of a record D or I as they stand in the line, before the blank filler that ends
// the body.
struct LettoreDitte::CorpoVisto
{
    struct Slot
    {
        QStringView codice;
        QStringView valore;
    };
    QVarLengthArray<Slot, SlotPerRecord> slot;
    int vuoto = -1; // 1-based number of a blank or codeless slot with a slot after it; -1: none
};

LettoreDitte::CorpoVisto LettoreDitte::corpoDi(const QString &riga)
{
    CorpoVisto corpo;
    constexpr qsizetype fineSlot = LunghezzaTestataD + SlotPerRecord * LunghezzaSlot;
    int numero = 0;
    for (qsizetype i = LunghezzaTestataD; i < fineSlot; i += LunghezzaSlot) {
        ++numero;
        const QStringView codice = QStringView(riga).mid(i, LunghezzaCodice);
        const QStringView valore = QStringView(riga).mid(i + LunghezzaCodice, LunghezzaValore);
        const bool senzaCodice = bianco(codice);
        if (senzaCodice && bianco(valore)) {
            // The first blank slot begins the filler: a slot after it that is not blank means
            // that the body does not end there.
            const qsizetype dopo = i + LunghezzaSlot;
            if (!bianco(QStringView(riga).mid(dopo, fineSlot - dopo)))
                corpo.vuoto = numero;
            return corpo;
        }
        // A value without its code: the body does not end there.
        if (senzaCodice) {
            corpo.vuoto = numero;
            return corpo;
        }
        corpo.slot.append({codice, valore});
    }
    return corpo;
}

std::pair<int, int> marcheInvio(const QString &riga)
{
    // As the writer files the mark (X is 1) and the archive matches it: anything but 0 marks.
    const auto marca = [&](const QString &campo) {
        return declaration::supply::marca(leggiCampo770(QStringLiteral("B"), campo, riga)) != 0 ? 1
                                                                                                : 0;
    };
    return {marca(QStringLiteral("DichiarCorrett")), marca(QStringLiteral("DichiarIntegr"))};
}

LettoreDitte::LettoreDitte(core::Archivio &archivio, CelleVuote celleVuote,
                           TabelleImportazione &tabelle, ArchivioImportazione &dichiarazioni,
                           RiepilogoImportazione &riepilogo)
    : m_archivio(archivio)
    , m_tabelle(tabelle)
    , m_valori(tabelle)
    , m_riordino(tabelle)
    , m_dichiarazioni(dichiarazioni)
    , m_riepilogo(riepilogo)
    , m_transazioneChiamante(archivio.inTransazione())
    , m_celleVuote(celleVuote)
{
}

const std::vector<LettoreDitte::CampoB> &LettoreDitte::campiB(const Colonne &testa)
{
    if (m_campiB.empty()) {
        const Tracciato &tracciato = TracciatoB();
        for (int r = PrimaRigaB; r <= UltimaRigaB && r < tracciato.size(); ++r) {
            DestinazioneB dest = destinazioneB(r, tracciato.at(r).nomeCampo);
            if (dest.colonna.isEmpty())
                continue;
            CampoB campo;
            campo.riga = r;
            campo.campo = &campiLetturaB().at(r);
            campo.posizione = testa.posizione(dest.colonna);
            if (!dest.fisso)
                campo.casella = regole::casella(core::columns::Testa, dest.colonna);
            campo.colonna = std::move(dest.colonna);
            campo.fisso = std::move(dest.fisso);
            campo.predefinito = predefinitoB(r);
            campo.codiceFiscale = tracciato.at(r).tipoCampo == QLatin1String("CF");
            campo.data = tracciato.at(r).tipoCampo == QLatin1String("DT");
            campo.marca = tracciato.at(r).tipoCampo == QLatin1String("CB");
            m_campiB.push_back(std::move(campo));
        }
    }
    return m_campiB;
}

void LettoreDitte::LeggiRecB(const QString &riga)
{
    const QString B = QStringLiteral("B");
    m_stato.codFiscImport =
        codiceFiscale(leggiCampo770(B, QStringLiteral("CodFiscDichiarante"), riga));
    m_stato.chiaveImport = 0;
    m_cfScartato.reset();
    m_unaDitta = true;
    m_recordDitta.clear();
    m_ultimoFuoriSequenza.clear();
    const QString cf = m_stato.codFiscImport.trimmed();
    // Each copy of a declaration in the file (a firm's sending of one kind), with what is done
    // with it.
    const Marche marche = marcheInvio(riga);
    m_riepilogo.copia(cf.isEmpty() ? QString()
                                   : cf + (marche.first    ? QStringLiteral(" correttiva")
                                           : marche.second ? QStringLiteral(" integrativa")
                                                           : QString()),
                      m_riga);
    if (!bytesAmmessiB(riga, cf, marche))
        return;
    if (cf.isEmpty()) {
        rifiutaDitta(QStringLiteral("di tipo B senza codice fiscale") + alByte(2));
        return;
    }
    ++m_validi;
    // The sending's rank among the firm's sendings of its kind in this file.
    const QString chiaveSpecie = specie(marche);
    const qint32 rango = m_ranghi.value(chiaveSpecie, 0);
    m_ranghi[chiaveSpecie] = rango + 1;

    QString nome = leggiCampo770(B, QStringLiteral("Denominazione"), riga).trimmed();
    if (nome.isEmpty())
        nome = leggiCampo770(B, QStringLiteral("Cognome"), riga).trimmed() + QLatin1Char(' ') +
               leggiCampo770(B, QStringLiteral("Nome"), riga).trimmed();

    try {
        m_dichiarazioni.rileggiSeLibero();
        if (m_dichiarazioni.inFornitura(m_stato.codFiscImport)) {
            m_cfScartato = cf;
            m_riepilogo.dittaRifiutata(cf);
            m_riepilogo.esitoCopia(QStringLiteral("non importato: ha telematico già preparato"));
            scarta(QStringLiteral("di ditte non importate"));
            m_riepilogo.avviso(QStringLiteral("Ditta ") + nome +
                                   QStringLiteral(" ha telematico già preparato: lo devi\r\n"
                                                  "cancellare. Elaborazione fallita!"),
                               platform::vbExclamation);
            return;
        }
        m_dichiarazioni.apriDitta(m_stato.codFiscImport);
        bool sostituisce = false;
        const qint32 numInvio = invioDellaDitta(chiaveSpecie, rango, marche, sostituisce);
        if (numInvio > std::numeric_limits<qint16>::max())
            throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
        m_stato.chiaveImport = m_dichiarazioni.prossimaChiave();
        m_esitoPrevisto = QStringLiteral("importato come invio %1, %2")
                              .arg(numInvio)
                              .arg(sostituisce ? QStringLiteral("al posto di quello in archivio")
                                               : QStringLiteral("aggiunto all'archivio"));
        m_recordDitta << m_riga;
        scriviTestata(riga, numInvio, marche);
    } catch (const std::exception &error) {
        annullaDitta(QStringLiteral("LeggiRecB"), error);
    }
}

bool LettoreDitte::bytesAmmessiB(const QString &riga, const QString &cf, Marche marche)
{
    // The record itself: a firm needs its fiscal code, and no field may hold a control character.
    if (!haControllo(riga) && !haEstraneo(riga))
        return true;
    for (const Campo &campo : TracciatoB()) {
        const QStringView testo =
            QStringView(riga).mid(campo.posizioneCampo - 1, campo.lunghezzaCampo);
        const qsizetype controllo = indiceControllo(testo);
        const qsizetype estraneo = testo.indexOf(QChar::ReplacementCharacter);
        if (controllo >= 0 || estraneo >= 0) {
            if (!cf.isEmpty())
                ++m_ranghi[specie(marche)];
            rifiutaDitta(controllo >= 0 ? motivoControllo(campo.nomeCampo) +
                                              alByte(campo.posizioneCampo + int(controllo))
                                        : motivoCodifica(campo.nomeCampo) +
                                              alByte(campo.posizioneCampo + int(estraneo)));
            return false;
        }
    }
    return true;
}

qint32 LettoreDitte::invioDellaDitta(const QString &chiaveSpecie, qint32 rango, Marche marche,
                                     bool &sostituisce)
{
    // A sending replaces the declaration of the archive that has the same fiscal code, kind
    // (ordinary, corrective, supplementary) and rank among the firm's declarations of that
    // kind, whatever the order of the records B: importing the same sendings again never
    // adds one. A kind never replaces another: a file holding only a firm's corrective must
    // not overwrite its ordinary declaration. Two declarations sharing that place are both
    // kept, and the imported one is added beside them.
    const std::vector<ArchivioImportazione::Invio> &invii =
        m_dichiarazioni.inviiInArchivio(chiaveSpecie, m_stato.codFiscImport, marche);
    if (rango >= qint32(invii.size()))
        return m_dichiarazioni.nuovoInvio(m_stato.codFiscImport, marche);
    const ArchivioImportazione::Invio &invio = invii.at(size_t(rango));
    if (invio.chiavi.size() == 1) {
        sostituisce = true;
        const qint32 sostituita = invio.chiavi.first();
        m_dichiarazioni.sostituisci(m_stato.codFiscImport, sostituita);
        m_chiaviScritte.remove(sostituita);
        m_chiaviInOrdine.remove(sostituita);
    }
    return invio.numInvio;
}

void LettoreDitte::scriviTestata(const QString &riga, qint32 numInvio, Marche marche)
{
    const Colonne &testa = m_tabelle.colonne(core::columns::Testa);
    RigaValori valori(testa.nomi.size());
    auto metti = [&](const QString &colonna, const Valore &valore) {
        const int i = testa.posizione(colonna);
        if (i < 0)
            throw core::errors::AppError(core::errors::ItemNotFound,
                                         QStringLiteral("Colonna %1 inesistente.").arg(colonna));
        valori.metti(i, valore);
    };
    metti(QStringLiteral("Key770"), Valore::diIntero(m_stato.chiaveImport));
    metti(QStringLiteral("NumInvio"), Valore::diIntero(numInvio));
    metti(QStringLiteral("CodFiscDichiarante"), Valore::diTesto(m_stato.codFiscImport));
    metti(QStringLiteral("ProgrModulo"), Valore::diIntero(1));
    QString denominazione;
    for (const CampoB &campo : campiB(testa)) {
        const QString &nomeCampo = campo.campo->nomeCampo;
        QString valore;
        if (campo.fisso) {
            valore = *campo.fisso;
        } else {
            valore = leggiCampo770(*campo.campo, riga);
            if (campo.codiceFiscale)
                valore = codiceFiscale(valore);
            if (QStringView(valore).trimmed().isEmpty()) {
                valore = campo.predefinito;
            } else if (campo.casella) {
                // Stored as its page would keep it typed; a value the page refuses refuses the
                // firm.
                regole::ValorePagina pagina =
                    regole::comeLaPagina(campo.casella->regola,
                                         regole::senzaZeriDelCampo(campo.casella->regola, valore));
                if (!pagina.motivo.isEmpty()) {
                    rifiutaDitta(QStringLiteral("con ") +
                                 regole::rifiuto(*campo.casella, pagina.motivo) +
                                 alByte(campo.campo->posizioneCampo));
                    return;
                }
                valore = std::move(pagina.tenuto);
            }
        }
        if (campo.riga == 12)
            denominazione = valore;
        const int colonna = campo.posizione;
        if (colonna < 0)
            throw core::errors::AppError(
                core::errors::ItemNotFound,
                QStringLiteral("Colonna %1 inesistente.").arg(campo.colonna));
        if (const QString motivo =
                ControlloValori::valoreCampoB(testa, colonna, campo.marca, campo.data, valore);
            !motivo.isEmpty()) {
            rifiutaDitta(QStringLiteral("con il campo %1: %2").arg(nomeCampo, motivo) +
                         alByte(campo.campo->posizioneCampo));
            return;
        }
        valori.metti(colonna, testa.comeLegato(colonna, valore));
    }
    // Of two boxes that exclude each other, a firm holds one at most.
    for (const regole::CoppiaEsclusiva &coppia : regole::coppieEsclusive()) {
        if (coppia.tabella != core::columns::Testa)
            continue;
        const int prima = testa.posizione(coppia.prima);
        const int seconda = testa.posizione(coppia.seconda);
        if (prima < 0 || seconda < 0)
            continue;
        if (const QString perche =
                regole::motivoCoppia(coppia, valori.testo(prima), valori.testo(seconda));
            !perche.isEmpty()) {
            const Campo *campo = campoDi(TracciatoB(), coppia.prima);
            rifiutaDitta(QStringLiteral("con due caselle che si escludono: ") + perche +
                         alByte(campo ? campo->posizioneCampo : 1));
            return;
        }
    }
    metti(QStringLiteral("Tipodit"),
          Valore::diTesto(denominazione.trimmed().isEmpty() ? QStringLiteral("P")
                                                            : QStringLiteral("S")));
    m_dichiarazioni.scrivi(testa, valori, m_celleVuote == CelleVuote::ComeRipristino);
    m_dichiarazioni.aggiunta(m_stato.codFiscImport, {m_stato.chiaveImport, numInvio, marche});
}

QString LettoreDitte::specie(Marche marche) const
{
    return QStringLiteral("%1/%2/%3")
        .arg(m_stato.codFiscImport)
        .arg(marche.first)
        .arg(marche.second);
}

void LettoreDitte::LeggiRecDCOCO(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SV"), core::columns::SVComuni, QStringLiteral("SV001001")},
                QStringLiteral("LeggiRecDCOCO"));
}

void LettoreDitte::LeggiRecDER(const QString &riga)
{
    // The first slot's line (characters 3-5 of its code) tells ST Erario from ST Regioni.
    const int linea = numeroModulo(riga.mid(InizioCorpo + 2, 3)).value_or(0);
    leggiModulo(riga,
                {QStringLiteral("ST"),
                 linea <= 13 ? core::columns::STErario : core::columns::STRegioni,
                 QStringLiteral("ST001001")},
                QStringLiteral("LeggiRecDER"));
}

void LettoreDitte::LeggiRecDCm(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SX"), core::columns::SX, QString()},
                QStringLiteral("LeggiRecDCm"));
}

void LettoreDitte::LeggiRecISY(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SY"), core::columns::SY, QString()},
                QStringLiteral("LeggiRecISY"));
}

bool LettoreDitte::LeggiRecDSeguito(const QString &riga)
{
    if (!m_ultimoModulo ||
        !QStringView(riga).mid(InizioCorpo, LunghezzaRiga - 1 - InizioCorpo).trimmed().isEmpty() ||
        numeroModulo(QStringView(riga).mid(17, 8)) != m_ultimoModulo->letto ||
        (m_ultimoModulo->prospetto.prefisso != QLatin1String("ST") &&
         m_ultimoModulo->prospetto.prefisso != QLatin1String("SV")))
        return false;
    const UltimoModulo ultimo = *m_ultimoModulo;
    leggiModulo(riga, ultimo.prospetto, ultimo.lettore);
    return true;
}

void LettoreDitte::rifiutaCon(const QString &motivo, int byte)
{
    rifiutaDitta(QStringLiteral("con ") + motivo + alByte(byte));
}

void LettoreDitte::leggiModulo(const QString &riga, const Prospetto &prospetto,
                               const QString &lettore)
{
    const QString cf = codiceFiscale(riga.mid(1, 16).trimmed());
    if (m_cfScartato == cf) {
        // The firm was refused or undone: its records belong to no declaration of this import.
        scarta(QStringLiteral("di ditte non importate"));
        return;
    }
    // A record that the firm being read cannot take refuses the whole firm: its declaration is
    // replaced only by a whole one.
    if (cf != m_stato.codFiscImport) {
        fuoriSequenza(prospetto, cf);
        return;
    }
    if (!m_dichiarazioni.dittaAperta()) {
        scarta(QStringLiteral("di ditte non importate"));
        return;
    }
    const CorpoVisto corpo = corpoDi(riga);
    // No byte of the record may be a control character: not in a slot, and not where a blank
    // belongs either (a line break there would pass for one).
    if (haControllo(riga)) {
        const int byte = int(indiceControllo(riga)) + 1;
        const int slot = (byte - 1 - InizioCorpo) / LunghezzaSlot;
        if (byte <= InizioCorpo || slot >= corpo.slot.size())
            rifiutaDitta(QStringLiteral("con un carattere di controllo fuori dalle caselle") +
                         alByte(byte));
        else
            rifiutaDitta(motivoControllo((byte - 1 - InizioCorpo) % LunghezzaSlot < LunghezzaCodice
                                             ? QStringLiteral("del codice")
                                             : corpo.slot.at(slot).codice.trimmed().toString()) +
                         alByte(byte));
        return;
    }
    ++m_validi;
    const std::optional<int> letto = numeroModulo(QStringView(riga).mid(17, 8));
    if (!letto) {
        rifiutaCon(QStringLiteral("numero modulo \"%1\" non valido (da 1 a 32767)")
                       .arg(riga.mid(17, 8).trimmed()),
                   18);
        return;
    }
    if (corpo.vuoto >= 0) {
        rifiutaCon(QStringLiteral("uno spazio vuoto al posto della casella %1 del record")
                       .arg(corpo.vuoto),
                   InizioCorpo + 1 + (corpo.vuoto - 1) * LunghezzaSlot);
        return;
    }
    try {
        if (!leggiSlot(corpo, prospetto, lettore, *letto))
            return;
        ++m_stato.numRecordImport;
        m_recordDitta << m_riga;
    } catch (const std::exception &error) {
        m_recordDitta << m_riga;
        annullaDitta(lettore, error);
    }
}

void LettoreDitte::fuoriSequenza(const Prospetto &prospetto, const QString &cf)
{
    // Named by its type and its number in the file, as the summary numbers it.
    const QString inizio = prospetto.prefisso == QLatin1String("SX")
                               ? QStringLiteral("Record Compensazione  num: ")
                           : prospetto.prefisso == QLatin1String("SY")
                               ? QStringLiteral("Record Pignoramento ('I') num: ")
                               : QStringLiteral("Record Versamento ('D') num: ");
    m_riepilogo.avviso(inizio + QString::number(m_riga) +
                           QStringLiteral(" fuori sequenza: verrà ignorato!!"),
                       platform::vbExclamation, true);
    const QString motivo =
        QStringLiteral("con il codice fiscale di un'altra ditta (fuori sequenza)") + alByte(2);
    if (m_dichiarazioni.dittaAperta()) {
        rifiutaDitta(motivo);
    } else if (!m_unaDitta) {
        recordSenzaDitta(QStringLiteral("fuori sequenza") + alByte(2));
    } else {
        // The records of a firm whose record B was not read: that firm is named.
        scarta(QStringLiteral("fuori sequenza"));
        dittaSenzaRecordB(cf);
    }
}

bool LettoreDitte::leggiSlot(const CorpoVisto &corpo, const Prospetto &prospetto,
                             const QString &lettore, int letto)
{
    const int modulo = letto == 0 ? 1 : letto;
    Colonne &tabella = m_tabelle.colonne(prospetto.tabella);
    // The several records of one long module follow one another with the same number and
    // fill one row; any other record of a module already read is another module under the
    // same number (0, read as 1, beside a real 1 too).
    auto trovata = std::find_if(m_moduli.begin(), m_moduli.end(), [&](const RigaModulo &r) {
        return r.modulo == modulo && r.tabella == prospetto.tabella;
    });
    // Only ST and SV modules take more than one record.
    const bool seguito =
        m_ultimoModulo && m_ultimoModulo->prospetto.tabella == prospetto.tabella &&
        m_ultimoModulo->letto == letto &&
        (prospetto.prefisso == QLatin1String("ST") || prospetto.prefisso == QLatin1String("SV"));
    if (trovata != m_moduli.end() && !seguito) {
        rifiutaCon(QStringLiteral("il modulo %1 ripetuto").arg(modulo), 18);
        return false;
    }
    m_ultimoModulo = UltimoModulo{prospetto, lettore, letto};
    if (trovata == m_moduli.end()) {
        // The rows of the firms before are used again: a module row is a few kilobytes.
        RigaModulo nuova;
        if (!m_righeLibere.empty()) {
            nuova = std::move(m_righeLibere.back());
            m_righeLibere.pop_back();
        }
        nuova.tabella = prospetto.tabella;
        nuova.lettore = lettore;
        nuova.modulo = modulo;
        nuova.valori.svuota(tabella.nomi.size());
        nuova.origine.assign(size_t(tabella.nomi.size()), 0);
        const int chiave = tabella.posizione(QStringLiteral("Key770"));
        const int numeroModulo = tabella.posizione(QStringLiteral("Modulo"));
        if (chiave < 0 || numeroModulo < 0)
            throw core::errors::AppError(
                core::errors::ItemNotFound,
                QStringLiteral("Colonna Key770 o Modulo inesistente in %1.")
                    .arg(prospetto.tabella));
        nuova.valori.mettiIntero(chiave, m_stato.chiaveImport);
        nuova.valori.mettiIntero(numeroModulo, modulo);
        if (!prospetto.cellaTestata.isEmpty()) {
            const int testata = tabella.posizione(prospetto.cellaTestata);
            if (testata >= 0)
                nuova.valori.mettiTesto(testata, m_stato.codFiscImport);
        }
        trovata = m_moduli.insert(m_moduli.end(), std::move(nuova));
    }

    for (qsizetype k = 0; k < corpo.slot.size(); ++k) {
        const CorpoVisto::Slot &s = corpo.slot.at(k);
        const int byteCodice = InizioCorpo + 1 + int(k) * LunghezzaSlot;
        const int byteValore = byteCodice + LunghezzaCodice;
        const QStringView vista = s.codice.trimmed();
        if (!vista.startsWith(prospetto.prefisso)) {
            rifiutaCon(codiceCella(vista)
                           ? QStringLiteral("casella %1 di un altro prospetto").arg(vista)
                           : QStringLiteral("\"%1\" al posto del codice di una casella").arg(vista),
                       byteCodice);
            return false;
        }
        const CellaTabella &cella =
            m_tabelle.cella(tabella, prospetto.prefisso, prospetto.tabella, vista);
        ValoreCella valore =
            ControlloValori::valoreSlot(tabella, cella, vista, s.valore, prospetto.tabella);
        if (!valore.motivo.isEmpty()) {
            rifiutaCon(valore.motivo, valore.alCodice ? byteCodice : byteValore);
            return false;
        }
        const int colonna = cella.colonna;
        if (trovata->origine.at(size_t(colonna)) != 0) {
            // The writer repeats the module's header code at the head of each of its
            // records; any other cell read twice would leave one of its values behind.
            const bool testata = vista.mid(2) == QLatin1String("001002");
            if (testata && seguito && trovata->valori.uguale(colonna, valore.dato))
                continue;
            rifiutaCon(QStringLiteral("casella %1 ripetuta").arg(vista), byteCodice);
            return false;
        }
        trovata->origine.at(size_t(colonna)) = luogo(m_riga, byteValore);
        trovata->valori.metti(colonna, valore.dato);
    }
    return true;
}

void LettoreDitte::chiudiDitta()
{
    m_ultimoModulo.reset();
    if (!m_dichiarazioni.dittaAperta())
        return;
    // A value that the editor would refuse in its line refuses the firm.
    if (const std::optional<DifettoDitta> difetto = m_valori.controllaLinee(m_moduli)) {
        rifiutaDitta(difetto->motivo, difetto->record);
        return;
    }
    QString lettore = QStringLiteral("LeggiRecB");
    try {
        bool inOrdine = false;
        if (m_numeraModuli) {
            m_riordino.numeraDaUno(m_moduli);
            inOrdine = m_riordino.ordinaLinee(m_moduli);
        }
        for (RigaModulo &riga : m_moduli) {
            lettore = riga.lettore;
            m_dichiarazioni.scrivi(m_tabelle.colonne(riga.tabella), riga.valori,
                                   m_celleVuote == CelleVuote::ComeRipristino);
        }
        lettore = QStringLiteral("LeggiRecB");
        liberaModuli();
        m_dichiarazioni.confermaDitta();
        m_archivio.annunciaSeConfermato(core::columns::declarationTables());
        m_riepilogo.dittaImportata();
        m_recordDitta.clear();
        m_riepilogo.esitoCopia(m_esitoPrevisto);
        m_chiaviScritte.insert(m_stato.chiaveImport);
        if (inOrdine)
            m_chiaviInOrdine.insert(m_stato.chiaveImport);
    } catch (const std::exception &error) {
        annullaDitta(lettore, error);
    }
}

void LettoreDitte::liberaModuli()
{
    for (RigaModulo &riga : m_moduli)
        m_righeLibere.push_back(std::move(riga));
    m_moduli.clear();
}

void LettoreDitte::annullaDitta(const QString &lettore, const std::exception &error)
{
    liberaModuli();
    if (m_dichiarazioni.dittaAperta()) {
        m_dichiarazioni.annullaDitta(m_stato.codFiscImport);
        m_riepilogo.dittaRifiutata(m_stato.codFiscImport.trimmed());
        m_riepilogo.esitoCopia(QStringLiteral("non importato"));
        for (const qint32 letto : std::as_const(m_recordDitta))
            m_riepilogo.scarta(QStringLiteral("di ditte non importate"), letto);
        m_recordDitta.clear();
    }
    // A failure that ended the caller's transaction ends the run: what it held is gone, and a
    // firm written after it would be committed on its own.
    if (m_transazioneChiamante && !m_perdita && !m_archivio.inTransazione())
        m_perdita.emplace(core::errors::numberOf(error), core::errors::descriptionOf(error));
    // The firm's later records must not land anywhere: its declaration is as it was.
    m_cfScartato = m_stato.codFiscImport.trimmed();
    m_stato.chiaveImport = 0;
    m_riepilogo.avviso(lettore + QStringLiteral(" - Errore = ") +
                           core::errors::numeroEDescrizione(error, QStringLiteral("\r\n")),
                       platform::vbInformation);
}

void LettoreDitte::rifiutaDitta(const QString &motivo, qint32 record)
{
    m_ultimoModulo.reset();
    if (m_dichiarazioni.dittaAperta()) {
        liberaModuli();
        m_dichiarazioni.annullaDitta(m_stato.codFiscImport);
    }
    const QString cf = m_stato.codFiscImport.trimmed();
    m_cfScartato = cf;
    m_stato.chiaveImport = 0;
    const qint32 colpevole = record > 0 ? record : m_riga;
    m_riepilogo.dittaRifiutata(
        cf.isEmpty() ? QStringLiteral("senza codice fiscale (record num. %1)").arg(colpevole) : cf);
    m_riepilogo.esitoCopia(QStringLiteral("non importato"));
    // What was read of the firm goes with it.
    for (const qint32 letto : std::as_const(m_recordDitta))
        if (letto != colpevole)
            m_riepilogo.scarta(QStringLiteral("di ditte non importate"), letto);
    m_recordDitta.clear();
    m_riepilogo.scarta(motivo, colpevole);
}

bool LettoreDitte::rigaErrata(const QString &inizio, const QString &motivo)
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

bool LettoreDitte::recordSenzaDitta(const QString &motivo)
{
    if (m_dichiarazioni.dittaAperta()) {
        rifiutaDitta(motivo);
        return true;
    }
    if (m_unaDitta) {
        scarta(motivo); // the firm it follows is already not imported
        return true;
    }
    m_riepilogo.rifiutaFile(
        QStringLiteral("Un record prima della prima ditta (record num. %1): ").arg(m_riga) +
        motivo);
    return false;
}

void LettoreDitte::dittaSenzaRecordB(const QString &cf)
{
    if (cf.isEmpty() || cf == m_ultimoFuoriSequenza)
        return;
    m_ultimoFuoriSequenza = cf;
    m_riepilogo.dittaRifiutata(cf);
}

void LettoreDitte::chiavi(EsitoImportazione &esito) const
{
    esito.chiavi = QList<qint32>(m_chiaviScritte.cbegin(), m_chiaviScritte.cend());
    std::sort(esito.chiavi.begin(), esito.chiavi.end());
    for (const qint32 chiave : std::as_const(esito.chiavi))
        if (!m_chiaviInOrdine.contains(chiave))
            esito.chiaviDaRicostruire << chiave;
}

} // namespace declaration::supply

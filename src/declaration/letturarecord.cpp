#include "declaration/importazioneinterna.h"

#include "core/archivio.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/schema.h"
#include "declaration/cancella770.h"
#include "declaration/lookups.h"
#include "platform/ui.h"

#include <QSqlError>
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

// The prospetto of a module table, as a message names it.
QString nomeProspetto(const QString &tabella)
{
    if (tabella == core::columns::STErario)
        return QStringLiteral("prospetto ST Erario");
    if (tabella == core::columns::STRegioni)
        return QStringLiteral("prospetto ST Regioni");
    if (tabella == core::columns::SVComuni)
        return QStringLiteral("prospetto SV");
    if (tabella == core::columns::SX)
        return QStringLiteral("prospetto SX");
    return QStringLiteral("prospetto SY");
}

// The slots of a record D or I as they stand in the line, before the blank filler that ends
// the body.
struct SlotVisto
{
    QStringView codice;
    QStringView valore;
};
constexpr int SlotPerRecord = (LunghezzaRecord - 3 - LunghezzaTestataD) / LunghezzaSlot;

struct CorpoVisto
{
    QVarLengthArray<SlotVisto, SlotPerRecord> slot;
    int vuoto = -1; // 1-based number of a blank or codeless slot with a slot after it; -1: none
};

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

CorpoVisto corpoDi(const QString &riga)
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

// Whether a record A (a well-formed line without its line break) is of this year's supply.
bool recordAValido(const QString &riga)
{
    return leggiCampo770(QStringLiteral("A"), QStringLiteral("CodFornitura"), riga) ==
           QLatin1String("77017");
}

} // namespace

std::optional<int> numeroModulo(QStringView testo)
{
    const QStringView t = testo.trimmed();
    qint64 n = 0;
    for (const QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        n = n * 10 + (c.unicode() - '0');
        if (n > std::numeric_limits<qint16>::max())
            return std::nullopt;
    }
    return int(n);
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

const std::vector<LettoreImportazione::CampoB> &LettoreImportazione::campiB(const Colonne &testa)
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

qint16 LettoreImportazione::controllaRecordA(const QString &riga)
{
    if (!recordAValido(riga)) {
        avviso(QStringLiteral("Anno fornitura 770 errato"), platform::vbExclamation);
        return 1;
    }
    return 0;
}

void LettoreImportazione::LeggiRecB(const QString &riga)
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
    m_copiaInCorso.reset();
    const Marche marche = marcheInvio(riga);
    if (!cf.isEmpty()) {
        const QString chi = cf + (marche.first    ? QStringLiteral(" correttiva")
                                  : marche.second ? QStringLiteral(" integrativa")
                                                  : QString());
        QList<Copia> &copie = m_copie[chi];
        if (copie.isEmpty())
            m_codiciInOrdine << chi;
        copie.append({m_riga, QString()});
        m_copiaInCorso.emplace(chi, copie.size() - 1);
    }

    // The record itself: a firm needs its fiscal code, and no field may hold a control character.
    const Tracciato &tracciato = TracciatoB();
    if (haControllo(riga) || haEstraneo(riga)) {
        for (const Campo &campo : tracciato) {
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
                return;
            }
        }
    }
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
        // Between two firms with no transaction open, another workstation may have written.
        if (!m_archivio.inTransazione()) {
            m_dichiarazioni.reset();
            m_codiciInFornitura.reset();
            m_prossimaChiave.reset();
        }
        if (inFornitura()) {
            ++m_esito.ditteRifiutate;
            m_cfScartato = cf;
            if (!m_ditteNonImportate.contains(cf))
                m_ditteNonImportate << cf;
            esitoCopia(QStringLiteral("non importato: ha telematico già preparato"));
            scarta(QStringLiteral("di ditte non importate"));
            avviso(QStringLiteral("Ditta ") + nome +
                       QStringLiteral(" ha telematico già preparato: lo devi\r\n"
                                      "cancellare. Elaborazione fallita!"),
                   platform::vbExclamation);
            return;
        }
        m_ditta = std::make_unique<core::db::Savepoint>(m_archivio.connessione(),
                                                        QStringLiteral("ditta_importata"));
        std::vector<Dichiarazione> &delCodice = dichiarazioniDelCodice();
        m_dichiarazioniPrima = delCodice;

        // A sending replaces the declaration of the archive that has the same fiscal code, kind
        // (ordinary, corrective, supplementary) and rank among the firm's declarations of that
        // kind, whatever the order of the records B: importing the same sendings again never
        // adds one. A kind never replaces another: a file holding only a firm's corrective must
        // not overwrite its ordinary declaration. Two declarations sharing that place are both
        // kept, and the imported one is added beside them.
        const std::vector<Invio> &invii = inviiInArchivio(chiaveSpecie, marche);
        qint32 numInvio = 0;
        bool sostituisce = false;
        if (rango < qint32(invii.size())) {
            numInvio = invii.at(size_t(rango)).numInvio;
            if (invii.at(size_t(rango)).chiavi.size() == 1) {
                sostituisce = true;
                const qint32 sostituita = invii.at(size_t(rango)).chiavi.first();
                declaration::eliminaTabelle770(m_archivio, sostituita);
                m_chiaviScritte.remove(sostituita);
                m_chiaviInOrdine.remove(sostituita);
                std::erase_if(delCodice,
                              [&](const Dichiarazione &d) { return d.key == sostituita; });
                // The highest key may have gone: the next one is looked up again.
                if (m_prossimaChiave && sostituita + 1 >= *m_prossimaChiave)
                    m_prossimaChiave.reset();
            }
        } else {
            numInvio = nuovoInvio(marche);
        }
        if (numInvio > std::numeric_limits<qint16>::max())
            throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
        m_stato.chiaveImport = prossimaChiave();
        m_esitoPrevisto = QStringLiteral("importato come invio %1, %2")
                              .arg(numInvio)
                              .arg(sostituisce ? QStringLiteral("al posto di quello in archivio")
                                               : QStringLiteral("aggiunto all'archivio"));
        m_recordDitta << m_riga;

        const Colonne &testa = colonne(core::columns::Testa);
        QVariantList valori(testa.nomi.size());
        auto metti = [&](const QString &colonna, const QVariant &valore) {
            const int i = testa.posizione(colonna);
            if (i < 0)
                throw core::errors::AppError(
                    core::errors::ItemNotFound,
                    QStringLiteral("Colonna %1 inesistente.").arg(colonna));
            valori[i] = valore;
        };
        metti(QStringLiteral("Key770"), m_stato.chiaveImport);
        metti(QStringLiteral("NumInvio"), numInvio);
        metti(QStringLiteral("CodFiscDichiarante"), m_stato.codFiscImport);
        metti(QStringLiteral("ProgrModulo"), 1);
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
                if (QStringView(valore).trimmed().isEmpty())
                    valore = campo.predefinito;
            }
            if (campo.riga == 12)
                denominazione = valore;
            const int colonna = campo.posizione;
            if (colonna < 0)
                throw core::errors::AppError(
                    core::errors::ItemNotFound,
                    QStringLiteral("Colonna %1 inesistente.").arg(campo.colonna));
            // A mark is read as the writer writes it: X is 1.
            if (campo.marca && testa.numerica.at(colonna) &&
                QStringView(valore).trimmed().compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
                valore = QStringLiteral("1");
            // A field that its column cannot take as it stands refuses the firm.
            QString motivo;
            if (testa.numerica.at(colonna) && !QStringView(valore).trimmed().isEmpty() &&
                !numeroDaTesto(valore))
                motivo = QStringLiteral("\"%1\" non è un numero").arg(valore);
            else if (campo.data && !dataValida(valore))
                motivo = QStringLiteral("data \"%1\" inesistente").arg(valore);
            else
                motivo = testa.nonContenuto(colonna, valore);
            if (!motivo.isEmpty()) {
                rifiutaDitta(QStringLiteral("con il campo %1: %2").arg(nomeCampo, motivo) +
                             alByte(campo.campo->posizioneCampo));
                return;
            }
            valori[colonna] = testa.comeLegato(colonna, valore);
        }
        metti(QStringLiteral("Tipodit"),
              denominazione.trimmed().isEmpty() ? QStringLiteral("P") : QStringLiteral("S"));
        scrivi(core::columns::Testa, valori);
        delCodice.push_back({m_stato.chiaveImport, numInvio, marche});
        if (m_stato.chiaveImport < std::numeric_limits<qint32>::max())
            m_prossimaChiave = m_stato.chiaveImport + 1;
        else
            m_prossimaChiave.reset();
    } catch (const std::exception &error) {
        annullaDitta(QStringLiteral("LeggiRecB"), error);
    }
}

QString LettoreImportazione::specie(Marche marche) const
{
    return QStringLiteral("%1/%2/%3")
        .arg(m_stato.codFiscImport)
        .arg(marche.first)
        .arg(marche.second);
}

std::vector<LettoreImportazione::Dichiarazione> &LettoreImportazione::dichiarazioniDelCodice()
{
    if (!m_dichiarazioni) {
        QHash<QString, std::vector<Dichiarazione>> tutte;
        LettureFornitura::Righe &q = letture().exec(
            QStringLiteral("SELECT upper([CodFiscDichiarante]), [Key770], coalesce([NumInvio], 0), "
                           "trim(coalesce([DichiarCorrett], '')) NOT IN ('', '0'), "
                           "trim(coalesce([DichiarIntegr], '')) NOT IN ('', '0') FROM [%1]")
                .arg(core::columns::Testa));
        while (q.next()) {
            const QVariant codice = q.value(0);
            if (codice.typeId() != QMetaType::QString) // Null or bytes: no code equals it
                continue;
            tutte[codice.toString()].push_back(
                {q.value(1).toInt(), q.value(2).toInt(), {q.value(3).toInt(), q.value(4).toInt()}});
        }
        m_dichiarazioni = std::move(tutte);
    }
    return (*m_dichiarazioni)[m_stato.codFiscImport];
}

bool LettoreImportazione::inFornitura()
{
    if (!m_codiciInFornitura) {
        QSet<QString> codici;
        LettureFornitura::Righe &q =
            letture().exec(QStringLiteral("SELECT DISTINCT upper([DA000000]) FROM [%1]")
                               .arg(core::columns::TelematicoDettaglio));
        while (q.next())
            if (const QVariant codice = q.value(0); codice.typeId() == QMetaType::QString)
                codici.insert(codice.toString());
        m_codiciInFornitura = std::move(codici);
    }
    return m_codiciInFornitura->contains(m_stato.codFiscImport);
}

qint32 LettoreImportazione::prossimaChiave()
{
    if (!m_prossimaChiave)
        m_prossimaChiave = declaration::prossimaChiave770(m_archivio);
    return *m_prossimaChiave;
}

void LettoreImportazione::annullaSavepoint()
{
    m_ditta.reset(); // rolls the firm back
    if (m_dichiarazioni)
        (*m_dichiarazioni)[m_stato.codFiscImport] = std::move(m_dichiarazioniPrima);
    m_dichiarazioniPrima.clear();
    m_prossimaChiave.reset();
}

const std::vector<LettoreImportazione::Invio> &
LettoreImportazione::inviiInArchivio(const QString &specie, Marche marche)
{
    auto trovati = m_inviiInArchivio.constFind(specie);
    if (trovati != m_inviiInArchivio.cend())
        return *trovati;
    std::vector<Dichiarazione> dellaSpecie;
    for (const Dichiarazione &d : dichiarazioniDelCodice())
        if (d.marche == marche)
            dellaSpecie.push_back(d);
    std::sort(dellaSpecie.begin(), dellaSpecie.end(), [](const auto &a, const auto &b) {
        return std::pair(a.numInvio, a.key) < std::pair(b.numInvio, b.key);
    });
    std::vector<Invio> invii;
    for (const Dichiarazione &d : dellaSpecie) {
        if (invii.empty() || invii.back().numInvio != d.numInvio)
            invii.push_back({d.numInvio, {}});
        invii.back().chiavi << d.key;
    }
    return *m_inviiInArchivio.emplace(specie, std::move(invii));
}

qint32 LettoreImportazione::nuovoInvio(Marche marche)
{
    QSet<qint32> usati;
    for (const Dichiarazione &d : dichiarazioniDelCodice())
        usati.insert(d.numInvio);
    if (marche == Marche(0, 0) && !usati.contains(0))
        return 0;
    qint32 numero = 1;
    while (usati.contains(numero))
        ++numero;
    return numero;
}

void LettoreImportazione::LeggiRecDCOCO(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SV"), core::columns::SVComuni, QStringLiteral("SV001001")},
                QStringLiteral("LeggiRecDCOCO"));
}

void LettoreImportazione::LeggiRecDER(const QString &riga)
{
    // The first slot's line (characters 3-5 of its code) tells ST Erario from ST Regioni.
    const int linea = numeroModulo(riga.mid(InizioCorpo + 2, 3)).value_or(0);
    leggiModulo(riga,
                {QStringLiteral("ST"),
                 linea <= 13 ? core::columns::STErario : core::columns::STRegioni,
                 QStringLiteral("ST001001")},
                QStringLiteral("LeggiRecDER"));
}

void LettoreImportazione::LeggiRecDCm(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SX"), core::columns::SX, QString()},
                QStringLiteral("LeggiRecDCm"));
}

void LettoreImportazione::LeggiRecISY(const QString &riga)
{
    leggiModulo(riga, {QStringLiteral("SY"), core::columns::SY, QString()},
                QStringLiteral("LeggiRecISY"));
}

void LettoreImportazione::leggiModulo(const QString &riga, const Prospetto &prospetto,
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
    const auto rifiuta = [this](const QString &motivo, int byte) {
        rifiutaDitta(QStringLiteral("con ") + motivo + alByte(byte));
    };
    if (cf != m_stato.codFiscImport) {
        // Named by its type and its number in the file, as the summary numbers it.
        const QString inizio = prospetto.prefisso == QLatin1String("SX")
                                   ? QStringLiteral("Record Compensazione  num: ")
                               : prospetto.prefisso == QLatin1String("SY")
                                   ? QStringLiteral("Record Pignoramento ('I') num: ")
                                   : QStringLiteral("Record Versamento ('D') num: ");
        avviso(inizio + QString::number(m_riga) +
                   QStringLiteral(" fuori sequenza: verrà ignorato!!"),
               platform::vbExclamation, true);
        const QString motivo = QStringLiteral("con il codice fiscale di un'altra ditta (fuori "
                                              "sequenza)") +
                               alByte(2);
        if (m_ditta) {
            rifiutaDitta(motivo);
        } else if (!m_unaDitta) {
            recordSenzaDitta(QStringLiteral("fuori sequenza") + alByte(2));
        } else {
            // The records of a firm whose record B was not read: that firm is named.
            scarta(QStringLiteral("fuori sequenza"));
            dittaSenzaRecordB(cf);
        }
        return;
    }
    if (!m_ditta) {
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
        rifiuta(QStringLiteral("numero modulo \"%1\" non valido (da 1 a 32767)")
                    .arg(riga.mid(17, 8).trimmed()),
                18);
        return;
    }
    if (corpo.vuoto >= 0) {
        rifiuta(QStringLiteral("uno spazio vuoto al posto della casella %1 del record")
                    .arg(corpo.vuoto),
                InizioCorpo + 1 + (corpo.vuoto - 1) * LunghezzaSlot);
        return;
    }
    const int modulo = *letto == 0 ? 1 : *letto;

    try {
        Colonne &tabella = colonne(prospetto.tabella);
        // The several records of one long module follow one another with the same number and
        // fill one row; any other record of a module already read is another module under the
        // same number (0, read as 1, beside a real 1 too).
        auto trovata = std::find_if(m_moduli.begin(), m_moduli.end(), [&](const RigaModulo &r) {
            return r.modulo == modulo && r.tabella == prospetto.tabella;
        });
        // Only ST and SV modules take more than one record.
        const bool seguito = m_ultimoModulo &&
                             m_ultimoModulo->prospetto.tabella == prospetto.tabella &&
                             m_ultimoModulo->letto == *letto &&
                             (prospetto.prefisso == QLatin1String("ST") ||
                              prospetto.prefisso == QLatin1String("SV"));
        if (trovata != m_moduli.end() && !seguito) {
            rifiuta(QStringLiteral("il modulo %1 ripetuto").arg(modulo), 18);
            return;
        }
        m_ultimoModulo = UltimoModulo{prospetto, lettore, *letto};
        if (trovata == m_moduli.end()) {
            RigaModulo nuova{prospetto.tabella, lettore, modulo, QVariantList(tabella.nomi.size()),
                             std::vector<qint64>(size_t(tabella.nomi.size()))};
            const int chiave = tabella.posizione(QStringLiteral("Key770"));
            const int numeroModulo = tabella.posizione(QStringLiteral("Modulo"));
            if (chiave < 0 || numeroModulo < 0)
                throw core::errors::AppError(
                    core::errors::ItemNotFound,
                    QStringLiteral("Colonna Key770 o Modulo inesistente in %1.")
                        .arg(prospetto.tabella));
            nuova.valori[chiave] = m_stato.chiaveImport;
            nuova.valori[numeroModulo] = modulo;
            if (!prospetto.cellaTestata.isEmpty()) {
                const int testata = tabella.posizione(prospetto.cellaTestata);
                if (testata >= 0)
                    nuova.valori[testata] = m_stato.codFiscImport;
            }
            trovata = m_moduli.insert(m_moduli.end(), std::move(nuova));
        }

        for (qsizetype k = 0; k < corpo.slot.size(); ++k) {
            const SlotVisto &s = corpo.slot.at(k);
            const int byteCodice = InizioCorpo + 1 + int(k) * LunghezzaSlot;
            const int byteValore = byteCodice + LunghezzaCodice;
            const QStringView vista = s.codice.trimmed();
            if (!vista.startsWith(prospetto.prefisso)) {
                rifiuta(
                    codiceCella(vista)
                        ? QStringLiteral("casella %1 di un altro prospetto").arg(vista)
                        : QStringLiteral("\"%1\" al posto del codice di una casella").arg(vista),
                    byteCodice);
                return;
            }
            const Cella &cella = this->cella(tabella, prospetto, vista);
            const QString valore = cella.codiceFiscale
                                       ? codiceFiscale(s.valore.trimmed().toString())
                                       : s.valore.trimmed().toString();
            QString motivo;
            QVariant dato = valore;
            const int colonna = cella.colonna;
            const bool virgola = QStringView(valore).right(4).contains(QLatin1Char(','));
            // The value as a number, where anything below reads it as one.
            std::optional<double> importo;
            if (colonna >= 0 && (virgola || tabella.numerica.at(colonna) ||
                                 cella.kind == core::columns::Kind::Amount ||
                                 cella.kind == core::columns::Kind::Integer))
                importo = numeroDaTesto(valore);
            if (colonna < 0) {
                motivo = QStringLiteral("casella %1 inesistente").arg(vista);
            } else if (!cella.scritta) {
                // Stored, it would be dropped from the firm's next supply without a word.
                motivo = QStringLiteral("casella %1 che la fornitura non riporta nel %2")
                             .arg(vista, nomeProspetto(prospetto.tabella));
            } else if (virgola && numeroDaTesto(QStringView(valore).right(4))) {
                if (importo)
                    dato = *importo;
                else
                    motivo =
                        QStringLiteral("casella %1: importo \"%2\" non valido").arg(vista, valore);
            } else if (tabella.numerica.at(colonna) && !valore.isEmpty() && !importo) {
                motivo = QStringLiteral("casella %1: \"%2\" non è un numero").arg(vista, valore);
            } else {
                dato = tabella.comeLegato(colonna, valore);
            }
            if (motivo.isEmpty())
                motivo = valoreNonAmmesso(vista, cella.kind, cella.cifre, valore, importo);
            if (motivo.isEmpty())
                if (const QString fuori = tabella.nonContenuto(colonna, valore); !fuori.isEmpty())
                    motivo = QStringLiteral("casella %1: %2").arg(vista, fuori);
            if (!motivo.isEmpty()) {
                rifiuta(motivo, colonna < 0 || !cella.scritta ? byteCodice : byteValore);
                return;
            }
            if (trovata->origine.at(size_t(colonna)) != 0) {
                // The writer repeats the module's header code at the head of each of its
                // records; any other cell read twice would leave one of its values behind.
                const bool testata = vista.mid(2) == QLatin1String("001002");
                if (testata && seguito && trovata->valori.at(colonna) == dato)
                    continue;
                rifiuta(QStringLiteral("casella %1 ripetuta").arg(vista), byteCodice);
                return;
            }
            trovata->origine.at(size_t(colonna)) = luogo(m_riga, byteValore);
            trovata->valori[colonna] = dato;
        }
        ++m_stato.numRecordImport;
        m_recordDitta << m_riga;
    } catch (const std::exception &error) {
        m_recordDitta << m_riga;
        annullaDitta(lettore, error);
    }
}

} // namespace declaration::supply

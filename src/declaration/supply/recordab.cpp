// Records A, B and Z, and the front-page update that precedes record B.
#include "declaration/supply/fornitura.h"

#include "core/archivio_sql.h"
#include "core/citazione.h"
#include "core/columns.h"
#include "core/archivio.h"
#include "core/sql.h"
#include "core/values.h"
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/supply/letturefornitura.h"
#include "declaration/storage/lookups.h"

#include <QVarLengthArray>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include <sqlite3.h>

namespace declaration::supply {
namespace {

QString dichiarazione(qint32 key770, const QString &codFisc)
{
    return codFisc.trimmed().isEmpty()
               ? QStringLiteral("Dichiarazione %1").arg(key770)
               : QStringLiteral("Dichiarazione %1 (%2)").arg(key770).arg(codFisc.trimmed());
}

ErroreTelematico erroreArchivioDitte(qint32 key770)
{
    return ErroreTelematico(core::errors::NoCurrentRecord,
                            QStringLiteral("Errore nella lettura dell'archivio DITTE !!\n%1 non "
                                           "trovata.")
                                .arg(dichiarazione(key770, QString())));
}

// "ddmmyyyy" rebuilt as "dd/mm/yyyy", which the date type writes back; anything that is no date
// then gives "00000000".
QString dataDaGGMMAAAA(const QString &testo)
{
    return testo.left(2) + QLatin1Char('/') + testo.mid(2, 2) + QLatin1Char('/') + testo.right(4);
}

} // namespace

QByteArray FormatVP(core::Archivio &archivio, const Mittente &mittente)
{
    const QString chi = QStringLiteral("Record A");
    QByteArray record = recordVuoto('A');
    ScriviCampo770AA("A", "Tiporecord", "A", record, chi);
    ScriviCampo770AA("A", "CodFornitura", "77017", record, chi);
    QString codFisc;
    // The front-page box the sender's code comes from, for a firm sending its own declaration.
    QString casella;
    if (mittente.tipoFornitore == QLatin1String("01")) {
        // A key that names no declaration is said so, not taken for a missing code.
        if (core::scalar(archivio,
                         QStringLiteral("SELECT count(*) FROM [%1] WHERE [Key770] = ?")
                             .arg(core::columns::Testa),
                         {mittente.key770})
                .toInt() == 0)
            throw erroreArchivioDitte(mittente.key770);
        const QString tipo = declaration::tipoDitta(archivio, mittente.key770);
        if (tipo == QLatin1String("S")) {
            codFisc = declaration::codFiscRappresentante(archivio, mittente.key770);
            casella = QStringLiteral("\"Codice fiscale\" del riquadro \"RAPPRESENTANTE "
                                     "FIRMATARIO DELLA DICHIARAZIONE\"");
        } else if (tipo == QLatin1String("P")) {
            codFisc = declaration::codFisc770(archivio, mittente.key770);
            casella = QStringLiteral("\"Codice fiscale\" del riquadro \"DATI RELATIVI AL "
                                     "SOSTITUTO\"");
        }
    } else if (mittente.tipoFornitore == QLatin1String("06") ||
               mittente.tipoFornitore == QLatin1String("10")) {
        // A State administration sends, as an intermediary does, through the chosen intermediary.
        codFisc = mittente.cfIntermediario.left(16);
    } else {
        throw ErroreTelematico(core::errors::Unspecified,
                               QStringLiteral("Tipo fornitore non previsto: \"%1\".")
                                   .arg(core::errors::citazione(mittente.tipoFornitore)));
    }
    if (codFisc.trimmed().isEmpty() && !casella.isEmpty())
        throw ErroreTelematico(
            core::errors::Unspecified,
            QStringLiteral("Per la ditta %1 manca il codice fiscale del "
                           "fornitore (tipo fornitore 01): compilare nel "
                           "frontespizio la casella %2. Il file telematico non "
                           "può essere prodotto.")
                .arg(declaration::denominazione770(archivio, mittente.key770, false), casella));
    if (codFisc.trimmed().isEmpty())
        throw ErroreTelematico(core::errors::Unspecified,
                               QStringLiteral("Manca il codice fiscale del fornitore "
                                              "(tipo fornitore %1): il file telematico non può "
                                              "essere prodotto.")
                                   .arg(mittente.tipoFornitore));
    ScriviCampo770AA("A", "TipoFornitore", mittente.tipoFornitore, record, chi);
    controllaCodiceFiscale(codFisc, chi, QStringLiteral("CodFiscFornitore"), false);
    ScriviCampo770AA("A", "CodFiscFornitore", codFisc.trimmed(), record, chi);
    ScriviCampo770AA("A", "ProgrInvio", "0000", record, chi);
    ScriviCampo770AA("A", "NumTotInvii", "0000", record, chi);
    return record;
}

QByteArray Rec770_Z(StatoFornitura &stato)
{
    const QString chi = QStringLiteral("Record Z");
    QByteArray record = recordVuoto('Z');
    ScriviCampo770AA("Z", "NurecB", stato.numRecordB, record, chi);
    ScriviCampo770AA("Z", "NurecD", stato.numRecordD, record, chi);
    ScriviCampo770AA("Z", "NurecI", stato.numRecordI, record, chi);
    stato.numRecordE = 0;
    ScriviCampo770AA("Z", "NurecE", stato.numRecordE, record, chi);
    stato.numRecordJ = 0;
    ScriviCampo770AA("Z", "NurecJ", stato.numRecordJ, record, chi);
    return record;
}

namespace {

// The update of one front page (?1 its key) or, `corsa`, of the run's (?1 their keys as a JSON
// array).
QString sqlAggiornaTestata(bool conIntermediario, bool corsa = false)
{
    const QString chiave =
        corsa ? QStringLiteral("[%1].[Key770]").arg(core::columns::Testa) : QStringLiteral("?1");
    const auto casella = [&chiave](const QStringList &tabelle) {
        QStringList esiste;
        for (const QString &tabella : tabelle)
            esiste << QStringLiteral("EXISTS (SELECT 1 FROM [%1] WHERE [Key770] = %2)")
                          .arg(tabella, chiave);
        return QStringLiteral("CASE WHEN %1 THEN '1' ELSE '0' END").arg(esiste.join(" OR "));
    };
    // Each column and the value it takes: the intermediary's first, then the prospetto boxes.
    // The run's condition below compares them in this order and stops at the first that differs,
    // so that a page whose intermediary changes, as every page does at its first supply, looks up
    // its modules once, for its values, and not also for the condition.
    QList<std::pair<QString, QString>> valori;
    if (conIntermediario) {
        // A tax-assistance centre ("C") brings its registration number; anyone else leaves it.
        valori = {{QStringLiteral("numIscralbo"),
                   QStringLiteral("CASE WHEN ?2 = 'C' THEN ?3 ELSE [numIscralbo] END")},
                  {QStringLiteral("firmaInca"), QStringLiteral("'1'")},
                  {QStringLiteral("firmaIncaEstesa"), QStringLiteral("?4")},
                  {QStringLiteral("codFiscInca"), QStringLiteral("?5")},
                  {QStringLiteral("dataimpegno"), QStringLiteral("?6")}};
    } else {
        valori = {{QStringLiteral("codFiscInca"), QStringLiteral("''")},
                  {QStringLiteral("numIscralbo"), QStringLiteral("0")},
                  {QStringLiteral("firmaInca"), QStringLiteral("''")},
                  {QStringLiteral("firmaIncaEstesa"), QStringLiteral("''")},
                  {QStringLiteral("dataimpegno"), QStringLiteral("'00000000'")},
                  {QStringLiteral("impegnotrasm"), QStringLiteral("'0'")}};
    }
    valori += {
        {QStringLiteral("CasellaProspettoST"),
         casella({core::columns::STErario, core::columns::STRegioni})},
        {QStringLiteral("CasellaProspettoSV"), casella({core::columns::SVComuni})},
        {QStringLiteral("CasellaProspettoSX"), casella({core::columns::SX})},
        {QStringLiteral("CasellaProspettoSY"), casella({core::columns::SY})},
    };
    QStringList assegnati, uguali;
    for (const auto &[colonna, valore] : std::as_const(valori)) {
        assegnati << QStringLiteral("[%1] = %2").arg(colonna, valore);
        uguali << QStringLiteral("[%1] IS %2").arg(colonna, valore);
    }
    // The run's pages that already hold every value are passed over: rewriting a row of some
    // ninety columns to change none of them cost more than the rest of its record B. Compared as
    // SQLite compares a column with a value, which takes them equal exactly when storing the
    // value into the column would leave it as it is.
    const QString dove = corsa ? QStringLiteral("[Key770] IN (SELECT [value] FROM json_each(?1)) "
                                                "AND NOT (%1)")
                                     .arg(uguali.join(QStringLiteral(" AND ")))
                               : QStringLiteral("[Key770] = ?1");
    return QStringLiteral("UPDATE [%1] SET %2 WHERE %3")
        .arg(core::columns::Testa, assegnati.join(QStringLiteral(", ")), dove);
}

// Brings the front page of `key770` up to date or, with `corsa` (the run's keys as a JSON
// array), those of the whole run in one statement; `key770` names the declaration in an error.
void preparaTestata(const core::Archivio &archivio, qint32 key770, const QString &cfIncaricato,
                    const QDate &dataImpegno, const core::db::Statements &letture,
                    const QString &corsa = {})
{
    QVariantList valori{corsa.isEmpty() ? QVariant(key770) : QVariant(corsa)};
    const bool conIntermediario = !cfIncaricato.trimmed().isEmpty();
    if (conIntermediario) {
        // Exactly one intermediary, or none at all: never the data of one a previous supply left.
        static const QString sqlIntermediario =
            QStringLiteral("SELECT [TipForn], [Numiscrizcaf], [FirmaIncaricato], "
                           "[CodFiscIncaricato] FROM [%1] WHERE TRIM([CodFiscIncaricato]) = ?")
                .arg(core::columns::Forn);
        core::db::Reader forn = letture.bind(sqlIntermediario, {cfIncaricato.trimmed()});
        int trovati = 0;
        while (forn.next()) {
            if (++trovati == 1)
                valori << core::db::text(forn.value(0)) << forn.value(1)
                       << core::db::text(forn.value(2)) << core::db::text(forn.value(3));
        }
        if (trovati != 1)
            throw ErroreTelematico(
                core::errors::NoCurrentRecord,
                QStringLiteral("Errore nella lettura dell'archivio Fornitori !!\n"
                               "%1: %2 intermediari con codice fiscale \"%3\".")
                    .arg(dichiarazione(key770, declaration::codFisc770(archivio, key770)))
                    .arg(trovati)
                    .arg(core::errors::citazione(cfIncaricato.trimmed())));
        valori << declaration::dataGGMMAAAA(dataImpegno);
    }
    // The prospetto boxes from the modules present (ST: either section) and the intermediary, in
    // one statement that the run prepares once; its text is built once. A front page that the
    // run's update misses is found missing when its record B reads it.
    static const QString sqlSenza = sqlAggiornaTestata(false);
    static const QString sqlCon = sqlAggiornaTestata(true);
    static const QString sqlCorsaSenza = sqlAggiornaTestata(false, true);
    static const QString sqlCorsaCon = sqlAggiornaTestata(true, true);
    const int cambiate =
        letture.execWrite(corsa.isEmpty() ? (conIntermediario ? sqlCon : sqlSenza)
                                          : (conIntermediario ? sqlCorsaCon : sqlCorsaSenza),
                          valori);
    if (cambiate != 1 && corsa.isEmpty())
        throw erroreArchivioDitte(key770);
}

// The run's front pages, brought up to date together when the run reaches its first record B,
// and read in the run's order; nothing when a builder is called on its own.
RigheDellaCorsa *testateDellaCorsa(core::Archivio &archivio, qint32 key770,
                                   const Mittente &mittente, StatoFornitura &stato)
{
    LettureDellaCorsa *corsa = lettureDellaCorsa(key770, stato);
    if (!corsa)
        return nullptr;
    if (!corsa->testate) {
        preparaTestata(archivio, key770,
                       mittente.conIntermediario() ? mittente.cfIntermediario.left(16) : QString(),
                       mittente.dataImpegno, letture(archivio, stato), corsa->chiavi);
        static const QString sql = QStringLiteral("SELECT k.[key], t.* FROM json_each(?) AS k "
                                                  "CROSS JOIN [%1] AS t ON t.[Key770] = k.[value]")
                                       .arg(core::columns::Testa);
        corsa->testate.emplace(letture(archivio, stato).bind(sql, {corsa->chiavi}),
                               &corsa->rifiutate);
    }
    return &*corsa->testate;
}

} // namespace

void preparaTestataTelematico(core::Archivio &archivio, qint32 key770, const QString &cfIncaricato,
                              const QDate &dataImpegno)
{
    {
        const core::db::Statements letture(archivio);
        preparaTestata(archivio, key770, cfIncaricato, dataImpegno, letture);
    }
    archivio.annunciaSeConfermato({core::columns::Testa});
}

namespace {

// Where the value of a field of record B comes from.
enum class Fonte {
    Costante, // a value of the program's own
    Colonna,  // the column, as stored
    Marca,    // the column read as a mark
    Data,     // the "ddmmyyyy" column, refused when it is no day of the calendar
    Numero,   // the number at the start of the column's text
    Codice16, // the column, or sixteen blanks when it is blank
    Codice11, // the column, or eleven zeros when it is blank
    Software, // the run's software producer's code
    Impegno,  // the column when the number of its trimmed text is above 0, else "0"
    Invio,    // the mark to the nearest whole number, after the reception check
    Ricezione,
};

// A code that is refused unless it can be a fiscal code.
enum class Controllo { Nessuno, VuotoAmmesso, Sempre };

struct PassoB
{
    const Campo *campo = nullptr;
    QString nome; // the field's, for a field that the layout lacks
    Fonte fonte = Fonte::Costante;
    int colonna = -1;  // in PianoB::colonne
    QVariant costante; // Fonte::Costante
    Controllo controllo = Controllo::Nessuno;
    const regole::Casella *casella = nullptr; // the box of the column, whose rule judges it
};

// The fields of record B in the order they are written, their places in the layout and the
// columns they come from, resolved once.
struct PianoB
{
    QStringList colonne;
    std::vector<PassoB> testa, persona, societa, coda;
    int codFisc = -1;
    int tipodit = -1;
    int ricezione = -1; // read with the sending box, for the reception check
    // The pairs of boxes of which a declaration holds one at most, with their columns.
    struct Coppia
    {
        const regole::CoppiaEsclusiva *coppia;
        int prima;
        int seconda;
    };
    std::vector<Coppia> coppie;
    // The blank record with the program's own values already in place, for a person and for a
    // company: no field overlaps another, so they need not wait for their turn.
    QByteArray sagomaPersona, sagomaSocieta;
};

const PianoB &pianoB()
{
    static const PianoB piano = [] {
        PianoB p;
        const auto colonna = [&p](const QString &nome) {
            qsizetype i = p.colonne.indexOf(nome);
            if (i < 0) {
                p.colonne << nome;
                i = p.colonne.size() - 1;
            }
            return int(i);
        };
        std::vector<PassoB> *dove = &p.testa;
        const auto passo = [&](const QString &campo, Fonte fonte, const QString &da = {},
                               const QVariant &costante = {},
                               Controllo controllo = Controllo::Nessuno) {
            PassoB b;
            b.campo = campoDi(TracciatoB(), campo);
            b.nome = campo;
            b.fonte = fonte;
            if (fonte != Fonte::Costante && fonte != Fonte::Software) {
                b.colonna = colonna(da.isEmpty() ? campo : da);
                b.casella = regole::casella(core::columns::Testa, p.colonne.at(b.colonna));
            }
            b.costante = costante;
            b.controllo = controllo;
            dove->push_back(b);
        };
        const auto costante = [&](const QString &campo, const QVariant &valore) {
            passo(campo, Fonte::Costante, {}, valore);
        };
        const auto colonne = [&](Fonte fonte, const QStringList &campi) {
            for (const QString &campo : campi)
                passo(campo, fonte);
        };
        p.codFisc = colonna(QStringLiteral("CodFiscDichiarante"));
        p.tipodit = colonna(QStringLiteral("Tipodit"));
        p.ricezione = colonna(QStringLiteral("avvisoTelematicoRicezione"));
        for (const regole::CoppiaEsclusiva &coppia : regole::coppieEsclusive())
            if (coppia.tabella == core::columns::Testa)
                p.coppie.push_back({&coppia, colonna(coppia.prima), colonna(coppia.seconda)});

        costante("Tiporecord", QStringLiteral("B"));
        passo("CodFiscDichiarante", Fonte::Colonna, {}, {}, Controllo::Sempre);
        passo("ProgrModulo", Fonte::Colonna);
        costante("SpazioUtente", QString());
        costante("SpazioUtenteIdentDichia", QString());
        passo("CodFiscSoftware", Fonte::Software, {}, {}, Controllo::VuotoAmmesso);
        passo("Conferma", Fonte::Marca);
        costante("TipoSostituto", QStringLiteral("1"));
        colonne(Fonte::Marca, {"DichiarCorrett", "DichiarIntegr"});
        passo("EventiEccez", Fonte::Colonna);

        dove = &p.persona;
        colonne(Fonte::Colonna, {"Cognome", "Nome", "ComuneNasc", "ProvNasc"});
        passo("DataNasc", Fonte::Data);
        passo("Sesso", Fonte::Colonna);
        for (const char *campo : {"Stato", "Situazione", "NaturaGiuridica", "rapLegaCodCarica"})
            costante(campo, 0);
        costante("rapLegaDataCarica", QStringLiteral("00000000"));
        costante("rapLegaDatNasc", QStringLiteral("00000000"));
        costante("rapLegaStatoEstero", 0);
        costante("rapLegaDataFall", QStringLiteral("00000000"));
        costante("CoFiEnteDich", QStringLiteral("00000000000"));

        dove = &p.societa;
        costante("DataNasc", QStringLiteral("00000000"));
        passo("Denominazione", Fonte::Colonna);
        passo("Stato", Fonte::Numero);
        colonne(Fonte::Colonna, {"Situazione", "NaturaGiuridica"});
        passo("rapLegaCodFisc", Fonte::Colonna, {}, {}, Controllo::VuotoAmmesso);
        passo("rapLegaCodCarica", Fonte::Colonna); // the two-digit field writes 5 as "05"
        passo("rapLegaDataCarica", Fonte::Data);
        colonne(Fonte::Colonna, {"rapLegaCogn", "rapLegaNome", "rapLegaSesso"});
        passo("rapLegaDatNasc", Fonte::Data);
        colonne(Fonte::Colonna,
                {"rapLegaComEstero", "rapLegaProvNasc", "rapLegaStatoEstero", "rapLegaStatoContea",
                 "rapLegaResid", "rapLegaIndEstero", "rapLegaTel"});
        passo("rapLegaDataFall", Fonte::Data);
        passo("CoFiEnteDich", Fonte::Numero);

        dove = &p.coda;
        colonne(Fonte::Colonna, {"CodAttivita", "Email", "Telefono"});
        costante("codicePaeseEstero", QStringLiteral("0"));
        passo("CodFiscDicastero", Fonte::Numero);
        colonne(Fonte::Marca,
                {"CertifLavDip", "CertifLavAut", "CasellaProspettoST", "CasellaProspettoSV",
                 "CasellaProspettoSX", "CasellaProspettoSY", "firmaDichiarante"});
        for (int gruppo = 1; gruppo <= 5; ++gruppo) {
            const QString g = QStringLiteral("gruppo%1").arg(gruppo);
            passo(g + QStringLiteral("codFisc"), Fonte::Colonna);
            passo(g + QStringLiteral("Soggetto"), Fonte::Colonna);
            passo(g + QStringLiteral("Firma"), Fonte::Marca);
        }
        passo("Casellaattesta", Fonte::Marca);
        passo("casiNonTrasmissioneST_SV_SX", Fonte::Marca, "NonTrasmissioneQuadriST_SV_SX");
        passo("situazioniParticolari", Fonte::Colonna);
        passo("avvisoTelematicoInvio", Fonte::Invio);
        passo("avvisoTelematicoRicezione", Fonte::Ricezione);
        passo("codFiscInca", Fonte::Codice16, {}, {}, Controllo::VuotoAmmesso);
        passo("numIscralbo", Fonte::Colonna);
        passo("impegnotrasm", Fonte::Impegno);
        passo("dataimpegno", Fonte::Data);
        passo("firmaInca", Fonte::Marca);
        passo("codFiscRespCaf", Fonte::Codice16);
        passo("codFiscCAF", Fonte::Codice11);
        passo("codFiscProfessionista", Fonte::Codice16);
        passo("firmaConform", Fonte::Marca);
        for (const char *campo :
             {"casellaQuadroSF", "casellaQuadroSG", "casellaQuadroSH", "casellaQuadroSI",
              "casellaQuadroSK", "casellaQuadroSL", "casellaQuadroSM", "casellaQuadroSO",
              "casellaQuadroSP", "casellaQuadroSQ", "casellaQuadroDI", "casellaQuadroSS"})
            costante(campo, QStringLiteral("0"));
        passo("casellaAltreRitenute", Fonte::Marca, "AltreRitenute");
        const auto sagoma = [&p](const std::vector<PassoB> &proprie) {
            QByteArray record = recordVuoto('B');
            for (const std::vector<PassoB> *passi :
                 std::initializer_list<const std::vector<PassoB> *>{&p.testa, &proprie, &p.coda})
                for (const PassoB &b : *passi)
                    if (b.fonte == Fonte::Costante && b.campo)
                        ScriviCampo770AA(*b.campo, b.costante, record, QStringLiteral("Record B"));
            return record;
        };
        p.sagomaPersona = sagoma(p.persona);
        p.sagomaSocieta = sagoma(p.societa);
        return p;
    }();
    return piano;
}

// Record B files a person's fields for "P" (any case), a company's for any other type.
bool personaFisica(const QString &tipodit)
{
    return tipodit.trimmed().compare(QLatin1String("P"), Qt::CaseInsensitive) == 0;
}

// "ddmmyyyy" of plain digits that is a day of the calendar from the year 1000: what the date
// type writes back for it, as it stands.
bool dataInCifre(const QString &testo)
{
    if (testo.size() != 8 || testo.at(4) == QLatin1Char('0'))
        return false;
    return giornoInCifre(testo).value_or(false);
}

// A mark of the common forms as marca reads it: blank, "X" in either case, or plain digits
// between blanks; nothing for any other text.
std::optional<double> marcaInCifre(QByteArrayView testo)
{
    while (!testo.isEmpty() && testo.front() == ' ')
        testo = testo.sliced(1);
    while (!testo.isEmpty() && testo.back() == ' ')
        testo.chop(1);
    if (testo.isEmpty())
        return 0.0;
    if (testo.size() == 1 && (testo.front() == 'X' || testo.front() == 'x'))
        return 1.0;
    if (testo.size() > 15)
        return std::nullopt;
    qint64 numero = 0;
    for (char ch : testo) {
        if (ch < '0' || ch > '9')
            return std::nullopt;
        numero = numero * 10 + (ch - '0');
    }
    return double(numero);
}

} // namespace

QByteArray recordB(core::Archivio &archivio, qint32 key770, const Mittente &mittente,
                   StatoFornitura &stato)
{
    std::optional<core::db::Reader> perChiave;
    RigheDellaCorsa *testate = testateDellaCorsa(archivio, key770, mittente, stato);
    LettureDellaCorsa *const corsa = lettureDellaCorsa(key770, stato);
    GiudiziDellaCorsa *const giudizi = corsa ? &corsa->giudizi : nullptr;
    if (testate) {
        if (!testate->riga(stato.posizione))
            throw erroreArchivioDitte(key770);
    } else {
        preparaTestata(archivio, key770,
                       mittente.conIntermediario() ? mittente.cfIntermediario.left(16) : QString(),
                       mittente.dataImpegno, letture(archivio, stato));
        static const QString sql =
            QStringLiteral("SELECT * FROM [%1] WHERE [Key770] = ?").arg(core::columns::Testa);
        perChiave.emplace(letture(archivio, stato).bind(sql, {key770}));
        if (!perChiave->next())
            throw erroreArchivioDitte(key770);
    }
    const core::db::Reader &riga = testate ? testate->righe : *perChiave;
    const PianoB &piano = pianoB();
    // The columns' places in the result, found once for the run's read.
    std::vector<int> indiciPropri;
    std::vector<int> &indici = testate ? testate->indiciB : indiciPropri;
    if (indici.empty())
        for (const QString &nome : piano.colonne)
            indici.push_back(riga.findColumn(nome).value_or(-1));
    const auto indice = [&](int colonna) {
        const int i = indici[size_t(colonna)];
        if (i < 0)
            throw ErroreTelematico(core::errors::ItemNotFound,
                                   QStringLiteral("Colonna %1 assente dalla tabella %2.")
                                       .arg(piano.colonne.at(colonna), core::columns::Testa));
        return i;
    };
    // Each column is read from the row once, as SQLite stores it, however many fields ask for
    // it; made a value of Qt's only where a field needs one. A column the table lacks is said
    // missing where a field needs it.
    QVarLengthArray<core::db::StoredValue, 128> lette(piano.colonne.size());
    for (qsizetype colonna = 0; colonna < piano.colonne.size(); ++colonna)
        if (const int i = indici[size_t(colonna)]; i >= 0)
            lette[colonna] = riga.stored(i);
    std::vector<std::optional<QVariant>> letti(piano.colonne.size());
    const auto valore = [&](int colonna) -> const QVariant & {
        std::optional<QVariant> &letto = letti[size_t(colonna)];
        if (!letto)
            letto = riga.value(indice(colonna));
        return *letto;
    };
    const auto testo = [&](int colonna) {
        const core::db::StoredValue &letta = lette[colonna];
        if (letta.type == SQLITE_TEXT) // as Row::text reads it
            return letta.text.isEmpty() ? QStringLiteral("") : QString::fromUtf8(letta.text);
        return core::db::text(valore(colonna));
    };
    const auto marcaDi = [&](int colonna) {
        const core::db::StoredValue &letta = lette[colonna];
        switch (letta.type) {
        case SQLITE_NULL:
            return 0.0;
        case SQLITE_INTEGER:
            // Whole numbers of up to 15 digits read back as their own text does.
            if (const qint64 n = letta.integer; n > -1000000000000000 && n < 1000000000000000)
                return double(n);
            return marca(valore(colonna));
        case SQLITE_TEXT:
            if (const auto segno = marcaInCifre(letta.text))
                return *segno;
            return marca(valore(colonna));
        default:
            return marca(valore(colonna)); // says a missing column missing
        }
    };
    const QString chi = dichiarazione(key770, testo(piano.codFisc));

    const bool persona = personaFisica(testo(piano.tipodit));
    const std::vector<PassoB> &proprie = persona ? piano.persona : piano.societa;
    // The declaration is judged whole by its pages' rules before any field is written: one that
    // a page would not hold is left out of the supply, with every box that its page refuses. A
    // value an earlier version stored in another form than its page keeps (lower case, blanks the
    // page drops) is filed as the page keeps it.
    QStringList motivi;
    std::vector<QByteArray> tenuti; // the UTF-8 of what the page keeps, where `lette` points
    for (const std::vector<PassoB> *passi : {&piano.testa, &proprie, &piano.coda})
        for (const PassoB &passo : *passi) {
            if (!passo.casella)
                continue;
            QString tenuto;
            QString perche = motivoCella(passo.casella->regola, lette[passo.colonna], riga,
                                         indice(passo.colonna), giudizi, &tenuto);
            // The declarant's own code is never blank in a record B.
            if (perche.isEmpty() && passo.controllo == Controllo::Sempre &&
                testo(passo.colonna).trimmed().isEmpty())
                perche = QStringLiteral("codice fiscale mancante");
            if (!perche.isEmpty()) {
                motivi << chi + QStringLiteral(", ") + regole::rifiuto(*passo.casella, perche) +
                              QLatin1Char('.');
            } else if (!tenuto.isNull()) {
                if (tenuti.empty())
                    tenuti.resize(size_t(piano.colonne.size()));
                QByteArray &utf8 = tenuti[size_t(passo.colonna)];
                utf8 = tenuto.toUtf8();
                lette[passo.colonna].type = SQLITE_TEXT;
                lette[passo.colonna].text = utf8;
                letti[size_t(passo.colonna)] = QVariant(tenuto);
            }
        }
    for (const PianoB::Coppia &c : piano.coppie)
        if (const QString perche =
                regole::motivoCoppia(*c.coppia, testo(c.prima), testo(c.seconda));
            !perche.isEmpty())
            motivi << chi + QStringLiteral(", ") + perche + QLatin1Char('.');
    stato.codFiscDitta = testo(piano.codFisc);
    if (!motivi.isEmpty() && testate)
        testate->prendi();
    rifiutaSe(motivi);

    QByteArray record = persona ? piano.sagomaPersona : piano.sagomaSocieta;
    const auto scrivi = [&](const PassoB &passo, const QVariant &dato) {
        if (passo.campo)
            ScriviCampo770AA(*passo.campo, dato, record, chi);
        else // says it is missing
            ScriviCampo770AA(QStringLiteral("B"), passo.nome, dato, record, chi);
    };
    // A number its field takes goes straight into its place.
    const auto scriviNumero = [&](const PassoB &passo, double numero) {
        if (!passo.campo || !ScriviNumeroInPosto(*passo.campo, numero, record))
            scrivi(passo, numero);
    };
    double ricezione = 0;
    const auto esegui = [&](const PassoB &passo) {
        if (passo.controllo != Controllo::Nessuno)
            controllaCodiceFiscale(passo.fonte == Fonte::Software ? stato.idSoftware
                                                                  : testo(passo.colonna),
                                   chi, passo.nome, passo.controllo == Controllo::VuotoAmmesso);
        switch (passo.fonte) {
        case Fonte::Costante:
            if (!passo.campo) // says it is missing
                scrivi(passo, passo.costante);
            return; // in the record's template
        case Fonte::Software:
            return scrivi(passo, stato.idSoftware);
        case Fonte::Colonna: {
            // A text of plain ASCII, or a whole number, goes straight from the row into its place.
            const core::db::StoredValue &letta = lette[passo.colonna];
            if (passo.campo && letta.type == SQLITE_TEXT &&
                ScriviTestoInPosto(*passo.campo, letta.text, record))
                return;
            if (passo.campo && letta.type == SQLITE_INTEGER &&
                ScriviNumeroInPosto(*passo.campo, double(letta.integer), record))
                return;
            return scrivi(passo, valore(passo.colonna));
        }
        case Fonte::Marca:
            return scriviNumero(passo, marcaDi(passo.colonna));
        case Fonte::Numero:
            return scriviNumero(passo, valoreDi(testo(passo.colonna)));
        case Fonte::Data: {
            // A day that the calendar lacks (31022016) is refused, not filed as zeros.
            const QString data = testo(passo.colonna);
            const QString giorno = data.trimmed();
            if (!dataValida(giorno))
                throw DichiarazioneRifiutata(
                    core::errors::TypeMismatch,
                    QStringLiteral("%1, campo %2: la data \"%3\" non esiste.")
                        .arg(chi, passo.nome, core::errors::citazione(giorno)));
            // What the date type writes back for no date, or for a day in plain digits.
            const bool inPosto = passo.campo && passo.campo->lunghezzaCampo == 8 &&
                                 passo.campo->posizioneCampo + 7 <= record.size();
            if (giorno.isEmpty() && inPosto) {
                std::memcpy(record.data() + passo.campo->posizioneCampo - 1, "00000000", 8);
                return;
            }
            if (giorno.isEmpty())
                return scrivi(passo, QStringLiteral("00000000"));
            if (inPosto && dataInCifre(data)) {
                std::memcpy(record.data() + passo.campo->posizioneCampo - 1,
                            data.toLatin1().constData(), 8);
                return;
            }
            return scrivi(passo, dataDaGGMMAAAA(data));
        }
        case Fonte::Codice16:
        case Fonte::Codice11: {
            const QString codice = testo(passo.colonna);
            if (!codice.trimmed().isEmpty())
                return scrivi(passo, codice);
            // Sixteen blanks, or eleven zeros, as the field's writer writes them.
            if (passo.fonte == Fonte::Codice16 && passo.campo &&
                ScriviTestoInPosto(*passo.campo, QByteArrayView("                "), record))
                return;
            if (passo.fonte == Fonte::Codice11)
                return scriviNumero(passo, 0);
            return scrivi(passo, QString(16, QLatin1Char(' ')));
        }
        case Fonte::Impegno:
            return scrivi(passo, valoreDi(testo(passo.colonna).trimmed()) > 0
                                     ? valore(passo.colonna)
                                     : QVariant(QStringLiteral("0")));
        case Fonte::Invio: {
            const double invio = core::values::roundHalfAwayFromZero(marcaDi(passo.colonna), 0);
            ricezione = core::values::roundHalfAwayFromZero(marcaDi(piano.ricezione), 0);
            if (invio == 0 && ricezione > 0)
                stato.avvisi << QStringLiteral("Attenzione! Per ") +
                                    declaration::denominazione770(archivio, key770, false) +
                                    QStringLiteral(" la casella Ricezione avviso telematico ") +
                                    QStringLiteral(" può essere impostata solo se impostata la "
                                                   "relativa casella Invio avviso telematico!") +
                                    QStringLiteral("\r\n") +
                                    QStringLiteral("Il telematico prodotto non sarà accettato dal "
                                                   "controllo formale.");
            return scriviNumero(passo, invio);
        }
        case Fonte::Ricezione:
            return scriviNumero(passo, ricezione);
        }
    };
    for (const PassoB &passo : piano.testa)
        esegui(passo);
    for (const PassoB &passo : proprie)
        esegui(passo);
    for (const PassoB &passo : piano.coda)
        esegui(passo);
    if (testate)
        testate->prendi();
    return record;
}

QStringList colonneRecordB(const QString &tipoDit)
{
    const PianoB &piano = pianoB();
    QStringList colonne;
    const std::vector<PassoB> &proprie = personaFisica(tipoDit) ? piano.persona : piano.societa;
    for (const std::vector<PassoB> *passi : {&piano.testa, &proprie, &piano.coda})
        for (const PassoB &passo : *passi)
            if (passo.colonna >= 0)
                colonne << piano.colonne.at(passo.colonna);
    return colonne;
}

} // namespace declaration::supply

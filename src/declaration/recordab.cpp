// Records A, B and Z, and the front-page update that precedes record B.
#include "declaration/fornitura.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/values.h"
#include "declaration/letturefornitura.h"
#include "declaration/lookups.h"

#include <array>
#include <optional>
#include <vector>

namespace declaration::supply {
namespace {

// Names a declaration in messages. The fiscal code is shown trimmed and only when it is not blank:
// key 12 with " ABC " gives "Dichiarazione 12 (ABC)".
QString dichiarazione(qint32 key770, const QString &codFisc)
{
    return codFisc.trimmed().isEmpty()
               ? QStringLiteral("Dichiarazione %1").arg(key770)
               : QStringLiteral("Dichiarazione %1 (%2)").arg(key770).arg(codFisc.trimmed());
}

// The error raised whenever a declaration's front page cannot be found or updated; it names the
// key only.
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
    // Takes the first two, the middle two and the last four characters: "15032020" gives
    // "15/03/2020".
    return testo.left(2) + QLatin1Char('/') + testo.mid(2, 2) + QLatin1Char('/') + testo.right(4);
}

} // namespace

// Builds record A, the header of the supply, from the sender. For supplier type 01 the fiscal code
// comes from the firm's own front page; for 06 and 10 it comes from the chosen intermediary; any
// other type is refused.
QByteArray FormatVP(const Mittente &mittente)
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
        if (core::db::scalar(core::cnArchivio(),
                             QStringLiteral("SELECT count(*) FROM [%1] WHERE [Key770] = ?")
                                 .arg(core::columns::Testa),
                             {mittente.key770})
                .toInt() == 0)
            throw erroreArchivioDitte(mittente.key770);
        // Type S takes the representative's code and P the firm's own. Any other type leaves both
        // the code and the box empty, so the generic missing-code error below is the one thrown.
        const QString tipo = declaration::tipoDitta(mittente.key770);
        if (tipo == QLatin1String("S")) {
            codFisc = declaration::codFiscRappresentante(mittente.key770);
            casella = QStringLiteral("\"Codice fiscale\" del riquadro \"RAPPRESENTANTE "
                                     "FIRMATARIO DELLA DICHIARAZIONE\"");
        } else if (tipo == QLatin1String("P")) {
            codFisc = declaration::codFisc770(mittente.key770);
            casella = QStringLiteral("\"Codice fiscale\" del riquadro \"DATI RELATIVI AL "
                                     "SOSTITUTO\"");
        }
    } else if (mittente.tipoFornitore == QLatin1String("06") ||
               mittente.tipoFornitore == QLatin1String("10")) {
        // A State administration sends, as an intermediary does, through the chosen intermediary.
        codFisc = mittente.cfIntermediario.left(16);
    } else {
        throw ErroreTelematico(
            core::errors::Unspecified,
            QStringLiteral("Tipo fornitore non previsto: \"%1\".").arg(mittente.tipoFornitore));
    }
    // When the box to fill is known the message names it and the firm; otherwise the next check
    // gives the generic message.
    if (codFisc.trimmed().isEmpty() && !casella.isEmpty())
        throw ErroreTelematico(
            core::errors::Unspecified,
            QStringLiteral("Per la ditta %1 manca il codice fiscale del "
                           "fornitore (tipo fornitore 01): compilare nel "
                           "frontespizio la casella %2. Il file telematico non "
                           "può essere prodotto.")
                .arg(declaration::denominazione770(mittente.key770, false), casella));
    if (codFisc.trimmed().isEmpty())
        throw ErroreTelematico(core::errors::Unspecified,
                               QStringLiteral("Manca il codice fiscale del fornitore "
                                              "(tipo fornitore %1): il file telematico non può "
                                              "essere prodotto.")
                                   .arg(mittente.tipoFornitore));
    ScriviCampo770AA("A", "TipoFornitore", mittente.tipoFornitore, record, chi);
    // false: an empty code is not admitted here.
    controllaCodiceFiscale(codFisc, chi, QStringLiteral("CodFiscFornitore"), false);
    ScriviCampo770AA("A", "CodFiscFornitore", codFisc.trimmed(), record, chi);
    // Both counters are written as '0000' for every supply.
    ScriviCampo770AA("A", "ProgrInvio", "0000", record, chi);
    ScriviCampo770AA("A", "NumTotInvii", "0000", record, chi);
    return record;
}

// Builds the trailer record Z from the counts kept in `stato`. The E and J counts are set to zero
// before they are written, so record Z always reports none of them.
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
    // ?2..?6 are the intermediary's type, registration number, signature, fiscal code and
    // commitment date, in the order preparaTestata appends them. Without an intermediary all its
    // fields are blanked and the commitment to transmit is set to '0'.
    const QString intermediario =
        conIntermediario
            // A tax-assistance centre ("C") brings its registration number; anyone else leaves
            // it.
            ? QStringLiteral("[numIscralbo] = CASE WHEN ?2 = 'C' THEN ?3 "
                             "ELSE [numIscralbo] END, [firmaInca] = '1', "
                             "[firmaIncaEstesa] = ?4, [codFiscInca] = ?5, [dataimpegno] = ?6")
            : QStringLiteral("[codFiscInca] = '', [numIscralbo] = 0, [firmaInca] = '', "
                             "[firmaIncaEstesa] = '', [dataimpegno] = '00000000', "
                             "[impegnotrasm] = '0'");
    // In run mode each EXISTS refers to the row being updated through the table-qualified key, not
    // to the bound parameter.
    const QString chiave =
        corsa ? QStringLiteral("[%1].[Key770]").arg(core::columns::Testa) : QStringLiteral("?1");
    // A box is '1' when the declaration has a row in any of the given tables; ST is set by either
    // its Erario or its Regioni section.
    const auto casella = [&chiave](const QStringList &tabelle) {
        QStringList esiste;
        for (const QString &tabella : tabelle)
            esiste << QStringLiteral("EXISTS (SELECT 1 FROM [%1] WHERE [Key770] = %2)")
                          .arg(tabella, chiave);
        return QStringLiteral("CASE WHEN %1 THEN '1' ELSE '0' END").arg(esiste.join(" OR "));
    };
    return QStringLiteral("UPDATE [%1] SET [CasellaProspettoST] = %2, [CasellaProspettoSV] = %3, "
                          "[CasellaProspettoSX] = %4, [CasellaProspettoSY] = %5, %6 WHERE %7")
        .arg(core::columns::Testa, casella({core::columns::STErario, core::columns::STRegioni}),
             casella({core::columns::SVComuni}), casella({core::columns::SX}),
             casella({core::columns::SY}), intermediario,
             corsa ? QStringLiteral("[Key770] IN (SELECT [value] FROM json_each(?1))")
                   : QStringLiteral("[Key770] = ?1"));
}

// Brings the front page of `key770` up to date or, with `corsa` (the run's keys as a JSON
// array), those of the whole run in one statement; `key770` names the declaration in an error.
void preparaTestata(qint32 key770, const QString &cfIncaricato, const QDate &dataImpegno,
                    LettureFornitura &letture, const QString &corsa = {})
{
    // ?1 is the single key, or the JSON array of the run's keys.
    QVariantList valori{corsa.isEmpty() ? QVariant(key770) : QVariant(corsa)};
    const bool conIntermediario = !cfIncaricato.trimmed().isEmpty();
    if (conIntermediario) {
        // Exactly one intermediary, or none at all: never the data of one a previous supply left.
        static const QString sqlIntermediario =
            QStringLiteral("SELECT [TipForn], [Numiscrizcaf], [FirmaIncaricato], "
                           "[CodFiscIncaricato] FROM [%1] WHERE TRIM([CodFiscIncaricato]) = ?")
                .arg(core::columns::Forn);
        LettureFornitura::Righe forn = letture.exec(sqlIntermediario, {cfIncaricato.trimmed()});
        // Every match is counted but only the first one's fields are bound; none or two or more
        // end the supply with an error that gives the count.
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
                    .arg(dichiarazione(key770, declaration::codFisc770(key770)))
                    .arg(trovati)
                    .arg(cfIncaricato.trimmed()));
        // Bound as ?6, after the four intermediary fields ?2..?5.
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
        letture.esegui(corsa.isEmpty() ? (conIntermediario ? sqlCon : sqlSenza)
                                       : (conIntermediario ? sqlCorsaCon : sqlCorsaSenza),
                       valori);
    // A single update must change exactly its own front page; the count of a run update is not
    // checked, because each front page is checked when its record B reads it.
    if (cambiate != 1 && corsa.isEmpty())
        throw erroreArchivioDitte(key770);
}

// The run's front pages, brought up to date together when the run reaches its first record B,
// and read in the run's order; nothing when a builder is called on its own.
RigheDellaCorsa *testateDellaCorsa(qint32 key770, const Mittente &mittente, StatoFornitura &stato)
{
    // Null outside a run, so recordB falls back to one update and one read per declaration.
    LettureDellaCorsa *corsa = lettureDellaCorsa(key770, stato);
    if (!corsa)
        return nullptr;
    // Only the first record B of the run updates and reads all the front pages; later calls reuse
    // the open read.
    if (!corsa->testate) {
        preparaTestata(key770,
                       mittente.conIntermediario() ? mittente.cfIntermediario.left(16) : QString(),
                       mittente.dataImpegno, letture(stato), corsa->chiavi);
        // Column 0 is the position in the JSON array (json_each's key), which RigheDellaCorsa
        // compares with the run position. The CROSS JOIN keeps json_each as the outer loop, so
        // rows come in the array's order, and keys with no front page give no row.
        static const QString sql = QStringLiteral("SELECT k.[key], t.* FROM json_each(?) AS k "
                                                  "CROSS JOIN [%1] AS t ON t.[Key770] = k.[value]")
                                       .arg(core::columns::Testa);
        corsa->testate.emplace();
        corsa->testate->righe = letture(stato).exec(sql, {corsa->chiavi});
    }
    return &*corsa->testate;
}

} // namespace

// Updates one front page outside a supply run, with statements made for this call only.
void preparaTestataTelematico(qint32 key770, const QString &cfIncaricato, const QDate &dataImpegno)
{
    LettureFornitura letture;
    preparaTestata(key770, cfIncaricato, dataImpegno, letture);
}

// Builds record B from the declaration's front page. In a run it uses the row that the run's read
// stands on; otherwise it updates and reads that front page alone. Fields are written by name
// through TracciatoB, and a name that the layout lacks goes to the generic writer, which reports
// it.
QByteArray recordB(qint32 key770, const Mittente &mittente, StatoFornitura &stato)
{
    LettureFornitura::Righe perChiave;
    RigheDellaCorsa *testate = testateDellaCorsa(key770, mittente, stato);
    if (testate) {
        // false means the run's read has no row at this position, because the front page is
        // missing; it is reported as the firm not found.
        if (!testate->riga(stato.posizione))
            throw erroreArchivioDitte(key770);
    } else {
        preparaTestata(key770,
                       mittente.conIntermediario() ? mittente.cfIntermediario.left(16) : QString(),
                       mittente.dataImpegno, letture(stato));
        static const QString sql =
            QStringLiteral("SELECT * FROM [%1] WHERE [Key770] = ?").arg(core::columns::Testa);
        perChiave = letture(stato).exec(sql, {key770});
        if (!perChiave.next())
            throw erroreArchivioDitte(key770);
    }
    const LettureFornitura::Righe &riga = testate ? testate->righe : perChiave;
    // Each column is read from the row once, however many fields ask for it.
    std::vector<std::optional<QVariant>> letti(size_t(riga.colonne()));
    const auto colonna = [&](const QString &nome) {
        const int i = riga.indice(nome);
        // A column missing from the front-page table stops the record with an error instead of
        // writing a blank.
        if (i < 0)
            throw ErroreTelematico(core::errors::ItemNotFound,
                                   QStringLiteral("Colonna %1 assente dalla tabella %2.")
                                       .arg(nome, core::columns::Testa));
        std::optional<QVariant> &letto = letti[size_t(i)];
        if (!letto)
            letto = riga.value(i);
        return *letto;
    };
    const auto testo = [&](const QString &nome) { return core::db::text(colonna(nome)); };
    const auto numero = [&](const QString &nome) { return valoreDi(testo(nome)); };
    const auto marcaDi = [&](const QString &nome) { return marca(colonna(nome)); };
    // Read first, so every later error message names the declaration.
    const QString chi = dichiarazione(key770, testo(QStringLiteral("CodFiscDichiarante")));
    const auto dataDi = [&](const QString &nome) {
        // A day that the calendar lacks (31022016) is refused, not filed as zeros.
        const QString data = testo(nome).trimmed();
        if (!dataValida(data))
            throw ErroreTelematico(
                core::errors::TypeMismatch,
                QStringLiteral("%1, campo %2: la data \"%3\" non esiste.").arg(chi, nome, data));
        return dataDaGGMMAAAA(testo(nome));
    };

    QByteArray record = recordVuoto('B');
    const Tracciato &b = TracciatoB();
    const auto scrivi = [&](const QString &nome, const QVariant &valore) {
        if (const Campo *campo = campoDi(b, nome))
            ScriviCampo770AA(*campo, valore, record, chi);
        else
            ScriviCampo770AA(QStringLiteral("B"), nome, valore, record, chi); // says it is missing
    };
    const auto scriviColonna = [&](const QString &nome) { scrivi(nome, colonna(nome)); };
    const auto scriviMarca = [&](const QString &nome) { scrivi(nome, marcaDi(nome)); };
    const auto scriviData = [&](const QString &nome) { scrivi(nome, dataDi(nome)); };
    // A fiscal code of 16 positions stays blank when there is none.
    const auto scriviCodice = [&](const QString &nome, const QString &vuoto) {
        // A blank or spaces-only code is written as the given filler (sixteen spaces or eleven
        // zeros); any other value is written as stored.
        scrivi(nome, testo(nome).trimmed().isEmpty() ? vuoto : testo(nome));
    };

    scrivi(QStringLiteral("Tiporecord"), QStringLiteral("B"));
    // The codes of the declarant, its signer and its sender are refused unless they can be ones.
    const auto controlla = [&](const QString &nome, const QString &valore, bool vuotoAmmesso) {
        controllaCodiceFiscale(valore, chi, nome, vuotoAmmesso);
    };
    // The declarant's code may not be empty; the software, representative and intermediary codes
    // may be.
    controlla(QStringLiteral("CodFiscDichiarante"), testo(QStringLiteral("CodFiscDichiarante")),
              false);
    scriviColonna(QStringLiteral("CodFiscDichiarante"));
    scriviColonna(QStringLiteral("ProgrModulo"));
    scrivi(QStringLiteral("SpazioUtente"), QString());
    scrivi(QStringLiteral("SpazioUtenteIdentDichia"), QString());
    controlla(QStringLiteral("CodFiscSoftware"), stato.idSoftware, true);
    scrivi(QStringLiteral("CodFiscSoftware"), stato.idSoftware);
    // Kept in `stato` as the fiscal code of the firm being written.
    stato.codFiscDitta = testo(QStringLiteral("CodFiscDichiarante"));
    scriviMarca(QStringLiteral("Conferma"));
    scrivi(QStringLiteral("TipoSostituto"), QStringLiteral("1"));
    scriviMarca(QStringLiteral("DichiarCorrett"));
    scriviMarca(QStringLiteral("DichiarIntegr"));
    scriviColonna(QStringLiteral("EventiEccez"));

    // Type P, compared case-insensitively, gets the personal details and zero-filled
    // legal-representative fields; any other type gets the company name and the representative's
    // data.
    if (testo(QStringLiteral("Tipodit"))
            .trimmed()
            .compare(QLatin1String("P"), Qt::CaseInsensitive) == 0) {
        for (const QString &nome : {QStringLiteral("Cognome"), QStringLiteral("Nome"),
                                    QStringLiteral("ComuneNasc"), QStringLiteral("ProvNasc")})
            scriviColonna(nome);
        scriviData(QStringLiteral("DataNasc"));
        scriviColonna(QStringLiteral("Sesso"));
        for (const QString &nome :
             {QStringLiteral("Stato"), QStringLiteral("Situazione"),
              QStringLiteral("NaturaGiuridica"), QStringLiteral("rapLegaCodCarica")})
            scrivi(nome, 0);
        scrivi(QStringLiteral("rapLegaDataCarica"), QStringLiteral("00000000"));
        scrivi(QStringLiteral("rapLegaDatNasc"), QStringLiteral("00000000"));
        scrivi(QStringLiteral("rapLegaStatoEstero"), 0);
        scrivi(QStringLiteral("rapLegaDataFall"), QStringLiteral("00000000"));
        scrivi(QStringLiteral("CoFiEnteDich"), QStringLiteral("00000000000"));
    } else {
        scrivi(QStringLiteral("DataNasc"), QStringLiteral("00000000"));
        scriviColonna(QStringLiteral("Denominazione"));
        // Written as the number parsed from the stored text, not as the text itself.
        scrivi(QStringLiteral("Stato"), numero(QStringLiteral("Stato")));
        scriviColonna(QStringLiteral("Situazione"));
        scriviColonna(QStringLiteral("NaturaGiuridica"));
        controlla(QStringLiteral("rapLegaCodFisc"), testo(QStringLiteral("rapLegaCodFisc")), true);
        scriviColonna(QStringLiteral("rapLegaCodFisc"));
        scriviColonna(QStringLiteral("rapLegaCodCarica")); // the two-digit field writes 5 as "05"
        scriviData(QStringLiteral("rapLegaDataCarica"));
        scriviColonna(QStringLiteral("rapLegaCogn"));
        scriviColonna(QStringLiteral("rapLegaNome"));
        scriviColonna(QStringLiteral("rapLegaSesso"));
        scriviData(QStringLiteral("rapLegaDatNasc"));
        for (const QString &nome :
             {QStringLiteral("rapLegaComEstero"), QStringLiteral("rapLegaProvNasc"),
              QStringLiteral("rapLegaStatoEstero"), QStringLiteral("rapLegaStatoContea"),
              QStringLiteral("rapLegaResid"), QStringLiteral("rapLegaIndEstero"),
              QStringLiteral("rapLegaTel")})
            scriviColonna(nome);
        scriviData(QStringLiteral("rapLegaDataFall"));
        scrivi(QStringLiteral("CoFiEnteDich"), numero(QStringLiteral("CoFiEnteDich")));
    }

    scriviColonna(QStringLiteral("CodAttivita"));
    scriviColonna(QStringLiteral("Email"));
    scriviColonna(QStringLiteral("Telefono"));
    scrivi(QStringLiteral("codicePaeseEstero"), QStringLiteral("0"));
    scrivi(QStringLiteral("CodFiscDicastero"), numero(QStringLiteral("CodFiscDicastero")));
    scriviMarca(QStringLiteral("CertifLavDip"));
    scriviMarca(QStringLiteral("CertifLavAut"));
    for (const QString &nome :
         {QStringLiteral("CasellaProspettoST"), QStringLiteral("CasellaProspettoSV"),
          QStringLiteral("CasellaProspettoSX"), QStringLiteral("CasellaProspettoSY"),
          QStringLiteral("firmaDichiarante")})
        scriviMarca(nome);
    // The names are built once per process: gruppo1codFisc, gruppo1Soggetto, gruppo1Firma, and so
    // on up to gruppo5.
    static const auto gruppi = [] {
        std::array<std::array<QString, 3>, 5> nomi;
        for (int gruppo = 1; gruppo <= 5; ++gruppo) {
            const QString g = QStringLiteral("gruppo%1").arg(gruppo);
            nomi[gruppo - 1] = {g + QStringLiteral("codFisc"), g + QStringLiteral("Soggetto"),
                                g + QStringLiteral("Firma")};
        }
        return nomi;
    }();
    for (const auto &[codFisc, soggetto, firma] : gruppi) {
        scriviColonna(codFisc);
        scriviColonna(soggetto);
        scriviMarca(firma);
    }
    scriviMarca(QStringLiteral("Casellaattesta"));
    scrivi(QStringLiteral("casiNonTrasmissioneST_SV_SX"),
           marcaDi(QStringLiteral("NonTrasmissioneQuadriST_SV_SX")));
    scriviColonna(QStringLiteral("situazioniParticolari"));

    // Both boxes are rounded to whole numbers. Reception without sending only adds a warning to
    // stato.avvisi; the record is still written.
    const double invio =
        core::values::roundHalfAwayFromZero(marcaDi(QStringLiteral("avvisoTelematicoInvio")), 0);
    const double ricezione = core::values::roundHalfAwayFromZero(
        marcaDi(QStringLiteral("avvisoTelematicoRicezione")), 0);
    if (invio == 0 && ricezione > 0)
        stato.avvisi << QStringLiteral("Attenzione! Per ") +
                            declaration::denominazione770(key770, false) +
                            QStringLiteral(" la casella Ricezione avviso telematico ") +
                            QStringLiteral(" può essere impostata solo se impostata la relativa "
                                           "casella Invio avviso telematico!") +
                            QStringLiteral("\r\n") +
                            QStringLiteral("Il telematico prodotto non sarà accettato dal "
                                           "controllo formale.");
    scrivi(QStringLiteral("avvisoTelematicoInvio"), invio);
    scrivi(QStringLiteral("avvisoTelematicoRicezione"), ricezione);

    const QString sediciBianchi(16, ' ');
    controlla(QStringLiteral("codFiscInca"), testo(QStringLiteral("codFiscInca")), true);
    scriviCodice(QStringLiteral("codFiscInca"), sediciBianchi);
    scriviColonna(QStringLiteral("numIscralbo"));
    // A commitment whose value is above zero is written as stored; anything else writes '0'.
    scrivi(QStringLiteral("impegnotrasm"),
           valoreDi(testo(QStringLiteral("impegnotrasm")).trimmed()) > 0
               ? colonna(QStringLiteral("impegnotrasm"))
               : QVariant(QStringLiteral("0")));
    scriviData(QStringLiteral("dataimpegno"));
    scriviMarca(QStringLiteral("firmaInca"));
    scriviCodice(QStringLiteral("codFiscRespCaf"), sediciBianchi);
    scriviCodice(QStringLiteral("codFiscCAF"), QStringLiteral("00000000000"));
    scriviCodice(QStringLiteral("codFiscProfessionista"), sediciBianchi);
    scriviMarca(QStringLiteral("firmaConform"));
    for (const QString &nome :
         {QStringLiteral("casellaQuadroSF"), QStringLiteral("casellaQuadroSG"),
          QStringLiteral("casellaQuadroSH"), QStringLiteral("casellaQuadroSI"),
          QStringLiteral("casellaQuadroSK"), QStringLiteral("casellaQuadroSL"),
          QStringLiteral("casellaQuadroSM"), QStringLiteral("casellaQuadroSO"),
          QStringLiteral("casellaQuadroSP"), QStringLiteral("casellaQuadroSQ"),
          QStringLiteral("casellaQuadroDI"), QStringLiteral("casellaQuadroSS")})
        scrivi(nome, QStringLiteral("0"));
    scrivi(QStringLiteral("casellaAltreRitenute"), marcaDi(QStringLiteral("AltreRitenute")));
    // The run's row is marked as taken only after the whole record has been built, so the next
    // declaration's call reads on from the following row.
    if (testate)
        testate->prendi();
    return record;
}

} // namespace declaration::supply

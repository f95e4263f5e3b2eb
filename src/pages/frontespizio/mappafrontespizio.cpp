/*
 * Maps the front page's boxes and pickers to the columns of the declaration's front-page row, with
 * how each shows a stored value and how each turns its text back into one. mappa builds the list
 * once and attaches each column's rule. mostraRiga fills a page model from a row; rigaDaPagina
 * builds the row a save writes, choosing the person's or the company's columns by Tipodit.
 * controllaImpegno checks box 59. A text that cannot convert, or that its rule refuses, throws
 * CasellaNonValida naming the box, so no row is returned.
 */
#include "pages/frontespizio/mappafrontespizio.h"

#include "core/columns.h"
#include "core/dbvalues.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/checks/regolecaselle.h"
#include "pages/common/testipagina.h"
#include "platform/ui.h"

#include <QRegularExpression>

#include <cmath>

namespace pages::frontespizio {
namespace {

// clang-format off
QList<Voce> costruisciMappa()
{
    using M = Mostra;
    using S = Salva;
    // A box can have several entries: box 3 for a company's name and a person's surname, boxes 61
    // and 65 for an extended signature and its flag. A fifth field restricts an entry to a person
    // or a company. Boxes 8 and 22 save nothing themselves; the Sesso saves of boxes 7 and 21 read
    // them.
    QList<Voce> v{
        {casella(0),  "DichiarCorrett",     M::Flag,         S::Flag},
        {casella(1),  "DichiarIntegr",      M::Flag,         S::Flag},
        {casella(2),  "EventiEccez",        M::Codice,       S::Piccolo},
        {casella(3),  "Denominazione",      M::NomeOCognome, S::Rifilato,    Soggetto::Societa},
        {casella(3),  "Cognome",            M::Nulla,        S::Rifilato,    Soggetto::Persona},
        {casella(4),  "Nome",               M::Rifilato,     S::Rifilato,    Soggetto::Persona},
        {casella(5),  "ComuneNasc",         M::Rifilato,     S::TestoSempre, Soggetto::Persona},
        {casella(6),  "ProvNasc",           M::Testo,        S::TestoSempre, Soggetto::Persona},
        {casella(7),  "Sesso",              M::SessoM,       S::Sesso,       Soggetto::Persona},
        {casella(8),  "Sesso",              M::SessoF,       S::Nulla},
        {casella(9),  "CodFiscDichiarante", M::Testo,        S::Rifilato},
        {casella(10), "CodAttivita",        M::Testo,        S::Rifilato},
        {casella(11), "Telefono",           M::Testo,        S::Rifilato},
        {casella(12), "Email",              M::Testo,        S::Testo},
        {casella(13), "Stato",              M::Codice,       S::Piccolo},
        {casella(14), "NaturaGiuridica",    M::Codice,       S::Piccolo},
        {casella(15), "Situazione",         M::Codice,       S::Piccolo},
        {casella(16), "CodFiscDicastero",   M::SePositivo,   S::Rifilato},
        {casella(17), "rapLegaCodFisc",     M::Testo,        S::Rifilato},
        {casella(18), "rapLegaCodCarica",   M::Intero,       S::Piccolo},
        {casella(19), "rapLegaCogn",        M::Testo,        S::Rifilato},
        {casella(20), "rapLegaNome",        M::Testo,        S::Rifilato},
        {casella(21), "rapLegaSesso",       M::SessoM,       S::Sesso},
        {casella(22), "rapLegaSesso",       M::SessoF,       S::Nulla},
        {casella(23), "rapLegaComEstero",   M::Testo,        S::Testo},
        {casella(24), "rapLegaProvNasc",    M::Testo,        S::Testo},
        {casella(25), "rapLegaStatoEstero", M::Intero,       S::Piccolo},
        {casella(26), "rapLegaStatoContea", M::Testo,        S::Testo},
        {casella(27), "rapLegaResid",       M::Testo,        S::Testo},
        {casella(28), "rapLegaIndEstero",   M::Testo,        S::Testo},
        {casella(29), "rapLegaTel",         M::Testo,        S::Testo},
        {casella(30), "CoFiEnteDich",       M::Testo,        S::Testo},
        {casella(31), "CasellaProspettoST", M::Flag,         S::Flag},
        {casella(32), "CasellaProspettoSV", M::Flag,         S::Flag},
        {casella(33), "CasellaProspettoSX", M::Flag,         S::Flag},
        {casella(34), "CasellaProspettoSY", M::Flag,         S::Flag},
        {casella(35), "CertifLavDip",       M::Flag,         S::FlagSuX},
        {casella(36), "CertifLavAut",       M::Flag,         S::FlagSuX},
        {casella(38), "avvisoTelematicoInvio", M::Flag,      S::Flag},
        {casella(39), "Casellaattesta",     M::Testo,        S::Testo},
        {casella(41), "firmaDichiarante",   M::Flag,         S::Flag},
    };
    // The signatories' subject codes are shown as a tick and never written from the page: the
    // tick cannot say which code it stands for, and the import and the supply file keep them.
    for (int gruppo = 0; gruppo < 5; ++gruppo) {
        // Group g covers boxes 42+3g to 44+3g: group 0 is boxes 42, 43 and 44 with columns
        // gruppo1Soggetto, gruppo1codFisc and gruppo1Firma, and group 4 ends at box 56.
        const int box = 42 + 3 * gruppo;
        const QString n = QString::number(gruppo + 1);
        v.append({casella(box), "gruppo" + n + "Soggetto", M::Soggetto, S::Nulla});
        v.append({casella(box + 1), "gruppo" + n + "codFisc", M::Testo, S::Testo});
        v.append({casella(box + 2), "gruppo" + n + "Firma", M::Rifilato, S::Testo});
    }
    v += QList<Voce>{
        {casella(57), "codFiscInca",        M::Testo,        S::Testo},
        {casella(58), "numIscralbo",        M::Intero,       S::Registro},
        {casella(59), "impegnotrasm",       M::NumeroPositivo, S::Impegno},
        {casella(60), "avvisoTelematicoRicezione", M::Flag,  S::Flag},
        {casella(61), "firmaIncaEstesa",    M::Rifilato,     S::Testo},
        {casella(61), "firmaInca",          M::Nulla,        S::FlagFirma},
        {casella(62), "codFiscRespCaf",     M::Testo,        S::Testo},
        {casella(63), "codFiscCAF",         M::Rifilato,     S::Testo},
        {casella(64), "codFiscProfessionista", M::Testo,     S::Testo},
        {casella(65), "firmaConformEstesa", M::FirmaConforme, S::Testo},
        {casella(65), "firmaConform",       M::Nulla,        S::FlagFirma},
        {casella(66), "NonTrasmissioneQuadriST_SV_SX", M::Codice, S::Piccolo},
        {casella(67), "AltreRitenute",      M::Flag,         S::Flag},
        {casella(68), "TipoSostituto",      M::Numero,       S::Piccolo},
        {DataNascita,               "DataNasc",          M::Data, S::Data, Soggetto::Persona},
        {DataCarica,                "rapLegaDataCarica", M::Data, S::Data},
        {DataNascitaRappresentante, "rapLegaDatNasc",    M::Data, S::Data},
        {DataFallimento,            "rapLegaDataFall",   M::Data, S::Data},
        {DataImpegno,               "dataimpegno",       M::Data, S::DataOVuota},
    };
    return v;
}
// clang-format on

QString numeroInChiaro(double value)
{
    // Whole numbers under 1e15 in size print without a decimal part through qint64, so 2.0 gives
    // "2". Anything else prints with 15 significant digits, so 2.5 gives "2.5".
    if (std::floor(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

bool vuota(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The stored Null of a picker date: a variant typed as text whose string is never set;
// rigaDaPagina keeps it only for Salva::Data columns.
QVariant dataNulla()
{
    return QVariant(QMetaType::fromType<QString>());
}

// Never returns. Throws CasellaNonValida carrying the error number, with a message naming the
// column's box and saying the text is out of range (Overflow) or is no number (any other number).
[[noreturn]] void nonConverte(const Voce &voce, const QString &testo, int numero)
{
    const QString perche = numero == core::errors::Overflow
                               ? QStringLiteral("il valore \"%1\" è fuori dai limiti consentiti")
                               : QStringLiteral("\"%1\" non è un numero");
    throw pages::CasellaNonValida(
        core::errors::AppError(numero, descrizioneColonna(voce.colonna) + QStringLiteral(": ") +
                                           perche.arg(testo) +
                                           QStringLiteral(". Nessun dato è stato memorizzato.")),
        voce.casella);
}

QString mostra(const Voce &voce, const QVariantMap &riga)
{
    const QVariant valore = riga.value(voce.colonna);
    const QString testo = core::db::text(valore);
    const QString rifilato = testo.trimmed();
    const QString ics = QStringLiteral("X");
    switch (voce.mostra) {
    case Mostra::Nulla:
        return {};
    case Mostra::Flag:
        // A value Val reads as positive shows as the tick "X"; anything else shows an empty box.
        return core::values::Val(rifilato) > 0 ? ics : QString();
    case Mostra::Codice:
        return QString::number(core::values::cInt(core::values::Val(testo)));
    case Mostra::Intero:
        return QString::number(core::values::roundHalfEven(core::values::Val(rifilato)));
    case Mostra::Testo:
        return testo;
    case Mostra::Rifilato:
        return rifilato;
    case Mostra::NomeOCognome: {
        const QString denominazione = rifilato;
        // The company's name, or the person's surname when the name is blank, so box 3 shows
        // whichever column holds a value; the Cognome entry itself shows nothing.
        return denominazione.isEmpty()
                   ? core::db::text(riga.value(QStringLiteral("Cognome"))).trimmed()
                   : denominazione;
    }
    case Mostra::SessoM:
        return rifilato == QLatin1String("M") ? ics : QString();
    case Mostra::SessoF:
        return rifilato == QLatin1String("F") ? ics : QString();
    case Mostra::Soggetto:
        return core::values::Val(rifilato) > 0 ? ics : QString();
    case Mostra::SePositivo:
        // The trimmed stored text, shown only when Val reads it as positive.
        return core::values::Val(rifilato) > 0 ? rifilato : QString();
    case Mostra::NumeroPositivo: {
        const double numero = core::values::Val(testo);
        return numero > 0 ? numeroInChiaro(numero) : QString();
    }
    case Mostra::Numero:
        return numeroInChiaro(core::values::Val(testo));
    case Mostra::FirmaConforme:
        // The extended signature shows only while the firmaConform flag column is filled.
        return core::db::text(riga.value(QStringLiteral("firmaConform"))).trimmed().isEmpty()
                   ? QString()
                   : rifilato;
    case Mostra::Data: {
        // "ddmmyyyy" read as characters 1-2, 3-4 and the last four; anything else is no date.
        const QString giorno =
            rifilato.left(2) + '/' + rifilato.mid(2, 2) + '/' + rifilato.right(4);
        const std::optional<QDate> data =
            rifilato.size() >= 8 ? core::values::dateFromText(giorno) : std::nullopt;
        return data ? core::values::shortDate(*data) : QString();
    }
    }
    return {};
}

// Refuses a box's text that its column's rule refuses, naming the box as the other refusals do.
void controllaRegola(const Voce &voce, const QString &testo)
{
    // motivo gives an empty text when the rule takes the trimmed text; otherwise it gives the
    // reason quoted in the message.
    const QString motivo = declaration::regole::motivo(voce.regola, testo.trimmed());
    if (motivo.isEmpty())
        return;
    throw pages::CasellaNonValida(
        core::errors::AppError(core::errors::TypeMismatch,
                               descrizioneColonna(voce.colonna) + QStringLiteral(": ") + motivo +
                                   QStringLiteral(". Nessun dato è stato memorizzato.")),
        voce.casella);
}

// Turns a box's text into the value its column stores, by save kind. A null text returned here
// becomes "" in rigaDaPagina unless the entry is Salva::Data.
QVariant valoreDellaCasella(const Voce &voce, const QString &testo, const pages::PageModel &pagina)
{
    switch (voce.salva) {
    case Salva::Nulla:
        return {};
    case Salva::Flag:
        return vuota(testo) ? QStringLiteral("0") : QStringLiteral("1");
    case Salva::FlagSuX:
        // Unlike Flag, which takes any non-blank text as ticked, this needs exactly "X": " X" or
        // "x" store "0".
        return testo == QLatin1String("X") ? QStringLiteral("1") : QStringLiteral("0");
    case Salva::FlagFirma:
        return vuota(testo) ? QString() : QStringLiteral("1");
    case Salva::Rifilato:
        return testo.trimmed();
    case Salva::Testo:
        // A blank Testo box stores an empty text, while TestoSempre keeps even blanks as typed.
        return vuota(testo) ? QString() : testo;
    case Salva::TestoSempre:
        return testo;
    case Salva::Piccolo: {
        // A code is a whole number of 16 bits, blanks around it ignored: "12a", "1e3", "1,5"
        // and "-5" are no code.
        if (vuota(testo))
            return 0;
        static const QRegularExpression cifre(QStringLiteral("^[0-9]+$"));
        const QString codice = testo.trimmed();
        if (!cifre.match(codice).hasMatch())
            nonConverte(voce, testo, core::errors::TypeMismatch);
        // More than nine digits is set to 32768 so the range check fails before toLongLong could
        // overflow. "00123" stores 123; "40000" and "12345678901" report Overflow.
        const qint64 numero = codice.size() > 9 ? 32768 : codice.toLongLong();
        if (numero > 32767)
            nonConverte(voce, testo, core::errors::Overflow);
        return int(numero);
    }
    case Salva::Registro: {
        if (vuota(testo))
            return 0;
        // The register number has five digits: it is kept in 32 bits.
        const std::optional<double> numero = core::values::amountFromText(testo);
        // A text amountFromText cannot read reports TypeMismatch; a number cLng refuses reports
        // Overflow through the catch below.
        if (!numero)
            nonConverte(voce, testo, core::errors::TypeMismatch);
        try {
            return core::values::cLng(*numero);
        } catch (const core::errors::AppError &) {
            // nonConverte never returns, so this case cannot fall through into Impegno.
            nonConverte(voce, testo, core::errors::Overflow);
        }
    }
    case Salva::Impegno:
        // A blank commitment stores "0"; any other text stores Val's number in plain form, so "2"
        // stays "2".
        return vuota(testo) ? QStringLiteral("0") : numeroInChiaro(core::values::Val(testo));
    case Salva::Sesso: {
        // The pair is this box ("M") and the next one ("F").
        const int numero = voce.casella.section('(', 1).chopped(1).toInt();
        if (!vuota(pagina.text(casella(numero + 1))))
            return QStringLiteral("F");
        return vuota(testo) ? QString() : QStringLiteral("M");
    }
    case Salva::Data:
    case Salva::DataOVuota: {
        // A date that dateFromText reads is stored as ddmmyyyy; otherwise Data stores Null and
        // DataOVuota an empty text.
        const std::optional<QDate> data = core::values::dateFromText(testo);
        if (data)
            return core::values::ddmmyyyy(*data);
        return voce.salva == Salva::Data ? dataNulla() : QVariant(QString());
    }
    }
    return {};
}

// Whether the box's text is its column's value, kept as its rule keeps it.
bool tenutaDallaRegola(const Voce &voce)
{
    // Only these kinds hold a column value as text, so only they are normalised by the rule in
    // salva and mostraRiga and checked against it.
    switch (voce.salva) {
    case Salva::Rifilato:
    case Salva::Testo:
    case Salva::TestoSempre:
    case Salva::Piccolo:
    case Salva::Registro:
    case Salva::Impegno:
        return true;
    default:
        return false;
    }
}

// The text is normalised and converted first, then checked against the rule. A code that is no
// number therefore reports that before any rule reason, and either throw keeps the row from being
// built.
QVariant salva(const Voce &voce, const pages::PageModel &pagina)
{
    // A box whose text is its column's value keeps it as its rule does (capitals, no blanks
    // where it takes none) and stores it only when the rule takes it; a mark, a sex and a
    // signature store what their box says of them.
    const QString testo = pagina.text(voce.casella);
    if (!tenutaDallaRegola(voce))
        return valoreDellaCasella(voce, testo, pagina);
    const QString tenuto = declaration::regole::normalizza(voce.regola, testo);
    const QVariant valore = valoreDellaCasella(voce, tenuto, pagina);
    controllaRegola(voce, tenuto);
    return valore;
}

} // namespace

// The model name of box n, Array followed by "(n)"; descrizioneColonna and the Sesso save parse
// the number back out of it.
QString casella(int numero)
{
    return Array + '(' + QString::number(numero) + ')';
}

const QList<Voce> &mappa()
{
    // Built on first use and kept. Each entry's rule comes from its column, so entries sharing a
    // column share the rule.
    static const QList<Voce> voci = [] {
        QList<Voce> v = costruisciMappa();
        for (Voce &voce : v)
            voce.regola = declaration::regole::regolaFrontespizio(voce.colonna);
        return v;
    }();
    return voci;
}

const QStringList &colonneLette()
{
    return core::columns::testaRead();
}

QString descrizioneColonna(const QString &colonna)
{
    // Names the column by the first entry that saves it. A box gives "Casella 7 (Sesso)", since
    // box 8's entry saves nothing; a picker gives its name and the column. A column that no entry
    // saves is named as it stands.
    for (const Voce &voce : mappa()) {
        if (voce.colonna != colonna || voce.salva == Salva::Nulla)
            continue;
        if (voce.casella.startsWith(Array + '('))
            return QStringLiteral("Casella ") + voce.casella.section('(', 1).chopped(1) +
                   QStringLiteral(" (") + colonna + ')';
        return voce.casella + QStringLiteral(" (") + colonna + ')';
    }
    return colonna;
}

// Entries that show nothing are skipped, so box 3 keeps the text its Denominazione entry set and
// its Cognome entry leaves untouched.
void mostraRiga(const QVariantMap &riga, pages::PageModel &pagina)
{
    // A value an earlier version stored in another form (lower case, blanks the box drops)
    // shows as the box keeps it, which the save then stores.
    for (const Voce &voce : mappa())
        if (voce.mostra != Mostra::Nulla)
            pagina.setText(voce.casella,
                           tenutaDallaRegola(voce)
                               ? declaration::regole::normalizza(voce.regola, mostra(voce, riga))
                               : mostra(voce, riga));
}

QVariantMap rigaDaPagina(const pages::PageModel &pagina, const QString &tipoDit)
{
    // Every other reader of Tipodit takes it upper-cased; so does the save.
    const QString tipo = tipoDit.trimmed().toUpper();
    const bool persona = tipo == QLatin1String("P");
    const bool societa = tipo == QLatin1String("S");
    QVariantMap riga;
    for (const Voce &voce : mappa()) {
        if (voce.salva == Salva::Nulla)
            continue;
        // When Tipodit is neither P nor S, the person-only and company-only columns are left out
        // of the row altogether.
        if (voce.soggetto != Soggetto::Tutti && !persona && !societa)
            continue;
        // An entry for the other kind of declarant is not read from its box; its column is cleared
        // instead. A company's row thus stores Cognome and Sesso as "" and DataNasc as Null.
        const bool dallaCasella = voce.soggetto == Soggetto::Tutti ||
                                  (voce.soggetto == Soggetto::Persona && persona) ||
                                  (voce.soggetto == Soggetto::Societa && societa);
        QVariant valore = dallaCasella ? salva(voce, pagina) : QVariant();
        if (voce.salva == Salva::Data) {
            if (!dallaCasella)
                valore = dataNulla();
        } else if (!valore.isValid() ||
                   (valore.typeId() == QMetaType::QString && valore.toString().isNull())) {
            // Only a picker's missing date is Null; every empty text is stored as an empty text.
            valore = QStringLiteral("");
        }
        // Each column in the map is saved by exactly one entry, so no insert here overwrites
        // another.
        riga.insert(voce.colonna, valore);
    }
    return riga;
}

bool controllaImpegno(const pages::PageModel &pagina)
{
    int impegno = 0;
    try {
        // A box 59 text that cInt cannot convert fails the check without a message.
        impegno = core::values::cInt(core::values::Val(pagina.text(casella(59))));
    } catch (const core::errors::AppError &) {
        return false;
    }
    // Values under 3 pass; 3 or more shows the message and fails the save's check.
    if (impegno < 3)
        return true;
    platform::msgBox(QStringLiteral("La casella 'Impegno a presentare in via telematica la "
                                    "dichiarazione' deve essere sempre compilata.\r\n"
                                    "1 = dichiarazione predisposta dal sostituto.\r\n"
                                    "2 = dichiarazione predisposta da chi effettua l'invio."),
                     platform::vbCritical);
    return false;
}

} // namespace pages::frontespizio

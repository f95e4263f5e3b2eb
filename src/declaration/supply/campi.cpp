#include "declaration/supply/campi.h"

#include "core/citazione.h"
#include "core/values.h"
#include "declaration/storage/lookups.h"
#include "platform/cp1252.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace declaration::supply {
namespace {

// A field's type code, compared without a call: the writer asks it several times a field.
bool eTipo(const QString &tipo, const char (&codice)[3])
{
    return tipo.size() == 2 && tipo.at(0) == QLatin1Char(codice[0]) &&
           tipo.at(1) == QLatin1Char(codice[1]);
}

bool tipoNumerico(const QString &tipo)
{
    return eTipo(tipo, "NU") || eTipo(tipo, "CN") || eTipo(tipo, "CB") || eTipo(tipo, "N1");
}

bool testoNumerico(const QVariant &value)
{
    // A whole number only: a fraction is rounded as its text of 15 digits reads.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return !value.isNull();
    case QMetaType::Double: {
        const double number = value.toDouble();
        return std::floor(number) == number && std::fabs(number) < 1e15;
    }
    default:
        return false;
    }
}

} // namespace

bool asciiStampabile(QStringView testo, char *out)
{
    for (const QChar ch : testo) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u > 0x7E)
            return false;
        *out++ = char(u);
    }
    return true;
}

QString numeroConCifre(double valore, int minimo)
{
    const double intero = std::round(valore); // halves away from zero, as the decimal text reads
    QString testo = QString::number(std::fabs(intero), 'f', 0).rightJustified(minimo, '0');
    return intero < 0 ? QLatin1Char('-') + testo : testo;
}

namespace {

// A value the archive holds as a number, of whatever width.
bool numerico(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

double importoCella(const QVariant &value, const QString &chi, const QString &cella)
{
    const QString campo = QStringLiteral("%1, campo %2: ").arg(chi, cella);
    // What is no number is refused as what it is; a number, for the digits it has.
    const auto nonImporto = [&](const QString &letto) -> double {
        throw DichiarazioneRifiutata(core::errors::TypeMismatch,
                                     campo + letto + QStringLiteral(" non è un importo."));
    };
    if (value.isNull())
        return 0;
    double numero = 0;
    if (numerico(value)) {
        numero = value.toDouble();
    } else if (value.typeId() == QMetaType::QString) {
        const QString testo = value.toString();
        if (testo.trimmed().isEmpty())
            return 0;
        const auto letto = numeroDaTesto(testo);
        if (!letto)
            return nonImporto(
                QStringLiteral("il testo \"%1\"").arg(core::errors::citazione(testo.trimmed())));
        numero = *letto;
    } else {
        return nonImporto(QStringLiteral("il dato binario"));
    }
    if (!testoImporto(numero))
        throw DichiarazioneRifiutata(core::errors::TypeMismatch,
                                     campo +
                                         QStringLiteral("l'importo \"%1\" non è un numero che si "
                                                        "possa scrivere (%2).")
                                             .arg(cifreDi(numero), limiteImporto()));
    return numero;
}

std::optional<bool> giornoInCifre(QStringView ggmmaaaa)
{
    if (ggmmaaaa.size() != 8 || !core::values::digitsValue(ggmmaaaa))
        return std::nullopt;
    return core::values::dateFromDdmmyyyy(ggmmaaaa).has_value();
}

bool dataValida(const QString &ggmmaaaa)
{
    const QStringView t = QStringView(ggmmaaaa).trimmed();
    if (t == QLatin1String("00000000"))
        return true;
    return giornoInCifre(t).value_or(true);
}

double valoreDi(const QString &testo)
{
    const auto bianco = [](QChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    QStringView t(testo);
    while (!t.isEmpty() && bianco(t.front()))
        t = t.sliced(1);
    while (!t.isEmpty() && bianco(t.back()))
        t.chop(1);
    const std::optional<qint64> cifre = core::values::digitsValue(t);
    return cifre ? double(*cifre) : core::values::Val(testo);
}

QString codiceFiscale(const QString &text)
{
    return text.toUpper();
}

bool codiceFiscaleValido(QStringView codice)
{
    const auto cifra = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    if (codice.size() == 11)
        return std::all_of(codice.begin(), codice.end(), cifra);
    return codice.size() == 16 && std::all_of(codice.begin(), codice.end(), [&](QChar c) {
               return cifra(c) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
           });
}

void controllaCodiceFiscale(const QString &codice, const QString &chi, const QString &campo,
                            bool vuotoAmmesso)
{
    const QStringView valore = QStringView(codice).trimmed();
    if ((valore.isEmpty() && vuotoAmmesso) || codiceFiscaleValido(valore))
        return;
    throw DichiarazioneRifiutata(
        core::errors::TypeMismatch,
        QStringLiteral("%1, campo %2: il codice fiscale \"%3\" non è di 16 "
                       "lettere e cifre né di 11 cifre.")
            .arg(chi, campo, core::errors::citazione(valore.toString())));
}

QString testoValore(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (numerico(value))
        return testoNumero(value.toDouble());
    switch (value.typeId()) {
    case QMetaType::QDate:
        return core::values::shortDate(value.toDate());
    case QMetaType::QDateTime:
        return core::values::shortDate(value.toDateTime().date());
    default:
        return value.toString();
    }
}

double marca(const QVariant &value)
{
    const QString text = testoValore(value).trimmed();
    if (text.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
        return 1;
    if (const auto number = numeroDaTesto(text))
        return *number;
    return core::values::Val(text);
}

namespace {

// "dd/mm/yyyy" of plain digits as "ddmmyyyy" when it is a day of the calendar (from the year
// 1000), "00000000" when it is no day, read by hand as dataGGMMAAAA reads it; nothing for any
// other text, which that general reader takes.
std::optional<QString> cifreData(const QString &valore)
{
    // Eight zeros, what a builder hands for no date, are no date for the general reader either.
    if (valore == QLatin1String("00000000"))
        return valore;
    if (valore.size() != 10 || valore.at(2) != QLatin1Char('/') || valore.at(5) != QLatin1Char('/'))
        return std::nullopt;
    const QString cifre = valore.left(2) + valore.mid(3, 2) + valore.right(4);
    const auto giorno = giornoInCifre(cifre);
    if (!giorno)
        return std::nullopt;
    if (!*giorno)
        return QStringLiteral("00000000");
    // A year before 1000 is left to the general reader, which writes it.
    return cifre.at(4) == QLatin1Char('0') ? std::nullopt : std::optional<QString>(cifre);
}

} // namespace

QString formattaCampo770(const QString &tipo, const QString &valore, int lunghezza)
{
    if (eTipo(tipo, "AN"))
        return valore.leftJustified(lunghezza, ' ');
    if (eTipo(tipo, "VU"))
        return valore;
    if (eTipo(tipo, "CF"))
        return valore.isEmpty() ? QStringLiteral(" ") : valore;
    if (tipoNumerico(tipo)) {
        if (valore.isEmpty())
            return QString();
        const auto numero = numeroDaTesto(valore);
        if (!numero)
            return valore;
        return numeroConCifre(*numero, eTipo(tipo, "N1") ? 1 : lunghezza);
    }
    if (eTipo(tipo, "DT")) {
        if (auto cifre = cifreData(valore))
            return *std::move(cifre);
        return declaration::dataGGMMAAAA(valore);
    }
    if (eTipo(tipo, "DA")) {
        const auto data = core::values::dateFromText(valore);
        return data ? data->toString(QStringLiteral("MMyyyy")) : QString();
    }
    if (eTipo(tipo, "PN") || eTipo(tipo, "PR") || eTipo(tipo, "PE"))
        return valore.rightJustified(lunghezza, ' ');
    if (eTipo(tipo, "PI"))
        return QString();
    throw ErroreTelematico(core::errors::Unspecified,
                           QStringLiteral("Formattazione imprevista: tipo %1").arg(tipo));
}

QString formattaAllineato(const QString &valore, const QString &maschera)
{
    return valore.rightJustified(maschera.size(), ' ');
}

namespace {

// The common cases of the writer, straight into the record with the bytes the general path
// gives; false where that path is needed (a value longer than the field, a character that is not
// plain ASCII, a field that runs past the record), which then writes over whatever this left.

// A text for an AN field: left-aligned, blanks after it; a blank field gets one blank.
bool testoInPosto(QStringView testo, qsizetype lunghezza, QByteArray &record, qsizetype inizio)
{
    if (inizio + lunghezza > record.size() || testo.size() > lunghezza)
        return false;
    if (std::all_of(testo.begin(), testo.end(), [](QChar ch) { return ch.isSpace(); })) {
        record[inizio] = ' ';
        return true;
    }
    if (!asciiStampabile(testo, record.data() + inizio))
        return false;
    std::memset(record.data() + inizio + testo.size(), ' ', size_t(lunghezza - testo.size()));
    return true;
}

// A text for a CF field: as it stands, without blanks after it; a blank field gets one blank.
bool codiceInPosto(QStringView testo, qsizetype lunghezza, QByteArray &record, qsizetype inizio)
{
    if (inizio + qMax(testo.size(), qsizetype(1)) > record.size() || testo.size() > lunghezza)
        return false;
    if (std::all_of(testo.begin(), testo.end(), [](QChar ch) { return ch.isSpace(); })) {
        record[inizio] = ' ';
        return true;
    }
    return asciiStampabile(testo, record.data() + inizio);
}

// A whole number for a numeric field, as numeroConCifre writes it.
bool interoInPosto(double valore, qsizetype minimo, qsizetype lunghezza, QByteArray &record,
                   qsizetype inizio)
{
    const double intero = std::round(valore);
    if (!(std::fabs(intero) < 1e15))
        return false;
    char cifre[16];
    qsizetype quante = 0;
    for (qint64 n = qint64(std::fabs(intero)); quante == 0 || n > 0; n /= 10)
        cifre[quante++] = char('0' + n % 10);
    const qsizetype corpo = qMax(quante, minimo);
    const qsizetype totale = corpo + (intero < 0 ? 1 : 0);
    if (totale > lunghezza || inizio + totale > record.size())
        return false;
    char *out = record.data() + inizio;
    if (intero < 0)
        *out++ = '-';
    for (qsizetype i = quante; i < corpo; ++i)
        *out++ = '0';
    while (quante > 0)
        *out++ = cifre[--quante];
    return true;
}

// Flags and codes: a box (CB) is filed as 0 or 1, and every numeric field holds a code, a count
// or a fiscal code in digits, a whole number from 0. Anything else would be filed changed (3.7
// rounded to 4, a box of 2) without a word: it is refused, as an amount that cannot be written is.
bool ammesso(const Campo &campo, double numero)
{
    return eTipo(campo.tipoCampo, "CB") ? (numero == 0 || numero == 1)
                                        : (numero >= 0 && std::floor(numero) == numero);
}

// The refusal of a value that ammesso() refuses, `testo` as the field was given it.
[[noreturn]] void nonAmmesso(const Campo &campo, const QString &testo, const QString &chi)
{
    const bool casella = eTipo(campo.tipoCampo, "CB");
    throw DichiarazioneRifiutata(
        core::errors::TypeMismatch,
        QStringLiteral("%1, campo %2: il valore \"%3\" non è ammesso (%4).")
            .arg(chi, campo.nomeCampo, core::errors::citazione(testo.trimmed()),
                 casella ? QStringLiteral("una casella vale 0 o 1")
                         : QStringLiteral("si scrive un numero intero da 0 "
                                          "in su")));
}

} // namespace

bool ScriviTestoInPosto(const Campo &campo, QByteArrayView testo, QByteArray &record)
{
    const bool an = eTipo(campo.tipoCampo, "AN");
    if (!an && !eTipo(campo.tipoCampo, "CF"))
        return false;
    const qsizetype inizio = campo.posizioneCampo - 1;
    const qsizetype lunghezza = campo.lunghezzaCampo;
    if (testo.size() > lunghezza ||
        inizio + (an ? lunghezza : qMax(testo.size(), qsizetype(1))) > record.size())
        return false;
    bool bianco = true;
    for (char ch : testo) {
        if (ch < ' ' || ch > '~')
            return false;
        bianco = bianco && ch == ' ';
    }
    char *out = record.data() + inizio;
    if (bianco) {
        out[0] = ' ';
        return true;
    }
    for (char ch : testo)
        *out++ = campo.maiuscolo && ch >= 'a' && ch <= 'z' ? char(ch - 'a' + 'A') : ch;
    if (an)
        std::memset(out, ' ', size_t(lunghezza - testo.size()));
    return true;
}

bool ScriviNumeroInPosto(const Campo &campo, double numero, QByteArray &record)
{
    if (campo.maiuscolo || !tipoNumerico(campo.tipoCampo) || std::floor(numero) != numero ||
        !(std::fabs(numero) < 1e15) || !ammesso(campo, numero))
        return false;
    const qsizetype lunghezza = campo.lunghezzaCampo;
    return interoInPosto(numero, eTipo(campo.tipoCampo, "N1") ? 1 : lunghezza, lunghezza, record,
                         campo.posizioneCampo - 1);
}

void ScriviCampo770AA(const QString &tipoRecord, const QString &nomeCampo, const QVariant &dato,
                      QByteArray &record, const QString &chi)
{
    const Tracciato *tracciato = tracciatoDi(tipoRecord.trimmed());
    if (!tracciato)
        throw ErroreTelematico(
            core::errors::Unspecified,
            QStringLiteral("%1: tipo record non permesso (%2).").arg(chi, tipoRecord));
    const Campo *campo = campoDi(*tracciato, nomeCampo.trimmed());
    if (!campo)
        throw ErroreTelematico(
            core::errors::ItemNotFound,
            QStringLiteral("%1: il record %2 non ha il campo %3.").arg(chi, tipoRecord, nomeCampo));
    ScriviCampo770AA(*campo, dato, record, chi);
}

void ScriviCampo770AA(const Campo &campoTrovato, const QVariant &dato, QByteArray &record,
                      const QString &chi)
{
    const Campo *campo = &campoTrovato;
    const QString &nomeCampo = campo->nomeCampo;
    const int lunghezza = campo->lunghezzaCampo;
    const bool numerico = tipoNumerico(campo->tipoCampo);
    // Fiscal codes, provinces and municipalities are filed in capitals, whatever the archive
    // holds.
    std::optional<QVariant> maiuscolo;
    if (campo->maiuscolo)
        maiuscolo = QVariant(codiceFiscale(testoValore(dato)));
    const QVariant &valore = maiuscolo ? *maiuscolo : dato;
    const qsizetype inizio = campo->posizioneCampo - 1;
    const bool n1 = eTipo(campo->tipoCampo, "N1");
    if (numerico && testoNumerico(valore)) {
        if (!ammesso(*campo, valore.toDouble())) // its text made only for the refusal
            nonAmmesso(*campo, testoValore(valore), chi);
        if (interoInPosto(valore.toDouble(), n1 ? 1 : lunghezza, lunghezza, record, inizio))
            return;
    } else if (valore.typeId() == QMetaType::QString) {
        const QString &testo = *static_cast<const QString *>(valore.constData());
        if (eTipo(campo->tipoCampo, "AN")) {
            if (testoInPosto(testo, lunghezza, record, inizio))
                return;
        } else if (numerico) {
            // A number as text ("0") is formatted as its number is.
            if (const auto numero = numeroDaTesto(testo)) {
                if (!ammesso(*campo, *numero))
                    nonAmmesso(*campo, testo, chi);
                if (interoInPosto(*numero, n1 ? 1 : lunghezza, lunghezza, record, inizio))
                    return;
            }
        } else if (eTipo(campo->tipoCampo, "CF")) {
            if (codiceInPosto(testo, lunghezza, record, inizio))
                return;
        }
    }
    QString testo;
    QString formattato;
    if (numerico && testoNumerico(valore)) {
        // A whole number handed as a number is formatted without reading its text back.
        formattato = numeroConCifre(valore.toDouble(), n1 ? 1 : lunghezza);
        testo = formattato;
    } else {
        testo = testoValore(valore);
        if (numerico && !testo.isEmpty()) {
            const auto numero = numeroDaTesto(testo);
            if (!numero)
                throw DichiarazioneRifiutata(
                    core::errors::TypeMismatch,
                    QStringLiteral("%1, campo %2: il valore \"%3\" non è un numero.")
                        .arg(chi, nomeCampo, core::errors::citazione(testo)));
            if (!ammesso(*campo, *numero))
                nonAmmesso(*campo, testo, chi);
        }
        formattato = formattaCampo770(campo->tipoCampo, testo, lunghezza);
    }
    if (std::all_of(formattato.cbegin(), formattato.cend(),
                    [](QChar ch) { return ch.isSpace(); }) &&
        !eTipo(campo->tipoCampo, "VU"))
        formattato = QStringLiteral(" ");
    // Blanks beyond the field may go; anything else would be cut from what is filed.
    if (formattato.size() > lunghezza) {
        if (!formattato.mid(lunghezza).trimmed().isEmpty())
            throw DichiarazioneRifiutata(
                core::errors::Overflow,
                QStringLiteral("%1, campo %2: il valore \"%3\" supera i %4 "
                               "caratteri del campo.")
                    .arg(chi, nomeCampo, core::errors::citazione(testo.trimmed()))
                    .arg(lunghezza));
        formattato.truncate(lunghezza);
    }
    const qsizetype quanti = qMin(formattato.size(), record.size() - inizio);
    // In place, one byte per character; the general encoder only for what is not plain ASCII.
    if (quanti == formattato.size() && asciiStampabile(formattato, record.data() + inizio))
        return;
    const QByteArray bytes = codifica(formattato, chi, nomeCampo);
    if (quanti > 0)
        std::memcpy(record.data() + inizio, bytes.constData(), size_t(quanti));
}

QByteArray codifica(const QString &testo, const QString &chi, const QString &campo)
{
    // Printable ASCII, nearly every value, is its own byte.
    QByteArray ascii(testo.size(), Qt::Uninitialized);
    if (asciiStampabile(testo, ascii.data()))
        return ascii;
    // A carriage return or a line feed inside a value would end the record early for whoever
    // reads the file by lines, and any control character is filed unseen.
    for (const QChar ch : testo)
        if (ch.category() == QChar::Other_Control)
            throw DichiarazioneRifiutata(
                core::errors::TypeMismatch,
                QStringLiteral("%1, campo %2: il valore contiene un carattere "
                               "di controllo (codice %3), che non si può "
                               "scrivere nel file telematico.")
                    .arg(chi, campo)
                    .arg(ch.unicode()));
    QByteArray bytes;
    const qsizetype wrong = platform::cp1252::encode(testo, bytes);
    if (wrong >= 0)
        throw DichiarazioneRifiutata(core::errors::TypeMismatch,
                                     QStringLiteral("%1, campo %2: il carattere \"%3\" non si può "
                                                    "scrivere nel file telematico.")
                                         .arg(chi, campo, QString(testo.at(wrong))));
    return bytes;
}

QByteArray recordVuoto(char tipo)
{
    QByteArray record(LunghezzaRecord, ' ');
    record[0] = tipo;
    record[LunghezzaRecord - 3] = 'A';
    record[LunghezzaRecord - 2] = '\r';
    record[LunghezzaRecord - 1] = '\n';
    return record;
}

std::optional<Campo> cercaCampoLettura(const QString &tipoRecord, const QString &nomeCampo)
{
    const QString tipo = tipoRecord.trimmed();
    // Only the program's own readers name a record type: a wrong one is a fault to report where
    // the user's command catches it, not a question for the user here.
    if (tipo != QLatin1String("A") && tipo != QLatin1String("B") && tipo != QLatin1String("D"))
        throw core::errors::AppError(core::errors::Unspecified,
                                     QStringLiteral("Tipo record non permesso!"));
    const auto campo = cercaCampo(*tracciatoDi(tipo), nomeCampo.trimmed());
    if (!campo)
        throw core::errors::AppError(
            core::errors::ItemNotFound,
            QStringLiteral("Il record %1 non ha il campo %2.").arg(tipo, nomeCampo));
    return campo;
}

QString leggiCampo770(const QString &tipoRecord, const QString &nomeCampo, const QString &riga)
{
    const auto campo = cercaCampoLettura(tipoRecord, nomeCampo);
    if (!campo)
        return QString();
    return leggiCampo770(*campo, riga);
}

QString leggiCampo770(const Campo &campo, const QString &riga)
{
    // Trimmed before it is copied out of the line.
    const QStringView valore =
        QStringView(riga).mid(campo.posizioneCampo - 1, campo.lunghezzaCampo).trimmed();
    return valore.isEmpty() ? QStringLiteral(" ") : valore.toString();
}

} // namespace declaration::supply

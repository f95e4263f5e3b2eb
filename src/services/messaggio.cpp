/*
 * Keeps the site's circular message in step with the stored row and shows it. scaricaMessaggio
 * downloads the site's file into the program folder, parses it through leggiFileMessaggio and
 * leggiMessaggioDa, and stores it only when its number is higher than the stored one.
 * mostraMessaggio counts one more showing and then shows the text, as long as nrVisto is below
 * nrVedi. Failures while reading or writing the row are logged rather than passed on, and texts
 * longer than kMaxMessaggio are cut with notaTaglio appended.
 */
#include "services/messaggio.h"

#include "core/errors.h"
#include "core/globals.h"
#include "core/testilimitati.h"
#include "core/values.h"
#include "declaration/storage/archivioservizi.h"
#include "platform/transfer.h"
#include "platform/ui.h"
#include "services/servizi.h"
#include "services/sito.h"

namespace services {
namespace {

// The download is written here, and the parser reads it back from here, so a file left by an
// earlier download is read when no new one arrives.
QString fileLocale()
{
    return core::fileProgramma(QStringLiteral("MESSAGGIO.txt"));
}

// A circular is a short notice: what goes past 64 KB (pages of text) is cut, and the cut said in
// the message itself, rather than read and shown whole.
constexpr qsizetype kMaxMessaggio = 64 * 1024;

QString notaTaglio()
{
    // kMaxMessaggio / 1024 is 65536 / 1024, so the note reads 64 KB.
    return QStringLiteral("\n[...] Messaggio troncato: supera %1 KB.").arg(kMaxMessaggio / 1024);
}

// A value outside 0 to 32767 gives none, so the caller rejects the whole file.
std::optional<int> numero(const QString &line)
{
    const double value = core::values::Val(line);
    if (value < 0 || value > 32767)
        return std::nullopt;
    return int(value);
}

} // namespace

Messaggio leggiMessaggio(const core::Archivio &archivio)
{
    // The defaults stay when there is no row or it cannot be read: presente false and id -1, so
    // any site message numbered 0 or more counts as newer.
    Messaggio m;
    try {
        if (const auto riga = declaration::servizi::messaggioCircolare(archivio)) {
            m.id = riga->id;
            m.nrVedi = riga->nrVedi;
            m.nrVisto = riga->nrVisto;
            m.testo = riga->testo;
            m.presente = true;
        }
    } catch (const std::exception &error) {
        // No message is shown when the row cannot be read.
        core::errors::registraFallimento(core::errors::lcSito(),
                                         QStringLiteral("reading the circular message"), error);
    }
    return m;
}

bool salvaMessaggio(core::Archivio &archivio, int id, int nrVedi, const QString &testo,
                    bool soloVisto)
{
    try {
        // With soloVisto the id, nrVedi and testo arguments are ignored, and only one more showing
        // is counted.
        return soloVisto
                   ? declaration::servizi::contaMessaggioVisto(archivio)
                   : declaration::servizi::salvaMessaggioCircolare(archivio, id, nrVedi, testo);
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcSito(),
                                         QStringLiteral("saving the circular message"), error);
        return false;
    }
}

QString testoMostrabile(const QString &testo)
{
    // For example, a text of 70000 characters keeps its first 65536 and gets the note appended.
    if (testo.size() <= kMaxMessaggio)
        return testo;
    return testo.left(kMaxMessaggio) + notaTaglio();
}

std::optional<MessaggioSito> leggiMessaggioDa(const QByteArray &byte, bool oltreLimite)
{
    QStringList lines;
    bool tagliato = false;
    qsizetype inizio = 0;
    // At most three lines are taken from the front, and inizio moves past each line and its
    // terminator. tagliato keeps only the last line's state: it is true when that line reached the
    // end of the bytes with no terminator and the file went on past the limit, which means the
    // text itself was cut by the read.
    while (lines.size() < 3 && inizio < byte.size()) {
        bool completa = false;
        const QByteArray riga = core::primaRiga(byte.mid(inizio), &completa);
        lines << QString::fromUtf8(riga);
        inizio += riga.size();
        if (completa) // a CR LF ends one line, not two
            inizio += byte.mid(inizio, 2) == "\r\n" ? 2 : 1;
        tagliato = !completa && oltreLimite;
    }
    // Empty bytes, or a file that ends before its third line, give none.
    if (lines.size() < 3)
        return std::nullopt;
    const auto id = numero(lines.at(0));
    const auto nrVedi = numero(lines.at(1));
    if (!id || !nrVedi)
        return std::nullopt;
    const QString testo = lines.at(2).trimmed();
    // A text cut by the read gets the note once; any other text still goes through
    // testoMostrabile.
    return MessaggioSito{*id, *nrVedi, tagliato ? testo + notaTaglio() : testoMostrabile(testo)};
}

std::optional<MessaggioSito> leggiFileMessaggio(const QString &path)
{
    std::optional<core::TestoLimitato> testo;
    try {
        testo = core::leggiFinoA(path, kMaxMessaggio);
    } catch (const std::exception &error) {
        // Not a regular file: passed over like a damaged one, and the log names it.
        core::errors::registraFallimento(core::errors::lcSito(), QStringLiteral("circular message"),
                                         error);
    }
    // Whether leggiFinoA gave nothing or the catch left the optional empty, the result is none.
    if (!testo)
        return std::nullopt;
    return leggiMessaggioDa(testo->byte, testo->oltreLimite);
}

void scaricaMessaggio(core::Archivio &archivio)
{
    const Messaggio stored = leggiMessaggio(archivio);
    // With no web address the download is skipped, and the local file is still parsed.
    if (!sito().web.isEmpty())
        DownloadFile(platform::joinUrl(sito().web, {QStringLiteral("UPLOAD/770_MC/MESSAGGIO.txt")}),
                     fileLocale());
    // A damaged file on the site is passed over: the main window loads all the same.
    const std::optional<MessaggioSito> nuovo = leggiFileMessaggio(fileLocale());
    // An equal or lower number leaves the stored row and its count of showings alone.
    if (nuovo && nuovo->id > stored.id)
        salvaMessaggio(archivio, nuovo->id, nuovo->nrVedi, nuovo->testo, false);
}

void mostraMessaggio(core::Archivio &archivio)
{
    const Messaggio m = leggiMessaggio(archivio);
    // The showing is counted before the box appears, and the result of that save is not checked.
    if (m.presente && m.nrVedi > m.nrVisto) {
        salvaMessaggio(archivio, m.id, m.nrVedi, m.testo, true);
        platform::msgBox(testoMostrabile(m.testo), platform::vbInformation);
    }
}

} // namespace services

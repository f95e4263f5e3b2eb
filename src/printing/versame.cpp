/*
 * Rebuilds the report table Versame from the payment lines of one declaration's ST Erario, ST
 * Regioni and SV pages, then shows it in the report viewer. rigeneraVersame empties the table,
 * looks up the firm's description, and inside one transaction reads each section's module rows and
 * writes one row for each line that carries a tax code. StaVersame runs the rebuild and then picks
 * the report by the requested order. Every failure is shown through erroreVersame, and most of
 * them let the rebuild go on.
 */
#include "printing/versame.h"

#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/values.h"
#include "declaration/storage/archiviostampa.h"
#include "platform/ui.h"
#include "printing/archiviorapporti.h"
#include "printing/viewer.h"

#include <QSqlRecord>

namespace printing {
namespace {

// The message names StaVersame as the place of the error, with the error's number and description
// split by a line break.
void erroreVersame(const std::exception &error)
{
    platform::msgBox(QStringLiteral("Codice Errore in StaVersame = ") +
                     core::errors::numeroEDescrizione(error, QStringLiteral("\n")));
}

// A payment date as the list keeps it: a date, or Null for an empty or unreadable one. Dates are
// stored "ddmmyyyy"; a date text of the regional form reads too.
QVariant dataVersamento(const QVariant &valore)
{
    // The eight-digit stored form is tried first and the regional text form only when that fails;
    // a blank or unreadable text gives Null.
    const QString testo = core::db::text(valore).trimmed();
    std::optional<QDate> data = core::values::dateFromDdmmyyyy(testo);
    if (!data)
        data = core::values::dateFromText(testo);
    if (!data)
        return QVariant();
    // The stored value is the date at midnight, in the form the list's date column keeps.
    return core::values::storedDateTime(QDateTime(*data, QTime(0, 0)));
}

// Null stays Null; otherwise the first or last `lunghezza` characters of the text, or the whole
// text when it is shorter.
QVariant parte(const QVariant &valore, bool inizio, int lunghezza)
{
    if (valore.isNull())
        return QVariant();
    const QString testo = valore.toString();
    return inizio ? testo.left(lunghezza) : testo.right(lunghezza);
}

// Pairs a prospetto with the letter written into Tiptrib for its lines: I, R or C.
struct Sezione
{
    int prospetto;
    const char *tipo;
};

} // namespace

bool rigeneraVersame(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key)
{
    try {
        // Emptying comes first and is the one failure that returns false, so the caller shows no
        // list built on stale rows.
        core::db::exec(rapporti.connection(), "DELETE FROM [" + core::columns::Versame + "]");
    } catch (const std::exception &error) {
        erroreVersame(error);
        return false;
    }

    QString descrizione;
    bool trovata = false;
    try {
        if (const std::optional<QString> ditta =
                declaration::stampa::descrizioneDitta(archivio, key)) {
            trovata = true;
            descrizione = *ditta;
        }
    } catch (const std::exception &error) {
        // A failed lookup is shown and then handled like a missing key.
        erroreVersame(error);
    }
    if (!trovata) {
        platform::msgBox(QStringLiteral("Manca la chiave ") + QString::number(key) +
                             QStringLiteral(". Elab. stampa fallita!"),
                         platform::vbInformation);
        // True although nothing was written: the table is already empty, so the caller still shows
        // an empty list.
        return true;
    }

    // The order here must match the order of `valori` below, one value for each column.
    const QStringList colonne{"Key770",   "descrditta", "Tiptrib", "Keyvers", "MeseRif",
                              "annorif",  "Ritenut",    "CreImpo", "Versato", "Interes",
                              "flRavved", "note",       "codtrib", "codregi", "DataVers"};
    const QString inserisci = core::db::insertSql(core::columns::Versame, colonne);

    const Sezione sezioni[] = {{core::columns::ProspettoSTErario, "I"},
                               {core::columns::ProspettoSTRegioni, "R"},
                               {core::columns::ProspettoSV, "C"}};
    // Keyvers runs across all three sections and all modules, so every written row gets a distinct
    // number.
    qint32 progressivo = 1;
    try {
        core::db::Transaction transazione(rapporti.connection());
        // The insert is prepared once and bound again for each line.
        core::db::Reader scrivi(rapporti.connection(), inserisci, core::db::Reader::BindLater);
        for (const Sezione &sezione : sezioni) {
            const QString lettere = core::columns::letters(sezione.prospetto);
            const bool regioni = sezione.prospetto == core::columns::ProspettoSTRegioni;
            declaration::stampa::RigheDichiarazione moduli;
            try {
                moduli = declaration::stampa::righeDichiarazione(archivio, sezione.prospetto, key);
            } catch (const std::exception &error) {
                erroreVersame(error);
                // A section that cannot be read is reported and skipped; the other sections are
                // still written.
                continue;
            }
            for (const QSqlRecord &riga : moduli.righe) {
                for (int line = core::columns::firstLine(sezione.prospetto);
                     line <= core::columns::lastLine(sezione.prospetto); ++line, ++progressivo) {
                    auto cella = [&](int colonna) {
                        return riga.value(core::columns::cell(lettere, line, colonna));
                    };
                    const QVariant codice = cella(11);
                    // A line with a blank tax code is not a payment and is left out.
                    if (core::db::text(codice).trimmed().isEmpty())
                        continue;
                    // The note is trimmed and kept to its first 7 characters.
                    const QVariant nota = cella(10).isNull()
                                              ? QVariant()
                                              : QVariant(cella(10).toString().trimmed().left(7));
                    // Cell 1 gives the month as its first two characters and the year as its last
                    // four. The region code goes in only for ST Regioni, and is Null for the other
                    // sections.
                    const QVariantList valori{key,
                                              descrizione,
                                              QString::fromLatin1(sezione.tipo),
                                              progressivo,
                                              parte(cella(1), true, 2),
                                              parte(cella(1), false, 4),
                                              cella(2),
                                              cella(6),
                                              cella(7),
                                              cella(8),
                                              cella(9),
                                              nota,
                                              codice,
                                              regioni ? cella(13) : QVariant(),
                                              dataVersamento(cella(14))};
                    // A line that cannot be written is reported; the others still go in.
                    try {
                        scrivi.bind(valori).runToEnd();
                    } catch (const std::exception &error) {
                        erroreVersame(error);
                    }
                }
            }
        }
        // The commit is reached only if the loop ends; an exception outside the per-line handler
        // skips it and is shown below.
        transazione.commit();
    } catch (const std::exception &error) {
        erroreVersame(error);
    }
    // True even after later failures: those have already been shown to the user.
    return true;
}

void StaVersame(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                int ordine)
{
    // Key 0 means that no declaration is selected.
    if (key == 0)
        return;
    if (!rigeneraVersame(archivio, rapporti, key))
        return;
    // Any other order value rebuilds the table and shows nothing.
    if (ordine == PerMese)
        mostraViewer(QStringLiteral("ElencoxMese"), rapporti);
    else if (ordine == PerCodice)
        mostraViewer(QStringLiteral("ElencoxCodi"), rapporti);
}

} // namespace printing

/*
 * Fills a declaration of the open main database with deterministic values, each derived from its
 * cell or column name and its module, so a test can recognise every value wherever it appears.
 * compilaDichiarazione updates the front page through valoreTestaLarghezze and replaces each
 * prospetto's modules with rows built from valoreCella. compilaDichiarazioneLunga runs that first,
 * then in a second transaction overwrites the free-text columns with valoreLungo strings that fill
 * their declared widths. All widths come from declaration::pagine::larghezzeTesto, read from the
 * archive.
 */
#include "lib/dichiarazione_compilata.h"

#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "declaration/storage/archiviopagine.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"

namespace testing {
namespace {

// The front page's identity stays as the declaration was created.
const QStringList identita{"Key770",  "NumInvio",      "CodFiscDichiarante",
                           "Tipodit", "Denominazione", "Cognome",
                           "Nome",    "Creaz",         "dataVariaz"};

// The front-page date columns: they get a day-month-year text, and larghezzeLibere skips them, so
// the long version keeps those dates.
const QStringList dateTesta{"DataNasc", "rapLegaDataCarica", "rapLegaDatNasc", "rapLegaDataFall",
                            "dataimpegno"};

// SX and SY have their own cell lists; every other prospetto gets its header cells plus each
// stored column of each line from the first to the last.
QStringList celleProspetto(int prospetto)
{
    if (prospetto == core::columns::ProspettoSX)
        return core::columns::sxStoredCells();
    if (prospetto == core::columns::ProspettoSY)
        return core::columns::syCells();
    QStringList celle = core::columns::headerCells(prospetto);
    for (int line = core::columns::firstLine(prospetto); line <= core::columns::lastLine(prospetto);
         ++line)
        for (int column : core::columns::storedLineColumns(prospetto))
            celle << core::columns::cell(core::columns::letters(prospetto), line, column);
    return celle;
}

} // namespace

QVariant valoreCella(const QString &cell, int modulo)
{
    const int line = cell.mid(2, 3).toInt();
    const int column = cell.mid(5, 3).toInt();
    switch (core::columns::kindOf(cell)) {
    case core::columns::Kind::Amount:
        return modulo * 100000 + line * 1000 + column + 0.25;
    case core::columns::Kind::Integer:
        return (modulo * 7 + line + column) % 97 + 1;
    case core::columns::Kind::Period:
        return QStringLiteral("%1%2")
            .arg((line + modulo) % 12 + 1, 2, 10, QLatin1Char('0'))
            .arg(2016);
    case core::columns::Kind::Date:
        return QStringLiteral("%1%2%3")
            .arg((line + column + modulo) % 28 + 1, 2, 10, QLatin1Char('0'))
            .arg(line % 12 + 1, 2, 10, QLatin1Char('0'))
            .arg(2016);
    case core::columns::Kind::Mark:
        return QStringLiteral("X");
    case core::columns::Kind::Text:
        break;
    }
    // Sex of the persons of SY is one letter; every other text names its cell.
    if (cell.startsWith(QLatin1String("SY")) && line >= 16 && column == 3)
        return QStringLiteral("F");
    return QStringLiteral("M%1L%2C%3").arg(modulo).arg(line).arg(column);
}

namespace {

// The front-page value of `colonna`, given the declared width of every text column of 770Testa.
QVariant valoreTestaLarghezze(const QString &colonna, const QHash<QString, int> &larghezze)
{
    // The column's position in testaRead seeds each value, so different columns get different
    // values.
    const qsizetype indice = core::columns::testaRead().indexOf(colonna);
    if (dateTesta.contains(colonna))
        return QStringLiteral("%1").arg(indice % 28 + 1, 2, 10, QLatin1Char('0')) +
               QStringLiteral("052016");
    // A column missing from the widths (width 0) gets a number: its position plus one.
    const int lunghezza = larghezze.value(colonna, 0);
    if (lunghezza == 0)
        return int(indice) + 1;
    if (lunghezza == 1)
        return QStringLiteral("X");
    // Letters only, so that no text reads as a number; as long as the column allows.
    QString testo = QStringLiteral("V");
    // Appends the base-26 digits of indice + 1 as letters, least significant first: indice 26
    // gives n = 27, then 'B' and 'B', so "VBB". The result is cut to the width.
    for (qsizetype n = indice + 1; n > 0; n /= 26)
        testo += QChar('A' + int(n % 26));
    return testo.left(lunghezza);
}

} // namespace

// Reads the widths from the archive on every call.
QVariant valoreTesta(const QString &colonna)
{
    return valoreTestaLarghezze(
        colonna, declaration::pagine::larghezzeTesto(testing::archivio(), core::columns::Testa));
}

namespace {

// `nome` in brackets, then wide letters in words, as long as `larghezza`.
QString valoreLungo(const QString &nome, int larghezza)
{
    // Name "Note" with width 10 gives "[Note]" followed by "WWÈW". If the bracketed name is longer
    // than the width, the truncation cuts it too.
    QString testo = '[' + nome + ']';
    static const QString parole = QStringLiteral("WWÈWWW WWWWWÀ WÉWWWW ");
    while (testo.size() < larghezza)
        testo += parole;
    testo.truncate(larghezza);
    // This keeps the value from ending in a space while it still fills the whole width.
    if (testo.endsWith(' '))
        testo[testo.size() - 1] = QChar('W');
    return testo;
}

// The widths of the columns that hold free text (not periods, dates or one-letter codes).
QHash<QString, int> larghezzeLibere(const QString &tabella)
{
    QHash<QString, int> libere;
    const QHash<QString, int> larghezze =
        declaration::pagine::larghezzeTesto(testing::archivio(), tabella);
    for (auto it = larghezze.begin(); it != larghezze.end(); ++it) {
        // Only an 8-character name with a digit in third place, like "ST002007", counts as a
        // prospetto cell whose kind is checked; front-page names are not checked.
        const bool cella = it.key().size() == 8 && it.key().at(2).isDigit();
        if (it.value() <= 1 || dateTesta.contains(it.key()) ||
            it.key() == QLatin1String("Tipodit") || it.key() == QLatin1String("Creaz") ||
            (cella && core::columns::kindOf(it.key()) != core::columns::Kind::Text))
            continue;
        libere.insert(it.key(), it.value());
    }
    return libere;
}

} // namespace

void compilaDichiarazioneLunga(qint32 key, int moduli)
{
    // The ordinary filling commits in its own transaction before this one starts, and this one
    // then overwrites its text values.
    compilaDichiarazione(key, moduli);
    const core::db::Connection &archivio = core::connection(testing::archivio());
    core::db::Transaction transazione(archivio);
    const QHash<QString, int> testa = larghezzeLibere(core::columns::Testa);
    for (auto it = testa.begin(); it != testa.end(); ++it)
        core::db::exec(archivio,
                       QStringLiteral("UPDATE [770Testa] SET [") + it.key() +
                           QStringLiteral("] = ? WHERE [Key770] = ?"),
                       {valoreLungo(it.key(), it.value()), key});
    for (int prospetto = core::columns::ProspettoSTErario; prospetto <= core::columns::ProspettoSY;
         ++prospetto) {
        const QString tabella = core::columns::declarationTable(prospetto);
        const QHash<QString, int> celle = larghezzeLibere(tabella);
        // The prospetto index before the name and the module number after it make each value
        // differ across tables and modules.
        for (int modulo = 1; modulo <= moduli; ++modulo)
            for (auto it = celle.begin(); it != celle.end(); ++it)
                core::db::exec(
                    archivio,
                    QStringLiteral("UPDATE [") + tabella + QStringLiteral("] SET [") + it.key() +
                        QStringLiteral("] = ? WHERE [Key770] = ? AND [Modulo] = ?"),
                    {valoreLungo(QString::number(prospetto) + it.key() + QString::number(modulo),
                                 it.value()),
                     key, modulo});
    }
    transazione.commit();
}

void compilaDichiarazione(qint32 key, int moduli)
{
    const core::db::Connection &archivio = core::connection(testing::archivio());
    core::db::Transaction transazione(archivio);
    const QHash<QString, int> larghezze =
        declaration::pagine::larghezzeTesto(testing::archivio(), core::columns::Testa);
    // The widths are read once for the whole front page. The identity columns are left as the
    // declaration was inserted.
    for (const QString &colonna : core::columns::testaRead())
        if (!identita.contains(colonna))
            core::db::exec(archivio,
                           QStringLiteral("UPDATE [770Testa] SET [") + colonna +
                               QStringLiteral("] = ? WHERE [Key770] = ?"),
                           {valoreTestaLarghezze(colonna, larghezze), key});
    for (int prospetto = core::columns::ProspettoSTErario; prospetto <= core::columns::ProspettoSY;
         ++prospetto) {
        const QString tabella = core::columns::declarationTable(prospetto);
        const QStringList celle = celleProspetto(prospetto);
        // The declaration's existing modules are deleted first, so the prospetto ends with exactly
        // modules 1..moduli however many it had before.
        core::db::exec(archivio,
                       QStringLiteral("DELETE FROM [") + tabella +
                           QStringLiteral("] WHERE [Key770] = ?"),
                       {key});
        for (int modulo = 1; modulo <= moduli; ++modulo) {
            // Each module row also gets Creaz = "M" beside its cells.
            QVariantMap valori{{QStringLiteral("Creaz"), QStringLiteral("M")}};
            for (const QString &cella : celle)
                valori.insert(cella, valoreCella(cella, modulo));
            inserisciModulo(tabella, key, modulo, valori);
        }
    }
    transazione.commit();
}

} // namespace testing

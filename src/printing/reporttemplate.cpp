/*
 * Reads a report template, a text of one directive per line, into a Template of sections.
 * readTemplate reads the file under a size cap and passes the text to parseTemplate, which runs a
 * Reader over it; each line is split into words and dispatched on its first word, adding sections,
 * blocks, fields and list settings to the last section or block read. An include starts an inner
 * Reader on a file of the same folder and appends its sections in place of the include line. All
 * Readers of one template share a Totals, so the caps on includes and grid cells count the whole
 * tree, and any error throws an AppError naming the file and line.
 */
#include "printing/reporttemplate.h"

#include "core/errors.h"
#include "core/testilimitati.h"
#include "platform/fileregolare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace printing::report {
namespace {

// An include of an include is as deep as the templates go.
constexpr int maxIncludeDepth = 2;
// Our templates are a few KB and include a handful of others: a file of megabytes, dozens of
// includes or a million grid cells is no report of ours, and reading it would hold up the
// printing for minutes with no way out.
constexpr qint64 maxTemplateBytes = 4 * 1024 * 1024;
// Counted over every file of the tree, not per file.
constexpr int maxIncludes = 64;
// Bounds the grid widths plus every line's rows times columns, summed over the tree, and also any
// single range list.
constexpr qint64 maxGridCells = 200000;

// What a template and all it includes have used so far.
struct Totals
{
    // One Totals lives in parseTemplate and is reached by pointer from every Reader, so its counts
    // keep growing from file to file.
    int includes = 0;
    qint64 cells = 0;
};

QString tooLarge(const QString &file)
{
    // Integer division: the 4 MiB cap shows as "4 MB".
    return QStringLiteral("%1 supera %2 MB").arg(file).arg(maxTemplateBytes / (1024 * 1024));
}

// One Reader per file being parsed; landscape carries the last orientation to the later sections
// of this file only, since an inner Reader starts at portrait.
struct Reader
{
    QString name;
    QString folder;
    Totals *totals = nullptr;
    // The templates being read, the main one first and this one last.
    QStringList chain;
    // 0 for the main template, one more for each level of include.
    int depth = 0;
    int lineNumber = 0;
    bool landscape = false;

    [[noreturn]] void fail(const QString &what) const
    {
        throw core::errors::AppError(
            core::errors::Unspecified,
            QStringLiteral("Modello %1, riga %2: %3").arg(name).arg(lineNumber).arg(what));
    }

    // Words separated by blanks; a quoted text is one word; '#' outside quotes ends the line.
    QStringList tokens(const QString &line) const
    {
        QStringList words;
        QString word;
        bool quoted = false;
        bool inWord = false;
        // For example `caption 3 "Totale dovuto" # nota` gives caption, 3 and Totale dovuto; ""
        // gives an empty word, and a closing quote ends the word at once, so "a"b gives a and b.
        for (const QChar ch : line) {
            if (quoted) {
                if (ch == '"') {
                    quoted = false;
                    words << word;
                    word.clear();
                    inWord = false;
                } else {
                    word += ch;
                }
            } else if (ch == '#') {
                // Only outside quotes: inside them '#' is kept as part of the word.
                break;
            } else if (ch == '"') {
                // A quote opening in the middle of a word, as in ab"c, is refused.
                if (inWord)
                    fail(QStringLiteral("virgolette dentro una parola"));
                quoted = true;
            } else if (ch.isSpace()) {
                if (inWord)
                    words << word;
                word.clear();
                inWord = false;
            } else {
                word += ch;
                inWord = true;
            }
        }
        if (quoted)
            fail(QStringLiteral("virgolette non chiuse"));
        if (inWord)
            words << word;
        return words;
    }

    int number(const QString &text) const
    {
        bool ok = false;
        const int n = text.toInt(&ok);
        // Every column, line and width number is kept within 0 to 999.
        if (!ok || n < 0 || n > 999)
            fail(QStringLiteral("numero non valido: ") + text);
        return n;
    }

    // "1-12,14" -> 1..12, 14
    QList<int> numbers(const QString &text) const
    {
        QList<int> list;
        for (const QString &part : text.split(',')) {
            const qsizetype dash = part.indexOf('-');
            // "1-12,14" gives 1 to 12 and then 14; an empty part, as in "1,,3" or "5-", fails in
            // number.
            const int first = number(dash < 0 ? part : part.left(dash));
            const int last = dash < 0 ? first : number(part.mid(dash + 1));
            if (last < first)
                fail(QStringLiteral("intervallo non valido: ") + part);
            // Checked before filling, so a huge range is refused without building it.
            if (list.size() + (last - first + 1) > maxGridCells)
                fail(QStringLiteral("più di %1 celle nelle griglie").arg(maxGridCells));
            for (int n = first; n <= last; ++n)
                list << n;
        }
        return list;
    }

    Kind kind(const QString &text) const
    {
        static const std::pair<const char *, Kind> kinds[] = {
            {"text", Kind::Text},     {"amount", Kind::Amount}, {"number", Kind::Number},
            {"period", Kind::Period}, {"date", Kind::Date},     {"mark", Kind::Mark},
        };
        for (const auto &[word, value] : kinds)
            if (text == QLatin1String(word))
                return value;
        fail(QStringLiteral("tipo sconosciuto: ") + text);
    }

    void expect(const QStringList &words, qsizetype least, qsizetype most = -1) const
    {
        // Counts the words after the directive: at least `least`, and at most `most` unless it is
        // -1; sort, for one, needs at least one column.
        if (words.size() - 1 < least || (most >= 0 && words.size() - 1 > most))
            fail(QStringLiteral("numero di argomenti errato per ") + words.first());
    }

    Section &section(Template &result, bool list) const
    {
        // List directives need the last section to be a list, and page directives a page section.
        if (result.sections.empty() || result.sections.back().list != list)
            fail(QStringLiteral("direttiva fuori dalla sua sezione"));
        return result.sections.back();
    }

    void addCells(qint64 cells) const
    {
        totals->cells += cells;
        if (totals->cells > maxGridCells)
            fail(QStringLiteral("più di %1 celle nelle griglie").arg(maxGridCells));
    }

    Block &block(Template &result, Block::Type type) const
    {
        Section &current = section(result, false);
        if (current.blocks.empty() || current.blocks.back().type != type)
            fail(QStringLiteral("direttiva fuori dal suo blocco"));
        return current.blocks.back();
    }

    void parse(const QString &text, Template &result)
    {
        // lineNumber is a member so that fail reports the line being read; an inner Reader counts
        // its own file's lines.
        const QStringList lines = text.split('\n');
        for (lineNumber = 1; lineNumber <= lines.size(); ++lineNumber) {
            const QStringList w = tokens(lines.at(lineNumber - 1));
            if (w.isEmpty())
                continue;
            const QString &directive = w.first();
            if (directive == QLatin1String("orientation")) {
                expect(w, 1, 1);
                if (w[1] != QLatin1String("landscape") && w[1] != QLatin1String("portrait"))
                    fail(QStringLiteral("orientamento sconosciuto: ") + w[1]);
                // Applies to the sections declared after it, not to those before.
                landscape = w[1] == QLatin1String("landscape");
            } else if (directive == QLatin1String("include")) {
                expect(w, 1, 1);
                include(w[1], result);
            } else if (directive == QLatin1String("section") ||
                       directive == QLatin1String("list")) {
                expect(w, 2, 2);
                Section s;
                s.list = directive == QLatin1String("list");
                s.landscape = landscape;
                s.table = w[1];
                s.title = w[2];
                result.sections.push_back(std::move(s));
            } else if (directive == QLatin1String("grid")) {
                expect(w, 2, 2);
                Block b;
                b.type = Block::Grid;
                b.prefix = w[1];
                const QList<int> range = numbers(w[2]);
                // Only the first and last numbers are kept, so "1-12,14" spans columns 1 to 14, 13
                // included; numbers never returns an empty list, since every part yields at least
                // one number.
                b.firstColumn = range.first();
                b.lastColumn = range.last();
                // One caption per column, all empty until a caption line fills them.
                addCells(b.lastColumn - b.firstColumn + 1);
                for (int n = b.firstColumn; n <= b.lastColumn; ++n)
                    b.captions << QString();
                section(result, false).blocks.push_back(std::move(b));
            } else if (directive == QLatin1String("caption")) {
                expect(w, 2, 2);
                Block &b = block(result, Block::Grid);
                const int n = number(w[1]);
                if (n < b.firstColumn || n > b.lastColumn)
                    fail(QStringLiteral("colonna fuori dalla griglia: ") + w[1]);
                // Offset by the grid's first column: with firstColumn 3, caption 5 goes to index
                // 2.
                b.captions[n - b.firstColumn] = w[2];
            } else if (directive == QLatin1String("line")) {
                expect(w, 2, 2);
                Block &b = block(result, Block::Grid);
                const QList<int> columns = numbers(w[2]);
                for (int n : columns)
                    if (n < b.firstColumn || n > b.lastColumn)
                        fail(QStringLiteral("colonna fuori dalla griglia: ") + QString::number(n));
                // Each row number gets the same column list, and "1-4" by "2,5" adds 8 cells to
                // the total.
                const QList<int> rows = numbers(w[1]);
                addCells(qint64(rows.size()) * columns.size());
                for (int line : rows)
                    b.lines.push_back({line, columns});
            } else if (directive == QLatin1String("group") || directive == QLatin1String("field")) {
                Section &s = section(result, false);
                // Consecutive group and field lines share one Fields block; a grid between them
                // starts a new one.
                if (s.blocks.empty() || s.blocks.back().type != Block::Fields) {
                    Block b;
                    b.type = Block::Fields;
                    s.blocks.push_back(std::move(b));
                }
                Field f;
                // A group is a field with only a label.
                if (directive == QLatin1String("group")) {
                    expect(w, 1, 1);
                    f.label = w[1];
                } else {
                    expect(w, 3, 3);
                    f.column = w[1];
                    f.kind = kind(w[2]);
                    f.label = w[3];
                }
                s.blocks.back().fields.push_back(std::move(f));
            } else if (directive == QLatin1String("subtitle")) {
                expect(w, 2, 2);
                Section &s = section(result, true);
                s.subtitleColumn = w[1];
                s.subtitleLabel = w[2];
            } else if (directive == QLatin1String("sort")) {
                expect(w, 1);
                section(result, true).sort = w.mid(1);
            } else if (directive == QLatin1String("break")) {
                expect(w, 2);
                Section &s = section(result, true);
                // All words but the last are the break columns and the last is the label: `break
                // Key770 Modulo Subtotale` breaks on Key770 and Modulo.
                s.breakColumns = w.mid(1, w.size() - 2);
                s.breakLabel = w.last();
            } else if (directive == QLatin1String("column")) {
                expect(w, 4, 4);
                // The third word goes through number, so it is a whole number from 0 to 999 held
                // as a double.
                ListColumn c{w[1], kind(w[2]), double(number(w[3])), w[4]};
                section(result, true).columns.push_back(std::move(c));
            } else if (directive == QLatin1String("total")) {
                expect(w, 1);
                section(result, true).totals = w.mid(1);
            } else {
                fail(QStringLiteral("direttiva sconosciuta")); // the line is not quoted
            }
        }
    }

    void include(const QString &file, Template &result)
    {
        // Only a file of the same folder: an include never reaches elsewhere on the disk.
        if (file.contains('/') || file.contains('\\') || file == QLatin1String("..") ||
            file == QLatin1String("."))
            fail(QStringLiteral("nome di file non valido: ") + file);
        // A loop is told where it closes, at this include, with the way that led to it.
        if (chain.contains(file))
            fail(QStringLiteral("inclusione circolare: ") +
                 (chain + QStringList{file}).join(QStringLiteral(" → ")));
        // The main file at depth 0 may include, a file it includes may include once more, and a
        // file at depth 2 may not.
        if (depth >= maxIncludeDepth)
            fail(QStringLiteral("inclusioni troppo profonde: ") + file);
        // Incremented before the check, so each include tried counts even if it then fails.
        if (++totals->includes > maxIncludes)
            fail(QStringLiteral("più di %1 inclusioni: ").arg(maxIncludes) + file);
        // A link in the folder could still lead anywhere: only a regular file of its own is read.
        QFile in;
        const platform::Apertura aperto =
            platform::apriFileRegolare(in, QDir(folder).filePath(file), true);
        if (aperto.nonRegolare)
            fail(QStringLiteral("%1 non è un file regolare (un collegamento o altro): non viene "
                                "letto")
                     .arg(file));
        if (!aperto.ok())
            fail(QStringLiteral("impossibile leggere ") + file);
        const std::optional<core::TestoLimitato> text = core::leggiFinoA(in, maxTemplateBytes);
        if (!text)
            fail(QStringLiteral("impossibile leggere ") + file);
        if (text->oltreLimite)
            fail(tooLarge(file));
        Reader inner{file, folder, totals, chain + QStringList{file}, depth + 1, 0, false};
        Template included;
        inner.parse(QString::fromUtf8(text->byte), included);
        for (Section &s : included.sections)
            result.sections.push_back(std::move(s));
    }
};

} // namespace

Template parseTemplate(const QString &text, const QString &name, const QString &folder)
{
    Template result;
    Totals totals;
    // The chain starts with the main name, so an include of the main file itself is reported as a
    // loop.
    Reader reader{name, folder, &totals, {name}, 0, 0, false};
    reader.parse(text, result);
    return result;
}

Template readTemplate(const QString &path)
{
    QFile in(path);
    // Checked first so a missing file is told apart from one that cannot be read.
    if (!in.exists())
        throw core::errors::AppError(core::errors::FileNotFound,
                                     QStringLiteral("File non trovato: ") + path);
    const std::optional<core::TestoLimitato> text = core::leggiFinoA(in, maxTemplateBytes);
    if (!text)
        throw core::errors::AppError(core::errors::numberOf(in.error()),
                                     QStringLiteral("Impossibile leggere ") + path);
    const QFileInfo info(path);
    if (text->oltreLimite)
        throw core::errors::AppError(
            core::errors::Unspecified,
            QStringLiteral("Modello %1: %2").arg(info.fileName(), tooLarge(info.fileName())));
    // Includes are looked up in the absolute folder of the template, and errors name it by file
    // name only.
    return parseTemplate(QString::fromUtf8(text->byte), info.fileName(), info.absolutePath());
}

} // namespace printing::report

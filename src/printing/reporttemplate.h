#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The report templates of the REPORT folder: text files of our own, one directive a line.
//
//   # a comment                    (also after a directive)
//   orientation landscape          the pages of the sections that follow (portrait when absent)
//   include FILE                   the sections of another template of the same folder
//   section TABLE "Title"          a page or more per row of TABLE (one row: one module), each
//                                  headed by the firm's heading and the title
//   grid PREFIX FIRST-LAST         a grid of numbered columns FIRST..LAST; rows are lines
//   caption N "Text"               the caption of column N of the grid above
//   line FIRST[-LAST] COLUMNS      rows of the grid: cells PREFIX + line + column ("1-12,14")
//   group "Text"                   a group title among fields
//   field COLUMN KIND "Label"      one labelled value of the row
//   list TABLE "Title"             a list of all rows of TABLE, several rows a page
//   subtitle COLUMN "Label"        the list's subtitle: the column's value in its first row
//   sort COLUMN...                 the list's order
//   break COLUMN... "Label"        a new group of the list when these columns change, closed
//                                  by its subtotals
//   column COLUMN KIND WIDTH "Caption"   a column of the list (WIDTH in points)
//   total COLUMN...                columns added up at each break and at the end
//
// KIND: text, amount, number, period ("mmyyyy"), date ("ddmmyyyy" or a date), mark.
// Tables and columns are checked against the report database before anything is drawn.
namespace printing::report {

enum class Kind { Text, Amount, Number, Period, Date, Mark };

struct GridLine
{
    int line = 0;
    QList<int> columns;
};

struct Field
{
    QString column; // empty: a group title
    Kind kind = Kind::Text;
    QString label;
};

struct ListColumn
{
    QString column;
    Kind kind = Kind::Text;
    double width = 0;
    QString caption;
};

struct Block
{
    enum Type { Grid, Fields };
    Type type = Grid;
    // Grid
    QString prefix;
    int firstColumn = 0;
    int lastColumn = 0;
    QStringList captions; // by column, from firstColumn
    std::vector<GridLine> lines;
    // Fields
    std::vector<Field> fields;
};

struct Section
{
    bool list = false;
    bool landscape = false;
    QString table;
    QString title;
    std::vector<Block> blocks; // section
    // list
    QString subtitleColumn;
    QString subtitleLabel;
    QStringList sort;
    QStringList breakColumns;
    QString breakLabel;
    std::vector<ListColumn> columns;
    QStringList totals;
};

struct Template
{
    std::vector<Section> sections;
};

// Reads a template file; throws core::errors::AppError: 53 when the file is missing, 3000 with the
// file name and the line for a directive it cannot read.
Template readTemplate(const QString &path);
// The same from a text; `name` names it in errors, `folder` is where includes are looked up.
Template parseTemplate(const QString &text, const QString &name, const QString &folder);

} // namespace printing::report

#pragma once

#include "core/connection.h"
#include "printing/reporttemplate.h"

#include "core/errors.h"

#include <QHash>
#include <QSqlRecord>
#include <QString>

#include <vector>

namespace printing {
class ArchivioRapporti;
}

// The rows of the report database that a template draws.
namespace printing::report {

struct Rows
{
    QString table;
    QSqlRecord fields;
    std::vector<QSqlRecord> rows;
    mutable QHash<QString, int> indexes; // each name looked up once, not once per drawn cell

    int column(const QString &name) const
    {
        if (const auto known = indexes.constFind(name); known != indexes.constEnd())
            return *known;
        const int index = fields.indexOf(name);
        if (index < 0)
            throw core::errors::AppError(
                core::errors::ItemNotFound,
                QStringLiteral("Colonna %1 assente nella tabella %2").arg(name, table));
        indexes.insert(name, index);
        return index;
    }
};

// The rows of the table that a template names, declarations in key order. Throws
// core::errors::AppError when the name is not a table of the program's, or not in `source`.
Rows readRows(const ArchivioRapporti &source, const QString &name);

// The firm's heading of every page: from the front page's report copy, by key.
struct Heading
{
    QString codFisc;
    QString nome;
    QString invio;
};

QHash<qint64, Heading> readHeadings(const ArchivioRapporti &source);

// How the value of a page's cell is shown.
Kind kindOfCell(const QString &cell);

} // namespace printing::report

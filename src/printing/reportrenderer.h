#pragma once

#include "core/connection.h"
#include "printing/reporttemplate.h"

#include <QString>

class QIODevice;

namespace printing {
class ArchivioRapporti;
}

// Our report engine: draws a template with the rows of the report database to PDF.
namespace printing::report {

// Draws the template into a PDF written to `out`. Throws core::errors::AppError when a table or a
// column of the template is missing from `source`.
void writePdf(const Template &report, const ArchivioRapporti &source, QIODevice &out);

} // namespace printing::report

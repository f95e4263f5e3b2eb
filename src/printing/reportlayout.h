#pragma once

#include "core/connection.h"
#include "printing/reportdrawing.h"
#include "printing/reportrows.h"
#include "printing/reporttemplate.h"

#include <QHash>

// How a template's sections and lists are laid out on pages.
namespace printing::report {

// A section: one page or more per row of its table, under the row's firm heading.
void drawSection(Pages &pages, const Section &section, const ArchivioRapporti &source,
                 const QHash<qint64, Heading> &headings);

// A list: several rows a page, sorted, grouped and totalled as the section asks.
void drawList(Pages &pages, const Section &section, const ArchivioRapporti &source);

} // namespace printing::report

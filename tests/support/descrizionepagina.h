#pragma once

#include "pages/common/pagedescription.h"

#include <QList>
#include <QStringList>

namespace testing {

// Faults of a page description that a headless test reports: names used twice, boxes outside
// the page, tab positions used twice, empty rectangles. Empty when the description is sound.
QStringList problemiDescrizione(const QList<pages::PageDescription> &pages);

} // namespace testing

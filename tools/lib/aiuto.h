#pragma once

#include <QStringList>

namespace testing {

// True when the arguments ask for help (-h or --help): the tool's usage is then printed on
// standard output, and the tool ends with 0 doing nothing else.
bool aiutoChiesto(const QStringList &arguments, const QString &usage);

} // namespace testing

#include "lib/aiuto.h"

#include <cstdio>

namespace testing {

bool aiutoChiesto(const QStringList &arguments, const QString &usage)
{
    if (!arguments.contains(QLatin1String("--help")) && !arguments.contains(QLatin1String("-h")))
        return false;
    std::printf("%s\n", qPrintable(usage));
    return true;
}

} // namespace testing

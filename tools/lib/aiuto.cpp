/*
 * Argument helpers for the command-line tools: detect a help request, report bad arguments with
 * exit status 2, and build the messages for an unknown option or a wrong count of positional
 * arguments. The message builders return an empty string when nothing is wrong, so a caller can
 * test isEmpty() and pass any other text to argomentiErrati.
 */
#include "lib/aiuto.h"

#include <cstdio>

namespace testing {

bool aiutoChiesto(const QStringList &arguments, const QString &usage)
{
    // Either spelling counts wherever it appears in the list, even after other arguments.
    if (!arguments.contains(QLatin1String("--help")) && !arguments.contains(QLatin1String("-h")))
        return false;
    std::printf("%s\n", qPrintable(usage));
    return true;
}

int argomentiErrati(const QString &strumento, const QString &motivo, const QString &usage)
{
    std::fprintf(stderr, "%s: %s\n%s\n", qPrintable(strumento), qPrintable(motivo),
                 qPrintable(usage));
    return 2;
}

QString opzioneSconosciuta(const QStringList &arguments)
{
    for (const QString &argument : arguments)
        if (argument.startsWith(QLatin1Char('-')))
            return QStringLiteral("opzione sconosciuta %1 (un file o una cartella che comincia "
                                  "con - si indica come ./%1)")
                .arg(argument);
    return {};
}

QString argomentiMancanti(const QStringList &given, const QStringList &names)
{
    const QString e = QStringLiteral(" e ");
    // Example: names {a, b, c} and given {x} give "mancano b e c"; given {x, y} gives "manca c".
    if (given.size() < names.size())
        return (names.size() - given.size() == 1 ? QStringLiteral("manca ")
                                                 : QStringLiteral("mancano ")) +
               names.mid(given.size()).join(e);
    // Only the first extra argument is named: names {a} and given {x, y, z} give "y è di troppo:
    // servono solo a".
    if (given.size() > names.size())
        return QStringLiteral("%1 è di troppo: servono solo %2")
            .arg(given.at(names.size()), names.join(e));
    return {};
}

} // namespace testing

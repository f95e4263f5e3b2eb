// codiceaccesso SETTINGS.ini: reads the access code from standard input (so that it shows in no
// process list) and writes its salted hash into the settings file. Used by the set-up.

#include "core/codiceaccesso.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: codiceaccesso SETTINGS.ini < code\n");
        return 2;
    }
    QTextStream input(stdin);
    const QString codice = input.readLine();
    try {
        core::scriviCodiceAccesso(arguments.first(), codice);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "codiceaccesso: %s\n", error.what());
        return 1;
    }
    return 0;
}

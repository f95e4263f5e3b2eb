// codiceaccesso SETTINGS.ini: reads the access code from standard input (so that it shows in no
// process list) and writes its salted hash into the settings file. Used by the set-up. The
// settings file must be there already: a mistyped path would make a new file that the program
// never reads, while it went on asking for the old code.

#include "core/codiceaccesso.h"
#include "lib/aiuto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString uso =
        QStringLiteral("uso: codiceaccesso IMPOSTAZIONI.ini < codice\n"
                       "  il codice di accesso, di sole cifre, sullo standard input; è\n"
                       "  confrontato come numero: gli zeri iniziali non contano (0123 vale 123)");
    if (testing::aiutoChiesto(arguments, uso))
        return 0;
    QString errore = testing::opzioneSconosciuta(arguments);
    if (errore.isEmpty())
        errore = testing::argomentiMancanti(arguments, {QStringLiteral("IMPOSTAZIONI.ini")});
    if (!errore.isEmpty())
        return testing::argomentiErrati(QStringLiteral("codiceaccesso"), errore, uso);
    const QFileInfo impostazioni(arguments.first());
    if (!impostazioni.isFile()) {
        std::fprintf(stderr,
                     "codiceaccesso: %s %s: indicare il file delle impostazioni di una cartella "
                     "del programma (il suo impostazioni.ini)\n",
                     qPrintable(arguments.first()),
                     impostazioni.exists()         ? "non è un file"
                     : impostazioni.dir().exists() ? "non esiste"
                                                   : "non esiste, e nemmeno la sua cartella");
        return 1;
    }
    QTextStream input(stdin);
    const QString codice = input.readLine();
    try {
        core::scriviCodiceAccesso(impostazioni.filePath(), codice);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "codiceaccesso: %s\n", error.what());
        return 1;
    }
    std::printf("codiceaccesso: il nuovo codice di accesso è in %s\n",
                qPrintable(impostazioni.absoluteFilePath()));
    return 0;
}

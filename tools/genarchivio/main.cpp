// genarchivio: writes a synthetic archive for tests, benchmarks and trying the program.
//   genarchivio <path> <N> [--seed S] [--con-intermediario]
// The same N and seed always give the same archive; an existing file is never overwritten. With
// --con-intermediario the archive also has the intermediary that sends generated supplies
// (testing::mittenteGenerato), so that a supply can be written as an office sends it. A large
// archive takes a while: a line says how far it is at each tenth.

#include "core/errors.h"
#include "lib/aiuto.h"
#include "lib/fornitura_generata.h"
#include "lib/synthetic_archive.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString uso = QStringLiteral(
        "uso: genarchivio PERCORSO N [--seed S] [--con-intermediario]\n"
        "  scrive un archivio sintetico di N dichiarazioni, da 1 a 32767 (sempre lo\n"
        "  stesso per N e S); --con-intermediario vi aggiunge l'intermediario delle\n"
        "  forniture");
    if (testing::aiutoChiesto(arguments, uso))
        return 0;
    const auto rifiuta = [&uso](const QString &motivo) {
        return testing::argomentiErrati(QStringLiteral("genarchivio"), motivo, uso);
    };
    quint32 seed = 1;
    bool conIntermediario = false;
    QStringList positional;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--con-intermediario")) {
            conIntermediario = true;
        } else if (argument == QLatin1String("--seed")) {
            if (i + 1 >= arguments.size())
                return rifiuta(QStringLiteral("--seed vuole un valore"));
            bool ok = false;
            seed = arguments.at(++i).toUInt(&ok);
            if (!ok)
                return rifiuta(QStringLiteral("--seed è un numero da 0 a 4294967295, non %1")
                                   .arg(arguments.at(i)));
        } else if (argument.startsWith(QLatin1String("--"))) {
            return rifiuta(QStringLiteral("opzione sconosciuta %1").arg(argument));
        } else {
            positional << argument;
        }
    }
    if (const QString errore = testing::argomentiMancanti(
            positional, {QStringLiteral("PERCORSO"), QStringLiteral("N")});
        !errore.isEmpty())
        return rifiuta(errore);
    // As the program folder's set-up takes it: an archive without declarations is no archive to
    // try, and a key is a number of 16 bits.
    bool countOk = false;
    const int count = positional.at(1).toInt(&countOk);
    if (!countOk || count < 1 || count > 32767)
        return rifiuta(QStringLiteral("N è un numero di dichiarazioni da 1 a 32767, non %1")
                           .arg(positional.at(1)));
    const QString path = positional.at(0);
    bool creato = false;
    try {
        QElapsedTimer timer;
        timer.start();
        const int decimo = count >= 1000 ? count / 10 : 0;
        synthetic::generaArchivio(path, count, seed, [&](int scritte) {
            if (decimo > 0 && scritte % decimo == 0 && scritte < count) {
                std::printf("genarchivio: scritte %d dichiarazioni su %d\n", scritte, count);
                std::fflush(stdout);
            }
        });
        creato = true;
        if (conIntermediario)
            testing::preparaFornitura(path);
        std::printf("genarchivio: %d %s (seed %u) in %s, %lld ms\n", count,
                    count == 1 ? "dichiarazione" : "dichiarazioni", seed, qPrintable(path),
                    static_cast<long long>(timer.elapsed()));
    } catch (const std::exception &error) {
        if (creato) // a half-made archive of ours; an existing file was refused untouched
            QFile::remove(path);
        std::fprintf(stderr, "genarchivio: %s\n", qPrintable(core::errors::descriptionOf(error)));
        return 1;
    }
    return 0;
}

// Gonfia770RAR [PROGRAM_FOLDER]: the update unpacker. It reads Datiunzip.txt of the program folder
// (the downloaded package, then the program to start), checks the package's signature against
// the key built into the program and that the package is newer than the program, unpacks it over
// the program folder and starts the program. Exit codes: 0 done, 2 bad instructions, 3 package
// refused, 4 unpacking failed, 5 no program.

#include "core/globals.h"
#include "lib/aiuto.h"
#include "platform/archivio_zip.h"
#include "services/frmdownload.h"
#include "services/sito.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>

#include <cstdio>

namespace {

int fallito(int code, const QString &why)
{
    std::fprintf(stderr, "Gonfia770RAR: %s\n", qPrintable(why));
    return code;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (testing::aiutoChiesto(arguments,
                              QStringLiteral("usage: Gonfia770RAR [PROGRAM_FOLDER]\n"
                                             "  unpacks the package that Datiunzip.txt of the "
                                             "program folder (default: the current folder) "
                                             "names, then starts the program")))
        return 0;
    const QString cartella = QDir(arguments.value(0, QDir::currentPath())).absolutePath();
    core::setPercorsoProgramma(cartella);

    QFile istruzioni(services::fileDatiunzip());
    if (!istruzioni.open(QIODevice::ReadOnly | QIODevice::Text))
        return fallito(2, QStringLiteral("cannot read ") + istruzioni.fileName());
    QTextStream in(&istruzioni);
    const QString archivio = in.readLine();
    const QString programma = in.readLine();

    // Only a package of the program's own download folder, and only a plain program name.
    const QString cartellaPacchetti = QDir(cartella).filePath(QStringLiteral("Aggiorna"));
    const QFileInfo pacchetto(archivio);
    if (archivio.isEmpty() || pacchetto.absolutePath() != QDir(cartellaPacchetti).absolutePath()
        || !pacchetto.fileName().endsWith(QLatin1String(".zip"))
        || !services::nomeSicuro(pacchetto.completeBaseName()))
        return fallito(2, QStringLiteral("refused package path: ") + archivio);
    if (!services::nomeSicuro(programma))
        return fallito(2, QStringLiteral("refused program name: ") + programma);

    // Signed for the name it has, and newer than this program: an old package is never put back.
    const services::EsitoPacchetto esito = services::verificaPacchetto(archivio);
    if (esito == services::EsitoPacchetto::NonPiuRecente)
        return fallito(3, QStringLiteral("the package is not newer than the program: ") + archivio);
    if (esito != services::EsitoPacchetto::Valido)
        return fallito(3, QStringLiteral("the package carries no valid signature for its name: ") +
                              archivio);
    try {
        platform::unzipInto(archivio, cartella);
    } catch (const platform::ZipError &error) {
        return fallito(4, QString::fromUtf8(error.what()));
    }
    const QString eseguibile = QDir(cartella).filePath(programma);
    if (!QFileInfo(eseguibile).isExecutable())
        return fallito(5, QStringLiteral("no program to start: ") + eseguibile);
    if (!QProcess::startDetached(eseguibile, {}, cartella))
        return fallito(5, QStringLiteral("cannot start ") + eseguibile);
    return 0;
}

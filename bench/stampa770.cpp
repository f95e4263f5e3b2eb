// stampa770 [N]: the whole declaration to PDF ("Stampa 770": the six report copies and the
// export of the master template) for a declaration with 10 modules of every prospetto, in a
// generated archive of N declarations (default 2000). The floor, measured in the same run, is a
// raw read of the same rows from the archive and a raw write of a file of the PDF's size.

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/globals.h"
#include "lib/dichiarazione_compilata.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "printing/stampa770.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int moduli = 10;
constexpr int giri = 7;

double mediana(std::vector<double> tempi)
{
    std::sort(tempi.begin(), tempi.end());
    return tempi[tempi.size() / 2];
}

// Every row of the declaration, every value read.
qint64 letturaGrezza(qint32 key)
{
    qint64 valori = 0;
    for (const QString &tabella : core::columns::declarationTables()) {
        QSqlQuery q = core::db::exec(core::cnArchivio(),
                                     QStringLiteral("SELECT * FROM [") + tabella +
                                         QStringLiteral("] WHERE [Key770] = ?"),
                                     {key});
        while (q.next()) {
            const int n = q.record().count();
            for (int i = 0; i < n; ++i)
                valori += q.value(i).isNull() ? 0 : 1;
        }
    }
    return valori;
}

void scritturaGrezza(const QString &path, const QByteArray &dati)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(dati);
        file.flush();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int dichiarazioni = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    // No folder opens on the desktop, and any message is a failure of the run.
    testing::ScriptedUi ui;
    try {
        testing::ProgramFolder folder;
        QFile::remove(folder.databasePath());
        synthetic::generaArchivio(folder.databasePath(), dichiarazioni, 770);
        folder.open();
        const qint32 key = qMax(1, dichiarazioni / 2);
        testing::compilaDichiarazione(key, moduli);
        const QString cartella = printing::cartellaDichiarazione(key);
        const QString pdf = QDir(folder.file(QStringLiteral("770_PDF/") + cartella))
                                .filePath(cartella + QStringLiteral("_770Master.pdf"));

        std::vector<double> stampa, pavimento;
        for (int giro = 0; giro < giri; ++giro) {
            QElapsedTimer t;
            t.start();
            printing::stampa770(key);
            stampa.push_back(t.nsecsElapsed() / 1e6);

            QFile prodotto(pdf);
            prodotto.open(QIODevice::ReadOnly);
            const QByteArray dati = prodotto.readAll();
            t.restart();
            letturaGrezza(key);
            scritturaGrezza(folder.file(QStringLiteral("grezzo.bin")), dati);
            pavimento.push_back(t.nsecsElapsed() / 1e6);
        }
        if (!ui.unexpected.isEmpty() || ui.openedFolders.size() != giri) {
            std::fprintf(stderr, "stampa770: the print did not run as expected\n");
            return 1;
        }
        std::printf("stampa770: %d declarations, %d modules per prospetto, PDF %lld bytes\n",
                    dichiarazioni, moduli, static_cast<long long>(QFileInfo(pdf).size()));
        std::printf("  Stampa 770 (copies + 770Master PDF): median %.1f ms of %d runs\n",
                    mediana(stampa), giri);
        std::printf(
            "  floor (raw read of the rows + raw write of the PDF's bytes): median %.2f ms\n",
            mediana(pavimento));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "stampa770: %s\n", error.what());
        return 1;
    }
    return 0;
}

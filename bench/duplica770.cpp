// duplica770 [N]: the copy of a declaration with 50 modules in each prospetto for a new sending,
// on a generated archive of N declarations (default 3,000), against its floor: a raw read of the
// same rows and a raw write of them under another key, in one transaction.

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "declaration/cancella770.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "registry/duplica770.h"
#include "support/scripted_ui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kModuli = 50;
constexpr int kGiri = 20;

// Gives the declaration `key` modules 1..50 in every prospetto table, each a copy of a filled
// module of the archive.
void riempiModuli(qint32 key)
{
    const QSqlDatabase cn = core::cnArchivio();
    core::db::Transaction transaction(cn);
    for (int prospetto = core::columns::ProspettoSTErario; prospetto <= core::columns::ProspettoSY;
         ++prospetto) {
        const QString tabella = core::columns::declarationTable(prospetto);
        core::db::exec(cn, "DELETE FROM [" + tabella + "] WHERE [Key770] = ?", {key});
        core::db::exec(cn, "CREATE TEMP TABLE modello AS SELECT * FROM [" + tabella +
                               "] WHERE rowid = (SELECT MAX(rowid) FROM [" + tabella + "])");
        for (int modulo = 1; modulo <= kModuli; ++modulo) {
            core::db::exec(cn, "UPDATE temp.modello SET [Key770] = ?, [Modulo] = ?", {key, modulo});
            core::db::exec(cn, "INSERT INTO [" + tabella + "] SELECT * FROM temp.modello");
        }
        core::db::exec(cn, "DROP TABLE temp.modello");
    }
    transaction.commit();
}

struct Riga
{
    QString tabella;
    QSqlRecord record;
};

std::vector<Riga> leggi(qint32 key)
{
    std::vector<Riga> righe;
    for (const QString &tabella : core::columns::declarationTables()) {
        QSqlQuery query = core::db::exec(
            core::cnArchivio(), "SELECT * FROM [" + tabella + "] WHERE [Key770] = ?", {key});
        while (query.next())
            righe.push_back({tabella, query.record()});
    }
    return righe;
}

// The floor's write: the rows read, under another key, one prepared INSERT per table.
void scrivi(const std::vector<Riga> &righe, qint32 key)
{
    const QSqlDatabase cn = core::cnArchivio();
    core::db::Transaction transaction(cn);
    QString tabella;
    QSqlQuery insert(cn);
    for (const Riga &riga : righe) {
        if (riga.tabella != tabella) {
            tabella = riga.tabella;
            QStringList segnaposti;
            for (int i = 0; i < riga.record.count(); ++i)
                segnaposti << "?";
            insert.prepare("INSERT INTO [" + tabella + "] VALUES (" + segnaposti.join(',') + ")");
        }
        for (int i = 0; i < riga.record.count(); ++i)
            insert.bindValue(i, riga.record.fieldName(i) == "Key770" ? QVariant(key)
                                                                     : riga.record.value(i));
        if (!insert.exec())
            throw core::db::DbError(insert.lastError());
    }
    transaction.commit();
}

void elimina(qint32 key)
{
    core::db::Transaction transaction(core::cnArchivio());
    declaration::eliminaTabelle770(key);
    transaction.commit();
}

double mediana(std::vector<double> tempi)
{
    std::sort(tempi.begin(), tempi.end());
    return tempi[tempi.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int quante = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 3000;
    testing::ScriptedUi ui; // a failure would show a message: none is expected
    try {
        testing::ProgramFolder folder;
        QFile::remove(folder.databasePath());
        synthetic::generaArchivio(folder.databasePath(), quante, 7);
        folder.open();
        const qint32 sorgente = 1;
        riempiModuli(sorgente);

        std::vector<double> floorLettura, floorScrittura, copia;
        std::size_t righe = 0;
        for (int giro = 0; giro < kGiri; ++giro) {
            QElapsedTimer timer;
            timer.start();
            const std::vector<Riga> lette = leggi(sorgente);
            floorLettura.push_back(timer.nsecsElapsed() / 1e6);
            righe = lette.size();
            timer.restart();
            scrivi(lette, 999999);
            floorScrittura.push_back(timer.nsecsElapsed() / 1e6);
            elimina(999999);

            timer.restart();
            const qint32 nuova = registry::duplica770(sorgente, 0);
            copia.push_back(timer.nsecsElapsed() / 1e6);
            if (nuova == 0)
                throw std::runtime_error("the copy failed");
            elimina(nuova);
        }
        const double lettura = mediana(floorLettura);
        const double scrittura = mediana(floorScrittura);
        const double duplicazione = mediana(copia);
        std::printf("duplica770: %d declarations, %zu rows copied (50 modules per prospetto), "
                    "median of %d runs\n",
                    quante, righe, kGiri);
        std::printf("  floor: raw read %.2f ms + raw write %.2f ms = %.2f ms\n", lettura, scrittura,
                    lettura + scrittura);
        std::printf("  duplica770: %.2f ms (%.2f x the floor)\n", duplicazione,
                    duplicazione / (lettura + scrittura));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "duplica770: %s\n", error.what());
        return 1;
    }
    return ui.allConsumed() ? 0 : 1;
}

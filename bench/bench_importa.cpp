// Imports the supply file of a generated archive of 3,000 declarations into an empty archive and
// compares the time with its floor, measured in the same run: one prepared-statement insert of
// the same rows (every row the import wrote, all its columns) into another empty archive. The
// same file imported a second time, where every declaration is replaced, is measured too.
//   bench_importa [N] [--seed S] (default 3000, seed 1)

#include "core/columns.h"
#include "declaration/importazione.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rounds = 2;

struct Tabella
{
    QString nome;
    QStringList colonne;
    QList<QVariantList> righe;
};

QList<Tabella> leggiTutto()
{
    QList<Tabella> tabelle;
    for (const QString &nome : core::columns::declarationTables()) {
        Tabella t{nome, {}, {}};
        QSqlQuery q(core::cnArchivio());
        q.setForwardOnly(true);
        q.exec("SELECT * FROM [" + nome + "]");
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            t.colonne << "[" + record.fieldName(i) + "]";
        while (q.next()) {
            QVariantList riga;
            for (int i = 0; i < record.count(); ++i)
                riga << q.value(i);
            t.righe << riga;
        }
        tabelle << t;
    }
    return tabelle;
}

// The floor: the same rows, one prepared insert per table, in one transaction.
void inserisciTutto(const QList<Tabella> &tabelle)
{
    core::db::Transaction transazione(core::cnArchivio());
    for (const Tabella &t : tabelle) {
        QSqlQuery q(core::cnArchivio());
        QStringList segnaposti;
        for (qsizetype i = 0; i < t.colonne.size(); ++i)
            segnaposti << "?";
        q.prepare("INSERT INTO [" + t.nome + "] (" + t.colonne.join(", ") + ") VALUES (" +
                  segnaposti.join(", ") + ")");
        for (const QVariantList &riga : t.righe) {
            for (int i = 0; i < riga.size(); ++i)
                q.bindValue(i, riga.at(i));
            if (!q.exec())
                throw core::db::DbError(q.lastError());
        }
    }
    transazione.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const testing::BenchArguments arguments = testing::benchArguments(app.arguments().mid(1));
    testing::SilentUi ui;
    platform::setUserInterface(&ui);
    try {
        testing::ProgramFolder origine;
        const QString file = origine.file("fornitura.text");
        QFile::remove(origine.databasePath());
        synthetic::generaArchivio(origine.databasePath(), arguments.count, arguments.seed);
        testing::preparaFornitura(origine.databasePath());
        origine.open();
        const QByteArray bytes = testing::scriviFornituraCompleta(file);
        origine.close();

        double best = -1, bestFloor = -1, bestAgain = -1, riordino = 0;
        declaration::supply::EsitoImportazione esito;
        qsizetype righe = 0;
        for (int round = 0; round < Rounds; ++round) {
            QList<Tabella> tabelle;
            {
                testing::ProgramFolder vuoto;
                vuoto.open();
                const double ms = testing::milliseconds(
                    [&] { esito = declaration::supply::importaFile(file, {}); });
                best = best < 0 ? ms : std::min(best, ms);
                tabelle = leggiTutto();
                const double again = testing::milliseconds(
                    [&] { esito = declaration::supply::importaFile(file, {}); });
                bestAgain = bestAgain < 0 ? again : std::min(bestAgain, again);
                riordino = testing::milliseconds([] {
                    declaration::supply::riordinaDopoImportazione(
                        declaration::Domande{platform::chiedi});
                });
            }
            righe = 0;
            for (const Tabella &t : tabelle)
                righe += t.righe.size();
            testing::ProgramFolder pavimento;
            pavimento.open();
            const double floor = testing::milliseconds([&] { inserisciTutto(tabelle); });
            bestFloor = bestFloor < 0 ? floor : std::min(bestFloor, floor);
        }
        std::printf(
            "importa: %d declarations, %lld records, %lld rows written, %d firms imported\n",
            arguments.count, static_cast<long long>(bytes.size() / 1900),
            static_cast<long long>(righe), esito.ditteImportate);
        std::printf("  import (readers)  %8.1f ms (best of %d)\n", best, Rounds);
        std::printf("  floor             %8.1f ms (one prepared insert of the same rows)\n",
                    bestFloor);
        std::printf("  ratio             %8.2f\n", best / bestFloor);
        std::printf("  imported again    %8.1f ms (best of %d; every declaration replaced), ratio "
                    "%.2f\n",
                    bestAgain, Rounds, bestAgain / bestFloor);
        std::printf("  tidying after it  %8.1f ms (Null repair, purge, SX, rebuild; not in the "
                    "ratio)\n",
                    riordino);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "importa bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

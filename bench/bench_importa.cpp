// bench_importa [N] [--seed S] [--runs R]: imports the supply file of a generated archive of N
// declarations (default 3,000) into an empty archive, with the tidying after it (what the user
// waits for), in turn with its floor, written with SQLite's C API: the file read in blocks as
// the import reads it, every row that the import left (all its columns) inserted with one
// prepared statement per table into another empty archive, in one transaction, and every value
// of the tables that the tidy reads whole read once (its rebuild of the payment lines reads ST
// and SV, its second Null repair ST, SV and SX; the floor reads each once).

#include "core/columns.h"
#include "declaration/importazione.h"
#include "lib/bench.h"
#include "lib/fornitura_generata.h"
#include "lib/pavimento_file.h"
#include "lib/programfolder.h"

#include <QCoreApplication>
#include <QSqlRecord>

#include <cstdio>

namespace {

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
        QSqlQuery q = testing::archivio().exec("SELECT * FROM [" + nome + "]");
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

void inserisciTutto(sqlite3 *db, const QList<Tabella> &tabelle)
{
    testing::eseguiC(db, "BEGIN");
    for (const Tabella &t : tabelle) {
        testing::Istruzione inserisci(db, "INSERT INTO [" + t.nome + "] (" + t.colonne.join(", ") +
                                              ") VALUES (" +
                                              QStringList(t.colonne.size(), "?").join(", ") + ")");
        for (const QVariantList &riga : t.righe)
            inserisci.esegui(riga);
    }
    testing::eseguiC(db, "COMMIT");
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
        const QByteArray bytes =
            testing::fornituraGenerata(origine, file, arguments.count, arguments.seed);

        std::printf("importa: %d declarations (seed %u), %lld records\n", arguments.count,
                    arguments.seed, static_cast<long long>(bytes.size() / 1900));
        declaration::supply::EsitoImportazione esito;
        QList<Tabella> tabelle;
        testing::alterna(
            "import and tidy", arguments.runs,
            [&] {
                testing::ProgramFolder vuoto;
                vuoto.open();
                const double ms = testing::milliseconds([&] {
                    esito = declaration::supply::importaFile(
                        vuoto.archivio(), file, {}, {},
                        declaration::supply::CelleVuote::ComeRipristino);
                    declaration::supply::riordinaDopoImportazione(
                        vuoto.archivio(), declaration::Domande{platform::chiedi}, esito);
                });
                if (tabelle.isEmpty())
                    tabelle = leggiTutto();
                return ms;
            },
            [&] {
                testing::ProgramFolder vuoto;
                vuoto.open();
                sqlite3 *db = testing::archivioC();
                return testing::milliseconds([&] {
                    testing::leggiABlocchi(file);
                    inserisciTutto(db, tabelle);
                    testing::leggiTabelleC(db, core::columns::declarationTables().mid(
                                                   0, core::columns::ProspettoSX + 1));
                });
            });
        qsizetype righe = 0;
        for (const Tabella &t : tabelle)
            righe += t.righe.size();
        std::printf("  %lld rows written, %d firms imported\n", static_cast<long long>(righe),
                    esito.ditteImportate);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "importa bench: %s\n", error.what());
        return 1;
    }
    return 0;
}

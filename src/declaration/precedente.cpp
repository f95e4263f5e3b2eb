/*
 * Brings data from last year's archive into the current one. The previous archive is opened
 * read-only on its own named connection for the life of an ArchivioSolaLettura. Each import reads
 * that archive row by row while writing into the current archive inside a ScritturaAnnidata that
 * holds the table it touches. Intermediaries are matched by fiscal code and updated or added with
 * a new number. For the SX credit, each previous declaration is matched to a current one by fiscal
 * code, and the first amount of its lowest SX module becomes the credit brought forward. A scope
 * guard commits whatever was written when a loop stops on a failure.
 */
#include "declaration/precedente.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/annoprecedente.h"
#include "declaration/lookups.h"
#include "declaration/scritturaannidata.h"
#include "declaration/tabellafornitori.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>

#include <array>

namespace declaration::supply {
namespace {

// A single fixed connection name: the destructor closes the connection by this name.
const QString kConnessione = QStringLiteral("cnImportaPrecedente");

// The previous archive, open read-only for as long as the object lives.
class ArchivioSolaLettura
{
public:
    explicit ArchivioSolaLettura(const QString &percorso)
    {
        // The last argument opens the file read-only; it stays open until the destructor runs.
        core::openExisting(kConnessione, percorso, {}, true);
    }
    ~ArchivioSolaLettura() { core::closeConnection(kConnessione); }
    ArchivioSolaLettura(const ArchivioSolaLettura &) = delete;
    ArchivioSolaLettura &operator=(const ArchivioSolaLettura &) = delete;

    // false: returns the connection already opened under the name, without opening it again.
    QSqlDatabase db() const { return QSqlDatabase::database(kConnessione, false); }
};

// After a failure the rows written before it stay: what was written is committed on the way
// out, and the failure that stopped the loop is the one reported.
void conservaScritto(ScritturaAnnidata &scrittura) noexcept
{
    // Logs instead of throwing because it runs from a scope guard, during the unwinding of the
    // failure that stopped the loop.
    try {
        scrittura.commit();
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("keeping the rows of last year"), error);
    }
}

// Rounds to the cent with ties to even: a value whose hundredfold is 1234.5 becomes 12.34, one at
// 1235.5 becomes 12.36.
double centesimiPari(double valore)
{
    return double(core::values::roundHalfEven(valore * 100.0)) / 100.0;
}

} // namespace

// A blank or whitespace-only path is refused before the file system is asked; otherwise the
// trimmed path must exist.
bool esistePercorso(const QString &percorso)
{
    const QString p = percorso.trimmed();
    return !p.isEmpty() && QFileInfo::exists(p);
}

// Returns false after a warning when the path does not exist or rifiutaArchivioInUso refuses it,
// and false after logging any failure during the import itself.
bool importaFornitoriPrecedenti(core::Archivio &archivio, const QString &percorso,
                                const Domande &domande)
{
    if (!esistePercorso(percorso)) {
        domande.avvisa(QStringLiteral("Percorso archivio anno precedente (") + percorso +
                           QStringLiteral(") non valido! Impossibile Continuare!"),
                       platform::vbExclamation);
        return false;
    }
    if (declaration::sx::rifiutaArchivioInUso(archivio, percorso, domande))
        return false;
    try {
        ArchivioSolaLettura precedente(percorso.trimmed());
        // Ordered by IdeForn, so new intermediaries are added in the order of last year's
        // numbering; rows with IdeForn 0 or less are left out.
        QSqlQuery precedenti = core::db::exec(
            precedente.db(),
            QStringLiteral("SELECT [CodFisc], [NomeFor], [CognFor] FROM [%1] WHERE [IdeForn] > 0 "
                           "ORDER BY [IdeForn]")
                .arg(core::columns::Forn));
        QSqlDatabase cn = archivio.connessione();
        // Each intermediary is looked up, and a new one numbered, under the write lock.
        ScritturaAnnidata scrittura(archivio, {core::columns::Forn},
                                    QStringLiteral("fornitori_precedenti"));
        // Committed also when the loop stops early: the rows written before a failure stay.
        auto conserva = qScopeGuard([&scrittura] { conservaScritto(scrittura); });
        while (precedenti.next()) {
            const QVariant codFisc = precedenti.value(0);
            const QString cf = core::db::text(codFisc).trimmed();
            // Without a fiscal code there is nothing to match it by.
            if (cf.isEmpty())
                continue;
            // The signature is "name surname" only when both parts are present; otherwise it stays
            // null, and the coalesce below keeps the signature already stored.
            QVariant firma;
            if (!precedenti.value(1).isNull() && !precedenti.value(2).isNull())
                firma = core::db::text(precedenti.value(1)) + QLatin1Char(' ') +
                        core::db::text(precedenti.value(2));
            // Matched on the trimmed fiscal code; when several rows share it, only the lowest
            // IdeForn is updated.
            const QVariant esistente = core::db::scalar(
                cn,
                QStringLiteral("SELECT [IdeForn] FROM [%1] WHERE trim([CodFiscIncaricato]) = ? "
                               "ORDER BY [IdeForn] LIMIT 1")
                    .arg(core::columns::Forn),
                {cf});
            if (esistente.isValid()) {
                // A tax-assistance centre stays one.
                core::db::exec(cn,
                               QStringLiteral("UPDATE [%1] SET [TipForn] = CASE WHEN upper(trim("
                                              "[TipForn])) = 'C' THEN [TipForn] ELSE 'P' END, "
                                              "[FirmaIncaricato] = coalesce(?, [FirmaIncaricato]) "
                                              "WHERE [IdeForn] = ?")
                                   .arg(core::columns::Forn),
                               {firma, esistente});
            } else {
                // The new intermediary is numbered by nuovoIdeForn while the write lock is held,
                // and is given type 'P'.
                core::db::exec(cn,
                               QStringLiteral("INSERT INTO [%1] ([IdeForn], [TipForn], "
                                              "[CodFiscIncaricato], [FirmaIncaricato]) "
                                              "VALUES (?, 'P', ?, ?)")
                                   .arg(core::columns::Forn),
                               {declaration::tabellaFornitori::nuovoIdeForn(archivio), cf, firma});
            }
        }
        // On success the guard is dropped and the commit runs here, so a failing commit is caught
        // and reported like any other failure.
        conserva.dismiss();
        scrittura.commit();
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("importaFornitoriPrecedenti"), error);
        return false;
    }
    return true;
}

// For each current declaration matched by fiscal code, writes last year's SX credit into SX004002.
// Returns false when the archive is refused or after a logged failure.
bool importaCreditoSX(core::Archivio &archivio, const QString &percorso, const Domande &domande)
{
    // The seven amount columns of last year's SX module: together they decide whether there is
    // anything to bring, and the first becomes the credit.
    static const std::array<const char *, 7> importi{"SX004006", "SX005006", "SX006006", "SX007006",
                                                     "SX008006", "SX009006", "SX010006"};
    // Otherwise each declaration's own credit would come back into it, once more at every run.
    if (declaration::sx::rifiutaArchivioInUso(archivio, percorso, domande))
        return false;
    try {
        ArchivioSolaLettura precedente(percorso.trimmed());
        QStringList colonne;
        for (const char *c : importi)
            colonne << QStringLiteral("[%1]").arg(QLatin1String(c));
        // Reads only the lowest-numbered SX module of a previous declaration.
        const QString sqlSX = QStringLiteral("SELECT %1 FROM [%2] WHERE [Key770] = ? ORDER BY "
                                             "[Modulo] LIMIT 1")
                                  .arg(colonne.join(QStringLiteral(", ")), core::columns::SX);
        QSqlQuery testate = core::db::exec(
            precedente.db(), QStringLiteral("SELECT [Key770], [CodFiscDichiarante] FROM "
                                            "[%1] WHERE [Key770] > 0 ORDER BY [Key770]")
                                 .arg(core::columns::Testa));
        QSqlDatabase cn = archivio.connessione();
        // Whether the declaration has an SX module is read under the write lock that adds one.
        ScritturaAnnidata scrittura(archivio, {core::columns::SX},
                                    QStringLiteral("credito_precedente"));
        auto conserva = qScopeGuard([&scrittura] { conservaScritto(scrittura); });
        while (testate.next()) {
            const qint32 chiave =
                declaration::chiaveDaCodFisc(archivio, core::db::text(testate.value(1)));
            // A previous declaration with no current counterpart (key 0) is skipped.
            if (chiave == 0)
                continue;
            QSqlQuery sx = core::db::exec(precedente.db(), sqlSX, {testate.value(0)});
            if (!sx.next())
                continue;
            double somma = 0;
            for (int i = 0; i < int(importi.size()); ++i) {
                // A null amount stops the whole import; the rows already written stay because of
                // the guard.
                if (sx.value(i).isNull())
                    throw core::errors::AppError(core::errors::InvalidUseOfNull,
                                                 QStringLiteral("Uso non valido di Null"));
                somma += centesimiPari(sx.value(i).toDouble());
            }
            // Declarations whose seven rounded amounts add up to zero are skipped; otherwise the
            // first amount is written as the credit.
            if (somma == 0)
                continue;
            const double credito = centesimiPari(sx.value(0).toDouble());
            // The credit goes to the lowest-numbered SX module of the current declaration, or to a
            // new module 1 when it has none.
            const QVariant modulo = core::db::scalar(
                cn,
                QStringLiteral("SELECT [Modulo] FROM [%1] WHERE [Key770] = ? ORDER BY [Modulo] "
                               "LIMIT 1")
                    .arg(core::columns::SX),
                {chiave});
            if (modulo.isValid())
                core::db::exec(
                    cn,
                    QStringLiteral("UPDATE [%1] SET [SX004002] = ? WHERE [Key770] = ? AND "
                                   "[Modulo] = ?")
                        .arg(core::columns::SX),
                    {credito, chiave, modulo});
            else
                core::db::exec(cn,
                               QStringLiteral("INSERT INTO [%1] ([Key770], [Modulo], [SX004002]) "
                                              "VALUES (?, 1, ?)")
                                   .arg(core::columns::SX),
                               {chiave, credito});
        }
        conserva.dismiss();
        scrittura.commit();
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(), QStringLiteral("importaCreditoSX"),
                                         error);
        return false;
    }
    return true;
}

} // namespace declaration::supply

/*
 * Keeps the modules of the prospetto tables in the archive tidy. Empty modules are found by
 * building, for each table, one SQL condition requiring every payment cell to be blank or zero:
 * `vuoto` gives the test for one cell and `condizioneVuoto` joins them. The matching key/module
 * pairs are then deleted one by one under a savepoint. A single module is deleted only after two
 * confirmations and a second check, inside an immediate transaction, that the declaration has not
 * been processed. Renumbering closes the gaps, so each declaration's modules run 1, 2, 3… in every
 * prospetto table, all in one transaction.
 */
#include "declaration/moduli.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/globals.h"
#include "declaration/statodichiarazione.h"

#include <QSqlError>
#include <QSqlQuery>

namespace declaration::checks {
namespace {

// Returns the SQL test that one cell is empty for its kind, or an empty string for a kind with no
// empty form; callers skip empty tests. A Period is empty when NULL, blank or '000000' after
// trimming, and a Date when NULL, blank or '00000000'. An Amount of 0.004 counts as empty because
// ROUND gives 0.
QString vuoto(const QString &cell, core::columns::Kind kind)
{
    // The brackets quote the name so the cell can be spliced into the SQL as an identifier.
    const QString c = '[' + cell + ']';
    switch (kind) {
    case core::columns::Kind::Period:
        return QStringLiteral("TRIM(IFNULL(%1, '')) IN ('', '000000')").arg(c);
    case core::columns::Kind::Date:
        return QStringLiteral("TRIM(IFNULL(%1, '')) IN ('', '00000000')").arg(c);
    case core::columns::Kind::Amount:
        // Zero to the cent; a text that is not blank is data, whatever it says.
        return QStringLiteral(
                   "(%1 IS NULL OR (typeof(%1) IN ('integer', 'real') AND ROUND(%1, 2) = 0)"
                   " OR (typeof(%1) = 'text' AND TRIM(%1) = ''))")
            .arg(c);
    default:
        return QString();
    }
}

// The condition that a module of the prospetto holds nothing that a payment is made of.
QString condizioneVuoto(int quadro)
{
    // For SX only its listed amount cells are tested; for the other quadri every stored column of
    // every line from the first to the last is tested.
    QStringList parti;
    if (quadro == core::columns::ProspettoSX) {
        for (const QString &cell : core::columns::sxAmountCells())
            parti << vuoto(cell, core::columns::Kind::Amount);
    } else {
        const QString lettere = core::columns::letters(quadro);
        for (int line = core::columns::firstLine(quadro); line <= core::columns::lastLine(quadro);
             ++line)
            for (int column : core::columns::storedLineColumns(quadro)) {
                // Each cell is named from the quadro's letters, the line and the column, and gets
                // the test of its own kind; a cell whose kind gives no test adds nothing.
                const QString cell = core::columns::cell(lettere, line, column);
                const QString condizione = vuoto(cell, core::columns::kindOf(cell));
                if (!condizione.isEmpty())
                    parti << condizione;
            }
    }
    // Joined with AND, so a module counts as empty only when every tested cell is.
    return parti.join(QStringLiteral(" AND "));
}

// Names used in the purge warning, picked as nomiQuadro[quadro].
const char *const nomiQuadro[] = {"ST Erario", "ST Regioni", "SV", "SX"};

struct Suffisso
{
    int prospetto;
    const char *testo;
};
// Pairs each prospetto with the ending of the question asked before one of its modules is deleted;
// cancellaModulo picks the entry whose table name matches.
const Suffisso suffissi[] = {
    {core::columns::ProspettoSTErario, " del quadro ST Erario?"},
    {core::columns::ProspettoSTRegioni, " del quadro ST Regioni?"},
    {core::columns::ProspettoSV, " del quadro SV Comuni?"},
    {core::columns::ProspettoSX, " del quadro SX?"},
    {core::columns::ProspettoSY, " del quadro SY?"},
};

} // namespace

// Returns true only when empty modules were found and deleted. It returns false for a quadro
// outside ST Erario..SX, when there is no empty module, and on any failure, which is logged
// instead of thrown.
bool eliminaModuliVuoti(int quadro, QStringList *avvisi)
{
    if (quadro < core::columns::ProspettoSTErario || quadro > core::columns::ProspettoSX)
        return false;
    const QString tabella = '[' + core::columns::declarationTable(quadro) + ']';
    const QSqlDatabase cn = core::cnArchivio();
    try {
        // The pairs are read in full, and the reading query ends with its scope, before any row is
        // deleted.
        QList<std::pair<QVariant, QVariant>> vuoti;
        {
            QSqlQuery query =
                core::db::exec(cn, QStringLiteral("SELECT [Key770], [Modulo] FROM ") + tabella +
                                       QStringLiteral(" WHERE ") + condizioneVuoto(quadro) +
                                       QStringLiteral(" ORDER BY [Key770], [Modulo]"));
            while (query.next())
                vuoti.append({query.value(0), query.value(1)});
        }
        if (vuoti.isEmpty())
            return false;
        // A savepoint: the purge may run inside a caller's transaction (the supply's chain).
        core::db::Savepoint transaction(cn, QStringLiteral("elimina_moduli_vuoti"));
        QSqlQuery elimina(cn);
        // IS instead of = so that a NULL key or module read above still matches its own row.
        if (!elimina.prepare(QStringLiteral("DELETE FROM ") + tabella +
                             QStringLiteral(" WHERE [Key770] IS ? AND [Modulo] IS ?")))
            throw core::db::DbError(elimina.lastError());
        for (const auto &[key, modulo] : vuoti) {
            elimina.addBindValue(key);
            elimina.addBindValue(modulo);
            if (!elimina.exec())
                throw core::db::DbError(elimina.lastError());
        }
        // The prepared statement is finished before the savepoint is released.
        elimina.finish();
        transaction.release();
        // The warning is added only once the deletion has been released into the enclosing
        // transaction.
        if (avvisi)
            *avvisi << QStringLiteral("Per il quadro ") + QString::fromUtf8(nomiQuadro[quadro]) +
                           QStringLiteral(" sono stati trovati del record nulli! Probabilmente "
                                          "hai creato un nuovo modulo ma non hai immesso nessun "
                                          "dato significativo. Questi saranno eliminati.");
        return true;
    } catch (const std::exception &error) {
        // The callers go on without the purge: the modules stay as they were.
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("purge of the empty modules of ") +
                                             core::columns::declarationTable(quadro),
                                         error);
        return false;
    }
}

// Passes each warning from the purge to the user as an exclamation message and returns whether
// modules were deleted.
bool eliminaModuliVuoti(int quadro, const Domande &domande)
{
    QStringList avvisi;
    const bool eliminati = eliminaModuliVuoti(quadro, &avvisi);
    for (const QString &avviso : std::as_const(avvisi))
        domande.avvisa(avviso, platform::vbExclamation);
    return eliminati;
}

// Deletes module `modulo` of declaration `key`, provided `tabella` is one of the prospetto tables
// in `suffissi`. Returns true only when the delete was committed. Every failure, including an
// unknown table, is shown to the user and gives false.
bool cancellaModulo(qint32 key, int modulo, const QString &tabella, const Domande &domande)
{
    try {
        const QStringList &nomi = core::TabelleDB();
        const Suffisso *suffisso = nullptr;
        // The DELETE below uses declarationTable of the matched prospetto, so `tabella` serves
        // only to choose the entry.
        for (const Suffisso &s : suffissi)
            if (nomi.value(s.prospetto) == tabella)
                suffisso = &s;
        if (!suffisso)
            throw core::errors::AppError(core::errors::TableNotFound,
                                         QStringLiteral("Tabella sconosciuta: ") + tabella);
        if (!nonElaborato(key)) {
            domande.avvisa(testoGiaElaborato, platform::vbExclamation);
            return false;
        }
        // Two confirmations, each with No as the default button, must both be answered Yes.
        if (domande.chiedi(QStringLiteral("Vuoi veramente cancellare il modulo ") +
                               QString::number(modulo) + QString::fromUtf8(suffisso->testo),
                           platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
            platform::vbYes)
            return false;
        if (domande.chiedi(QStringLiteral("Vuoi VERAMENTE proseguire con la cancellazione?"),
                           platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
            platform::vbYes)
            return false;
        const QSqlDatabase cn = core::cnArchivio();
        bool cancellato = false;
        {
            // Asked again: the supply may have been processed while the questions waited.
            core::db::Transaction transaction(cn, core::db::Transaction::Immediata);
            if (nonElaborato(key)) {
                core::db::exec(cn,
                               QStringLiteral("DELETE FROM [") +
                                   core::columns::declarationTable(suffisso->prospetto) +
                                   QStringLiteral("] WHERE [Key770] = ? AND [Modulo] = ?"),
                               {key, modulo});
                // Committed only when the declaration is still unprocessed; otherwise the
                // transaction is left without a commit.
                transaction.commit();
                cancellato = true;
            }
        }
        if (!cancellato) {
            domande.avvisa(testoGiaElaborato, platform::vbExclamation);
            return false;
        }
        domande.avvisa(QStringLiteral("Operazione completata"), platform::vbInformation);
        return true;
    } catch (const std::exception &error) {
        domande.avvisa(core::errors::testoErrore(error));
        return false;
    }
}

// Numbers the modules of each declaration from 1 in every table from ST Erario to SY, all in one
// transaction. Either every table is renumbered or, after a logged failure, none is and false is
// returned.
bool rinumeraModuli()
{
    const QSqlDatabase cn = core::cnArchivio();
    try {
        core::db::Transaction transaction(cn);
        for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
             ++quadro) {
            const QString tabella = '[' + core::columns::declarationTable(quadro) + ']';
            struct Riga
            {
                qint64 rowid;
                QVariant key;
                QVariant modulo;
            };
            QList<Riga> righe;
            {
                QSqlQuery query = core::db::exec(
                    cn, QStringLiteral("SELECT rowid, [Key770], [Modulo] FROM ") + tabella +
                            QStringLiteral(" ORDER BY [Key770], [Modulo], rowid"));
                while (query.next())
                    righe.append({query.value(0).toLongLong(), query.value(1), query.value(2)});
            }
            QSqlQuery aggiorna(cn);
            if (!aggiorna.prepare(QStringLiteral("UPDATE ") + tabella +
                                  QStringLiteral(" SET [Modulo] = ? WHERE rowid = ?")))
                throw core::db::DbError(aggiorna.lastError());
            int contatore = 0;
            QVariant precedente;
            bool primo = true;
            // The counter restarts at each new key. Example: key 7 with modules 1, 3, 3, 8 gets 1,
            // 2, 3, 4; the first row is left untouched and the other three are updated.
            for (const Riga &riga : righe) {
                if (primo || riga.key != precedente)
                    contatore = 0;
                primo = false;
                ++contatore;
                precedente = riga.key;
                // Each new number is at most the old one and rows come in module order, so no
                // number collides with a module not yet renumbered.
                if (riga.modulo.isNull() || riga.modulo.toInt() != contatore) {
                    aggiorna.addBindValue(contatore);
                    aggiorna.addBindValue(riga.rowid);
                    if (!aggiorna.exec())
                        throw core::db::DbError(aggiorna.lastError());
                }
            }
        }
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("module renumbering"), error);
        return false;
    }
}

} // namespace declaration::checks

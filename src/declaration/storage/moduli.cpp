/*
 * Maintains the modules, the numbered rows of each declaration key, in the prospetto tables.
 * eliminaVuoti deletes modules whose payment cells are all blank or zero, found with SQL
 * conditions built by vuoto and condizioneVuoto. cancellaModulo deletes one module after a
 * processing check and two confirmations. rinumeraModuli closes the gaps so each key's modules run
 * from 1 to n. The purge and the renumbering share one pattern: they read without a write lock and
 * return when nothing needs writing; otherwise they open a ScritturaAnnidata and read again only
 * when versioneArchivio has changed since the first read. Both of them log their failures and
 * answer false.
 */
#include "declaration/storage/moduli.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/globals.h"
#include "declaration/common/scritturaannidata.h"
#include "declaration/storage/statodichiarazione.h"

#include <QSqlError>

namespace declaration::checks {
namespace {

// Returns an SQL condition that a cell is empty, by its kind: a Period is blank or "000000", a
// Date is blank or "00000000". Any other kind gives "", and the caller leaves that cell out.
QString vuoto(const QString &cell, core::columns::Kind kind)
{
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
    QStringList parti;
    // For SX only the cells of sxAmountCells are tested. Every other quadro tests each stored
    // column of each line whose kind yields a condition.
    if (quadro == core::columns::ProspettoSX) {
        for (const QString &cell : core::columns::sxAmountCells())
            parti << vuoto(cell, core::columns::Kind::Amount);
    } else {
        const QString lettere = core::columns::letters(quadro);
        for (int line = core::columns::firstLine(quadro); line <= core::columns::lastLine(quadro);
             ++line)
            for (int column : core::columns::storedLineColumns(quadro)) {
                const QString cell = core::columns::cell(lettere, line, column);
                const QString condizione = vuoto(cell, core::columns::kindOf(cell));
                if (!condizione.isEmpty())
                    parti << condizione;
            }
    }
    return parti.join(QStringLiteral(" AND "));
}

// Indexed by quadro itself, which eliminaVuoti limits to ST Erario through SX, so SY needs no name
// here.
const char *const nomiQuadro[] = {"ST Erario", "ST Regioni", "SV", "SX"};

struct Suffisso
{
    int prospetto;
    const char *testo;
};
// The ending of the question for each prospetto. cancellaModulo accepts a table name only when it
// equals one of these entries' TabelleDB names, with exact letter case.
const Suffisso suffissi[] = {
    {core::columns::ProspettoSTErario, " del quadro ST Erario?"},
    {core::columns::ProspettoSTRegioni, " del quadro ST Regioni?"},
    {core::columns::ProspettoSV, " del quadro SV Comuni?"},
    {core::columns::ProspettoSX, " del quadro SX?"},
    {core::columns::ProspettoSY, " del quadro SY?"},
};

} // namespace

namespace {

// The purge, of every declaration or, given `chiavi` (a JSON array), of only those.
bool eliminaVuoti(core::Archivio &archivio, int quadro, const std::optional<QString> &chiavi,
                  QStringList *avvisi)
{
    // SY is outside this range and is never purged: the answer is false and nothing is read.
    if (quadro < core::columns::ProspettoSTErario || quadro > core::columns::ProspettoSX)
        return false;
    const QString tabella = '[' + core::columns::declarationTable(quadro) + ']';
    const core::db::Connection &cn = core::connection(archivio);
    // Collects the {Key770, Modulo} pairs of the empty modules. The keys, when given, are bound as
    // one JSON text and expanded with json_each.
    const auto leggiVuoti = [&] {
        QList<std::pair<QVariant, QVariant>> vuoti;
        core::db::Reader query = core::db::exec(
            cn,
            QStringLiteral("SELECT [Key770], [Modulo] FROM ") + tabella +
                QStringLiteral(" WHERE ") + condizioneVuoto(quadro) +
                (chiavi ? QStringLiteral(" AND [Key770] IN (SELECT value FROM json_each(?))")
                        : QString()) +
                QStringLiteral(" ORDER BY [Key770], [Modulo]"),
            chiavi ? QVariantList{*chiavi} : QVariantList());
        while (query.next())
            vuoti.append({query.value(0), query.value(1)});
        return vuoti;
    };
    try {
        // Without an empty module nothing is written and no write lock is taken.
        const VersioneArchivio letta = versioneArchivio(archivio);
        QList<std::pair<QVariant, QVariant>> vuoti = leggiVuoti();
        if (vuoti.isEmpty())
            return false;
        // The deletion's own unit of work (inside the supply's chain, a savepoint of it). When
        // another workstation saved since, the modules are found again under its lock: one
        // filled meanwhile is no longer empty.
        ScritturaAnnidata transaction(archivio, {core::columns::declarationTable(quadro)},
                                      QStringLiteral("elimina_moduli_vuoti"));
        // When the version is unchanged, the list read without the lock still holds.
        if (versioneArchivio(archivio) != letta)
            vuoti = leggiVuoti();
        if (vuoti.isEmpty())
            return false;
        // IS instead of = lets a Null Key770 or Modulo that was read back still match its row.
        const QString elimina = QStringLiteral("DELETE FROM ") + tabella +
                                QStringLiteral(" WHERE [Key770] IS ? AND [Modulo] IS ?");
        for (const auto &[key, modulo] : vuoti)
            core::exec(archivio, elimina, {key, modulo});
        transaction.commit();
        // The warning is added only after the commit, so a failed purge adds none.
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
        // False means either nothing was found or the purge failed; only the log tells the two
        // apart.
        return false;
    }
}

} // namespace

bool eliminaModuliVuoti(core::Archivio &archivio, int quadro, QStringList *avvisi)
{
    return eliminaVuoti(archivio, quadro, std::nullopt, avvisi);
}

bool eliminaModuliVuoti(core::Archivio &archivio, int quadro, const QList<qint32> &chiavi,
                        QStringList *avvisi)
{
    // Only the listed keys are purged, passed as a JSON array.
    return eliminaVuoti(archivio, quadro, core::db::jsonArray(chiavi), avvisi);
}

bool eliminaModuliVuoti(core::Archivio &archivio, int quadro, const Domande &domande)
{
    QStringList avvisi;
    const bool eliminati = eliminaModuliVuoti(archivio, quadro, &avvisi);
    // The warnings are shown only after the purge has returned, each with an exclamation icon.
    for (const QString &avviso : std::as_const(avvisi))
        domande.avvisa(avviso, platform::vbExclamation);
    return eliminati;
}

bool cancellaModulo(core::Archivio &archivio, qint32 key, int modulo, const QString &tabella,
                    const Domande &domande)
{
    try {
        const QStringList &nomi = core::TabelleDB();
        const Suffisso *suffisso = nullptr;
        // The comparison is case-sensitive; an unknown table throws to the catch below and is
        // shown as an error.
        for (const Suffisso &s : suffissi)
            if (nomi.value(s.prospetto) == tabella)
                suffisso = &s;
        if (!suffisso)
            throw core::errors::AppError(core::errors::TableNotFound,
                                         QStringLiteral("Tabella sconosciuta: ") + tabella);
        // Checking before the questions spares the user from confirming a deletion that would be
        // refused.
        if (!nonElaborato(archivio, key)) {
            domande.avvisa(testoGiaElaborato, platform::vbExclamation);
            return false;
        }
        // Each question defaults to No, so anything other than an explicit Yes, at either
        // question, deletes nothing.
        if (domande.chiedi(QStringLiteral("Vuoi veramente cancellare il modulo ") +
                               QString::number(modulo) + QString::fromUtf8(suffisso->testo),
                           platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
            platform::vbYes)
            return false;
        if (domande.chiedi(QStringLiteral("Vuoi VERAMENTE proseguire con la cancellazione?"),
                           platform::vbYesNo + platform::vbQuestion + platform::vbDefaultButton2) !=
            platform::vbYes)
            return false;
        const QString nomeTabella = core::columns::declarationTable(suffisso->prospetto);
        bool cancellato = false;
        {
            // Asked again: the supply may have been processed while the questions waited.
            core::UnitaDiLavoro unita(archivio, {nomeTabella});
            if (nonElaborato(archivio, key)) {
                // A module that is already gone still counts as deleted: zero rows match and the
                // success message follows.
                core::exec(archivio,
                           QStringLiteral("DELETE FROM [") + nomeTabella +
                               QStringLiteral("] WHERE [Key770] = ? AND [Modulo] = ?"),
                           {key, modulo});
                unita.commit();
                cancellato = true;
            }
        }
        // This warning comes after unita has gone out of scope, so no unit of work is open while
        // the message waits.
        if (!cancellato) {
            domande.avvisa(testoGiaElaborato, platform::vbExclamation);
            return false;
        }
        domande.avvisa(QStringLiteral("Operazione completata"), platform::vbInformation);
        return true;
    } catch (const std::exception &error) {
        // Any exception, from an unknown table to a database failure, is shown here, and the
        // answer is false.
        domande.avvisa(core::errors::testoErrore(error));
        return false;
    }
}

// Example: key 5 with modules 1, 3, 4 gets 3→2 and then 4→3, in that order. A Null module takes
// the counter's value at its place in the order.
bool rinumeraModuli(core::Archivio &archivio)
{
    const core::db::Connection &cn = core::connection(archivio);
    struct Rinumera
    {
        QString tabella;
        qint64 rowid;
        int modulo;
    };
    // The new numbers, table by table in module order.
    const auto daRinumerare = [&] {
        QList<Rinumera> rinumera;
        for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
             ++quadro) {
            const QString tabella = '[' + core::columns::declarationTable(quadro) + ']';
            core::db::Reader query = core::db::exec(
                cn, QStringLiteral("SELECT rowid, [Key770], [Modulo] FROM ") + tabella +
                        QStringLiteral(" ORDER BY [Key770], [Modulo], rowid"));
            int contatore = 0;
            QVariant precedente;
            bool primo = true;
            while (query.next()) {
                const QVariant key = query.value(1);
                const QVariant modulo = query.value(2);
                // The counter restarts at each new Key770. The first row always restarts it, since
                // precedente starts out Null.
                if (primo || key != precedente)
                    contatore = 0;
                primo = false;
                ++contatore;
                precedente = key;
                // Each new number is at most the old one and rows come in module order, so no
                // number collides with a module not yet renumbered.
                if (modulo.isNull() || modulo.toInt() != contatore)
                    rinumera.append({tabella, query.value(0).toLongLong(), contatore});
            }
        }
        return rinumera;
    };
    try {
        // Modules numbered 1 to n already need nothing written, and no write lock is taken.
        const VersioneArchivio letta = versioneArchivio(archivio);
        // True with nothing written when every key's modules already run from 1 to n.
        QList<Rinumera> rinumera = daRinumerare();
        if (rinumera.isEmpty())
            return true;
        // All five prospetto tables are locked, SY included, since any of them may be renumbered.
        QStringList tabelle;
        for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
             ++quadro)
            tabelle << core::columns::declarationTable(quadro);
        // Read again under the write lock when another workstation saved since: what is read
        // stays true until the renumbering commits.
        ScritturaAnnidata transaction(archivio, tabelle, QStringLiteral("rinumera_moduli"));
        if (versioneArchivio(archivio) != letta)
            rinumera = daRinumerare();
        // Rows are addressed by the rowid read with them, because old module numbers may be Null
        // or duplicated.
        for (const Rinumera &r : rinumera)
            core::exec(archivio,
                       QStringLiteral("UPDATE ") + r.tabella +
                           QStringLiteral(" SET [Modulo] = ? WHERE rowid = ?"),
                       {r.modulo, r.rowid});
        transaction.commit();
        return true;
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("module renumbering"), error);
        // A failure is logged, and since the transaction was never committed, the answer false
        // comes with nothing committed.
        return false;
    }
}

} // namespace declaration::checks

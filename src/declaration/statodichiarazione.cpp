/*
 * Answers questions about one declaration, keyed by Key770: whether its telematic supply has a
 * processing or sending date, whether SX rows exist for it, and what its front page (Testa) holds
 * for commitment, corrective/integrative flags and send number. It also rewrites each prospetto
 * mark on the front page from whether that prospetto's tables hold rows for the key. esisteSX and
 * aggiornaCaselleProspetti log any std::exception and return false; the other functions catch
 * nothing.
 */
#include "declaration/statodichiarazione.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/lookups.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace declaration::checks {
namespace {

// Presence test: a valid scalar for Key770 is taken as at least one row of `tabella` carrying the
// key.
bool haRighe(const QString &tabella, qint32 key)
{
    return core::db::scalar(core::cnArchivio(),
                            QStringLiteral("SELECT [Key770] FROM [") + tabella +
                                QStringLiteral("] WHERE [Key770] = ?"),
                            {key})
        .isValid();
}

} // namespace

namespace {

// Whether one of the dates `colonne` of the declaration's supply (2 processing, 3 sending) is a
// date; the supply is read once.
bool dataFornitura(qint32 key, std::initializer_list<int> colonne)
{
    // Sized four so columns 2 and 3 can be read with value(). A failed read of the supply counts
    // as no date, so nonElaborato, nonInviato and nonElaboratoNeInviato then return true.
    QStringList stato(4);
    return declaration::leggiStatoTelematico(key, stato) &&
           std::any_of(colonne.begin(), colonne.end(),
                       [&](int colonna) { return core::values::isDate(stato.value(colonna)); });
}

} // namespace

const QString testoGiaElaborato = QStringLiteral("Impossibile cancellare un 770 già elaborato!");

bool nonElaborato(qint32 key)
{
    return !dataFornitura(key, {2});
}

bool nonInviato(qint32 key)
{
    return !dataFornitura(key, {3});
}

bool nonElaboratoNeInviato(qint32 key)
{
    // True only when neither date is set. With a processing date and no sending date, any_of
    // already matches column 2, so this returns false.
    return !dataFornitura(key, {2, 3});
}

bool giaInTelematico(qint32 key)
{
    return declaration::inTelematico(key);
}

bool esisteSX(qint32 key)
{
    try {
        return haRighe(core::columns::SX, key);
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(), QStringLiteral("SX rows lookup"),
                                         error);
        // A failed lookup is logged and reads as no SX rows rather than being thrown.
        return false;
    }
}

int leggiImpegnoTrasm(qint32 key)
{
    return impegnoTrasmDi(
        core::db::scalar(core::cnArchivio(),
                         QStringLiteral("SELECT [impegnotrasm] FROM [%1] WHERE [Key770] = ?")
                             .arg(core::columns::Testa),
                         {key}));
}

int impegnoTrasmDi(const QVariant &impegno)
{
    // Not given (no row, Null, empty, blank, not a number) reads as 0, which the caller refuses
    // as a commitment not given, rather than failing the whole supply run.
    return core::values::cInt(core::values::Val(core::db::text(impegno)));
}

bool leggiCorrettivaIntegrativa(qint32 key, std::array<int, 2> &flags)
{
    QSqlQuery query = core::db::exec(core::cnArchivio(),
                                     QStringLiteral("SELECT [DichiarCorrett], [DichiarIntegr] "
                                                    "FROM [%1] WHERE [Key770] = ?")
                                         .arg(core::columns::Testa),
                                     {key});
    // With no front-page row this answers true and leaves `flags` as the caller passed them.
    if (!query.next())
        return true;
    return correttivaIntegrativaDi(query.value(0), query.value(1), flags);
}

bool correttivaIntegrativaDi(const QVariant &correttiva, const QVariant &integrativa,
                             std::array<int, 2> &flags)
{
    flags = {core::values::cInt(core::db::number(correttiva)),
             core::values::cInt(core::db::number(integrativa))};
    // Example: DichiarCorrett 0 and DichiarIntegr 1 give flags {0, 1} and true. Both 0 give false.
    return flags[0] != 0 || flags[1] != 0;
}

int leggiNumeroInvio(qint32 key)
{
    const QVariant numero = core::db::scalar(
        core::cnArchivio(),
        QStringLiteral("SELECT [NumInvio] FROM [%1] WHERE [Key770] = ?").arg(core::columns::Testa),
        {key});
    // -1 marks a missing row or value, so it is never confused with a stored send number such as
    // 0.
    return numero.isValid() ? core::values::cInt(core::db::number(numero)) : -1;
}

bool aggiornaCaselleProspetti(qint32 key)
{
    struct Casella
    {
        const char *colonna;
        QStringList tabelle;
    };
    const Casella caselle[] = {
        {"CasellaProspettoST", {core::columns::STErario, core::columns::STRegioni}},
        {"CasellaProspettoSV", {core::columns::SVComuni}},
        {"CasellaProspettoSX", {core::columns::SX}},
        {"CasellaProspettoSY", {core::columns::SY}},
    };
    try {
        for (const Casella &casella : caselle) {
            bool presente = false;
            // ST is marked when either STErario or STRegioni has rows. The || stops querying once
            // one is found.
            for (const QString &tabella : casella.tabelle)
                presente = presente || haRighe(tabella, key);
            // Each mark is written, "0" as well as "1", so a mark set while rows existed is
            // cleared once they are gone.
            core::db::exec(core::cnArchivio(),
                           QStringLiteral("UPDATE [%1] SET [").arg(core::columns::Testa) +
                               QLatin1String(casella.colonna) +
                               QStringLiteral("] = ? WHERE [Key770] = ?"),
                           {presente ? QStringLiteral("1") : QStringLiteral("0"), key});
        }
        return true;
    } catch (const std::exception &error) {
        // An exception stops the loop. Marks updated before it are not undone here, and false is
        // returned.
        core::errors::registraFallimento(
            core::errors::lcDati(), QStringLiteral("prospetto marks of the front page"), error);
        return false;
    }
}

} // namespace declaration::checks

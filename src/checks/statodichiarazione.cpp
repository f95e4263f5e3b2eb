/*
 * Reads and updates the state of one declaration, identified by its Key770, for the supply run. It
 * answers whether the declaration was processed, whether it is already in the telematic file, and
 * whether SX rows exist. It also reads the commitment, the corrective and integrative flags, and
 * the send number from the Testa table. aggiornaCaselleProspetti sets the Testa box columns that
 * say which prospetti have rows. The small helper haRighe backs both the SX check and the box
 * update.
 */
#include "checks/statodichiarazione.h"

#include "register/lookups.h"
#include "shell/common/columns.h"
#include "shell/common/db.h"
#include "shell/common/values.h"
#include "shell/database.h"

#include <QSqlQuery>
#include <QStringList>

namespace checks {
namespace {

bool haRighe(const QString &tabella, qint32 key)
{
    // Relies on db::scalar giving an invalid QVariant when no row has this Key770.
    return db::scalar(shell::cnArchivio(),
                      QStringLiteral("SELECT [Key770] FROM [") + tabella +
                          QStringLiteral("] WHERE [Key770] = ?"),
                      {key})
        .isValid();
}

} // namespace

bool nonElaborato(qint32 key)
{
    // Four empty strings are prepared for statoTelematico to fill.
    QStringList stato(4);
    if (!registro::statoTelematico(key, stato))
        return true;
    // True when the state cannot be read, or when its third field (index 2) is not a date.
    return !values::isDate(stato.value(2));
}

bool giaInTelematico(qint32 key)
{
    return registro::inTelematico(key);
}

bool esisteSX(qint32 key)
{
    try {
        // A failed query reads as "no SX rows".
        return haRighe(columns::SX, key);
    } catch (const std::exception &) {
        return false;
    }
}

int leggiImpegnoTrasm(qint32 key)
{
    const QVariant impegno = db::scalar(
        shell::cnArchivio(),
        QStringLiteral("SELECT [impegnotrasm] FROM [%1] WHERE [Key770] = ?").arg(columns::Testa),
        {key});
    // Not given (no row, Null, empty, blank, not a number) reads as 0, which the caller refuses
    // as a commitment not given, rather than failing the whole supply run.
    return values::cInt(values::Val(db::text(impegno)));
}

bool leggiCorrettivaIntegrativa(qint32 key, std::array<int, 2> &flags)
{
    QSqlQuery query = db::exec(shell::cnArchivio(),
                               QStringLiteral("SELECT [DichiarCorrett], [DichiarIntegr] "
                                              "FROM [%1] WHERE [Key770] = ?")
                                   .arg(columns::Testa),
                               {key});
    // With no Testa row the result is true and `flags` is left as the caller passed it; otherwise
    // the result is true when either flag is nonzero.
    if (!query.next())
        return true;
    flags = {values::cInt(db::number(query.value(0))), values::cInt(db::number(query.value(1)))};
    return flags[0] != 0 || flags[1] != 0;
}

int leggiNumeroInvio(qint32 key)
{
    const QVariant numero = db::scalar(
        shell::cnArchivio(),
        QStringLiteral("SELECT [NumInvio] FROM [%1] WHERE [Key770] = ?").arg(columns::Testa),
        {key});
    // -1 only when the query yields no value, which keeps it apart from a stored 0.
    return numero.isValid() ? values::cInt(db::number(numero)) : -1;
}

bool aggiornaCaselleProspetti(qint32 key)
{
    struct Casella
    {
        const char *colonna;
        QStringList tabelle;
    };
    const Casella caselle[] = {
        {"CasellaProspettoST", {columns::STErario, columns::STRegioni}},
        {"CasellaProspettoSV", {columns::SVComuni}},
        {"CasellaProspettoSX", {columns::SX}},
        {"CasellaProspettoSY", {columns::SY}},
    };
    try {
        for (const Casella &casella : caselle) {
            bool presente = false;
            for (const QString &tabella : casella.tabelle)
                presente = presente || haRighe(tabella, key);
            db::exec(shell::cnArchivio(),
                     QStringLiteral("UPDATE [%1] SET [").arg(columns::Testa) +
                         QLatin1String(casella.colonna) +
                         QStringLiteral("] = ? WHERE [Key770] = ?"),
                     {presente ? QStringLiteral("1") : QStringLiteral("0"), key});
        }
        // This function opens no transaction, so an exception stops the remaining boxes without
        // undoing those already written.
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace checks

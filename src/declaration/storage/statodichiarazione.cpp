#include "declaration/storage/statodichiarazione.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/values.h"
#include "declaration/storage/lookups.h"

#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace declaration::checks {
namespace {

bool haRighe(const core::Archivio &archivio, const QString &tabella, qint32 key)
{
    return core::scalar(archivio,
                        QStringLiteral("SELECT [Key770] FROM [") + tabella +
                            QStringLiteral("] WHERE [Key770] = ?"),
                        {key})
        .isValid();
}

} // namespace

namespace {

// Whether one of the dates `colonne` of the declaration's supply (2 processing, 3 sending) is a
// date; the supply is read once.
bool dataFornitura(const core::Archivio &archivio, qint32 key, std::initializer_list<int> colonne)
{
    QStringList stato(4);
    return declaration::leggiStatoTelematico(archivio, key, stato) &&
           std::any_of(colonne.begin(), colonne.end(),
                       [&](int colonna) { return core::values::isDate(stato.value(colonna)); });
}

} // namespace

const QString testoGiaElaborato = QStringLiteral("Impossibile cancellare un 770 già elaborato!");

bool nonElaborato(const core::Archivio &archivio, qint32 key)
{
    return !dataFornitura(archivio, key, {2});
}

bool nonInviato(const core::Archivio &archivio, qint32 key)
{
    return !dataFornitura(archivio, key, {3});
}

bool nonElaboratoNeInviato(const core::Archivio &archivio, qint32 key)
{
    return !dataFornitura(archivio, key, {2, 3});
}

bool giaInTelematico(const core::Archivio &archivio, qint32 key)
{
    return declaration::inTelematico(archivio, key);
}

bool esisteSX(const core::Archivio &archivio, qint32 key)
{
    return haRighe(archivio, core::columns::SX, key);
}

int impegnoTrasmDi(const QVariant &impegno)
{
    // Not given (no row, Null, empty, blank, not a number) reads as 0, which the caller refuses
    // as a commitment not given, rather than failing the whole supply run.
    return core::values::cInt(core::values::Val(core::db::text(impegno)));
}

bool correttivaIntegrativaDi(const QVariant &correttiva, const QVariant &integrativa,
                             std::array<int, 2> &flags)
{
    flags = {core::values::cInt(core::db::number(correttiva)),
             core::values::cInt(core::db::number(integrativa))};
    return flags[0] != 0 || flags[1] != 0;
}

int leggiNumeroInvio(const core::Archivio &archivio, qint32 key)
{
    const QVariant numero = core::scalar(
        archivio,
        QStringLiteral("SELECT [NumInvio] FROM [%1] WHERE [Key770] = ?").arg(core::columns::Testa),
        {key});
    return numero.isValid() ? core::values::cInt(core::db::number(numero)) : -1;
}

bool aggiornaCaselleProspetti(core::Archivio &archivio, qint32 key)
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
    // Each box is its own write, kept when a later one fails. The boxes are set again at every
    // opening of the front page, mostly to what they hold: only a box that changed is told.
    bool cambiata = false;
    const auto annuncia = [&] {
        if (cambiata)
            archivio.annuncia({core::columns::Testa});
    };
    try {
        for (const Casella &casella : caselle) {
            bool presente = false;
            for (const QString &tabella : casella.tabelle)
                presente = presente || haRighe(archivio, tabella, key);
            const QString valore = presente ? QStringLiteral("1") : QStringLiteral("0");
            const QString colonna = QLatin1String(casella.colonna);
            cambiata = core::exec(archivio,
                                  QStringLiteral("UPDATE [%1] SET [%2] = ? WHERE [Key770] = ? AND "
                                                 "[%2] IS NOT ?")
                                      .arg(core::columns::Testa, colonna),
                                  {valore, key, valore})
                               .numRowsAffected() > 0 ||
                       cambiata;
        }
        annuncia();
        return true;
    } catch (const std::exception &error) {
        annuncia();
        core::errors::registraFallimento(
            core::errors::lcDati(), QStringLiteral("prospetto marks of the front page"), error);
        return false;
    }
}

} // namespace declaration::checks

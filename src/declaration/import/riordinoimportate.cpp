#include "declaration/import/importazione.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/riparazione.h"
#include "declaration/sx/calcolosx.h"
#include "declaration/storage/moduli.h"
#include "declaration/storage/sequenze.h"

#include <QSqlRecord>

namespace declaration::supply {

namespace {

// The SX rows of the declarations of `json`, cell by cell: which of them the SX computation
// changes. A number is kept as a number, whether the file stored it as a whole one or not.
QHash<qint32, QVariantList> righeSX(const core::Archivio &archivio, const QString &json)
{
    QHash<qint32, QVariantList> righe;
    core::db::Reader q = core::exec(archivio,
                                    QStringLiteral("SELECT * FROM [%1] WHERE [Key770] IN (SELECT "
                                                   "value FROM json_each(?)) ORDER BY [Key770], "
                                                   "[Modulo]")
                                        .arg(core::columns::SX),
                                    {json});
    const QSqlRecord record = q.record();
    const int chiave = record.indexOf(QStringLiteral("Key770"));
    while (q.next()) {
        QVariantList &riga = righe[q.value(chiave).toInt()];
        for (int i = 0; i < record.count(); ++i) {
            const QVariant valore = q.value(i);
            const bool numero = valore.typeId() == QMetaType::Double ||
                                valore.typeId() == QMetaType::LongLong ||
                                valore.typeId() == QMetaType::Int;
            riga << (numero ? QVariant(valore.toDouble()) : valore);
        }
    }
    return righe;
}

} // namespace

qint32 riordinaDopoImportazione(core::Archivio &archivio, const Domande &domande,
                                const EsitoImportazione &importazione, SceltaSX scelta)
{
    const QList<qint32> &chiavi = importazione.chiavi;
    if (chiavi.isEmpty())
        return 0;
    const QString json = core::db::jsonArray(chiavi);
    const QStringList &dichiarazione = core::columns::declarationTables();
    // The stored declarations' rows, leaving out those that the import wrote after its marks,
    // which hold no Null; of the other tables, the rows added since the import began.
    QHash<QString, core::RigheDaRiparare> prima;
    for (auto segno = importazione.segni.cbegin(); segno != importazione.segni.cend(); ++segno)
        if (!dichiarazione.contains(segno.key(), Qt::CaseInsensitive))
            prima.insert(segno.key(), {std::nullopt, segno.value(), QString(), std::nullopt});
    for (const QString &tabella : dichiarazione) {
        const auto segno = importazione.righePrima.constFind(tabella);
        // The SX credit of the previous year adds rows, holding Nulls, to declarations of any
        // fiscal code: those too.
        const auto aggiunte = tabella == core::columns::SX ? importazione.segni.constFind(tabella)
                                                           : importazione.segni.cend();
        prima.insert(
            tabella,
            {segno == importazione.righePrima.cend() ? std::nullopt : std::optional<qint64>(*segno),
             std::nullopt, json,
             aggiunte == importazione.segni.cend() ? std::nullopt
                                                   : std::optional<qint64>(*aggiunte)});
    }
    // The tidy reads amounts that only the repair makes numbers of: a repair that fails stops it
    // (thrown to the caller, which tells it).
    core::ripristinaParti(archivio, prima);
    for (int quadro = core::columns::ProspettoSTErario; quadro <= core::columns::ProspettoSY;
         ++quadro)
        declaration::checks::eliminaModuliVuoti(archivio, quadro, chiavi, nullptr);
    // The SX questions are all asked first, with nothing of the archive locked, and what they
    // decide is written together afterwards.
    const QHash<qint32, QVariantList> sxPrima = righeSX(archivio, json);
    if (scelta == SceltaSX::ComeNelFile) {
        declaration::sx::LetturaSX letta;
        const declaration::sx::RisposteSX risposte =
            declaration::sx::risposteComeInArchivio(archivio, chiavi, letta);
        declaration::sx::scriviSX(archivio, risposte, letta);
    } else {
        declaration::sx::calcolaSX(archivio, chiavi, domande);
    }
    const QHash<qint32, QVariantList> sxDopo = righeSX(archivio, json);
    qint32 sxCambiate = 0;
    for (auto riga = sxDopo.cbegin(); riga != sxDopo.cend(); ++riga)
        sxCambiate += sxPrima.value(riga.key()) != riga.value() ? 1 : 0;
    // A declaration whose lines the import wrote in the rebuild's order is left out: the rebuild
    // would read it and write nothing.
    const QList<qint32> &daRicostruire = importazione.chiaviDaRicostruire;
    if (!daRicostruire.isEmpty())
        declaration::checks::compattaQuadri(archivio, daRicostruire, domande);
    // Only the purge, the SX computation and the rebuild wrote since, into these tables: the
    // rebuild only the lines of the declarations it was given.
    QHash<QString, core::RigheDaRiparare> dopo;
    const QString ricostruite = core::db::jsonArray(daRicostruire);
    for (const QString &tabella :
         {core::columns::STErario, core::columns::STRegioni, core::columns::SVComuni})
        if (!daRicostruire.isEmpty())
            dopo.insert(tabella, {std::nullopt, std::nullopt, ricostruite, std::nullopt});
    dopo.insert(core::columns::SX, {std::nullopt, std::nullopt, json, std::nullopt});
    core::ripristinaParti(archivio, dopo);
    return sxCambiate;
}

} // namespace declaration::supply

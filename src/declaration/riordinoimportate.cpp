#include "declaration/riordinoimportate_p.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/db.h"
#include "core/riparazione.h"
#include "declaration/calcolosx.h"
#include "declaration/importazione.h"
#include "declaration/moduli.h"
#include "declaration/sequenze.h"

#include <QSqlRecord>
#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace declaration::supply {

namespace {

// The lines of a module row as the rebuild would leave them, when it would move them and change
// nothing in them: each a payment with its period in six digits, or empty. True when the row is
// then as the rebuild leaves it, which then writes nothing.
bool ordinaLineeModulo(const LineeModulo &linee, QVariantList &valori)
{
    if (!linee.ordinabili)
        return false;
    for (const int altra : linee.altre)
        if (!valori.at(altra).isNull())
            return false;
    struct Pagamento
    {
        std::array<char, 6> chiave; // yyyymm
        double ritenuta;
        qsizetype linea;
    };
    QVarLengthArray<Pagamento, 12> pagamenti;
    bool inOrdine = true;
    bool vuota = false;
    for (qsizetype l = 0; l < linee.posizioni.size(); ++l) {
        const QList<int> &posizioni = linee.posizioni.at(l);
        const QVariant &periodo = valori.at(posizioni.at(0));
        if (periodo.isNull()) {
            for (const int posizione : posizioni)
                if (!valori.at(posizione).isNull())
                    return false;
            // The purge before the rebuild drops a module without a first period, whole.
            if (l == 0)
                return false;
            vuota = true;
            continue;
        }
        if (periodo.typeId() != QMetaType::QString)
            return false;
        const QString testo = periodo.toString();
        if (testo.size() != 6 || !core::values::digitsValue(testo) ||
            testo == QLatin1String("000000"))
            return false;
        for (const int posizione : posizioni) {
            const QVariant &cella = valori.at(posizione);
            // Far from the amounts where adding them up in another order could round otherwise.
            if ((cella.typeId() == QMetaType::Double || cella.typeId() == QMetaType::LongLong) &&
                std::fabs(cella.toDouble()) >= 1e9)
                return false;
        }
        const QVariant &ritenuta = valori.at(posizioni.at(1));
        if (!ritenuta.isNull() && ritenuta.typeId() != QMetaType::Double &&
            ritenuta.typeId() != QMetaType::LongLong)
            return false;
        const Pagamento pagamento{core::values::yyyymm(testo.utf16()), ritenuta.toDouble(), l};
        if (!pagamenti.isEmpty()) {
            const Pagamento &prima = pagamenti.back();
            inOrdine =
                inOrdine &&
                (prima.chiave < pagamento.chiave ||
                 (prima.chiave == pagamento.chiave && !(pagamento.ritenuta < prima.ritenuta)));
        }
        inOrdine = inOrdine && !vuota;
        pagamenti.append(pagamento);
    }
    if (inOrdine)
        return true;
    // In the rebuild's order, ties as read, from the first line on.
    std::stable_sort(pagamenti.begin(), pagamenti.end(), [](const auto &a, const auto &b) {
        if (a.chiave != b.chiave)
            return a.chiave < b.chiave;
        return a.ritenuta < b.ritenuta;
    });
    QList<QVariantList> celle;
    for (const Pagamento &pagamento : pagamenti) {
        QVariantList linea;
        for (const int posizione : linee.posizioni.at(pagamento.linea))
            linea << valori.at(posizione);
        celle << linea;
    }
    for (qsizetype l = 0; l < linee.posizioni.size(); ++l)
        for (qsizetype i = 0; i < linee.posizioni.at(l).size(); ++i)
            valori[linee.posizioni.at(l).at(i)] = l < celle.size() ? celle.at(l).at(i) : QVariant();
    return true;
}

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

void RiordinoModuli::numeraDaUno(std::vector<RigaModulo> &moduli)
{
    for (const QString &tabella : {core::columns::STErario, core::columns::STRegioni,
                                   core::columns::SVComuni, core::columns::SY}) {
        const int posizione = m_tabelle.colonne(tabella).posizione(QStringLiteral("Modulo"));
        std::vector<RigaModulo *> righe;
        for (RigaModulo &riga : moduli)
            if (riga.tabella == tabella)
                righe.push_back(&riga);
        if (posizione < 0 || righe.empty())
            continue;
        std::sort(righe.begin(), righe.end(),
                  [](const RigaModulo *a, const RigaModulo *b) { return a->modulo < b->modulo; });
        int numero = 0;
        for (RigaModulo *riga : righe) {
            riga->modulo = ++numero;
            riga->valori[posizione] = numero;
        }
    }
}

bool RiordinoModuli::ordinaLinee(std::vector<RigaModulo> &moduli)
{
    bool inOrdine = true;
    static const std::pair<int, QString> tabelle[] = {
        {core::columns::ProspettoSTErario, core::columns::STErario},
        {core::columns::ProspettoSTRegioni, core::columns::STRegioni},
        {core::columns::ProspettoSV, core::columns::SVComuni}};
    for (const auto &[prospetto, tabella] : tabelle) {
        RigaModulo *sola = nullptr;
        int righe = 0;
        for (RigaModulo &riga : moduli)
            if (riga.tabella == tabella) {
                sola = &riga;
                ++righe;
            }
        // With more modules the SX computation, which runs before the rebuild, adds up each
        // line over the modules: lines that change module would change its result.
        if (righe == 1)
            inOrdine =
                ordinaLineeModulo(m_tabelle.colonne(tabella).linee(prospetto), sola->valori) && inOrdine;
        else if (righe > 1)
            inOrdine = false;
    }
    return inOrdine;
}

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

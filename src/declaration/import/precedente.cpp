#include "declaration/import/precedente.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/values.h"
#include "declaration/sx/annoprecedente.h"
#include "declaration/common/scritturaannidata.h"
#include "declaration/storage/tabellafornitori.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <array>
#include <limits>

namespace declaration::supply {
namespace {

// The widths of [CodFiscIncaricato] TEXT(16) and [FirmaIncaricato] TEXT(50) in 770forn.
constexpr int kLarghezzaCodFisc = 16;
constexpr int kLarghezzaFirma = 50;

// The previous archive, open read-only for as long as the object lives, and checked as this
// year's is at start: a damaged file, or a view or trigger the program does not ship (a view may
// stand for a table and hold the reader for ever), is refused, by name.
class ArchivioSolaLettura
{
public:
    explicit ArchivioSolaLettura(const QString &percorso)
    {
        m_connessione.open(percorso, {}, true);
        core::schema::verificaArchivio(m_connessione);
    }

    const core::db::Connection &db() const { return m_connessione; }

private:
    core::db::Connection m_connessione;
};

// Reads what `leggi` takes from last year's archive, whole, and closes it again before anything
// of this year's archive is locked. False, after the warning that names the archive and why,
// when it cannot be used.
template <typename Lettura>
bool leggiPrecedente(const QString &percorso, const Domande &domande, Lettura &&leggi)
{
    try {
        ArchivioSolaLettura precedente(percorso.trimmed());
        leggi(precedente.db());
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("reading last year's archive"), error);
        domande.avvisa(QStringLiteral("Archivio anno precedente (") + percorso.trimmed() +
                           QStringLiteral(") non utilizzabile: ") +
                           core::errors::descriptionOf(error),
                       platform::vbExclamation);
        return false;
    }
    return true;
}

// A text that fits the column of this year's archive that takes it (TEXT(n)).
bool entraInColonna(const QString &testo, int larghezza)
{
    return testo.size() <= larghezza;
}

// After a failure the rows written before it stay: what was written is committed on the way
// out, and the failure that stopped the loop is the one reported.
void conservaScritto(ScritturaAnnidata &scrittura) noexcept
{
    try {
        scrittura.commit();
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("keeping the rows of last year"), error);
    }
}

// The fiscal code as SQLite's NOCASE compares it: ASCII letters folded, nothing else.
QString maiuscoloAscii(const QString &testo)
{
    QString risultato = testo;
    for (QChar &c : risultato)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return risultato;
}

double centesimiPari(double valore)
{
    return double(core::values::roundHalfEven(valore * 100.0)) / 100.0;
}

} // namespace

bool esistePercorso(const QString &percorso)
{
    const QString p = percorso.trimmed();
    return !p.isEmpty() && QFileInfo::exists(p);
}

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
    // Last year's intermediaries, one per fiscal code (a later row's signature wins, as when
    // each row was written in turn), read whole before this year's archive is locked.
    struct Precedente
    {
        QString cf;
        QVariant firma;
    };
    QList<Precedente> precedenti;
    qsizetype scartati = 0;
    const bool letto = leggiPrecedente(percorso, domande, [&](const core::db::Connection &db) {
        QHash<QString, qsizetype> posizione;
        core::db::Reader righe = core::db::exec(
            db, QStringLiteral("SELECT [CodFisc], [NomeFor], [CognFor] FROM [%1] WHERE [IdeForn] "
                               "> 0 ORDER BY [IdeForn]")
                    .arg(core::columns::Forn));
        while (righe.next()) {
            const QString cf = core::db::text(righe.value(0)).trimmed();
            // Without a fiscal code there is nothing to match it by; one longer than the
            // column is no fiscal code.
            if (cf.isEmpty())
                continue;
            if (!entraInColonna(cf, kLarghezzaCodFisc)) {
                ++scartati;
                continue;
            }
            QVariant firma;
            if (!righe.value(1).isNull() && !righe.value(2).isNull())
                firma = core::db::text(righe.value(1)) + QLatin1Char(' ') +
                        core::db::text(righe.value(2));
            if (!firma.isNull() && !entraInColonna(firma.toString(), kLarghezzaFirma)) {
                ++scartati;
                firma = QVariant();
            }
            const auto trovato = posizione.constFind(cf);
            if (trovato == posizione.cend()) {
                posizione.insert(cf, precedenti.size());
                precedenti.append({cf, firma});
            } else if (!firma.isNull()) {
                precedenti[*trovato].firma = firma;
            }
        }
    });
    if (!letto)
        return false;
    if (scartati > 0)
        core::errors::registraFallimento(
            core::errors::lcDati(), QStringLiteral("importaFornitoriPrecedenti"),
            QStringLiteral("%1 values of last year's intermediaries do not fit their columns")
                .arg(scartati));
    try {
        const core::db::Connection &cn = core::connection(archivio);
        // The intermediaries are matched, and new ones numbered, under the write lock.
        ScritturaAnnidata scrittura(archivio, {core::columns::Forn},
                                    QStringLiteral("fornitori_precedenti"));
        // Committed also when the loop stops early: the rows written before a failure stay.
        auto conserva = qScopeGuard([&scrittura] { conservaScritto(scrittura); });
        QHash<QString, QVariant> esistenti;
        core::db::Reader attuali = core::db::exec(
            cn, QStringLiteral("SELECT trim([CodFiscIncaricato]), [IdeForn] FROM [%1] ORDER BY "
                               "[IdeForn] DESC")
                    .arg(core::columns::Forn));
        while (attuali.next()) // descending: the lowest key of a fiscal code is the one kept
            esistenti.insert(core::db::text(attuali.value(0)), attuali.value(1));
        attuali.finish();
        qint64 nuovo = declaration::tabellaFornitori::nuovoIdeForn(archivio);
        for (const Precedente &p : precedenti) {
            const QVariant esistente = esistenti.value(p.cf);
            if (esistente.isValid()) {
                // A tax-assistance centre stays one.
                core::db::exec(cn,
                               QStringLiteral("UPDATE [%1] SET [TipForn] = CASE WHEN upper(trim("
                                              "[TipForn])) = 'C' THEN [TipForn] ELSE 'P' END, "
                                              "[FirmaIncaricato] = coalesce(?, [FirmaIncaricato]) "
                                              "WHERE [IdeForn] = ?")
                                   .arg(core::columns::Forn),
                               {p.firma, esistente});
                continue;
            }
            // The key is a 32-bit number wherever it is read.
            if (nuovo > std::numeric_limits<qint32>::max())
                throw core::errors::AppError(core::errors::Overflow,
                                             core::errors::descriptionOf(core::errors::Overflow));
            core::db::exec(cn,
                           QStringLiteral("INSERT INTO [%1] ([IdeForn], [TipForn], "
                                          "[CodFiscIncaricato], [FirmaIncaricato]) "
                                          "VALUES (?, 'P', ?, ?)")
                               .arg(core::columns::Forn),
                           {nuovo, p.cf, p.firma});
            esistenti.insert(p.cf, nuovo);
            ++nuovo;
        }
        conserva.dismiss();
        scrittura.commit();
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(),
                                         QStringLiteral("importaFornitoriPrecedenti"), error);
        return false;
    }
    return scartati == 0;
}

bool importaCreditoSX(core::Archivio &archivio, const QString &percorso, const Domande &domande)
{
    static const std::array<const char *, 7> importi{"SX004006", "SX005006", "SX006006", "SX007006",
                                                     "SX008006", "SX009006", "SX010006"};
    // Otherwise each declaration's own credit would come back into it, once more at every run.
    if (declaration::sx::rifiutaArchivioInUso(archivio, percorso, domande))
        return false;
    // Each of last year's declarants with the amounts of its first SX module, read whole in one
    // pass before this year's archive is locked.
    struct Credito
    {
        QString cf;
        QVariantList importi;
    };
    QList<Credito> crediti;
    const bool letto = leggiPrecedente(percorso, domande, [&](const core::db::Connection &db) {
        QStringList colonne;
        for (const char *c : importi)
            colonne << QStringLiteral("s.[%1]").arg(QLatin1String(c));
        core::db::Reader righe = core::db::exec(
            db,
            QStringLiteral("SELECT t.[CodFiscDichiarante], %1 FROM [%2] t JOIN (SELECT *, "
                           "row_number() OVER (PARTITION BY [Key770] ORDER BY [Modulo]) AS "
                           "[Primo] FROM [%3]) s ON s.[Key770] = t.[Key770] AND s.[Primo] = 1 "
                           "WHERE t.[Key770] > 0 ORDER BY t.[Key770]")
                .arg(colonne.join(QStringLiteral(", ")), core::columns::Testa, core::columns::SX));
        while (righe.next()) {
            Credito c{core::db::text(righe.value(0)), {}};
            for (int i = 0; i < int(importi.size()); ++i)
                c.importi << righe.value(i + 1);
            crediti.append(std::move(c));
        }
    });
    if (!letto)
        return false;
    try {
        const core::db::Connection &cn = core::connection(archivio);
        // Whether the declaration has an SX module is read under the write lock that adds one.
        ScritturaAnnidata scrittura(archivio, {core::columns::SX},
                                    QStringLiteral("credito_precedente"));
        auto conserva = qScopeGuard([&scrittura] { conservaScritto(scrittura); });
        // This year's declarants (the lowest key of a fiscal code, matched without regard to
        // case) and their first SX module, each read once.
        QHash<QString, qint32> chiavi;
        core::db::Reader testate = core::db::exec(
            cn, QStringLiteral("SELECT [CodFiscDichiarante], [Key770] FROM [%1] ORDER BY [Key770] "
                               "DESC")
                    .arg(core::columns::Testa));
        while (testate.next())
            chiavi.insert(maiuscoloAscii(core::db::text(testate.value(0))),
                          core::values::cLng(core::db::number(testate.value(1))));
        testate.finish();
        QHash<qint32, QVariant> primoModulo;
        core::db::Reader moduli = core::db::exec(
            cn, QStringLiteral("SELECT [Key770], [Modulo] FROM [%1] ORDER BY [Key770], [Modulo] "
                               "DESC")
                    .arg(core::columns::SX));
        while (moduli.next())
            primoModulo.insert(core::values::cLng(core::db::number(moduli.value(0))),
                               moduli.value(1));
        moduli.finish();
        for (const Credito &c : crediti) {
            const qint32 chiave = chiavi.value(maiuscoloAscii(c.cf), 0);
            if (chiave == 0)
                continue;
            double somma = 0;
            for (const QVariant &importo : c.importi) {
                if (importo.isNull())
                    throw core::errors::AppError(core::errors::InvalidUseOfNull,
                                                 QStringLiteral("Uso non valido di Null"));
                somma += centesimiPari(importo.toDouble());
            }
            if (somma == 0)
                continue;
            const double credito = centesimiPari(c.importi.constFirst().toDouble());
            const QVariant modulo = primoModulo.value(chiave);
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
            primoModulo.insert(chiave, 1);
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

#include "declaration/storage/sequenze.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/riparazione.h"
#include "core/statements_sql.h"
#include "core/values.h"
#include "declaration/checks/controlloperiodi.h"
#include "declaration/common/scritturaannidata.h"

#include <QHash>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace declaration::checks {
namespace {

struct Sequenza
{
    int prospetto;
    const char *nome; // the procedure's name, which its failure message begins with
};

const Sequenza sequenzaErario{core::columns::ProspettoSTErario, "compattaST770"};
const Sequenza sequenzaRegioni{core::columns::ProspettoSTRegioni, "compattaSTRegioni770"};
const Sequenza sequenzaComuni{core::columns::ProspettoSV, "compattaSV770"};

core::errors::AppError nullNonValido()
{
    return core::errors::AppError(core::errors::InvalidUseOfNull,
                                  QStringLiteral("Utilizzo non valido di Null"));
}

bool cellaPiena(const QVariant &value)
{
    if (value.isNull())
        return false;
    if (value.typeId() == QMetaType::QString) {
        const QString testo = value.toString(); // shared, not copied
        return !QStringView(testo).trimmed().isEmpty();
    }
    return value.toDouble() != 0;
}

// A period's value as Val reads it; plain digits, the usual case, without Val's general parse.
double valorePeriodo(const QString &periodo)
{
    const std::optional<qint64> cifre = core::values::digitsValue(periodo);
    return cifre ? double(*cifre) : core::values::Val(periodo);
}

// One payment line on its way to its new place, with what it brings from its module row.
struct Linea
{
    QVariantList celle; // the line's columns, 001 first
    bool conPeriodo = false;
    QString chiavePeriodo; // yyyymm
    double ritenuta = 0;
    QVariantList testata;
    QVariant creaz;
    QVariant dataVariaz;
};

// The rebuild of one table, with its statements prepared once for any number of declarations.
class Ricostruzione
{
public:
    Ricostruzione(core::Archivio &archivio, int prospetto)
        : m_archivio(archivio)
        , m_tabella(core::columns::declarationTable(prospetto))
        , m_testata(core::columns::headerCells(prospetto))
        , m_colonne(core::columns::storedLineColumns(prospetto))
        , m_prima(core::columns::firstLine(prospetto))
        , m_ultima(core::columns::lastLine(prospetto))
    {
        // The columns a line must not hold Null in once it has a period: those the editors keep,
        // but the period itself and the region code, which travel as they are.
        const QList<int> editate = core::columns::editedLineColumns(prospetto);
        for (int i = 0; i < m_colonne.size(); ++i)
            if (m_colonne.at(i) != 1 && m_colonne.at(i) != 13 && editate.contains(m_colonne.at(i)))
                m_obbligatorie << i;

        QStringList celle{"Modulo", "Creaz", "dataVariaz"};
        celle << m_testata;
        for (int line = m_prima; line <= m_ultima; ++line)
            for (int column : std::as_const(m_colonne))
                celle << core::columns::cell(core::columns::letters(prospetto), line, column);
        QStringList elenco;
        for (const QString &cella : std::as_const(celle))
            elenco << '[' + cella + ']';
        // A padding cell may hold what the Null repair made of its Null: the same empty cell.
        QHash<QString, QString> tipi;
        core::db::Reader info = core::exec(
            archivio, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {m_tabella});
        while (info.next())
            tipi.insert(info.value(0).toString(), info.value(1).toString());
        m_riparati = QList<QVariant>(1 + 3 + m_testata.size()); // key, module, audit, header
        for (qsizetype i = 3 + m_testata.size(); i < celle.size(); ++i)
            m_riparati << core::valoreRipristinato(tipi.value(celle.at(i))).value_or(QVariant());
        for (const QVariant &riparato : std::as_const(m_riparati))
            m_vuote << (!riparato.isValid()                       ? Vuota::Nulla
                        : riparato.typeId() == QMetaType::QString ? Vuota::Spazio
                                                                  : Vuota::Zero);
        const QString lettura = QStringLiteral("SELECT [Key770], ") + elenco.join(", ") +
                                QStringLiteral(" FROM [") + m_tabella +
                                QStringLiteral("] WHERE [Key770] ");
        const QString ordine = QStringLiteral(" ORDER BY [Key770], [Modulo]");
        m_sqlLettura = lettura + QStringLiteral("BETWEEN ? AND ?") + ordine;
        m_sqlLetturaChiavi =
            lettura + QStringLiteral("IN (SELECT value FROM json_each(?))") + ordine;
        m_sqlCancellazione =
            QStringLiteral("DELETE FROM [") + m_tabella + QStringLiteral("] WHERE [Key770] = ?");
        m_sqlScrittura = core::db::insertSql(m_tabella, QStringList{"Key770"} + celle);
    }

    // The rows of the declarations whose keys run from `da` to `a`, by key; each row as it is
    // written: the key, the module, the audit, the header and the line cells.
    QHash<qint32, QList<QVariantList>> leggi(qint32 da, qint32 a)
    {
        QHash<qint32, QList<QVariantList>> righe;
        // Straight from SQLite: every cell of the prospetto is read to tell whether it is in order.
        core::db::Reader lettura = m_istruzioni.bind(m_sqlLettura, {da, a});
        const int celle = int(m_riparati.size());
        while (lettura.next()) {
            QVariantList letta;
            letta.reserve(celle);
            for (int i = 0; i < celle; ++i)
                letta << lettura.value(i);
            // Only what "[Key770] = key" finds belongs to the declaration `key`.
            const qint64 key = letta.at(0).toLongLong();
            if (letta.at(0).toDouble() == double(key))
                righe[qint32(key)] << letta;
        }
        return righe;
    }

    // The keys of `chiavi` (ascending) whose declarations the rebuild would leave as they are, told
    // from the values as SQLite holds them, without making a value of any cell: modules numbered
    // from 1, all full but the last, their lines in order of six-digit period and withheld amount,
    // the rest of the last module empty as the Null repair leaves it, the audit date as the rebuild
    // carries it. Any other declaration (a line without a period, a value of another type, a
    // Null that the rebuild refuses) is left out, for the rebuild itself to read and judge.
    QSet<qint32> inOrdine(const QList<qint32> &chiavi)
    {
        QSet<qint32> inOrdine;
        if (chiavi.isEmpty())
            return inOrdine;
        // Keys that follow one another are one range; keys far apart (an import's among the
        // archive's) are looked up each, not read with every row between them.
        const bool contigue = qint64(chiavi.last()) - chiavi.first() + 1 == chiavi.size();
        core::db::Reader lettura =
            contigue ? m_istruzioni.bind(m_sqlLettura, {chiavi.first(), chiavi.last()})
                     : m_istruzioni.bind(m_sqlLetturaChiavi, {core::db::jsonArray(chiavi)});
        std::optional<qint32> key;
        Ordine ordine;
        // Each row is read whole in one call: nearly every cell of it is judged.
        std::vector<core::db::StoredValue> riga(m_riparati.size());
        while (lettura.next()) {
            lettura.stored(0, int(riga.size()), riga.data());
            if (riga[0].type != SQLITE_INTEGER)
                return {}; // a key that "[Key770] = key" may find in another form
            const qint64 letta = riga[0].integer;
            if (letta != key) {
                if (key && ordine.buono && ordine.moduli > 0)
                    inOrdine.insert(*key);
                key = qint32(letta);
                ordine = Ordine();
            }
            if (ordine.buono)
                ordine.buono = rigaInOrdine(riga.data(), ordine);
        }
        if (key && ordine.buono && ordine.moduli > 0)
            inOrdine.insert(*key);
        return inOrdine;
    }

    // A declaration already in order is left as it is: no row of it is written, and no write lock
    // is taken. Its empty lines may hold what the Null repair, which follows every pass, makes of
    // the Nulls that a rebuild would write there. One that is not is read again inside the unit
    // of work that replaces its rows when another workstation saved since, so that what it saved
    // is neither lost nor overwritten; inside a caller's transaction (the pass over every
    // declaration), which holds the lock, what was read holds.
    void ricostruisci(qint32 key)
    {
        std::optional<VersioneArchivio> letta;
        if (!m_archivio.inTransazione())
            letta = versioneArchivio(m_archivio);
        QList<QVariantList> lette = leggi(key, key).value(key);
        QList<QVariantList> righe = righeInOrdine(key, lette);
        if (stesseRighe(righe, lette))
            return;
        ScritturaAnnidata sostituzione(m_archivio, {m_tabella},
                                       QStringLiteral("compatta_dichiarazione"));
        if (letta && versioneArchivio(m_archivio) != *letta) {
            lette = leggi(key, key).value(key);
            righe = righeInOrdine(key, lette);
            if (stesseRighe(righe, lette))
                return;
        }

        m_istruzioni.execWrite(m_sqlCancellazione, {key});
        for (const QVariantList &riga : std::as_const(righe))
            m_istruzioni.execWrite(m_sqlScrittura, riga);
        sostituzione.commit();
    }

private:
    // The declaration's rows as the rebuild writes them, from its rows `lette`.
    QList<QVariantList> righeInOrdine(qint32 key, const QList<QVariantList> &lette)
    {
        QString dataNotata; // set once, from the first row saved by hand with a period
        const QList<Linea> linee = lineeDi(lette, dataNotata);

        QList<QVariantList> righe;
        const int perModulo = m_ultima - m_prima + 1;
        for (qsizetype inizio = 0; inizio < linee.size(); inizio += perModulo) {
            // The module takes its header cells and audit from the row of its first line.
            const Linea &prima = linee.at(inizio);
            QVariantList riga{key, int(inizio / perModulo) + 1, prima.creaz,
                              dataNotata.isEmpty() ? QVariant() : prima.dataVariaz};
            riga << prima.testata;
            for (int posto = 0; posto < perModulo; ++posto) {
                if (inizio + posto < linee.size())
                    riga << linee.at(inizio + posto).celle;
                else
                    for (int i = 0; i < m_colonne.size(); ++i)
                        riga << QVariant();
            }
            righe << riga;
        }
        return righe;
    }

    // What the Null repair makes of a Null in a column: nothing, one blank, or 0.
    enum class Vuota : char { Nulla, Spazio, Zero };

    // How far inOrdine() has gone through one declaration's rows.
    struct Ordine
    {
        bool buono = true;
        int moduli = 0;
        bool chiuso = false;     // a module that is not full was read: no other may follow
        bool dataNotata = false; // a module saved by hand with its audit date was read
        bool conLinee = false;
        std::array<char, 6> periodo{}; // yyyymm of the last line
        double ritenuta = 0;
    };

    // A cell holding what the rebuild writes in a line it leaves empty, after the Null repair.
    bool cellaVuota(const core::db::StoredValue &cella, int posizione) const
    {
        switch (cella.type) {
        case SQLITE_NULL:
            return true;
        case SQLITE_TEXT:
            return m_vuote.at(posizione) == Vuota::Spazio && cella.text == QByteArrayView(" ");
        case SQLITE_INTEGER:
            return m_vuote.at(posizione) == Vuota::Zero && cella.integer == 0;
        case SQLITE_FLOAT:
            return m_vuote.at(posizione) == Vuota::Zero && cella.real == 0;
        default:
            return false;
        }
    }

    // A number cell as a double, as SQLite converts it.
    static double reale(const core::db::StoredValue &cella)
    {
        return cella.type == SQLITE_INTEGER ? double(cella.integer) : cella.real;
    }

    // One module row of inOrdine(), the next of the declaration in order of module: its cells
    // as `riga` holds them.
    bool rigaInOrdine(const core::db::StoredValue *riga, Ordine &ordine) const
    {
        if (ordine.chiuso || riga[1].type != SQLITE_INTEGER ||
            riga[1].integer != ordine.moduli + 1 || riga[2].type == SQLITE_NULL)
            return false;
        const bool aMano = riga[2].type == SQLITE_TEXT && riga[2].text == QByteArrayView("M");
        // The rebuild carries a module's audit date from the first one saved by hand on.
        switch (riga[3].type) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
        case SQLITE_TEXT:
            if (riga[3].type == SQLITE_TEXT && riga[3].text.isEmpty())
                return false;
            ordine.dataNotata = ordine.dataNotata || aMano;
            if (!ordine.dataNotata)
                return false;
            break;
        default:
            return false;
        }
        const int primaCella = 4 + int(m_testata.size());
        const int perLinea = int(m_colonne.size());
        int linee = 0;
        bool vuota = false;
        for (int linea = 0; linea <= m_ultima - m_prima; ++linea) {
            const int base = primaCella + linea * perLinea;
            const QByteArrayView periodo = riga[base].text;
            const bool conPeriodo = riga[base].type == SQLITE_TEXT && periodo.size() == 6 &&
                                    core::values::digitsOnly(periodo) &&
                                    periodo != QByteArrayView("000000");
            if (!conPeriodo) {
                for (int i = 0; i < perLinea; ++i)
                    if (!cellaVuota(riga[base + i], base + i))
                        return false;
                vuota = true;
                continue;
            }
            if (vuota)
                return false;
            for (int i : std::as_const(m_obbligatorie))
                if (riga[base + i].type == SQLITE_NULL)
                    return false;
            const core::db::StoredValue &cellaRitenuta = riga[base + 1];
            if (cellaRitenuta.type != SQLITE_INTEGER && cellaRitenuta.type != SQLITE_FLOAT)
                return false;
            const double ritenuta = reale(cellaRitenuta);
            const std::array<char, 6> chiave = core::values::yyyymm(periodo.data());
            if (ordine.conLinee && (chiave < ordine.periodo ||
                                    (chiave == ordine.periodo && ritenuta < ordine.ritenuta)))
                return false;
            ordine.conLinee = true;
            ordine.periodo = chiave;
            ordine.ritenuta = ritenuta;
            ++linee;
        }
        if (linee == 0)
            return false;
        ordine.chiuso = linee <= m_ultima - m_prima;
        ++ordine.moduli;
        return true;
    }

    // A stored cell as the rebuild would leave it after the Null repair that follows it.
    bool stessaCella(qsizetype posizione, const QVariant &nuova, const QVariant &letta) const
    {
        const bool nuovaNulla = nuova.isNull();
        const bool lettaNulla = letta.isNull();
        if (nuovaNulla && !lettaNulla) {
            const QVariant &riparata = m_riparati.at(posizione);
            if (riparata.typeId() == QMetaType::QString)
                return letta.typeId() == QMetaType::QString &&
                       letta.toString() == riparata.toString();
            const bool numero = letta.typeId() == QMetaType::LongLong ||
                                letta.typeId() == QMetaType::Int ||
                                letta.typeId() == QMetaType::Double;
            return riparata.isValid() && numero && letta.toDouble() == 0;
        }
        if (nuovaNulla || lettaNulla)
            return nuovaNulla && lettaNulla;
        return nuova == letta;
    }

    bool stesseRighe(const QList<QVariantList> &nuove, const QList<QVariantList> &lette) const
    {
        if (nuove.size() != lette.size())
            return false;
        for (qsizetype r = 0; r < nuove.size(); ++r) {
            const QVariantList &a = nuove.at(r);
            const QVariantList &b = lette.at(r);
            if (a.size() != b.size() || a.size() != m_riparati.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i)
                if (!stessaCella(i, a.at(i), b.at(i)))
                    return false;
        }
        return true;
    }

    // The declaration's lines from its rows, as they will be written back.
    QList<Linea> lineeDi(const QList<QVariantList> &lette, QString &dataNotata)
    {
        QList<Linea> linee;
        const int primaCella = 4 + int(m_testata.size());
        for (const QVariantList &letta : lette) {
            if (letta.at(1).isNull())
                throw nullNonValido();
            const QVariant creaz = letta.at(2);
            const QVariant dataVariaz = letta.at(3);
            const QVariantList testata = letta.mid(4, m_testata.size());

            for (int line = m_prima; line <= m_ultima; ++line) {
                const int base = primaCella + (line - m_prima) * int(m_colonne.size());
                const auto celle = letta.cbegin() + base;
                const QString periodo = core::db::text(*celle);
                const double valore = valorePeriodo(periodo);
                if (valore != 0) {
                    if (creaz.isNull())
                        throw nullNonValido();
                    for (int i : std::as_const(m_obbligatorie))
                        if (celle[i].isNull())
                            throw nullNonValido();
                    if (creaz.toString() == QLatin1String("M") && dataNotata.isEmpty() &&
                        !dataVariaz.isNull())
                        dataNotata = dataVariaz.toString();
                }
                // A line without a period is dropped only when nothing else is in it either:
                // an amount or a date without a period is still a payment.
                if (!(valore > 0) && std::none_of(celle + 1, celle + m_colonne.size(), cellaPiena))
                    continue;
                Linea linea;
                linea.celle = letta.mid(base, m_colonne.size());
                linea.conPeriodo = valore > 0;
                // Six plain digits are already what periodoSeiCifre would make of them.
                const QString seiCifre = periodo.size() == 6 && core::values::digitsValue(periodo)
                                             ? periodo
                                             : periodoSeiCifre(periodo);
                linea.chiavePeriodo = seiCifre.mid(2) + seiCifre.left(2);
                linea.ritenuta = core::db::number(linea.celle.at(1));
                linea.testata = testata;
                linea.creaz = creaz;
                linea.dataVariaz = dataNotata.isEmpty() ? QVariant() : dataVariaz;
                // Every stored line is read once: two lines equal in every column are two
                // payments, and both stay.
                linee << std::move(linea);
            }
        }
        // Ties keep their reading order: two payments of one month and amount stay as typed.
        std::stable_sort(linee.begin(), linee.end(), [](const Linea &a, const Linea &b) {
            if (a.conPeriodo != b.conPeriodo)
                return a.conPeriodo;
            if (a.chiavePeriodo != b.chiavePeriodo)
                return a.chiavePeriodo < b.chiavePeriodo;
            return a.ritenuta < b.ritenuta;
        });
        return linee;
    }

    core::Archivio &m_archivio;
    QString m_tabella;
    QStringList m_testata;
    QList<int> m_colonne;
    QList<int> m_obbligatorie;  // positions in m_colonne
    QList<QVariant> m_riparati; // per position of a row: what the Null repair writes for a Null
    QList<Vuota> m_vuote;       // the same, told by kind
    int m_prima;
    int m_ultima;
    // The pass's statements, each prepared once.
    core::db::Statements m_istruzioni{m_archivio};
    QString m_sqlLettura;
    QString m_sqlLetturaChiavi;
    QString m_sqlCancellazione;
    QString m_sqlScrittura;
};

// Runs one declaration's rebuild; its failure, for the user, into `errore`.
bool ricostruisciNotando(core::Archivio &archivio, const Sequenza &sequenza,
                         Ricostruzione *ricostruzione, qint32 key, QString &errore)
{
    return core::errors::eseguiMostrando(
        [&] {
            if (ricostruzione) {
                ricostruzione->ricostruisci(key);
            } else {
                Ricostruzione propria(archivio, sequenza.prospetto);
                propria.ricostruisci(key);
            }
        },
        [&](const std::exception &error) {
            errore = QStringLiteral("Errore in ") + QLatin1String(sequenza.nome) + ' ' +
                     core::errors::numeroEDescrizione(error, QStringLiteral(" - "));
        });
}

bool compattaDichiarazione(core::Archivio &archivio, const Sequenza &sequenza, qint32 key,
                           bool ripristina, const Domande &domande)
{
    // The rebuild's unit of work has been undone by the time its failure is told.
    QString errore;
    if (!ricostruisciNotando(archivio, sequenza, nullptr, key, errore)) {
        domande.avvisa(errore);
        return false;
    }
    if (ripristina) {
        try {
            core::ripristinaDatabase(archivio);
        } catch (const std::exception &error) {
            domande.avvisa(core::testoRiparazioneFallita(error));
            return false;
        }
    }
    return true;
}

} // namespace

bool compattaST770(core::Archivio &archivio, qint32 key, bool compatta, const Domande &domande)
{
    return compattaDichiarazione(archivio, sequenzaErario, key, compatta, domande);
}

bool compattaSTRegioni770(core::Archivio &archivio, qint32 key, bool compatta,
                          const Domande &domande)
{
    return compattaDichiarazione(archivio, sequenzaRegioni, key, compatta, domande);
}

bool compattaSV770(core::Archivio &archivio, qint32 key, bool compatta, const Domande &domande)
{
    return compattaDichiarazione(archivio, sequenzaComuni, key, compatta, domande);
}

namespace {

// The pass of compattaQuadri, over every declaration or, given `filtro` (a JSON array of keys),
// over only those.
bool compatta(core::Archivio &archivio, const std::optional<QString> &filtro,
              const Domande &domande)
{
    // What failed is told once the pass has ended, never while it holds the archive.
    QStringList errori;
    const auto mostraErrori = [&] {
        for (const QString &errore : std::as_const(errori))
            domande.avvisa(errore);
    };
    // One commit for the whole pass; each declaration still changes all together or not at all.
    std::optional<ScritturaAnnidata> passata;
    try {
        passata.emplace(
            archivio,
            QStringList{core::columns::STErario, core::columns::STRegioni, core::columns::SVComuni},
            QStringLiteral("compatta_quadri"));
        for (const Sequenza &sequenza : {sequenzaErario, sequenzaRegioni, sequenzaComuni}) {
            QList<QVariant> chiavi;
            {
                core::db::Reader query = core::exec(
                    archivio,
                    QStringLiteral("SELECT DISTINCT [Key770] FROM [") +
                        core::columns::declarationTable(sequenza.prospetto) +
                        (filtro ? QStringLiteral(
                                      "] WHERE [Key770] IN (SELECT value FROM json_each(?))")
                                : QStringLiteral("]")) +
                        QStringLiteral(" ORDER BY [Key770]"),
                    filtro ? QVariantList{*filtro} : QVariantList());
                while (query.next())
                    chiavi << query.value(0);
            }
            Ricostruzione ricostruzione(archivio, sequenza.prospetto);
            // The rows are looked at a block of declarations at a time, not one statement each;
            // only a declaration that they do not show in order is read again, whole, and
            // rebuilt. A block that cannot be read is read declaration by declaration, each
            // failure shown as its own.
            constexpr qsizetype blocco = 200;
            for (qsizetype inizio = 0; inizio < chiavi.size(); inizio += blocco) {
                const QList<QVariant> parte = chiavi.mid(inizio, blocco);
                QSet<qint32> inOrdine;
                QList<qint32> positive;
                for (const QVariant &chiave : parte)
                    if (!chiave.isNull() && chiave.toLongLong() > 0)
                        positive << qint32(chiave.toLongLong());
                try {
                    if (!positive.isEmpty())
                        inOrdine = ricostruzione.inOrdine(positive);
                } catch (const std::exception &error) {
                    core::errors::registraFallimento(core::errors::lcDati(),
                                                     QStringLiteral("compattaQuadri: block read"),
                                                     error);
                }
                for (const QVariant &chiave : parte) {
                    if (chiave.isNull())
                        throw nullNonValido();
                    if (chiave.toLongLong() <= 0)
                        continue;
                    const qint32 key = qint32(chiave.toLongLong());
                    if (inOrdine.contains(key))
                        continue;
                    QString errore;
                    if (!ricostruisciNotando(archivio, sequenza, &ricostruzione, key, errore))
                        errori << errore;
                }
            }
        }
        passata->commit();
        mostraErrori();
        return true;
    } catch (const std::exception &error) {
        errori << QStringLiteral("In compattaQuadri() ") +
                      core::errors::numeroEDescrizione(error, QStringLiteral(" "));
        // The declarations rebuilt so far are whole: they stay.
        try {
            if (passata)
                passata->commit();
        } catch (const std::exception &rilascio) {
            core::errors::registraFallimento(core::errors::lcDati(),
                                             QStringLiteral("compattaQuadri: release of its pass"),
                                             rilascio);
        }
        passata.reset();
        mostraErrori();
        return false;
    }
}

} // namespace

bool compattaQuadri(core::Archivio &archivio, const Domande &domande)
{
    return compatta(archivio, std::nullopt, domande);
}

bool compattaQuadri(core::Archivio &archivio, const QList<qint32> &chiavi, const Domande &domande)
{
    return compatta(archivio, core::db::jsonArray(chiavi), domande);
}

} // namespace declaration::checks

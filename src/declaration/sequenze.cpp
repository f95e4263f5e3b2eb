#include "declaration/sequenze.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/riparazione.h"
#include "core/values.h"
#include "declaration/controlloperiodi.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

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
    if (value.typeId() == QMetaType::QString)
        return !value.toString().trimmed().isEmpty();
    return value.toDouble() != 0;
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
    explicit Ricostruzione(int prospetto)
        : m_tabella(core::columns::declarationTable(prospetto))
        , m_testata(core::columns::headerCells(prospetto))
        , m_colonne(core::columns::storedLineColumns(prospetto))
        , m_prima(core::columns::firstLine(prospetto))
        , m_ultima(core::columns::lastLine(prospetto))
        , m_lettura(core::cnArchivio())
        , m_cancellazione(core::cnArchivio())
        , m_scrittura(core::cnArchivio())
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
        prepara(m_lettura, QStringLiteral("SELECT ") + elenco.join(", ") +
                               QStringLiteral(" FROM [") + m_tabella +
                               QStringLiteral("] WHERE [Key770] = ? ORDER BY [Modulo]"));
        prepara(m_cancellazione, QStringLiteral("DELETE FROM [") + m_tabella +
                                     QStringLiteral("] WHERE [Key770] = ?"));
        prepara(m_scrittura, core::db::insertSql(m_tabella, QStringList{"Key770"} + celle));
    }

    void ricostruisci(qint32 key)
    {
        QString dataNotata; // set once, from the first row saved by hand with a period
        const QList<Linea> linee = leggi(key, dataNotata);

        core::db::Savepoint sostituzione(core::cnArchivio(),
                                         QStringLiteral("compatta_dichiarazione"));
        eseguiCon(m_cancellazione, {key});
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
            eseguiCon(m_scrittura, riga);
        }
        sostituzione.release();
    }

private:
    static void prepara(QSqlQuery &query, const QString &sql)
    {
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw core::errors::DbError(query.lastError());
    }

    static void eseguiCon(QSqlQuery &query, const QVariantList &valori)
    {
        for (int i = 0; i < valori.size(); ++i)
            query.bindValue(i, valori.at(i));
        if (!query.exec())
            throw core::errors::DbError(query.lastError());
    }

    QList<Linea> leggi(qint32 key, QString &dataNotata)
    {
        QList<Linea> linee;
        eseguiCon(m_lettura, {key});
        const int primaCella = 3 + int(m_testata.size());
        while (m_lettura.next()) {
            if (m_lettura.value(0).isNull())
                throw nullNonValido();
            const QVariant creaz = m_lettura.value(1);
            const QVariant dataVariaz = m_lettura.value(2);
            QVariantList testata;
            for (int i = 0; i < m_testata.size(); ++i)
                testata << m_lettura.value(3 + i);

            for (int line = m_prima; line <= m_ultima; ++line) {
                const int base = primaCella + (line - m_prima) * int(m_colonne.size());
                Linea linea;
                for (int i = 0; i < m_colonne.size(); ++i)
                    linea.celle << m_lettura.value(base + i);
                const QString periodo = core::db::text(linea.celle.at(0));
                const double valore = core::values::Val(periodo);
                if (valore != 0) {
                    if (creaz.isNull())
                        throw nullNonValido();
                    for (int i : std::as_const(m_obbligatorie))
                        if (linea.celle.at(i).isNull())
                            throw nullNonValido();
                    if (creaz.toString() == QLatin1String("M") && dataNotata.isEmpty() &&
                        !dataVariaz.isNull())
                        dataNotata = dataVariaz.toString();
                }
                linea.conPeriodo = valore > 0;
                // A line without a period is dropped only when nothing else is in it either:
                // an amount or a date without a period is still a payment.
                if (!linea.conPeriodo &&
                    std::none_of(linea.celle.cbegin() + 1, linea.celle.cend(), cellaPiena))
                    continue;
                const QString seiCifre = periodoSeiCifre(periodo);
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
        m_lettura.finish();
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

    QString m_tabella;
    QStringList m_testata;
    QList<int> m_colonne;
    QList<int> m_obbligatorie; // positions in m_colonne
    int m_prima;
    int m_ultima;
    QSqlQuery m_lettura;
    QSqlQuery m_cancellazione;
    QSqlQuery m_scrittura;
};

// Runs one declaration's rebuild; its failure, for the user, into `errore`.
bool ricostruisciNotando(const Sequenza &sequenza, Ricostruzione *ricostruzione, qint32 key,
                         QString &errore)
{
    try {
        if (ricostruzione) {
            ricostruzione->ricostruisci(key);
        } else {
            Ricostruzione propria(sequenza.prospetto);
            propria.ricostruisci(key);
        }
        return true;
    } catch (const std::exception &error) {
        errore = QStringLiteral("Errore in ") + QLatin1String(sequenza.nome) + ' ' +
                 core::errors::numeroEDescrizione(error, QStringLiteral(" - "));
        return false;
    }
}

bool compattaDichiarazione(const Sequenza &sequenza, qint32 key, bool ripristina,
                           const Domande &domande)
{
    // The rebuild's savepoint has been undone by the time its failure is told.
    QString errore;
    if (!ricostruisciNotando(sequenza, nullptr, key, errore)) {
        domande.avvisa(errore);
        return false;
    }
    if (ripristina)
        core::ripristinaDatabase(false);
    return true;
}

} // namespace

bool compattaST770(qint32 key, bool compatta, const Domande &domande)
{
    return compattaDichiarazione(sequenzaErario, key, compatta, domande);
}

bool compattaSTRegioni770(qint32 key, bool compatta, const Domande &domande)
{
    return compattaDichiarazione(sequenzaRegioni, key, compatta, domande);
}

bool compattaSV770(qint32 key, bool compatta, const Domande &domande)
{
    return compattaDichiarazione(sequenzaComuni, key, compatta, domande);
}

bool compattaQuadri(const Domande &domande)
{
    // What failed is told once the pass has ended, never while it holds the archive.
    QStringList errori;
    const auto mostraErrori = [&] {
        for (const QString &errore : std::as_const(errori))
            domande.avvisa(errore);
    };
    // One commit for the whole pass; each declaration still changes all together or not at all.
    std::optional<core::db::Savepoint> passata;
    try {
        passata.emplace(core::cnArchivio(), QStringLiteral("compatta_quadri"));
        for (const Sequenza &sequenza : {sequenzaErario, sequenzaRegioni, sequenzaComuni}) {
            QList<QVariant> chiavi;
            {
                QSqlQuery query = core::db::exec(
                    core::cnArchivio(), QStringLiteral("SELECT DISTINCT [Key770] FROM [") +
                                            core::columns::declarationTable(sequenza.prospetto) +
                                            QStringLiteral("] ORDER BY [Key770]"));
                while (query.next())
                    chiavi << query.value(0);
            }
            Ricostruzione ricostruzione(sequenza.prospetto);
            for (const QVariant &chiave : std::as_const(chiavi)) {
                if (chiave.isNull())
                    throw nullNonValido();
                QString errore;
                if (chiave.toLongLong() > 0 &&
                    !ricostruisciNotando(sequenza, &ricostruzione, qint32(chiave.toLongLong()),
                                         errore))
                    errori << errore;
            }
        }
        passata->release();
        mostraErrori();
        return true;
    } catch (const std::exception &error) {
        errori << QStringLiteral("In compattaQuadri() ") +
                      core::errors::numeroEDescrizione(error, QStringLiteral(" "));
        // The declarations rebuilt so far are whole: they stay.
        try {
            if (passata)
                passata->release();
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

} // namespace declaration::checks

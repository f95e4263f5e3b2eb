#include "declaration/storage/archivioregistro.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/values.h"
#include "declaration/storage/lookups.h"
#include "declaration/storage/statodichiarazione.h"
#include "declaration/storage/ucase.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <limits>

namespace declaration {
namespace {

// "%text%" for LIKE ... ESCAPE '\', with the user's own wildcards taken literally.
QString contiene(const QString &ricerca)
{
    QString escaped = ricerca.toUpper();
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Appends `testo` to the list's buffer.
Pezzo aggiungi(std::string &testi, QByteArrayView testo)
{
    const Pezzo pezzo{quint32(testi.size()), quint32(testo.size())};
    testi.append(testo.data(), std::size_t(testo.size()));
    return pezzo;
}

// The number in `colonna` as cLng (`limite` 2147483647) or cInt (32767) reads it. Nearly every
// key and sending number is stored as a whole number of the range and is taken as it stands:
// going through a double cost each row more than reading its texts.
template <typename Converti>
qint32 intero(const core::db::Row &riga, const core::db::StoredValue &cella, int colonna,
              qint64 limite, Converti converti)
{
    if (const std::optional<qint64> numero = cella.integerBetween(-limite, limite))
        return qint32(*numero);
    const double numero = riga.number(colonna);
    if (std::fabs(numero) <= double(limite) && double(qint32(numero)) == numero)
        return qint32(numero);
    return converti(numero);
}

// Appends the text of the cell `colonna`, read as `cella`: a text's own bytes, any other value
// as Row::utf8() makes it.
Pezzo aggiungi(std::string &testi, const core::db::Row &riga, const core::db::StoredValue &cella,
               int colonna)
{
    return cella.type == SQLITE_TEXT ? aggiungi(testi, cella.text)
                                     : aggiungi(testi, riga.utf8(colonna));
}

// The rows of the statement, and the number of rows it returned. A row whose key or sending
// number does not read as a whole number of its range is left out and named in `scartate`: one
// bad cell must not hide the rest of the archive.
qsizetype leggi(const core::Archivio &archivio, const QString &where, const QVariantList &valori,
                Dichiarazioni &elenco, QStringList &scartate)
{
    // Read straight from SQLite: the whole archive may be listed.
    core::db::Reader query(core::connection(archivio),
                           QStringLiteral("SELECT [Key770], [NumInvio], [CodFiscDichiarante], "
                                          "[Denominazione], [Cognome], [Nome], [Tipodit] "
                                          "FROM [%1] WHERE ")
                                   .arg(core::columns::Testa) +
                               where + QStringLiteral(" ORDER BY [Key770]"),
                           valori);
    std::string &testi = elenco.testi;
    elenco.righe.reserve(elenco.righe.size() + 1024);
    qsizetype lette = 0;
    // Each row is read whole in one call.
    std::array<core::db::StoredValue, 7> riga;
    while (query.next()) {
        ++lette;
        query.stored(0, int(riga.size()), riga.data());
        const qsizetype inizio = testi.size();
        Dichiarazione d;
        d.codFisc = aggiungi(testi, query, riga[2], 2);
        // A person's names are read only when there is no company name.
        d.nome = aggiungi(testi, query, riga[3], 3);
        if (core::values::blankText(elenco.utf8(d.nome))) {
            testi.resize(d.nome.inizio); // a blank company name is not kept
            d.nome = aggiungi(testi, query, riga[4], 4);
            testi.push_back(' ');
            d.nome.byte += 1 + quint32(aggiungi(testi, query, riga[5], 5).byte);
        }
        d.tipodit = aggiungi(testi, query, riga[6], 6);
        const char *campo = "Key770";
        try {
            d.key = intero(query, riga[0], 0, 2147483647, core::values::cLng);
            campo = "NumInvio";
            d.numInvio = intero(query, riga[1], 1, 32767, core::values::cInt);
        } catch (const core::errors::AppError &error) {
            scartate << QStringLiteral("%1 (%2), Key770 %3, campo %4: %5")
                            .arg(elenco.testo(d.nome).trimmed(), elenco.testo(d.codFisc).trimmed(),
                                 core::db::text(query.value(0)), QLatin1String(campo),
                                 core::errors::testoErrore(error));
            testi.resize(std::size_t(inizio));
            continue;
        }
        elenco.righe.push_back(d);
    }
    return lette;
}

} // namespace

void dichiarazioniPerRicerca(const core::Archivio &archivio, const QString &ricerca,
                             Dichiarazioni &elenco, QStringList &scartate)
{
    elenco.righe.clear();
    elenco.testi.clear();
    scartate.clear();
    registraUcase(archivio);
    const QString modello = contiene(ricerca);
    const qsizetype lette =
        ricerca.isEmpty()
            ? leggi(archivio, QStringLiteral("[Key770] > 0"), {}, elenco, scartate)
            : leggi(archivio, QStringLiteral("UCASE([Denominazione]) LIKE ? ESCAPE '\\'"),
                    {modello}, elenco, scartate);
    // Company names first; persons' surnames and first names only when no company matches.
    if (lette == 0)
        leggi(archivio,
              QStringLiteral("UCASE([Cognome]) LIKE ? ESCAPE '\\' "
                             "OR UCASE([Nome]) LIKE ? ESCAPE '\\'"),
              {modello, modello}, elenco, scartate);
}

QList<int> moduliDichiarazione(const core::Archivio &archivio, const QString &tabella, qint32 key)
{
    const QString nome = tabellaProspetto(tabella);
    if (nome.isEmpty())
        throw core::errors::AppError(core::errors::TableNotFound,
                                     QStringLiteral("Tabella sconosciuta: ") + tabella);
    // In module order, so that the list reads 1..n the way the modules are numbered.
    core::db::Reader query =
        core::exec(archivio,
                   QStringLiteral("SELECT [Modulo] FROM [") + nome +
                       QStringLiteral("] WHERE [Key770] = ? ORDER BY [Modulo]"),
                   {key});
    QList<int> moduli;
    while (query.next())
        moduli << core::values::cInt(core::db::number(query.value(0)));
    return moduli;
}

qint32 inserisciDichiarazione(core::Archivio &archivio, const QString &codFisc,
                              const QStringList &colonne, const QVariantList &valori)
{
    core::UnitaDiLavoro lavoro(archivio, {core::columns::Testa});
    if (leggiEsisteCodFisc(archivio, codFisc))
        return 0;
    // In the transaction, so that the key read is the key written.
    const qint32 key = prossimaChiave770(archivio);
    core::exec(archivio, core::db::insertSql(core::columns::Testa, QStringList{"Key770"} + colonne),
               QVariantList{key} + valori);
    lavoro.commit();
    return key;
}

namespace {

// The rows are copied whole through a scratch table, so that every column of the table travels,
// whatever the columns of this archive are, and no column name comes from anywhere but here.
const QString kCopia = QStringLiteral("temp.[copia770]");

void copiaTabella(const core::Archivio &archivio, const QString &tabella, qint32 key,
                  qint32 nuovaChiave)
{
    core::exec(archivio, QStringLiteral("DROP TABLE IF EXISTS %1").arg(kCopia));
    core::exec(archivio,
               QStringLiteral("CREATE TABLE %1 AS SELECT * FROM [%2] WHERE [Key770] = ?")
                   .arg(kCopia, tabella),
               {key});
    core::exec(archivio, QStringLiteral("UPDATE %1 SET [Key770] = ?").arg(kCopia), {nuovaChiave});
    core::exec(archivio, QStringLiteral("INSERT INTO [%1] SELECT * FROM %2").arg(tabella, kCopia));
    core::exec(archivio, QStringLiteral("DROP TABLE %1").arg(kCopia));
}

} // namespace

qint32 copiaDichiarazione(core::Archivio &archivio, qint32 key,
                          const std::function<std::optional<qint32>()> &ultimoNumInvio)
{
    core::UnitaDiLavoro lavoro(archivio, core::columns::declarationTables());
    const std::optional<qint32> ultimo = ultimoNumInvio();
    if (!ultimo)
        return 0;
    if (*ultimo >= std::numeric_limits<qint16>::max())
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    richiediDichiarazione(archivio, key);
    const qint32 nuovaChiave = prossimaChiave770(archivio);
    // The front page last, as the copy has always run.
    for (const QString &tabella : core::columns::declarationTables())
        copiaTabella(archivio, tabella, key, nuovaChiave);
    core::exec(archivio,
               QStringLiteral("UPDATE [%1] SET [NumInvio] = ? WHERE [Key770] = ?")
                   .arg(core::columns::Testa),
               {*ultimo + 1, nuovaChiave});
    lavoro.commit();
    return nuovaChiave;
}

bool inserisciModulo(core::Archivio &archivio, qint32 key, const QString &tabella,
                     const QString &codFisc)
{
    const int prospetto = int(core::columns::declarationTables().indexOf(tabella));
    core::UnitaDiLavoro lavoro(archivio, {tabella});
    // Every module belongs to a declaration that exists, and one sent is never changed: its
    // supply may have been sent while the user was asked.
    richiediDichiarazione(archivio, key);
    if (!checks::nonInviato(archivio, key))
        return false;
    const int modulo = leggiMaxModulo(archivio, key, tabella) + 1;
    if (modulo > std::numeric_limits<qint16>::max())
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    QStringList colonne{"Key770", "Modulo"};
    QVariantList valori{key, modulo};
    // SX has no fiscal code: its first box is an amount.
    if (prospetto != core::columns::ProspettoSX) {
        colonne << core::columns::cell(core::columns::letters(prospetto), 1, 1);
        valori << codFisc;
    }
    core::exec(archivio, core::db::insertSql(tabella, colonne), valori);
    lavoro.commit();
    return true;
}

} // namespace declaration

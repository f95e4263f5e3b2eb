#include "declaration/storage/lookups.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/reader.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace declaration {
namespace {

// One row of 770Testa by key, with the columns asked for, standing on it; nothing when there is
// none.
std::optional<core::db::Reader> rigaTesta(const core::Archivio &archivio, qint32 key,
                                          const QString &colonne)
{
    core::db::Reader query =
        core::exec(archivio,
                   QStringLiteral("SELECT ") + colonne +
                       QStringLiteral(" FROM [%1] WHERE [Key770] = ?").arg(core::columns::Testa),
                   {key});
    if (!query.next())
        return std::nullopt;
    return query;
}

// The column named `colonna` of the row, "" when there is no row; a name the row has not throws.
QString testo(const std::optional<core::db::Reader> &riga, const char *colonna)
{
    return riga ? riga->text(QString::fromLatin1(colonna)) : QString();
}

QString nomeTrimmed(const core::db::Reader &riga, bool soloCognome)
{
    return nomeDichiarante(riga.value(QStringLiteral("Denominazione")),
                           riga.value(QStringLiteral("Cognome")),
                           riga.value(QStringLiteral("Nome")), soloCognome);
}

// Dates of the supply tables as the list shows them: "dd/mm/yyyy"; a value that is no date
// is shown as stored.
QString testoData(const QVariant &valore)
{
    if (valore.isNull())
        return QString();
    auto leggi = [&valore] {
        if (const auto momento = core::values::dateTimeFromStored(valore))
            return core::values::shortDate(momento->date());
        return core::db::text(valore);
    };
    if (valore.typeId() == QMetaType::QDateTime)
        return leggi();
    // Reading a stored text as a date in local time asks the system for its time zone every
    // time, and every list asks again for the same few supplies' dates: each text is read once.
    thread_local QHash<QString, QString> lette;
    const QString testo = core::db::text(valore);
    auto letta = lette.constFind(testo);
    if (letta == lette.constEnd())
        letta = lette.insert(testo, leggi());
    return *letta;
}

} // namespace

QString nomeDichiarante(const QVariant &denominazione, const QVariant &cognome,
                        const QVariant &nome, bool soloCognome)
{
    const QString ragione = core::db::text(denominazione).trimmed();
    if (!ragione.isEmpty())
        return ragione;
    if (soloCognome)
        return core::db::text(cognome).trimmed();
    return (core::db::text(cognome) + ' ' + core::db::text(nome)).trimmed();
}

int numeroInvioDi(const QVariant &numInvio)
{
    // What rounds into the 16-bit range (half to even, as cInt rounds); anything else is 0.
    const double numero = core::db::number(numInvio);
    return numero >= -32768.5 && numero < 32767.5 ? core::values::cInt(numero) : 0;
}

QString denominazioneDaCodFisc(const core::Archivio &archivio, const QString &codFisc)
{
    core::db::Reader query =
        core::exec(archivio,
                   QStringLiteral("SELECT [Denominazione], [Cognome], [Nome] "
                                  "FROM [%1] WHERE TRIM([CodFiscDichiarante]) = ? COLLATE NOCASE "
                                  "ORDER BY [Key770]")
                       .arg(core::columns::Testa),
                   {codFisc});
    if (!query.next())
        return QString();
    return nomeDaCodFisc(core::db::text(query.value(0)), core::db::text(query.value(1)),
                         core::db::text(query.value(2)));
}

QString nomeDaCodFisc(const QString &denominazione, const QString &cognome, const QString &nome)
{
    const QString ragione = denominazione.trimmed();
    return !ragione.isEmpty() ? ragione : cognome.trimmed() + ' ' + nome.trimmed();
}

bool leggiEsisteCodFisc(const core::Archivio &archivio, const QString &codFisc)
{
    return core::scalar(
               archivio,
               QStringLiteral("SELECT 1 FROM [%1] WHERE [CodFiscDichiarante] = ? COLLATE NOCASE")
                   .arg(core::columns::Testa),
               {codFisc})
        .isValid();
}

std::array<qint32, 2> ultimoInvio(const core::Archivio &archivio, const QString &codFisc)
{
    core::db::Reader query = core::exec(archivio,
                                        QStringLiteral("SELECT [NumInvio], [Key770] FROM [%1] "
                                                       "WHERE [CodFiscDichiarante] = ? COLLATE "
                                                       "NOCASE ORDER BY [NumInvio] DESC, "
                                                       "[Key770] DESC")
                                            .arg(core::columns::Testa),
                                        {codFisc});
    if (!query.next())
        return {0, 0};
    const qint32 numInvio = core::values::cLng(core::db::number(query.value(0)));
    const qint32 key = core::values::cLng(core::db::number(query.value(1)));
    return {numInvio, key};
}

namespace {

qint32 chiaveMassima(const core::Archivio &archivio)
{
    // Every declaration table counts, since a failed copy may have left prospetto rows under a
    // key that 770Testa lacks, and so does a supply, which may still name the key of a
    // declaration deleted since.
    QStringList massimi;
    const QStringList tabelle =
        core::columns::declarationTables() + QStringList{core::columns::TelematicoDettaglio};
    for (const QString &tabella : tabelle)
        massimi << QStringLiteral("SELECT MAX([Key770]) AS k FROM [%1]").arg(tabella);
    const QVariant massima =
        core::scalar(archivio, QStringLiteral("SELECT MAX(k) FROM (") +
                                   massimi.join(QStringLiteral(" UNION ALL ")) + ')');
    return massima.isNull() ? 0 : core::values::cLng(core::db::number(massima));
}

} // namespace

qint32 prossimaChiave770(const core::Archivio &archivio)
{
    const qint32 massima = chiaveMassima(archivio);
    if (massima == std::numeric_limits<qint32>::max())
        throw core::errors::AppError(core::errors::Overflow, QStringLiteral("Overflow"));
    return massima + 1;
}

QString denominazione770(const core::Archivio &archivio, qint32 key, bool soloCognome)
{
    const std::optional<core::db::Reader> riga =
        rigaTesta(archivio, key, QStringLiteral("[Denominazione], [Cognome], [Nome]"));
    return riga ? nomeTrimmed(*riga, soloCognome) : QString();
}

QString denominazioneDitta(const core::Archivio &archivio, qint32 key)
{
    const std::optional<core::db::Reader> riga =
        rigaTesta(archivio, key, QStringLiteral("[Denominazione], [Cognome], [Nome]"));
    if (!riga || riga->isNull(QStringLiteral("Denominazione")))
        return QString();
    const QString denominazione = testo(riga, "Denominazione");
    if (!denominazione.trimmed().isEmpty())
        return denominazione;
    return testo(riga, "Cognome") + ' ' + testo(riga, "Nome");
}

void richiediDichiarazione(const core::Archivio &archivio, qint32 key)
{
    if (!rigaTesta(archivio, key, QStringLiteral("[Key770]")))
        throw core::errors::AppError(core::errors::NoCurrentRecord,
                                     QStringLiteral("Nessun record corrente"));
}

QString codFisc770(const core::Archivio &archivio, qint32 key)
{
    const std::optional<core::db::Reader> riga =
        rigaTesta(archivio, key, QStringLiteral("[CodFiscDichiarante]"));
    return testo(riga, "CodFiscDichiarante").trimmed();
}

QString codFiscRappresentante(const core::Archivio &archivio, qint32 key)
{
    const std::optional<core::db::Reader> riga =
        rigaTesta(archivio, key, QStringLiteral("[rapLegaCodFisc]"));
    return testo(riga, "rapLegaCodFisc").trimmed();
}

QString tipoDitta(const core::Archivio &archivio, qint32 key)
{
    return testo(rigaTesta(archivio, key, QStringLiteral("[Tipodit]")), "Tipodit")
        .trimmed()
        .toUpper();
}

QString tabellaProspetto(const QString &tabella)
{
    for (int prospetto = core::columns::ProspettoSTErario; prospetto <= core::columns::ProspettoSY;
         ++prospetto) {
        const QString nome = core::columns::declarationTable(prospetto);
        if (nome.compare(tabella, Qt::CaseInsensitive) == 0)
            return nome;
    }
    return QString();
}

int leggiMaxModulo(const core::Archivio &archivio, qint32 key, const QString &tabella)
{
    const QString nome = tabellaProspetto(tabella);
    if (nome.isEmpty())
        return 0;
    const QVariant modulo = core::scalar(archivio,
                                         QStringLiteral("SELECT [Modulo] FROM [") + nome +
                                             QStringLiteral("] WHERE [Key770] = ? "
                                                            "ORDER BY [Modulo] DESC LIMIT 1"),
                                         {key});
    return modulo.isValid() ? core::values::cInt(core::db::number(modulo)) : 0;
}

bool inTelematico(const core::Archivio &archivio, qint32 key)
{
    return core::scalar(archivio,
                        QStringLiteral("SELECT [Key770] FROM [%1] WHERE [Key770] = ?")
                            .arg(core::columns::TelematicoDettaglio),
                        {key})
        .isValid();
}

namespace {

// The four texts of a supply: number, description, processing and sending dates; empty texts
// when its header row is missing.
QStringList testataFornitura(const core::Archivio &archivio, qint32 fornitura)
{
    QStringList testata(4);
    core::db::Reader query = core::exec(archivio,
                                        QStringLiteral("SELECT [keyTestata], [Descrizione], "
                                                       "[dataelaborazione], [dataInvio] FROM [%1] "
                                                       "WHERE [keyTestata] = ?")
                                            .arg(core::columns::TelematicoTestata),
                                        {fornitura});
    if (query.next()) {
        testata[0] = core::db::text(query.value(0));
        testata[1] = core::db::text(query.value(1));
        testata[2] = testoData(query.value(2));
        testata[3] = testoData(query.value(3));
    }
    return testata;
}

} // namespace

bool leggiStatoTelematico(const core::Archivio &archivio, qint32 key, QStringList &stato)
{
    // By key alone: a declaration stays in its supply whatever is later changed on its front
    // page, its fiscal code included. The lowest supply number of a key counts.
    const QVariant numero = core::scalar(archivio,
                                         QStringLiteral("SELECT [keyTestata] FROM "
                                                        "[%1] WHERE [Key770] = ? "
                                                        "ORDER BY [keyTestata] LIMIT 1")
                                             .arg(core::columns::TelematicoDettaglio),
                                         {key});
    const qint32 fornitura = numero.isValid() ? core::values::cLng(core::db::number(numero)) : 0;
    if (fornitura == 0)
        return false;
    stato = testataFornitura(archivio, fornitura);
    return true;
}

StatiTelematici::StatiTelematici(const core::Archivio &archivio)
    : m_archivio(archivio)
    , m_lettura(core::connection(archivio))
{
    // The supply numbers of all keys at once, as statoTelematico finds each.
    // Read straight from SQLite: a row for every declaration ever processed.
    core::db::Reader dettagli(core::connection(archivio),
                              QStringLiteral("SELECT [Key770], [keyTestata] FROM [%1] "
                                             "ORDER BY [Key770], [keyTestata]")
                                  .arg(core::columns::TelematicoDettaglio));
    while (dettagli.next()) {
        const double key = dettagli.number(0);
        if (key >= std::numeric_limits<qint32>::min() &&
            key <= std::numeric_limits<qint32>::max() && key == std::floor(key))
            m_dettagli.push_back({qint32(key), dettagli.number(1)});
    }
    // The first row read of each key counts (a key stored as a text is read after the numbers).
    const auto perChiave = [](const Dettaglio &a, const Dettaglio &b) { return a.key < b.key; };
    if (!std::is_sorted(m_dettagli.cbegin(), m_dettagli.cend(), perChiave))
        std::stable_sort(m_dettagli.begin(), m_dettagli.end(), perChiave);
    m_dettagli.erase(
        std::unique(m_dettagli.begin(), m_dettagli.end(),
                    [](const Dettaglio &a, const Dettaglio &b) { return a.key == b.key; }),
        m_dettagli.end());
}

int StatiTelematici::fornitura(qint32 key)
{
    // A key after the one asked before is sought from where that one stood on: keys asked in
    // ascending order walk through the rows once.
    const auto primo = [key](const Dettaglio &d) { return d.key >= key; };
    const auto dettaglio =
        m_chiesti && key >= m_ultima
            ? std::find_if(m_dettagli.cbegin() + std::ptrdiff_t(m_seguente), m_dettagli.cend(),
                           primo)
            : std::partition_point(m_dettagli.cbegin(), m_dettagli.cend(),
                                   [key](const Dettaglio &d) { return d.key < key; });
    m_seguente = std::size_t(dettaglio - m_dettagli.cbegin());
    m_ultima = key;
    m_chiesti = true;
    if (dettaglio == m_dettagli.cend() || dettaglio->key != key)
        return -1;
    const qint32 numero = core::values::cLng(dettaglio->numero);
    if (numero == 0)
        return -1;
    auto indice = m_indici.constFind(numero);
    if (indice == m_indici.constEnd()) {
        m_testi << testataFornitura(m_archivio, numero);
        indice = m_indici.insert(numero, int(m_testi.size() - 1));
    }
    return *indice;
}

QString dataGGMMAAAA(const QVariant &valore)
{
    QDate data;
    if (valore.typeId() == QMetaType::QDate)
        data = valore.toDate();
    else if (valore.typeId() == QMetaType::QDateTime)
        data = valore.toDateTime().date();
    else if (!valore.isNull())
        data = core::values::dateFromText(valore.toString()).value_or(QDate());
    if (!data.isValid())
        return QStringLiteral("00000000");
    return data.toString(QStringLiteral("ddMMyyyy"));
}

} // namespace declaration

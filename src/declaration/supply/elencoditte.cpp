#include "declaration/supply/elencoditte.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/reader.h"
#include "core/values.h"
#include "declaration/storage/lookups.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace declaration::supply {
namespace {

QString testoData(const QVariant &valore)
{
    const auto data = core::values::dateFromText(core::db::text(valore));
    return data ? core::values::shortDate(*data) : QString();
}

} // namespace

QString RigaDitte::testo(int colonna) const
{
    switch (colonna) {
    case ColNumero:
        return QString::number(numero);
    case ColCodFisc:
        return codFisc;
    case ColNumInvio:
        return QString::number(numInvio);
    case ColNome:
        return nome;
    case ColSTErario:
    case ColSTRegioni:
    case ColSVComuni:
    case ColSX: {
        const char lettera = prospetti[std::size_t(colonna - ColSTErario)];
        return lettera ? QString(QLatin1Char(lettera)) : QString();
    }
    case ColCellulare:
        return cellulare;
    case ColEmail:
        return email;
    case ColKey770:
        return QString::number(key770);
    default:
        if (colonna >= ColTestata && colonna <= ColPrososti)
            return fornitura.value(colonna - ColTestata);
        return QString(); // the selection mark is the screen's own
    }
}

QString sqlDaElaborare()
{
    const auto presente = [](const QString &tabella) {
        return "EXISTS (SELECT 1 FROM [" + tabella + "] p WHERE p.[Key770] = t.[Key770])";
    };
    return "SELECT t.[Key770], " + presente(core::columns::STErario) + ", " +
           presente(core::columns::STRegioni) + ", " + presente(core::columns::SVComuni) + ", " +
           presente(core::columns::SX) +
           ", t.[CodFiscDichiarante], t.[NumInvio], t.[Denominazione], t.[Cognome], t.[Nome] "
           "FROM [" +
           core::columns::Testa + "] t WHERE NOT EXISTS (SELECT 1 FROM [" +
           core::columns::TelematicoDettaglio +
           "] d WHERE d.[Key770] = t.[Key770]) ORDER BY t.[Key770]";
}

namespace {

QList<RigaDitte> daElaborare(const core::Archivio &archivio, const Domande &domande,
                             const std::function<void(int)> &conteggio)
{
    QList<RigaDitte> righe;
    const core::db::Connection &cn = core::connection(archivio);
    const qsizetype dichiarazioni =
        core::db::scalar(cn, "SELECT COUNT(*) FROM [" + core::columns::Testa + "]").toLongLong();
    if (dichiarazioni == 0) {
        domande.avvisa(QStringLiteral("Nessun 770 elaborato!"), platform::vbExclamation);
        return righe;
    }
    righe.reserve(dichiarazioni); // at most every declaration; the list is filled in one go
    // The lookups of one fill share one read transaction: the file lock is taken once, not once
    // for each of them.
    const core::db::ReadTransaction lettura(cn);
    // The firm's own columns come with its row: no lookup per firm. Read through SQLite's own
    // interface, which costs a fraction of Qt SQL's for each row of a long list.
    static const QString sql = sqlDaElaborare();
    core::db::Reader q(cn, sql);
    while (q.next()) {
        RigaDitte riga;
        riga.numero = qint32(righe.size() + 1);
        riga.codFisc = q.text(5).trimmed();
        riga.numInvio = declaration::numeroInvioDi(q.value(6));
        riga.nome = declaration::nomeDichiarante(q.value(7), q.value(8), q.value(9), false);
        for (std::size_t i = 0; i < riga.prospetti.size(); ++i)
            riga.prospetti[i] = q.number(1 + int(i)) != 0 ? 'S' : 'N';
        riga.key770 = q.value(0).toInt();
        righe << std::move(riga);
        if (conteggio)
            conteggio(int(righe.size()));
    }
    return righe;
}

// The fiscal code as the archive matches it when it looks a firm up: blanks around it taken off
// (only when `togliSpazi`, as only the stored side is trimmed) and the letters A to Z without
// regard to case; other letters compare as they are.
QString chiaveCodFisc(const QString &codFisc, bool togliSpazi)
{
    qsizetype inizio = 0;
    qsizetype fine = codFisc.size();
    if (togliSpazi) {
        while (inizio < fine && codFisc.at(inizio) == u' ')
            ++inizio;
        while (fine > inizio && codFisc.at(fine - 1) == u' ')
            --fine;
    }
    QString chiave = codFisc.mid(inizio, fine - inizio);
    for (QChar &c : chiave)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return chiave;
}

// The key of the fiscal code in `colonna` (chiaveCodFisc) as UTF-8, in `chiave`; false for a
// Null, which names no declaration. Fiscal codes are plain ASCII: those are keyed on SQLite's own
// bytes, without a string per row; any other value goes through chiaveCodFisc, so that it matches
// as it always has.
bool chiaveCodFisc(const core::db::Row &riga, int colonna, bool togliSpazi, std::string &chiave)
{
    if (const auto grezzo = riga.rawText(colonna)) {
        qsizetype inizio = 0;
        qsizetype fine = grezzo->size();
        if (togliSpazi) {
            while (inizio < fine && grezzo->at(inizio) == ' ')
                ++inizio;
            while (fine > inizio && grezzo->at(fine - 1) == ' ')
                --fine;
        }
        // Written in place: appending a character at a time cost more than the rest of the row.
        chiave.resize(std::size_t(fine - inizio));
        bool ascii = true;
        for (qsizetype i = inizio; i < fine && ascii; ++i) {
            const char c = grezzo->at(i);
            ascii = static_cast<unsigned char>(c) < 0x80;
            chiave[std::size_t(i - inizio)] = c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
        }
        if (ascii)
            return true;
    }
    if (riga.isNull(colonna))
        return false;
    chiave = chiaveCodFisc(riga.text(colonna), togliSpazi).toStdString();
    return true;
}

// A detail row of the list, with what it names worked out once for the whole list.
struct Dettaglio
{
    QString codFisc;
    qint32 key = 0;
    qsizetype fornitura = 0; // its supply's columns
    qsizetype nome = -1;     // its fiscal code's name; none for a Null code
};

// The fiscal codes of a list (as chiaveCodFisc gives them), each with its place among the names.
// Looked up once for each declaration of the archive: a plain hash of the bytes, where Qt's
// costs several times as much for such short keys.
using Codici = std::unordered_map<std::string, qsizetype>;

// What the list of a supply shows of the declarations, read in one walk of the archive in key
// order: looked up row by row, each fiscal code cost a scan of the whole archive.
struct Dichiaranti
{
    std::vector<qint32> chiavi; // the keys of the rows, in order, each once
    std::vector<int> numInvio;  // of each of them; 0 for a key without a declaration
    QList<QString> nomi;        // of each fiscal code: its first declaration's, as
                                // denominazioneDaCodFisc gives it; none when no declaration has it
};

// Reads the sending numbers of `d.chiavi` and the names of the fiscal codes `codici` (by key,
// each to its place in `d.nomi`).
void leggiDichiaranti(const core::Archivio &archivio, Codici codici, Dichiaranti &d)
{
    d.numInvio.assign(d.chiavi.size(), 0);
    d.nomi.resize(qsizetype(codici.size()));
    core::db::Reader q(core::connection(archivio),
                       "SELECT [Key770], [NumInvio], [CodFiscDichiarante], [Denominazione], "
                       "[Cognome], [Nome] FROM [" +
                           core::columns::Testa + "] ORDER BY [Key770]");
    auto chiave = d.chiavi.cbegin();
    std::string codice;
    while (q.next()) {
        // The keys are the table's own: whole numbers, ascending.
        const qint64 key = q.integer(0);
        while (chiave != d.chiavi.cend() && *chiave < key)
            ++chiave;
        if (chiave != d.chiavi.cend() && *chiave == key) {
            const std::optional<qint64> breve = q.integerBetween(1, -32768, 32767);
            d.numInvio[std::size_t(chiave - d.chiavi.cbegin())] =
                breve ? int(*breve) : declaration::numeroInvioDi(q.value(1));
        }
        // Each code takes the first declaration that has it, and is then looked for no more.
        if (codici.empty() || !chiaveCodFisc(q, 2, true, codice))
            continue;
        const auto trovato = codici.find(codice);
        if (trovato == codici.end())
            continue;
        d.nomi[trovato->second] = declaration::nomeDaCodFisc(q.text(3), q.text(4), q.text(5));
        codici.erase(trovato);
    }
}

// The names of the declarations `chiavi` themselves (denominazione770), in one read.
QHash<qint32, QString> nomiPropri(const core::Archivio &archivio, const QList<qint32> &chiavi)
{
    QHash<qint32, QString> nomi;
    core::db::Reader q(core::connection(archivio),
                       "SELECT [Key770], [Denominazione], [Cognome], [Nome] FROM [" +
                           core::columns::Testa +
                           "] WHERE [Key770] IN (SELECT [value] FROM json_each(?))",
                       {core::db::jsonArray(chiavi)});
    while (q.next())
        nomi.insert(qint32(q.integer(0)),
                    declaration::nomeDichiarante(q.value(1), q.value(2), q.value(3), false));
    return nomi;
}

QList<RigaDitte> inFornitura(const core::Archivio &archivio, int flagInvio,
                             const std::function<void(int)> &conteggio)
{
    QList<Dettaglio> trovate;
    QList<QStringList> forniture; // the columns of each supply, once for all its rows
    Codici codici;
    Dichiaranti dichiaranti;
    const core::db::ReadTransaction lettura(
        core::connection(archivio)); // one file lock for the fill
    {
        // A detail row whose supply header is missing belongs to no filter.
        core::db::Reader q(
            core::connection(archivio),
            "SELECT d.[keyTestata], d.[DA000000], d.[Key770], h.[dataelaborazione], h.[isv], "
            "h.[dataInvio], h.[Descrizione], h.[ideinvi], h.[Proinvi], h.[Idesosti], h.[Prososti] "
            "FROM [" +
                core::columns::TelematicoDettaglio + "] d JOIN [" +
                core::columns::TelematicoTestata +
                "] h ON h.[keyTestata] = d.[keyTestata] WHERE h.[flagInvio] = ? "
                "ORDER BY d.[keyTestata], d.rowid",
            {flagInvio});
        qint64 testata = 0;
        std::string codice;
        while (q.next()) {
            // Joined to the header's own key: a whole number.
            if (forniture.isEmpty() || q.integer(0) != testata) {
                testata = q.integer(0);
                // In the order of the columns ColTestata to ColPrososti.
                forniture << QStringList{QString::number(testata),
                                         testoData(q.value(3)),
                                         q.text(4),
                                         testoData(q.value(5)),
                                         q.text(6),
                                         q.text(7),
                                         q.text(8),
                                         q.text(9),
                                         q.text(10)};
            }
            Dettaglio dettaglio;
            dettaglio.codFisc = q.text(1);
            const std::optional<qint64> chiaveIntera = q.integerBetween(
                2, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            dettaglio.key = chiaveIntera ? qint32(*chiaveIntera) : q.value(2).toInt();
            dettaglio.fornitura = forniture.size() - 1;
            // A code that reads as a null string (a Null, an empty blob) names no declaration.
            if (!dettaglio.codFisc.isNull() && chiaveCodFisc(q, 1, false, codice))
                dettaglio.nome = codici.try_emplace(codice, qsizetype(codici.size())).first->second;
            dichiaranti.chiavi.push_back(dettaglio.key);
            trovate << std::move(dettaglio);
        }
    }
    if (trovate.isEmpty())
        return {};
    std::sort(dichiaranti.chiavi.begin(), dichiaranti.chiavi.end());
    dichiaranti.chiavi.erase(std::unique(dichiaranti.chiavi.begin(), dichiaranti.chiavi.end()),
                             dichiaranti.chiavi.end());
    leggiDichiaranti(archivio, std::move(codici), dichiaranti);
    QList<RigaDitte> righe;
    righe.reserve(trovate.size());
    QList<qint32> senzaNome;
    for (const Dettaglio &d : std::as_const(trovate)) {
        RigaDitte riga;
        riga.fornitura = forniture.at(d.fornitura);
        riga.numero = qint32(righe.size() + 1);
        riga.codFisc = d.codFisc;
        riga.numInvio = dichiaranti.numInvio[std::size_t(
            std::lower_bound(dichiaranti.chiavi.cbegin(), dichiaranti.chiavi.cend(), d.key) -
            dichiaranti.chiavi.cbegin())];
        // The name of the first declaration with the fiscal code (a null one names none).
        if (d.nome >= 0)
            riga.nome = dichiaranti.nomi.at(d.nome);
        // A declaration whose fiscal code changed after it entered the supply keeps its name.
        if (riga.nome.isEmpty())
            senzaNome << d.key;
        // The detail row's own declaration: the first one with the fiscal code may be another
        // sending, or another firm after a change of fiscal code.
        riga.key770 = d.key;
        righe << std::move(riga);
        if (conteggio)
            conteggio(int(righe.size()));
    }
    if (!senzaNome.isEmpty()) {
        const QHash<qint32, QString> propri = nomiPropri(archivio, senzaNome);
        for (RigaDitte &riga : righe)
            if (riga.nome.isEmpty())
                riga.nome = propri.value(riga.key770);
    }
    return righe;
}

void salvaContatto(core::Archivio &archivio, qint32 key770, const QString &colonna,
                   const QString &valore)
{
    core::UnitaDiLavoro unita(archivio, {core::columns::Ditte});
    core::exec(archivio,
               "INSERT INTO [" + core::columns::Ditte + "] ([cditta], [" + colonna +
                   "]) VALUES (?, ?) ON CONFLICT ([cditta]) DO UPDATE SET [" + colonna +
                   "] = excluded.[" + colonna + "]",
               {key770, valore});
    unita.commit();
}

// The mobile number and e-mail typed on this screen, shown in the contact view of each firm:
// the contacts and the rows, both in key order, are walked side by side.
void mostraContatti(const core::Archivio &archivio, QList<RigaDitte> &righe)
{
    std::vector<std::pair<qint32, qsizetype>> perChiave; // each row's key and place
    perChiave.reserve(std::size_t(righe.size()));
    for (qsizetype i = 0; i < righe.size(); ++i)
        perChiave.emplace_back(righe.at(i).key770, i);
    if (!std::is_sorted(perChiave.cbegin(), perChiave.cend()))
        std::sort(perChiave.begin(), perChiave.end());
    core::db::Reader q(core::connection(archivio), "SELECT [cditta], [Cellula], [email] FROM [" +
                                                       core::columns::Ditte +
                                                       "] ORDER BY [cditta]");
    auto riga = perChiave.cbegin();
    while (riga != perChiave.cend() && q.next()) {
        const qint64 cditta = q.integer(0); // the table's own key: a whole number
        while (riga != perChiave.cend() && riga->first < cditta)
            ++riga;
        if (riga == perChiave.cend() || riga->first != cditta)
            continue;
        const QString cellulare = q.text(1);
        const QString email = q.text(2);
        for (; riga != perChiave.cend() && riga->first == cditta; ++riga) {
            righe[riga->second].cellulare = cellulare;
            righe[riga->second].email = email;
        }
    }
}

std::optional<QString> risposta(const core::Archivio &archivio, qint32 key770,
                                const QString &titolo, const QString &cosa, const Domande &domande)
{
    platform::InputBoxOptions opzioni;
    opzioni.title = titolo;
    opzioni.prompt = QStringLiteral("Per la ditta ") +
                     declaration::denominazioneDitta(archivio, key770) +
                     QStringLiteral(" inserire ") + cosa + QLatin1Char('.');
    const platform::InputBoxResult r = domande.chiediTesto(opzioni);
    const QString testo = r.accepted ? r.text : QString();
    if (testo.trimmed().isEmpty()) {
        domande.avvisa(QStringLiteral("Nessun inserimento effettuato!"), platform::vbCritical);
        return std::nullopt;
    }
    return testo;
}

} // namespace

QList<RigaDitte> caricaditte(const core::Archivio &archivio, int filtro, const Domande &domande,
                             const std::function<void(int)> &conteggio)
{
    QList<RigaDitte> righe = filtro == DaElaborare
                                 ? daElaborare(archivio, domande, conteggio)
                                 : inFornitura(archivio, filtro == Inviate ? 1 : 0, conteggio);
    mostraContatti(archivio, righe);
    return righe;
}

void ordinaPerNome(QList<RigaDitte> &righe)
{
    std::stable_sort(righe.begin(), righe.end(), [](const RigaDitte &a, const RigaDitte &b) {
        return a.nome.compare(b.nome, Qt::CaseSensitive) < 0;
    });
}

QString nomeFileFornitura(const QString &descrizione)
{
    const QString nome = descrizione.trimmed();
    if (nome.isEmpty() || nome.contains(QLatin1String("..")))
        return QString();
    for (const QChar ch : nome) {
        if (ch.category() == QChar::Other_Control || QStringLiteral("/\\<>:\"|?*").contains(ch))
            return QString();
    }
    return nome + QStringLiteral(".text");
}

QString descrizioneNonValida()
{
    return QStringLiteral("La descrizione dell'invio non può diventare il nome del file: non deve "
                          "essere vuota né contenere \"..\", caratteri di controllo o uno di "
                          "questi caratteri: / \\ < > : \" | ? *");
}

std::optional<FornituraViva> fornituraDelFile(const core::Archivio &archivio,
                                              const QString &nomeFile, qint32 tranne)
{
    // The descriptions are few (one per supply) and the name is derived in code: read them all.
    core::db::Reader q =
        core::exec(archivio,
                   "SELECT [keyTestata], [Descrizione] FROM [" + core::columns::TelematicoTestata +
                       "] WHERE [keyTestata] <> ? ORDER BY [keyTestata]",
                   {tranne});
    while (q.next()) {
        const QString descrizione = core::db::text(q.value(1));
        if (nomeFileFornitura(descrizione) == nomeFile)
            return FornituraViva{q.value(0).toInt(), descrizione};
    }
    return std::nullopt;
}

QString fileDiAltraFornitura(const QString &nomeFile, const FornituraViva &altra)
{
    return QStringLiteral("Il file %1 appartiene già alla fornitura n. %2 \"%3\", che non è "
                          "stata annullata. Indicare un'altra descrizione dell'invio.")
        .arg(nomeFile)
        .arg(altra.keyTestata)
        .arg(altra.descrizione);
}

bool Invioforni(core::Archivio &archivio, qint32 keyTestata, const QString &descrizione,
                const QDate &dataInvio, const QString &ideinvi, const QString &proinvi,
                const Domande &domande)
{
    if (domande
            .poni({QStringLiteral("Vuoi dichiarare la fornitura ") + descrizione +
                       QStringLiteral(" come inviata?"),
                   platform::vbYesNo, false, false, QStringLiteral("Ketrel")})
            .risposta != platform::vbYes)
        return false;
    core::UnitaDiLavoro unita(archivio, {core::columns::TelematicoTestata});
    core::exec(
        archivio,
        "UPDATE [" + core::columns::TelematicoTestata +
            "] SET [flagInvio] = 1, [dataInvio] = ?, [ideinvi] = ?, [Proinvi] = ? "
            "WHERE [keyTestata] = ?",
        {core::values::storedDateTime(dataInvio.startOfDay()), ideinvi, proinvi, keyTestata});
    unita.commit();
    return true;
}

bool Canceforni(core::Archivio &archivio, qint32 keyTestata, const QString &descrizione,
                const QString &cartella, const Domande &domande)
{
    if (domande
            .poni({QStringLiteral("Vuoi cancellare la fornitura ") + descrizione +
                       QStringLiteral("?"),
                   platform::vbYesNo, false, false, QStringLiteral("Ketrel")})
            .risposta != platform::vbYes)
        return false;
    const core::db::Connection &cn = core::connection(archivio);
    {
        core::UnitaDiLavoro transazione(archivio,
                                        {core::columns::Testa, core::columns::TelematicoDettaglio,
                                         core::columns::TelematicoTestata});
        // The declarations are freed by their own keys, not by a fiscal code that several
        // sendings of one firm share.
        core::db::exec(cn,
                       "UPDATE [" + core::columns::Testa +
                           "] SET [codFiscInca] = '', [firmaInca] = '', [firmaIncaEstesa] = '', "
                           "[dataimpegno] = '', [numIscralbo] = 0, [CasellaProspettoST] = '', "
                           "[CasellaProspettoSV] = '', [CasellaProspettoSX] = '', "
                           "[CasellaProspettoSY] = '' WHERE [Key770] IN (SELECT [Key770] FROM [" +
                           core::columns::TelematicoDettaglio + "] WHERE [keyTestata] = ?)",
                       {keyTestata});
        core::db::exec(
            cn, "DELETE FROM [" + core::columns::TelematicoDettaglio + "] WHERE [keyTestata] = ?",
            {keyTestata});
        core::db::exec(
            cn, "DELETE FROM [" + core::columns::TelematicoTestata + "] WHERE [keyTestata] = ?",
            {keyTestata});
        transazione.commit();
    }
    const QString nome = nomeFileFornitura(descrizione);
    if (nome.isEmpty()) {
        domande.avvisa(QStringLiteral("Il file della fornitura non è stato cancellato. ") +
                           descrizioneNonValida(),
                       platform::vbExclamation);
        return true;
    }
    // Supplies recorded before descriptions were kept apart may still share a file: it stays
    // with the one that remains.
    if (const auto altra = fornituraDelFile(archivio, nome, keyTestata)) {
        domande.avvisa(QStringLiteral("Il file %1 non è stato cancellato: appartiene anche alla "
                                      "fornitura n. %2 \"%3\".")
                           .arg(nome)
                           .arg(altra->keyTestata)
                           .arg(altra->descrizione),
                       platform::vbExclamation);
        return true;
    }
    QFile file(QDir(cartella).filePath(nome));
    if (file.exists() && !file.remove())
        domande.avvisa(QStringLiteral("Impossibile cancellare il file della fornitura ") +
                           file.fileName() + QStringLiteral(": ") + file.errorString(),
                       platform::vbExclamation);
    return true;
}

bool azzeraInvio(core::Archivio &archivio, qint32 keyTestata, const QString &descrizione,
                 const Domande &domande)
{
    if (domande.chiedi(QStringLiteral("Vuoi cancellare le informazioni dell'invio telematico "
                                      "della testata ") +
                           descrizione + QStringLiteral("?"),
                       platform::vbYesNo + platform::vbDefaultButton2) != platform::vbYes)
        return false;
    const core::db::Connection &cn = core::connection(archivio);
    core::UnitaDiLavoro transazione(
        archivio, {core::columns::TelematicoTestata, core::columns::TelematicoDettaglio});
    core::db::exec(
        cn,
        "UPDATE [" + core::columns::TelematicoTestata +
            "] SET [flagInvio] = 0, [dataInvio] = NULL, [ideinvi] = ' ', [Proinvi] = ' ', "
            "[Idesosti] = ' ', [Prososti] = ' ', [isv] = ' ' WHERE [keyTestata] = ?",
        {keyTestata});
    core::db::exec(
        cn,
        "UPDATE [" + core::columns::TelematicoDettaglio +
            "] SET [flagInvio] = 0, [dataInvio] = NULL, [ideinvi] = ' ', [Proinvi] = ' ', "
            "[Idesosti] = ' ', [prososti] = ' ', [Isv] = ' ' WHERE [keyTestata] = ?",
        {keyTestata});
    transazione.commit();
    return true;
}

bool chiediCellulare(core::Archivio &archivio, qint32 key770, const Domande &domande)
{
    const auto testo = risposta(archivio, key770, QStringLiteral("Aggiornamento numero cellulare"),
                                QStringLiteral("un numero di cellulare"), domande);
    if (!testo)
        return false;
    if (core::values::Val(testo->trimmed()) == 0) {
        domande.avvisa(QStringLiteral("Inserire un valore completamente numerico."),
                       platform::vbCritical);
        return false;
    }
    QString cifre = *testo;
    for (const QChar separatore : {u'-', u'.', u'/', u' '})
        cifre.remove(separatore);
    const bool numerico =
        !cifre.isEmpty() && std::all_of(cifre.cbegin(), cifre.cend(),
                                        [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
    if (!numerico) {
        domande.avvisa(QStringLiteral("Inserire un valore numerico."), platform::vbCritical);
        return false;
    }
    salvaContatto(archivio, key770, QStringLiteral("Cellula"), cifre);
    return true;
}

bool chiediEmail(core::Archivio &archivio, qint32 key770, const Domande &domande)
{
    const auto testo = risposta(archivio, key770, QStringLiteral("Aggiornamento email"),
                                QStringLiteral("un indirizzo email"), domande);
    if (!testo)
        return false;
    salvaContatto(archivio, key770, QStringLiteral("email"), *testo);
    return true;
}

} // namespace declaration::supply

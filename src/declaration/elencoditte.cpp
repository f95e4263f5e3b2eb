#include "declaration/elencoditte.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/lettura.h"
#include "core/values.h"
#include "declaration/letturefornitura.h"
#include "declaration/lookups.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <optional>

namespace declaration::supply {
namespace {

QString testoData(const QVariant &valore)
{
    const auto data = core::values::dateFromText(core::db::text(valore));
    return data ? core::values::shortDate(*data) : QString();
}

QString numeroTesto(const QVariant &valore)
{
    return valore.isNull() ? QString() : QString::number(valore.toLongLong());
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

QList<RigaDitte> daElaborare(const Domande &domande, const std::function<void(int)> &conteggio)
{
    QList<RigaDitte> righe;
    const QSqlDatabase cn = core::cnArchivio();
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
    LettureFornitura letture(core::archivioProgramma());
    static const QString sql = sqlDaElaborare();
    LettureFornitura::Righe q = letture.exec(sql);
    while (q.next()) {
        RigaDitte riga;
        riga.numero = qint32(righe.size() + 1);
        riga.codFisc = core::db::text(q.value(5)).trimmed();
        riga.numInvio = declaration::numeroInvioDi(q.value(6));
        riga.nome = declaration::nomeDichiarante(q.value(7), q.value(8), q.value(9), false);
        for (std::size_t i = 0; i < riga.prospetti.size(); ++i)
            riga.prospetti[i] = q.intero(1 + int(i)) ? 'S' : 'N';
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

// What the list of a supply shows of the declarations, read once for the whole list: looked up
// row by row, each fiscal code cost a scan of the whole archive.
struct Dichiaranti
{
    QHash<qint32, int> numInvio;
    QHash<QString, QString> perCodFisc; // the first declaration's name, as denominazioneDaCodFisc
};

// Only the declarations that the list's rows name: by fiscal code (as chiaveCodFisc gives it
// for a row's code) or by key.
Dichiaranti leggiDichiaranti(const QSet<QString> &codici, const QSet<qint32> &chiavi)
{
    Dichiaranti d;
    core::db::Lettura q(core::cnArchivio(),
                        "SELECT [Key770], [NumInvio], [CodFiscDichiarante], [Denominazione], "
                        "[Cognome], [Nome] FROM [" +
                            core::columns::Testa + "] ORDER BY [Key770]");
    while (q.next()) {
        // Looked up by the 32-bit keys that the supply's rows give.
        const qlonglong key = q.value(0).toLongLong();
        if (key >= std::numeric_limits<qint32>::min() &&
            key <= std::numeric_limits<qint32>::max() && chiavi.contains(qint32(key)))
            d.numInvio.insert(qint32(key), declaration::numeroInvioDi(q.value(1)));
        const QVariant codFisc = q.value(2);
        if (codFisc.isNull())
            continue;
        const QString chiave = chiaveCodFisc(core::db::text(codFisc), true);
        if (!codici.contains(chiave) || d.perCodFisc.contains(chiave))
            continue;
        d.perCodFisc.insert(chiave, declaration::nomeDaCodFisc(q.text(3), q.text(4), q.text(5)));
    }
    return d;
}

QList<RigaDitte> inFornitura(int flagInvio, const std::function<void(int)> &conteggio)
{
    // A detail row, and the columns of its supply, worked out once for all the supply's rows.
    struct Dettaglio
    {
        QString codFisc;
        qint32 key;
        qsizetype fornitura;
    };
    QList<Dettaglio> trovate;
    QList<QStringList> forniture;
    const core::db::ReadTransaction lettura(core::cnArchivio()); // one file lock for the whole fill
    {
        // A detail row whose supply header is missing belongs to no filter.
        core::db::Lettura q(
            core::cnArchivio(),
            "SELECT d.[keyTestata], d.[DA000000], d.[Key770], h.[dataelaborazione], h.[isv], "
            "h.[dataInvio], h.[Descrizione], h.[ideinvi], h.[Proinvi], h.[Idesosti], h.[Prososti] "
            "FROM [" +
                core::columns::TelematicoDettaglio + "] d JOIN [" +
                core::columns::TelematicoTestata +
                "] h ON h.[keyTestata] = d.[keyTestata] WHERE h.[flagInvio] = ? "
                "ORDER BY d.[keyTestata], d.rowid",
            {flagInvio});
        QVariant testata;
        while (q.next()) {
            if (forniture.isEmpty() || q.value(0) != testata) {
                testata = q.value(0);
                // In the order of the columns ColTestata to ColPrososti.
                forniture << QStringList{numeroTesto(testata),
                                         testoData(q.value(3)),
                                         q.text(4),
                                         testoData(q.value(5)),
                                         q.text(6),
                                         q.text(7),
                                         q.text(8),
                                         q.text(9),
                                         q.text(10)};
            }
            trovate << Dettaglio{core::db::text(q.value(1)), q.value(2).toInt(),
                                 forniture.size() - 1};
        }
    }
    QSet<QString> codici;
    QSet<qint32> chiavi;
    for (const Dettaglio &d : std::as_const(trovate)) {
        if (!d.codFisc.isNull())
            codici.insert(chiaveCodFisc(d.codFisc, false));
        chiavi.insert(d.key);
    }
    const Dichiaranti dichiaranti =
        trovate.isEmpty() ? Dichiaranti() : leggiDichiaranti(codici, chiavi);
    QList<RigaDitte> righe;
    righe.reserve(trovate.size());
    for (const Dettaglio &d : std::as_const(trovate)) {
        RigaDitte riga;
        riga.fornitura = forniture.at(d.fornitura);
        riga.numero = qint32(righe.size() + 1);
        riga.codFisc = d.codFisc;
        riga.numInvio = dichiaranti.numInvio.value(d.key, 0);
        // The name of the first declaration with the fiscal code (a null one names none).
        if (!d.codFisc.isNull())
            riga.nome = dichiaranti.perCodFisc.value(chiaveCodFisc(d.codFisc, false));
        // A declaration whose fiscal code changed after it entered the supply keeps its name.
        if (riga.nome.isEmpty())
            riga.nome = declaration::denominazione770(d.key, false);
        // The detail row's own declaration: the first one with the fiscal code may be another
        // sending, or another firm after a change of fiscal code.
        riga.key770 = d.key;
        righe << std::move(riga);
        if (conteggio)
            conteggio(int(righe.size()));
    }
    return righe;
}

void salvaContatto(qint32 key770, const QString &colonna, const QString &valore)
{
    core::db::exec(core::cnArchivio(),
                   "INSERT INTO [" + core::columns::Ditte + "] ([cditta], [" + colonna +
                       "]) VALUES (?, ?) ON CONFLICT ([cditta]) DO UPDATE SET [" + colonna +
                       "] = excluded.[" + colonna + "]",
                   {key770, valore});
}

// The mobile number and e-mail typed on this screen, shown in the contact view of each firm.
void mostraContatti(QList<RigaDitte> &righe)
{
    QHash<qlonglong, std::pair<QString, QString>> contatti;
    QSqlQuery q = core::db::exec(core::cnArchivio(), "SELECT [cditta], [Cellula], [email] FROM [" +
                                                         core::columns::Ditte + "]");
    while (q.next())
        contatti.insert(q.value(0).toLongLong(),
                        {core::db::text(q.value(1)), core::db::text(q.value(2))});
    for (RigaDitte &riga : righe) {
        const auto it = contatti.constFind(riga.key770);
        if (it == contatti.constEnd())
            continue;
        riga.cellulare = it->first;
        riga.email = it->second;
    }
}

std::optional<QString> risposta(qint32 key770, const QString &titolo, const QString &cosa,
                                const Domande &domande)
{
    platform::InputBoxOptions opzioni;
    opzioni.title = titolo;
    opzioni.prompt = QStringLiteral("Per la ditta ") + declaration::denominazioneDitta(key770) +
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

QList<RigaDitte> caricaditte(int filtro, const Domande &domande,
                             const std::function<void(int)> &conteggio)
{
    QList<RigaDitte> righe = filtro == DaElaborare
                                 ? daElaborare(domande, conteggio)
                                 : inFornitura(filtro == Inviate ? 1 : 0, conteggio);
    mostraContatti(righe);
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

std::optional<FornituraViva> fornituraDelFile(const QString &nomeFile, qint32 tranne)
{
    // The descriptions are few (one per supply) and the name is derived in code: read them all.
    QSqlQuery q = core::db::exec(core::cnArchivio(),
                                 "SELECT [keyTestata], [Descrizione] FROM [" +
                                     core::columns::TelematicoTestata +
                                     "] WHERE [keyTestata] <> ? ORDER BY "
                                     "[keyTestata]",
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

bool Invioforni(qint32 keyTestata, const QString &descrizione, const QDate &dataInvio,
                const QString &ideinvi, const QString &proinvi, const Domande &domande)
{
    if (domande
            .poni({QStringLiteral("Vuoi dichiarare la fornitura ") + descrizione +
                       QStringLiteral(" come inviata?"),
                   platform::vbYesNo, false, false, QStringLiteral("Ketrel")})
            .risposta != platform::vbYes)
        return false;
    core::db::exec(
        core::cnArchivio(),
        "UPDATE [" + core::columns::TelematicoTestata +
            "] SET [flagInvio] = 1, [dataInvio] = ?, [ideinvi] = ?, [Proinvi] = ? "
            "WHERE [keyTestata] = ?",
        {core::values::storedDateTime(dataInvio.startOfDay()), ideinvi, proinvi, keyTestata});
    return true;
}

bool Canceforni(qint32 keyTestata, const QString &descrizione, const QString &cartella,
                const Domande &domande)
{
    if (domande
            .poni({QStringLiteral("Vuoi cancellare la fornitura ") + descrizione +
                       QStringLiteral("?"),
                   platform::vbYesNo, false, false, QStringLiteral("Ketrel")})
            .risposta != platform::vbYes)
        return false;
    const QSqlDatabase cn = core::cnArchivio();
    {
        core::db::Transaction transazione(cn);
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
    if (const auto altra = fornituraDelFile(nome, keyTestata)) {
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

bool azzeraInvio(qint32 keyTestata, const QString &descrizione, const Domande &domande)
{
    if (domande.chiedi(QStringLiteral("Vuoi cancellare le informazioni dell'invio telematico "
                                      "della testata ") +
                           descrizione + QStringLiteral("?"),
                       platform::vbYesNo + platform::vbDefaultButton2) != platform::vbYes)
        return false;
    const QSqlDatabase cn = core::cnArchivio();
    core::db::Transaction transazione(cn);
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

bool chiediCellulare(qint32 key770, const Domande &domande)
{
    const auto testo = risposta(key770, QStringLiteral("Aggiornamento numero cellulare"),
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
    salvaContatto(key770, QStringLiteral("Cellula"), cifre);
    return true;
}

bool chiediEmail(qint32 key770, const Domande &domande)
{
    const auto testo = risposta(key770, QStringLiteral("Aggiornamento email"),
                                QStringLiteral("un indirizzo email"), domande);
    if (!testo)
        return false;
    salvaContatto(key770, QStringLiteral("email"), *testo);
    return true;
}

} // namespace declaration::supply

#include "declaration/elencoditte.h"

#include "core/columns.h"
#include "core/database.h"
#include "core/db.h"
#include "core/values.h"
#include "declaration/letturefornitura.h"
#include "declaration/lookups.h"
#include "platform/ui.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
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

QStringList rigaVuota()
{
    return QStringList(NumeroColonneDitte);
}

} // namespace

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

QList<QStringList> daElaborare(const Domande &domande, const std::function<void(int)> &conteggio)
{
    QList<QStringList> righe;
    const QSqlDatabase cn = core::cnArchivio();
    if (core::db::scalar(cn, "SELECT COUNT(*) FROM [" + core::columns::Testa + "]").toInt() == 0) {
        domande.avvisa(QStringLiteral("Nessun 770 elaborato!"), platform::vbExclamation);
        return righe;
    }
    // The lookups of one fill share one read transaction: the file lock is taken once, not once
    // for each of them.
    const core::db::ReadTransaction lettura(cn);
    // The firm's own columns come with its row: no lookup per firm. Read through SQLite's own
    // interface, which costs a fraction of Qt SQL's for each row of a long list.
    LettureFornitura letture;
    static const QString sql = sqlDaElaborare();
    LettureFornitura::Righe q = letture.exec(sql);
    while (q.next()) {
        const qint32 key = q.value(0).toInt();
        QStringList riga = rigaVuota();
        riga[ColNumero] = QString::number(righe.size() + 1);
        riga[ColCodFisc] = core::db::text(q.value(5)).trimmed();
        riga[ColNumInvio] = QString::number(declaration::numeroInvioDi(q.value(6)));
        riga[ColNome] = declaration::nomeDichiarante(q.value(7), q.value(8), q.value(9), false);
        for (int i = 0; i < 4; ++i)
            riga[ColSTErario + i] =
                q.value(1 + i).toInt() ? QStringLiteral("S") : QStringLiteral("N");
        riga[ColKey770] = QString::number(key);
        righe << riga;
        if (conteggio)
            conteggio(int(righe.size()));
    }
    return righe;
}

QList<QStringList> inFornitura(int flagInvio, const std::function<void(int)> &conteggio)
{
    QList<QStringList> righe;
    QList<QVariantList> trovate;
    const core::db::ReadTransaction lettura(core::cnArchivio()); // one file lock for the whole fill
    {
        // A detail row whose supply header is missing belongs to no filter.
        QSqlQuery q = core::db::exec(
            core::cnArchivio(),
            "SELECT d.[keyTestata], d.[DA000000], d.[Key770], h.[dataelaborazione], h.[isv], "
            "h.[dataInvio], h.[Descrizione], h.[ideinvi], h.[Proinvi], h.[Idesosti], h.[Prososti] "
            "FROM [" +
                core::columns::TelematicoDettaglio + "] d JOIN [" +
                core::columns::TelematicoTestata +
                "] h ON h.[keyTestata] = d.[keyTestata] WHERE h.[flagInvio] = ? "
                "ORDER BY d.[keyTestata], d.rowid",
            {flagInvio});
        while (q.next()) {
            QVariantList valori;
            for (int i = 0; i < 11; ++i)
                valori << q.value(i);
            trovate << valori;
        }
    }
    for (const QVariantList &r : trovate) {
        const QString codFisc = core::db::text(r[1]);
        const qint32 key = r[2].toInt();
        QStringList riga = rigaVuota();
        riga[ColNumero] = QString::number(righe.size() + 1);
        riga[ColCodFisc] = codFisc;
        riga[ColNumInvio] = QString::number(declaration::numeroInvio(key));
        riga[ColNome] = declaration::denominazioneDaCodFisc(codFisc);
        // A declaration whose fiscal code changed after it entered the supply keeps its name.
        if (riga[ColNome].isEmpty())
            riga[ColNome] = declaration::denominazione770(key, false);
        riga[ColTestata] = numeroTesto(r[0]);
        riga[ColDataElaborazione] = testoData(r[3]);
        riga[ColIsv] = core::db::text(r[4]);
        riga[ColDataInvio] = testoData(r[5]);
        riga[ColDescrizione] = core::db::text(r[6]);
        riga[ColIdeinvi] = core::db::text(r[7]);
        riga[ColProinvi] = core::db::text(r[8]);
        riga[ColIdesosti] = core::db::text(r[9]);
        riga[ColPrososti] = core::db::text(r[10]);
        // The detail row's own declaration: the first one with the fiscal code may be another
        // sending, or another firm after a change of fiscal code.
        riga[ColKey770] = QString::number(key);
        righe << riga;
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
void mostraContatti(QList<QStringList> &righe)
{
    QHash<QString, std::pair<QString, QString>> contatti;
    QSqlQuery q = core::db::exec(core::cnArchivio(), "SELECT [cditta], [Cellula], [email] FROM [" +
                                                         core::columns::Ditte + "]");
    while (q.next())
        contatti.insert(QString::number(q.value(0).toLongLong()),
                        {core::db::text(q.value(1)), core::db::text(q.value(2))});
    for (QStringList &riga : righe) {
        const auto it = contatti.constFind(riga.at(ColKey770));
        if (it == contatti.constEnd())
            continue;
        riga[ColCellulare] = it->first;
        riga[ColEmail] = it->second;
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

QList<QStringList> caricaditte(int filtro, const Domande &domande,
                               const std::function<void(int)> &conteggio)
{
    QList<QStringList> righe = filtro == DaElaborare
                                   ? daElaborare(domande, conteggio)
                                   : inFornitura(filtro == Inviate ? 1 : 0, conteggio);
    mostraContatti(righe);
    return righe;
}

void ordinaPerNome(QList<QStringList> &righe)
{
    std::stable_sort(righe.begin(), righe.end(), [](const QStringList &a, const QStringList &b) {
        return a.at(ColNome).compare(b.at(ColNome), Qt::CaseSensitive) < 0;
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

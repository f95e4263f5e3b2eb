#include "printing/stampa770.h"

#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/globals.h"
#include "declaration/storage/archiviostampa.h"
#include "declaration/supply/campi.h"
#include "declaration/storage/lookups.h"
#include "declaration/storage/statodichiarazione.h"
#include "platform/savefile.h"
#include "platform/ui.h"
#include "printing/archiviorapporti.h"
#include "printing/reportrenderer.h"
#include "printing/viewer.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace printing {
namespace {

struct VoceReport
{
    const char *nome;
    const char *modello;
    const char *radice;
};

// clang-format off
const VoceReport mappaReport[] = {
    {"770Master",    "770Master.rpt",              "770Master"},
    {"770STERARIO",  "77017_ST_Erario.rpt",        "77017_ProspettoSTErario"},
    {"770STREGIONI", "77017_ST_Regioni.rpt",       "77017_ProspettoSTRegioni"},
    {"770SVCOMUNI",  "77017_SV.rpt",               "77017_ProspettoSV"},
    {"770SX",        "77017_SX.rpt",               "77017_ProspettoSX"},
    {"770SY",        "77017_SY.rpt",               "77017_ProspettoSY"},
    {"770TESTA",     "77017_Frontespizio.rpt",     "77017_Frontespizio"},
};
// clang-format on

const VoceReport *voce(const QString &nome)
{
    for (const VoceReport &v : mappaReport)
        if (nome == QLatin1String(v.nome))
            return &v;
    return nullptr;
}

// Names and paths, in bytes, as the file system counts them.
constexpr qsizetype limiteNomeFile = 255;
constexpr qsizetype limitePercorso = 4095;

// What follows the folder's name in the name of its PDFs: "_", the longest stem, ".pdf".
qsizetype suffissoMassimo()
{
    qsizetype massimo = 0;
    for (const VoceReport &v : mappaReport)
        massimo = std::max<qsizetype>(massimo, qsizetype(qstrlen(v.radice)));
    return 1 + massimo + 4;
}
const qsizetype lunghezzaSuffissoMassima = suffissoMassimo();

// The PDFs hold personal data: their folders and files are their owner's only.
constexpr QFile::Permissions soloProprietario = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions cartellaProprietario = soloProprietario | QFile::ExeOwner;

void creaCartella(const QString &genitore, const QString &nome)
{
    const QString percorso = QDir(genitore).filePath(nome);
    if (QFileInfo(percorso).isDir())
        return;
    // Only the last level: a missing parent is a failure, not something to make up.
    if (!QDir(genitore).mkdir(nome, cartellaProprietario))
        throw core::errors::AppError(core::errors::PathFileAccess,
                                     QStringLiteral("Impossibile creare la cartella ") + percorso);
}

void salva(const QString &percorso, const QByteArray &pdf)
{
    // The file is replaced whole or not at all: a failed export never leaves half a PDF.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(soloProprietario) ||
        file.write(pdf) != pdf.size() || !platform::commitWhole(file))
        throw core::errors::AppError(core::errors::numberOf(file.error()),
                                     QStringLiteral("Impossibile scrivere ") + percorso +
                                         QStringLiteral(": ") + file.errorString());
}

// What a refused print adds when a PDF of an earlier print stands where this one would have gone:
// the user, finding it under the expected name, would take it for the new one.
QString avvisoPdfPrecedente(const QString &pdf)
{
    if (pdf.isEmpty() || !QFileInfo(pdf).isFile())
        return {};
    return QStringLiteral("\n\nAttenzione: il PDF che si trova in\n") + pdf +
           QStringLiteral("\nè quello di una stampa precedente e non è stato aggiornato.");
}

// The PDF that the report `nome` would write for the declaration; "" when the archive cannot say.
QString pdfAtteso(const core::Archivio &archivio, qint32 key, const QString &nome)
{
    try {
        return percorsoPDF(archivio, key, nome);
    } catch (const std::exception &) {
        return {};
    }
}

// Copies the tables in order; at the first failure says which and answers False. A value that
// cannot be printed is named, so that the user can mend it. `pdf` is the file the print would
// have written.
bool copia(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
           const QStringList &tabelle, const QString &pdf = {})
{
    for (const QString &tabella : tabelle) {
        QString rifiuto;
        if (!copiaPerStampa(archivio, rapporti, key, tabella, &rifiuto)) {
            platform::msgBox((rifiuto.isEmpty()
                                  ? QStringLiteral("Errore nella generazione della stampa ") +
                                        tabella + QStringLiteral("! Chiamare assistenza tecnica!")
                                  : rifiuto + QStringLiteral("\nLa stampa non è stata prodotta.")) +
                                 avvisoPdfPrecedente(pdf),
                             platform::vbCritical);
            return false;
        }
    }
    return true;
}

} // namespace

QString radicePDF(const QString &nome)
{
    const VoceReport *v = voce(nome);
    return v ? QString::fromLatin1(v->radice) : QString();
}

QString nomeFileSicuro(const QString &nome)
{
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String(".."))
        return {};
    static const QString ammessi = QStringLiteral(" .-_'");
    QString sicuro;
    sicuro.reserve(nome.size());
    for (const QChar ch : nome)
        sicuro += ch.isLetterOrNumber() || ammessi.contains(ch) ? ch : QChar('_');
    return sicuro;
}

namespace {

// The longest beginning of `testo` that takes at most `byte` bytes in UTF-8.
QString primiByte(const QString &testo, qsizetype byte)
{
    qsizetype usati = 0;
    qsizetype fine = 0;
    while (fine < testo.size()) {
        // A character outside the basic plane is a pair: it is kept or dropped whole.
        const qsizetype lunghezza =
            testo.at(fine).isHighSurrogate() && fine + 1 < testo.size() ? 2 : 1;
        const qsizetype peso = testo.mid(fine, lunghezza).toUtf8().size();
        if (usati + peso > byte)
            break;
        usati += peso;
        fine += lunghezza;
    }
    return testo.left(fine);
}

} // namespace

QString cartellaDichiarazione(const core::Archivio &archivio, qint32 key)
{
    QString nome = declaration::denominazione770(archivio, key, false);
    nome.remove('*');
    const QString codice = declaration::codFisc770(archivio, key) + '_';
    const QString coda = '_' + QString::number(key) + QStringLiteral("_Versione_") +
                         QString::number(declaration::checks::leggiNumeroInvio(archivio, key));
    // Every PDF inside is named after the folder: the name gives way so that the longest file
    // name, and its whole path, stay within the file system's limits. The key in the tail keeps
    // two declarations whose names begin alike apart.
    qsizetype spazio = limiteNomeFile - lunghezzaSuffissoMassima;
    const qsizetype radice = core::fileProgramma(QStringLiteral("770_PDF")).toUtf8().size() + 1;
    spazio = std::min(spazio, (limitePercorso - radice - 1 - lunghezzaSuffissoMassima) / 2);
    spazio -= (codice + coda).toUtf8().size();
    return nomeFileSicuro(codice + primiByte(nome, std::max<qsizetype>(spazio, 0)) + coda);
}

bool copiaPerStampa(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                    const QString &tabella, QString *rifiuto)
{
    const qsizetype indice = core::TabelleDB().indexOf(tabella.toUpper());
    if (indice < 0)
        return false;
    const QString nome = core::columns::declarationTable(int(indice));
    try {
        core::db::exec(rapporti.connection(), QStringLiteral("DELETE FROM [") + nome + ']');
        // The rows go in whole or not at all, so that a failed copy leaves the table empty
        // rather than holding part of a declaration.
        core::db::Transaction transazione(rapporti.connection());
        const declaration::stampa::RigheDichiarazione origine =
            declaration::stampa::righeDichiarazione(archivio, int(indice), key);
        const QSqlRecord &campi = origine.campi;
        const QSqlRecord destinazione = rapporti.campi(nome);
        const bool prospetto = indice != core::columns::Frontespizio;
        const QString chi = QStringLiteral("Dichiarazione %1, tabella %2").arg(key).arg(nome);
        // Column names match as SQL matches them, without regard to case; each side's names are
        // gathered once rather than searched for every column of the other.
        const auto nomi = [](const QSqlRecord &record) {
            QSet<QString> insieme;
            insieme.reserve(record.count());
            for (int i = 0; i < record.count(); ++i)
                insieme.insert(record.fieldName(i).toLower());
            return insieme;
        };
        const QSet<QString> nomiOrigine = nomi(campi);
        const QSet<QString> nomiDestinazione = nomi(destinazione);
        // A page table that lacks a column would print an empty box where the archive has lost
        // the value: refused, as the supply refuses it.
        if (prospetto)
            for (int i = 0; i < destinazione.count(); ++i)
                if (!nomiOrigine.contains(destinazione.fieldName(i).toLower()))
                    throw declaration::supply::ErroreTelematico(
                        core::errors::ItemNotFound,
                        QStringLiteral("%1: la colonna %2 manca dall'archivio.")
                            .arg(chi, destinazione.fieldName(i)));
        QStringList colonne;
        QList<bool> importi;
        for (int i = 0; i < campi.count(); ++i) {
            const QString colonna = campi.fieldName(i);
            // Same columns by name; the names are the main schema's own.
            if (!nomiDestinazione.contains(colonna.toLower()) || colonna.contains(']'))
                throw core::errors::AppError(core::errors::ItemNotFound,
                                             QStringLiteral("Colonna assente: ") + colonna);
            colonne << colonna;
            static const QRegularExpression cella(QStringLiteral("^[A-Z]{2}[0-9]{6}$"));
            importi << (prospetto && cella.match(colonna).hasMatch() &&
                        core::columns::kindOf(colonna) == core::columns::Kind::Amount);
        }
        const int modulo = campi.indexOf(QStringLiteral("Modulo"));
        QSet<qint64> moduli;
        const QString inserisci = core::db::insertSql(nome, colonne);
        QVariantList valori;
        for (const QSqlRecord &riga : origine.righe) {
            const QString chiModulo =
                modulo < 0
                    ? chi
                    : QStringLiteral("%1, modulo %2").arg(chi, riga.value(modulo).toString());
            // An archive without its unique index may hold a module twice: it is printed once
            // or not at all.
            const qint64 numeroModulo = modulo < 0 ? 0 : riga.value(modulo).toLongLong();
            if (prospetto && modulo >= 0 && moduli.contains(numeroModulo))
                throw declaration::supply::ErroreTelematico(
                    core::errors::TypeMismatch,
                    chiModulo + QStringLiteral(": il modulo compare due volte nell'archivio."));
            moduli.insert(numeroModulo);
            valori.clear();
            for (int i = 0; i < campi.count(); ++i) {
                QVariant dato = riga.value(i);
                // Amounts are read as strictly as the supply reads them; a text in the regional
                // form goes on as its number.
                if (importi.at(i)) {
                    const double importo =
                        declaration::supply::importoCella(dato, chiModulo, campi.fieldName(i));
                    if (dato.typeId() == QMetaType::QString && !dato.toString().trimmed().isEmpty())
                        dato = importo;
                }
                valori << dato;
            }
            // The connection keeps the statement: it is parsed once, not per row or per print.
            core::db::exec(rapporti.connection(), inserisci, valori);
        }
        transazione.commit();
        return true;
    } catch (const declaration::supply::ErroreTelematico &error) {
        if (rifiuto)
            *rifiuto = core::errors::descriptionOf(error);
        return false;
    } catch (const std::exception &error) {
        core::errors::registraFallimento(core::errors::lcDati(), QStringLiteral("copiaPerStampa"),
                                         error);
        return false;
    }
}

namespace {

// The PDF of a report of the map in the declaration's folder `cartella`.
QString pdfNellaCartella(const QString &cartella, const VoceReport &v)
{
    return QDir(core::fileProgramma(QStringLiteral("770_PDF")))
        .filePath(cartella + '/' + cartella + '_' + QString::fromLatin1(v.radice) +
                  QStringLiteral(".pdf"));
}

} // namespace

QString percorsoPDF(const core::Archivio &archivio, qint32 key, const QString &nome)
{
    const VoceReport *v = voce(nome);
    if (!v)
        return {};
    return pdfNellaCartella(cartellaDichiarazione(archivio, key), *v);
}

bool esportaPDF(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                const QString &nomeReport)
{
    QString passo;
    try {
        passo = QStringLiteral("predispongo indirizzi cartella report e pfd");
        const QString cartellaReport = core::fileProgramma(QStringLiteral("REPORT"));
        const QString radice = core::fileProgramma(QStringLiteral("770_PDF"));
        creaCartella(core::percorsoProgramma(), QStringLiteral("770_PDF"));

        passo = QStringLiteral("predispongo dati preliminari 770 x stampa");
        const QString cartella = cartellaDichiarazione(archivio, key);
        if (cartella.isEmpty())
            throw core::errors::AppError(core::errors::PathNotFound,
                                         QStringLiteral("Nome di cartella non valido"));
        creaCartella(radice, cartella);

        const QString &nome = nomeReport;
        passo = QStringLiteral("CRYSTAMPA = ") + nome;
        const VoceReport *v = voce(nome);
        if (!v) {
            platform::msgBox(QStringLiteral("Report richiesto (") + nome +
                                 QStringLiteral(") inesistente!"),
                             platform::vbCritical);
            return false;
        }
        const printing::report::Template modello = printing::report::readTemplate(
            QDir(cartellaReport).filePath(QString::fromLatin1(v->modello)));
        // The folder's name is read from the archive once, for the folder and the file alike.
        const QString pdf = pdfNellaCartella(cartella, *v);

        passo = QStringLiteral("leggo e formo il report");
        QByteArray contenuto;
        QBuffer buffer(&contenuto);
        buffer.open(QIODevice::WriteOnly);
        printing::report::writePdf(modello, rapporti, buffer);
        buffer.close();

        passo = QStringLiteral("esporto il report");
        salva(pdf, contenuto);
        return true;
    } catch (const std::exception &error) {
        platform::msgBox(passo);
        // A file that is there was not touched: the export replaces it whole or not at all.
        platform::msgBox(core::errors::numeroEDescrizione(error, QStringLiteral(" ")) +
                         avvisoPdfPrecedente(pdfAtteso(archivio, key, nomeReport)));
        if (platform::msgBox(QStringLiteral("Non riesco a generare il PDF. Vuoi comunque vedere "
                                            "l'anteprima? (Potrai comunque salvarla come PDF)"),
                             platform::vbYesNo + platform::vbQuestion) == platform::vbYes) {
            // The preview shows the whole declaration: every table it reads is this one's,
            // never what an earlier print of another firm left there.
            if (copia(archivio, rapporti, key, core::TabelleDB()))
                mostraViewer(QStringLiteral("770Completo"), rapporti);
        }
        return false;
    }
}

bool apriCartella(const QString &cartella)
{
    return platform::ui().openFolder(cartella);
}

namespace {

void esporta(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
             const QString &nome)
{
    const bool scritto = esportaPDF(archivio, rapporti, key, nome);
    // The folder opens while the user reads where the PDF went: whether a file manager takes it
    // is known only after the opener has run, and nothing waits for that.
    apriCartella(core::fileProgramma(QStringLiteral("770_PDF")) + '/');
    if (scritto)
        platform::msgBox(QStringLiteral("Il PDF è stato salvato in:\n") +
                             percorsoPDF(archivio, key, nome),
                         platform::vbInformation);
}

} // namespace

void stampaProspetto(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key,
                     int indice)
{
    if (key == 0 || indice < 0 || indice > core::columns::ProspettoSY)
        return;
    const QString tabella = core::TabelleDB().at(indice);
    // The page heading comes from the front page's copy: it is refreshed too, so that a
    // prospetto never carries another firm's name.
    if (!copia(archivio, rapporti, key,
               {tabella, core::TabelleDB().at(core::columns::Frontespizio)},
               pdfAtteso(archivio, key, tabella)))
        return;
    esporta(archivio, rapporti, key, tabella);
}

void stampa770(const core::Archivio &archivio, const ArchivioRapporti &rapporti, qint32 key)
{
    if (key == 0)
        return;
    // A failed copy stops the print: no PDF from tables that may hold another declaration.
    const QString nome = QStringLiteral("770Master");
    if (!copia(archivio, rapporti, key, core::TabelleDB(), pdfAtteso(archivio, key, nome)))
        return;
    esporta(archivio, rapporti, key, nome);
}

} // namespace printing

#include "core/giornali.h"

#include "core/connessione.h"
#include "core/db.h"
#include "core/errors.h"
#include "core/schema.h"
#include "platform/fileregolare.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtAlgorithms>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>

namespace core {
namespace {

// SQLite's two journals, in the order it applies them.
const char *const kSuffissi[] = {"-journal", "-wal"};

// The copy of a journal or an archive failed on a sound file: the judgement cannot be made.
[[noreturn]] void copiaFallita(const QFile &file, const QString &path)
{
    throw errors::fileError(file, QStringLiteral("Controllo dei giornali dell'archivio: ") + path);
}

// Copies `da`, only when it is a regular file (a link is never followed), as the new file `a`;
// False when it is no regular file.
bool copia(const QString &da, const QString &a)
{
    QFile origine;
    const platform::Apertura aperto = platform::apriFileRegolare(origine, da, true);
    if (aperto.nonRegolare)
        return false;
    if (!aperto.ok())
        throw errors::erroreDiSistema(aperto.errore, da);
    QFile destinazione(a);
    if (!destinazione.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        copiaFallita(destinazione, a);
    char blocco[64 * 1024];
    qint64 letti = 0;
    while ((letti = origine.read(blocco, sizeof blocco)) > 0)
        if (destinazione.write(blocco, letti) != letti)
            copiaFallita(destinazione, a);
    if (letti < 0)
        copiaFallita(origine, da);
    if (!destinazione.flush())
        copiaFallita(destinazione, a);
    return true;
}

// What the check of a copy found wrong in it.
struct Guasto
{
};

// Opens the copy `prova` for writing, so that SQLite applies the journals beside it, and checks
// what comes out: sound when SQLite's whole integrity check passes and the program's tables are
// all there (a journal of another database may bring that database whole). A failure that says
// nothing of the files (a full disk, no memory) throws: no judgement is made on it.
bool sano(const QString &prova)
{
    sqlite3 *db = nullptr;
    const auto chiudi = qScopeGuard([&db] { sqlite3_close(db); });
    const auto onFailure = [&db](int codice) {
        const int primario = codice & 0xff;
        if (primario == SQLITE_FULL || primario == SQLITE_NOMEM)
            throw errors::AppError(
                errors::numberOfSqlite(codice),
                QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(codice)));
        throw Guasto{};
    };
    try {
        if (const int rc = sqlite3_open_v2(QFile::encodeName(prova).constData(), &db,
                                           SQLITE_OPEN_READWRITE, nullptr);
            rc != SQLITE_OK)
            onFailure(rc);
        if (db::checkIntegrity(db, db::IntegrityCheck::Full, onFailure) != QLatin1String("ok"))
            return false;
        QStringList presenti;
        for (const QString &nome :
             db::firstColumn(db, "SELECT name FROM sqlite_master WHERE type = 'table'", onFailure))
            presenti << nome.toUpper();
        for (const QString &tabella : schema::mainTables())
            if (!presenti.contains(tabella.toUpper()))
                return false;
        return true;
    } catch (const Guasto &) {
        return false;
    }
}

// Tries the sets of the journals `regolari` (copied as "giornale<suffix>" into `cartella`, the
// archive as "archivio"), the largest first, each on a fresh copy of the archive: the first with
// which the copy comes out sound is the archive's own. None when not even the archive alone is.
std::optional<QStringList> giornaliPropri(const QTemporaryDir &cartella,
                                          const QStringList &regolari)
{
    const QString file = cartella.filePath(QStringLiteral("prova"));
    for (int n = int(regolari.size()); n >= 0; --n)
        for (int scelta = 0; scelta < (1 << regolari.size()); ++scelta) {
            if (int(qPopulationCount(quint32(scelta))) != n)
                continue;
            QStringList prova;
            for (int i = 0; i < regolari.size(); ++i)
                if (scelta & (1 << i))
                    prova << regolari.at(i);
            for (const char *resto : {"", "-journal", "-wal", "-shm"})
                QFile::remove(file + QLatin1String(resto));
            if (!QFile::copy(cartella.filePath(QStringLiteral("archivio")), file))
                throw errors::AppError(errors::PathFileAccess,
                                       QStringLiteral("Controllo dei giornali dell'archivio: "
                                                      "impossibile copiarlo in ") +
                                           file);
            for (const QString &suffisso : std::as_const(prova))
                copia(cartella.filePath(QStringLiteral("giornale") + suffisso), file + suffisso);
            if (sano(file))
                return prova;
        }
    return std::nullopt;
}

// Renames `file` beside itself under a name that says it was not applied, never over another
// file; the new name.
QString spostaDaParte(const QString &file)
{
    const QString base = file + QStringLiteral(".estraneo-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString nome = n == 1 ? base : base + QLatin1Char('-') + QString::number(n);
        const QByteArray da = QFile::encodeName(file);
        const QByteArray a = QFile::encodeName(nome);
        if (::renameat2(AT_FDCWD, da.constData(), AT_FDCWD, a.constData(), RENAME_NOREPLACE) == 0)
            return nome;
        if (errno == EEXIST)
            continue;
        // A file system that cannot rename without replacing: the name is looked at first.
        struct stat gia = {};
        if ((errno == EINVAL || errno == ENOSYS) && ::lstat(a.constData(), &gia) != 0 &&
            errno == ENOENT && ::rename(da.constData(), a.constData()) == 0)
            return nome;
        throw errors::erroreDiSistema(
            errno, QStringLiteral("Il file %1 accanto all'archivio non è il suo giornale, e non si "
                                  "può spostare in %2: l'archivio non è stato aperto")
                       .arg(file, nome));
    }
    throw errors::AppError(errors::PathFileAccess,
                           QStringLiteral("Il file %1 accanto all'archivio non è il suo giornale, "
                                          "e non c'è un nome libero per spostarlo: l'archivio non "
                                          "è stato aperto")
                               .arg(file));
}

} // namespace

QList<GiornaleEstraneo> scartaGiornaliEstranei(SegnoUso &segno)
{
    const QString archivio = segno.archivio();
    QStringList presenti;
    for (const char *suffisso : kSuffissi) {
        // An empty file is no journal SQLite would apply (a journal kept truncated is left so).
        struct stat info = {};
        if (::lstat(QFile::encodeName(archivio + QLatin1String(suffisso)).constData(), &info) ==
                0 &&
            !(S_ISREG(info.st_mode) && info.st_size == 0))
            presenti << QLatin1String(suffisso);
    }
    if (presenti.isEmpty())
        return {};
    if (!segno.esclusivo())
        return {};
    // Shared again however the judgement ends (a caller that must hold it asks condiviso()).
    const auto condiviso = qScopeGuard([&segno] { segno.condiviso(); });

    QTemporaryDir cartella(
        QDir(QDir::tempPath()).filePath(QStringLiteral("telvaro-giornali-XXXXXX")));
    if (!cartella.isValid())
        throw errors::AppError(errors::PathFileAccess,
                               QStringLiteral("Controllo dei giornali dell'archivio: impossibile "
                                              "creare una cartella temporanea in ") +
                                   QDir::tempPath());
    const QString originale = cartella.filePath(QStringLiteral("archivio"));
    if (!copia(archivio, originale))
        throw errors::AppError(errors::PathFileAccess, platform::testoNonRegolare(archivio));
    // Each journal copied once, so that every trial judges the same bytes.
    QStringList regolari;
    QStringList estranei;
    for (const QString &suffisso : std::as_const(presenti)) {
        if (copia(archivio + suffisso, cartella.filePath(QStringLiteral("giornale") + suffisso)))
            regolari << suffisso;
        else
            estranei << suffisso; // a link, a folder or a pipe: never SQLite's own
    }
    if (!regolari.isEmpty()) {
        const std::optional<QStringList> propri = giornaliPropri(cartella, regolari);
        if (!propri) {
            QStringList nomi;
            for (const QString &suffisso : std::as_const(presenti))
                nomi << QFileInfo(archivio + suffisso).fileName();
            throw errors::AppError(errors::UnrecognizedFormat,
                                   QStringLiteral("Archivio danneggiato: non supera il controllo "
                                                  "di integrità né da solo né con ") +
                                       nomi.join(QStringLiteral(", ")) +
                                       QStringLiteral(", lasciati come sono accanto ad esso."));
        }
        for (const QString &suffisso : std::as_const(regolari))
            if (!propri->contains(suffisso))
                estranei << suffisso;
    }
    QList<GiornaleEstraneo> spostati;
    for (const char *suffisso : kSuffissi)
        if (estranei.contains(QLatin1String(suffisso))) {
            const QString file = archivio + QLatin1String(suffisso);
            spostati.append({file, spostaDaParte(file)});
        }
    return spostati;
}

QString testoGiornaleEstraneo(const GiornaleEstraneo &giornale)
{
    return QStringLiteral("Il file %1 accanto all'archivio non è il suo giornale: applicato, lo "
                          "avrebbe danneggiato. Non è stato applicato ed è stato spostato in %2.")
        .arg(giornale.file, giornale.spostatoIn);
}

} // namespace core

#include "core/giornali.h"

#include "core/segnouso.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/schema.h"
#include "platform/fileregolare.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtAlgorithms>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

// SQLite's two journals, in the order it applies them.
const char *const kSuffissi[] = {"-journal", "-wal"};

// The copy of a journal or an archive failed on a sound file: the judgement cannot be made.
[[noreturn]] void copiaFallita(int errore, const QString &path)
{
    throw errors::erroreDiSistema(errore,
                                  QStringLiteral("Controllo dei giornali dell'archivio: ") + path);
}

// Copies the open regular file `da` as the new file `a`, its holes left holes: the copy takes the
// space the file really takes, whatever length it claims.
void copiaRada(int da, const QString &nomeDa, const QString &a)
{
    struct stat info = {};
    if (::fstat(da, &info) != 0)
        copiaFallita(errno, nomeDa);
    const int fd =
        ::open(QFile::encodeName(a).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        copiaFallita(errno, a);
    const auto chiudi = qScopeGuard([fd] { ::close(fd); });
    if (::ftruncate(fd, info.st_size) != 0)
        copiaFallita(errno, a);
    QByteArray blocco(64 * 1024, Qt::Uninitialized);
    for (off_t posizione = 0; posizione < info.st_size;) {
        off_t dati = ::lseek(da, posizione, SEEK_DATA);
        if (dati < 0 && errno == ENXIO)
            break; // only a hole is left
        off_t buco = dati < 0 ? info.st_size : ::lseek(da, dati, SEEK_HOLE);
        if (dati < 0)
            dati = posizione; // a file system that cannot tell: every byte is data
        if (buco < 0)
            buco = info.st_size;
        for (off_t at = dati; at < buco;) {
            const ssize_t letti =
                ::pread(da, blocco.data(), size_t(qMin<off_t>(blocco.size(), buco - at)), at);
            if (letti < 0 && errno == EINTR)
                continue;
            if (letti < 0)
                copiaFallita(errno, nomeDa);
            if (letti == 0)
                break;
            if (::pwrite(fd, blocco.constData(), size_t(letti), at) != letti)
                copiaFallita(errno ? errno : EIO, a);
            at += letti;
        }
        posizione = buco;
    }
}

// Opens `da` for the copy, only when it is a regular file (a link in its place is never
// followed); -1 when it is none.
int apriDaCopiare(const QString &da)
{
    const platform::Apertura aperto = platform::apriRegolare(da, true);
    if (aperto.nonRegolare)
        return -1;
    if (!aperto.ok())
        throw errors::erroreDiSistema(aperto.errore, da);
    return aperto.fd;
}

quint32 grande(const uchar *byte)
{
    return quint32(byte[0]) << 24 | quint32(byte[1]) << 16 | quint32(byte[2]) << 8 | byte[3];
}

// Whether the journal `fd` (of kind `suffisso`) begins as one that SQLite would read: another
// it deletes, or empties, without applying a byte of it.
bool intestazioneValida(int fd, const QString &suffisso)
{
    uchar testa[32] = {};
    ssize_t letti = 0;
    do
        letti = ::pread(fd, testa, sizeof testa, 0);
    while (letti < 0 && errno == EINTR);
    if (suffisso == QLatin1String("-journal")) {
        static constexpr uchar kMagia[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        return letti >= 8 && std::memcmp(testa, kMagia, sizeof kMagia) == 0;
    }
    if (letti < 32)
        return false;
    const quint32 magia = grande(testa);
    const quint32 pagina = grande(testa + 8);
    if ((magia & ~1u) != 0x377f0682 || grande(testa + 4) != 3007000 ||
        !(pagina == 1 || (pagina >= 512 && pagina <= 32768 && (pagina & (pagina - 1)) == 0)))
        return false;
    // The header's own checksum, over its first 24 bytes, in the words' order that the magic
    // number says.
    quint32 s0 = 0;
    quint32 s1 = 0;
    for (int i = 0; i < 24; i += 8) {
        const auto parola = [&](int at) {
            return (magia & 1) ? grande(testa + at)
                               : quint32(testa[at + 3]) << 24 | quint32(testa[at + 2]) << 16 |
                                     quint32(testa[at + 1]) << 8 | testa[at];
        };
        s0 += parola(i) + s1;
        s1 += parola(i + 4) + s0;
    }
    return s0 == grande(testa + 24) && s1 == grande(testa + 28);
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
            for (const QString &suffisso : QStringList{QString()} + prova) {
                const QString da =
                    cartella.filePath(suffisso.isEmpty() ? QStringLiteral("archivio")
                                                         : QStringLiteral("giornale") + suffisso);
                const int fd = apriDaCopiare(da);
                const auto chiudi = qScopeGuard([fd] { ::close(fd); });
                copiaRada(fd, da, file + suffisso);
            }
            if (sano(file))
                return prova;
        }
    return std::nullopt;
}

// Renames `file` beside itself under a name that says it was not applied, never over another
// file; the new name. A name already taken gives way to one with a random part that no one can
// have made in advance.
QString spostaDaParte(const QString &file)
{
    const QString base = file + QStringLiteral(".estraneo-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int volta = 0; volta < 64; ++volta) {
        const QString nome =
            volta == 0 ? base
                       : base + QLatin1Char('-') +
                             QString::number(QRandomGenerator::system()->generate64(), 16);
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

QString nomi(const QString &archivio, const QStringList &suffissi)
{
    QStringList nomi;
    for (const QString &suffisso : suffissi)
        nomi << QFileInfo(archivio + suffisso).fileName();
    return nomi.join(QStringLiteral(", "));
}

} // namespace

QList<GiornaleEstraneo> scartaGiornaliEstranei(SegnoUso &segno)
{
    const QString archivio = segno.archivio();
    // The journal of another workstation's write in progress is no hot journal: SQLite never
    // applies it, and its writer deletes it when it commits. Judged now, it would be taken for a
    // foreign one and set aside under that writer; the check waits for the write, as SQLite's
    // own lock is waited for, and then judges what is left.
    QElapsedTimer attesa;
    attesa.start();
    while (segno.scritturaInCorso()) {
        if (attesa.elapsed() >= attesaArchivio())
            throw errors::AppError(errors::CouldNotSaveLocked,
                                   errors::descriptionOf(errors::CouldNotSaveLocked));
        ::usleep(20000);
    }
    struct Presente
    {
        QString suffisso;
        struct stat info;
    };
    QList<Presente> presenti;
    for (const char *suffisso : kSuffissi) {
        // An empty file is no journal SQLite would apply (a journal kept truncated is left so).
        struct stat info = {};
        if (::lstat(QFile::encodeName(archivio + QLatin1String(suffisso)).constData(), &info) ==
                0 &&
            !(S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_size == 0))
            presenti.append({QLatin1String(suffisso), info});
    }
    if (presenti.isEmpty())
        return {};
    struct stat delArchivio = {};
    if (::stat(QFile::encodeName(archivio).constData(), &delArchivio) != 0)
        throw errors::erroreDiSistema(errno, archivio);
    // More than a journal of the archive can hold (a WAL may outgrow the file it belongs to): the
    // trial's time and temporary space stay within this.
    const qint64 limite = 2 * qint64(delArchivio.st_size) + (qint64(64) << 20);

    QTemporaryDir cartella(
        QDir(QDir::tempPath()).filePath(QStringLiteral("telvaro-giornali-XXXXXX")));
    if (!cartella.isValid())
        throw errors::AppError(errors::PathFileAccess,
                               QStringLiteral("Controllo dei giornali dell'archivio: impossibile "
                                              "creare una cartella temporanea in ") +
                                   QDir::tempPath());
    {
        const int fd = apriDaCopiare(archivio);
        if (fd < 0)
            throw errors::AppError(errors::PathFileAccess, platform::testoNonRegolare(archivio));
        const auto chiudi = qScopeGuard([fd] { ::close(fd); });
        copiaRada(fd, archivio, cartella.filePath(QStringLiteral("archivio")));
    }
    // Each journal copied once, so that every trial judges the same bytes.
    QStringList regolari;
    QMap<QString, GiornaleEstraneo::Motivo> estranei;
    for (const Presente &presente : std::as_const(presenti)) {
        const QString file = archivio + presente.suffisso;
        const qint64 occupato = qint64(presente.info.st_blocks) * 512;
        if (S_ISREG(presente.info.st_mode) && occupato > limite)
            throw errors::AppError(
                errors::PathFileAccess,
                QStringLiteral("Il file %1 accanto all'archivio occupa %2 byte, più di quanti un "
                               "suo giornale ne possa occupare: non può essere controllato, e "
                               "l'archivio non è stato aperto. Contattare l'assistenza tecnica.")
                    .arg(file)
                    .arg(occupato));
        // Read only through a descriptor that is a regular file of one link: a pipe is never
        // waited on, and a link to the archive or any other file is never written through.
        const int fd = S_ISREG(presente.info.st_mode) && presente.info.st_nlink == 1
                           ? apriDaCopiare(file)
                           : -1;
        const auto chiudi = qScopeGuard([fd] {
            if (fd >= 0)
                ::close(fd);
        });
        struct stat aperto = {};
        if (fd < 0 || ::fstat(fd, &aperto) != 0 || !S_ISREG(aperto.st_mode) ||
            aperto.st_nlink != 1 || aperto.st_ino != presente.info.st_ino ||
            aperto.st_dev != presente.info.st_dev)
            estranei.insert(presente.suffisso, GiornaleEstraneo::NonRegolare);
        else if (!intestazioneValida(fd, presente.suffisso))
            estranei.insert(presente.suffisso, GiornaleEstraneo::Scartato);
        else {
            copiaRada(fd, file, cartella.filePath(QStringLiteral("giornale") + presente.suffisso));
            regolari << presente.suffisso;
        }
    }
    std::optional<QStringList> propri = QStringList();
    if (!regolari.isEmpty())
        propri = giornaliPropri(cartella, regolari);
    if (propri)
        for (const QString &suffisso : std::as_const(regolari))
            if (!propri->contains(suffisso))
                estranei.insert(suffisso, GiornaleEstraneo::Danneggerebbe);
    if (propri && estranei.isEmpty())
        return {};

    // Whatever is to change beside the archive needs it alone (a refusal leaves it shared).
    if (!segno.esclusivo()) {
        // What SQLite drops unread changes nothing (a journal whose header another workstation
        // has not written yet is one): it is left to the one at work.
        QStringList pericolosi = propri ? QStringList() : regolari;
        for (auto it = estranei.cbegin(); it != estranei.cend(); ++it)
            if (it.value() != GiornaleEstraneo::Scartato)
                pericolosi << it.key();
        if (pericolosi.isEmpty())
            return {};
        throw errors::AppError(
            errors::CouldNotSaveLocked,
            QStringLiteral("Accanto all'archivio %1 c'è %2, che non si può lasciare applicare: "
                           "va spostato da parte, ma un'altra postazione sta lavorando "
                           "sull'archivio. L'archivio non è stato aperto: avviare di nuovo il "
                           "programma quando le altre postazioni lo hanno chiuso.")
                .arg(archivio, nomi(archivio, pericolosi)));
    }
    // Shared again however this ends; a failure to take it again, once the work is done, is the
    // caller's to say.
    auto condiviso = qScopeGuard([&segno] { segno.condiviso(); });
    if (!propri)
        throw errors::AppError(errors::UnrecognizedFormat,
                               QStringLiteral("Archivio danneggiato: non supera il controllo "
                                              "di integrità né da solo né con ") +
                                   nomi(archivio, regolari) +
                                   QStringLiteral(", lasciati come sono accanto ad esso."));
    QList<GiornaleEstraneo> spostati;
    for (const char *suffisso : kSuffissi)
        if (const auto trovato = estranei.constFind(QLatin1String(suffisso));
            trovato != estranei.cend()) {
            const QString file = archivio + QLatin1String(suffisso);
            spostati.append({file, spostaDaParte(file), trovato.value()});
        }
    condiviso.dismiss();
    if (!segno.condiviso())
        throw segno.rifiuto();
    return spostati;
}

QString testoGiornaleEstraneo(const GiornaleEstraneo &giornale)
{
    switch (giornale.motivo) {
    case GiornaleEstraneo::NonRegolare:
        return QStringLiteral("Il file %1 accanto all'archivio non è un file regolare con un solo "
                              "nome, come lo è ogni suo giornale: non è stato aperto né "
                              "applicato, ed è stato spostato in %2.")
            .arg(giornale.file, giornale.spostatoIn);
    case GiornaleEstraneo::Scartato:
        return QStringLiteral("Il file %1 accanto all'archivio non comincia come un giornale: "
                              "sarebbe stato cancellato senza essere applicato. Non è stato "
                              "applicato ed è stato spostato in %2.")
            .arg(giornale.file, giornale.spostatoIn);
    case GiornaleEstraneo::Danneggerebbe:
        break;
    }
    return QStringLiteral("Il file %1 accanto all'archivio non è il suo giornale: applicato, lo "
                          "avrebbe danneggiato. Non è stato applicato ed è stato spostato in %2.")
        .arg(giornale.file, giornale.spostatoIn);
}

} // namespace core

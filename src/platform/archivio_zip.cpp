/*
 * Packs one file into a ZIP archive through libzip, optionally AES-256 encrypted, and unpacks a
 * ZIP archive into a folder as a whole or not at all. Every failure goes through fail(), which
 * throws ZipError with libzip's message when an archive is at hand, and Archive discards an
 * archive that was never finished. unzipInto first checks every entry with isSafeRelativePath,
 * tipoAmmesso and passaPerUnLink, then extracts each file with estrai into a temporary folder
 * under the destination, gives it the mode from modoDi, and only then renames the files into
 * place, recording each rename so that a failure can reverse them.
 */
#include "platform/archivio_zip.h"

#include "platform/fileregolare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

// Never returns: it always throws ZipError. With an archive, libzip's last error text follows a
// colon, as in "Impossibile scrivere a.zip: " and that text; without one, the message is `what`
// alone.
[[noreturn]] void fail(const QString &what, zip_t *archive = nullptr)
{
    QString detail;
    if (archive)
        detail = QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive));
    throw ZipError((what + detail).toStdString());
}

// zip_discard frees the handle without writing anything, so an archive still held by a guard when
// fail() throws is abandoned rather than saved.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// `user` is the address of the caller's std::function, which may be empty and is then skipped. The
// fraction is rounded to a whole percent: 0.126 gives int(13.1), which is 13.
void onProgress(zip_t *, double fraction, void *user)
{
    auto *progress = static_cast<const std::function<void(int)> *>(user);
    if (*progress)
        (*progress)(int(fraction * 100.0 + 0.5));
}

} // namespace

// The input is opened before it is unlinked, so with removeFile its bytes stay readable through
// the descriptor after the name is gone. The entry is deflated at level 9 and encrypted only when
// the password is not empty. zip_close does the actual reading, compressing and writing, and
// drives the progress callback.
void zipOneFile(const QString &archivePath, const QString &file, const QString &name,
                const QString &password, const std::function<void(int)> &progress, bool removeFile)
{
    const QByteArray filePath = QFile::encodeName(file);
    const Apertura aperto = apriRegolare(file);
    // fdopen takes over the descriptor only when it succeeds; when it fails, the descriptor is
    // still open and is closed just below.
    FILE *input = aperto.ok() ? ::fdopen(aperto.fd, "rb") : nullptr;
    if (!input) {
        if (aperto.ok())
            ::close(aperto.fd);
        // An open that found something other than a regular file gets the shared refusal text; any
        // other failure is reported as not found.
        fail(aperto.nonRegolare ? testoNonRegolare(file)
                                : QStringLiteral("File non trovato: ") + file);
    }
    // The name is removed only after a successful open, so on the failure paths above the input
    // file keeps its name.
    if (removeFile)
        ::unlink(filePath.constData());
    // The archive is made owner-only before anything is written; libzip writes the new archive
    // with the permissions of the file it replaces.
    const QByteArray archiveName = QFile::encodeName(archivePath);
    ::unlink(archiveName.constData());
    // O_EXCL right after the unlink means this call made the file: an existing file or link at
    // that name makes the open fail instead of being reused.
    const int created =
        ::open(archiveName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created < 0) {
        std::fclose(input);
        fail(QStringLiteral("Impossibile creare ") + archivePath);
    }
    ::close(created);
    // A failure leaves no archive behind: an empty or partial one would look like a copy.
    struct RemoveUnlessDone
    {
        QByteArray path;
        bool done = false;
        // Runs on every exit, including unwinding from fail(). `guard` is declared later and so is
        // destroyed first, which means libzip has let go of the archive before it is unlinked.
        ~RemoveUnlessDone()
        {
            if (!done)
                ::unlink(path.constData());
        }
    } cleanup{archiveName};

    int error = 0;
    // ZIP_TRUNCATE starts from an empty archive, whatever the freshly created file holds.
    zip_t *archive = zip_open(archiveName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fclose(input);
        fail(QStringLiteral("Impossibile creare ") + archivePath);
    }
    Archive guard(archive);
    // Start 0 and length -1 take the whole file from its beginning.
    zip_source_t *source = zip_source_filep(archive, input, 0, -1); // owns `input` from here
    if (!source) {
        std::fclose(input);
        fail(QStringLiteral("Impossibile leggere ") + file, archive);
    }
    // ZIP_FL_ENC_UTF_8 marks the stored name as UTF-8, so that non-ASCII names read back as
    // written.
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // When zip_file_add fails the source is not taken over, so it is freed here; freeing it
        // also closes `input`.
        zip_source_free(source);
        fail(QStringLiteral("Impossibile aggiungere ") + file, archive);
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0)
        fail(QStringLiteral("Impossibile impostare la compressione"), archive);
    const QByteArray secret = password.toUtf8();
    if (!secret.isEmpty() && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256,
                                                     secret.constData()) < 0)
        fail(QStringLiteral("Impossibile impostare la cifratura"), archive);
    // libzip's state pointer is not const, hence the cast; onProgress only reads through it. The
    // callback fires each time the fraction moves by at least 0.01.
    zip_register_progress_callback_with_state(archive, 0.01, &onProgress, nullptr,
                                              const_cast<std::function<void(int)> *>(&progress));
    // On failure the handle stays open and `guard` discards it; on success zip_close has already
    // freed it.
    if (zip_close(archive) < 0) {
        fail(QStringLiteral("Impossibile scrivere ") + archivePath, archive);
    }
    guard.release(); // zip_close freed it
    // Whatever libzip did with the permissions, the archive stays its owner's.
    if (::chmod(archiveName.constData(), 0600) != 0)
        fail(QStringLiteral("Impossibile proteggere ") + archivePath);
    // Only from here on does the destructor leave the archive in place; every earlier throw
    // removes it.
    cleanup.done = true;
}

// Accepts a name only when it is relative and each '/'-separated part is a plain name. For
// example, "a/b.txt" and "dir/" pass, while "/etc", "../x", "a//b", "a/ b", or any name holding a
// backslash, a colon or a tab, fail.
bool isSafeRelativePath(const QString &name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(':'))
        return false;
    QString path = name;
    // Only one trailing slash is dropped, so "dir//" leaves an empty last part and is refused.
    if (path.endsWith('/'))
        path.chop(1); // a folder entry
    const QStringList parts = path.split('/');
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") ||
            part.endsWith(' ') || part.startsWith(' '))
            return false;
        // Characters below 32 and DEL (127) are refused anywhere in a part.
        for (const QChar c : part)
            if (c.unicode() < 32 || c.unicode() == 127)
                return false;
    }
    return true;
}

namespace {

// A file of the package, as it will be put in place.
struct Voce
{
    zip_uint64_t index = 0;
    QString name;
    // Set from a trailing '/', which unzipInto then removes from `name`.
    bool folder = false;
    bool executable = false;
};

// What a Unix entry's attributes say it is: a plain file or folder, or something the
// unpacker refuses (a symbolic link, a device, a pipe). Entries made elsewhere carry no type.
bool tipoAmmesso(zip_t *archive, zip_uint64_t index, bool *executable)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    *executable = false;
    // An entry without readable attributes, or one made on a system other than Unix, is accepted
    // as a plain entry that is not executable.
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0 ||
        system != ZIP_OPSYS_UNIX)
        return true;
    // Unix tools keep st_mode in the high 16 bits. For example, 0x81ED0000 gives 0100755: a
    // regular file with the owner's execute bit.
    const mode_t mode = mode_t(attributes >> 16);
    *executable = (mode & S_IXUSR) != 0;
    const mode_t type = mode & S_IFMT;
    // A type of 0 means only the permission bits were stored; it is accepted like a plain file.
    return type == 0 || type == S_IFREG || type == S_IFDIR;
}

// True when some folder on the way from `root` to `name` is a symbolic link: writing there would
// write wherever the link points.
bool passaPerUnLink(const QString &root, const QString &name)
{
    // Only the parts before the last are checked: for "a/b/c" under /r it lstats /r/a and /r/a/b.
    // A path that does not exist yet is no link, so folders still to be made pass.
    const QStringList parts = name.split('/', Qt::SkipEmptyParts);
    QString path = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += '/' + parts.at(i);
        struct stat info;
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode))
            return true;
    }
    return false;
}

// Copies one entry into `target`, a piece at a time: memory stays bounded whatever the entry
// holds. Refuses an entry whose bytes differ in number from what the archive announces.
void estrai(zip_t *archive, zip_uint64_t index, const QString &target)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size the archive declares, when it gives one, is read first so that it can be compared
    // with the bytes actually copied.
    if (zip_stat_index(archive, index, 0, &stat) < 0)
        fail(QStringLiteral("Impossibile leggere una voce"), archive);
    zip_file_t *entry = zip_fopen_index(archive, index, 0);
    if (!entry)
        fail(QStringLiteral("Impossibile aprire una voce"), archive);
    // The staged name must be new (O_EXCL), and a link found there is never followed (O_NOFOLLOW).
    const int out = ::open(QFile::encodeName(target).constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        zip_fclose(entry);
        fail(QStringLiteral("Impossibile scrivere ") + target + QStringLiteral(": ") +
             QString::fromLocal8Bit(std::strerror(errno)));
    }
    // zip_fread decompresses into this buffer, 64 KiB at a time.
    char buffer[65536];
    zip_int64_t n = 0;
    zip_uint64_t total = 0;
    QString failure;
    // Stops on the first write failure, at the end of the data (n == 0), or on a read error (n <
    // 0), which is examined after the loop.
    while (failure.isEmpty() && (n = zip_fread(entry, buffer, sizeof buffer)) > 0) {
        // write may take fewer bytes than asked, so the loop resumes from `done` until the whole
        // piece is written, retrying after EINTR. A return of 0 also counts as a failure, so the
        // loop cannot spin.
        for (zip_int64_t done = 0; done < n;) {
            const ssize_t written = ::write(out, buffer + done, size_t(n - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                failure = QStringLiteral("Impossibile scrivere ") + target + QStringLiteral(": ") +
                          QString::fromLocal8Bit(std::strerror(errno));
                break;
            }
            done += written;
        }
        total += zip_uint64_t(n);
    }
    if (failure.isEmpty() && n < 0)
        failure = QStringLiteral("Impossibile leggere una voce: ") +
                  QString::fromUtf8(zip_file_strerror(entry));
    // The entry and the descriptor are both closed before any throw; `failure` carries the message
    // until then.
    zip_fclose(entry);
    // Compared only when the archive states a size: a header announcing 1000 bytes while 900
    // arrive is refused.
    if (failure.isEmpty() && (stat.valid & ZIP_STAT_SIZE) && total != stat.size)
        failure = QStringLiteral("Voce più corta di quanto dichiarato");
    // On the disk before it is renamed into place.
    if (failure.isEmpty() && ::fsync(out) != 0)
        failure = QStringLiteral("Impossibile scrivere ") + target + QStringLiteral(": ") +
                  QString::fromLocal8Bit(std::strerror(errno));
    ::close(out);
    if (!failure.isEmpty())
        fail(failure);
}

// The mode a file gets: that of the file it replaces, never more; for a new one, read and write
// for its owner and reading for the others, executable when the package marks it so.
mode_t modoDi(const QString &target, bool executable)
{
    // lstat together with S_ISREG means that a link or a folder at the target gets the default
    // mode. Only the bits in 07777 are kept, so an existing 0600 file stays 0600 even when the
    // entry is marked executable.
    struct stat info;
    if (::lstat(QFile::encodeName(target).constData(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return executable ? 0755 : 0644;
}

} // namespace

// Works in three passes: check every entry, stage every file, then move. Until the third pass
// nothing under `folder` changes except the temporary folder, which QTemporaryDir removes, with
// whatever is left in it, when this function ends.
void unzipInto(const QString &path, const QString &folder)
{
    // Pipes and devices are refused here. The descriptor then passes to libzip.
    const Apertura aperto = apriRegolare(path);
    if (!aperto.ok())
        fail(aperto.nonRegolare
                 ? testoNonRegolare(path)
                 : QStringLiteral("Impossibile aprire ") + path + QStringLiteral(": ") +
                       QString::fromLocal8Bit(std::strerror(aperto.errore)));
    int error = 0;
    zip_t *opened = zip_fdopen(aperto.fd, ZIP_RDONLY, &error); // owns the descriptor once open
    if (!opened) {
        ::close(aperto.fd);
        // libzip's numeric code is turned into text through a temporary zip_error_t, which must be
        // finalised afterwards.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        fail(QStringLiteral("Impossibile aprire ") + path + QStringLiteral(": ") + text);
    }
    Archive archive(opened);
    // Made absolute so that the lstat checks and the target paths do not depend on the current
    // directory.
    const QString root = QDir(folder).absolutePath();

    // Every entry is checked before anything is written.
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<Voce> voci;
    for (zip_int64_t i = 0; i < count; ++i) {
        Voce voce;
        voce.index = zip_uint64_t(i);
        // The name is decoded as UTF-8 before any check, so the checks see the same text that
        // becomes the path.
        voce.name = QString::fromUtf8(zip_get_name(archive.get(), voce.index, 0));
        if (!isSafeRelativePath(voce.name))
            fail(QStringLiteral("Nome di voce rifiutato: ") + voce.name);
        if (!tipoAmmesso(archive.get(), voce.index, &voce.executable))
            fail(QStringLiteral("Rifiutata una voce che non è un file semplice né una cartella: ") +
                 voce.name);
        // Whether an entry is a folder is decided by the trailing slash, not by its attributes.
        voce.folder = voce.name.endsWith('/');
        if (voce.folder)
            voce.name.chop(1);
        if (passaPerUnLink(root, voce.name))
            fail(QStringLiteral("Rifiutata una voce sotto un collegamento simbolico: ") +
                 voce.name);
        // Refused at this stage because in the move pass an existing folder would be renamed aside
        // like a replaced file, taking its contents with it.
        struct stat info;
        if (!voce.folder &&
            ::lstat(QFile::encodeName(root + '/' + voce.name).constData(), &info) == 0 &&
            S_ISDIR(info.st_mode))
            fail(QStringLiteral("Rifiutata una voce che sostituirebbe una cartella: ") + voce.name);
        voci << voce;
    }

    // Unpacked whole beside its place (the same disk, so that each move is a rename), then moved.
    QTemporaryDir appoggio(root + QStringLiteral("/.aggiornamento-XXXXXX"));
    if (!appoggio.isValid())
        fail(QStringLiteral("Impossibile creare una cartella temporanea in ") + root);
    // Staged and replaced files are named by entry position: the entry at index 4 becomes nuovi/4,
    // and the file it replaces goes to vecchi/4. No name from the archive is ever used inside the
    // temporary folder.
    const QDir nuovi(appoggio.filePath(QStringLiteral("nuovi")));
    const QDir vecchi(appoggio.filePath(QStringLiteral("vecchi")));
    if (!QDir().mkpath(nuovi.path()) || !QDir().mkpath(vecchi.path()))
        fail(QStringLiteral("Impossibile creare una cartella temporanea in ") + root);
    for (qsizetype i = 0; i < voci.size(); ++i) {
        const Voce &voce = voci.at(i);
        if (voce.folder)
            continue;
        const QString staged = nuovi.filePath(QString::number(i));
        estrai(archive.get(), voce.index, staged);
        // The mode is worked out from the target as it is now, before anything has moved.
        if (::chmod(QFile::encodeName(staged).constData(),
                    modoDi(root + '/' + voce.name, voce.executable)) != 0)
            fail(QStringLiteral("Impossibile impostare i permessi di ") + voce.name);
    }

    // Moved into place; a failure puts back every file as it was and removes the folders made.
    struct Mossa
    {
        QString target;
        QString old; // where the replaced file waits; empty when there was none
    };
    // Both lists are kept in the order of the work done, so that annulla can undo the newest
    // first.
    QList<Mossa> fatte;
    QStringList cartelleFatte;
    const auto annulla = [&] {
        // A move with no old file just removes the new one; otherwise the old file is renamed back
        // over it.
        for (qsizetype i = fatte.size() - 1; i >= 0; --i) {
            const QByteArray target = QFile::encodeName(fatte.at(i).target);
            if (fatte.at(i).old.isEmpty())
                ::unlink(target.constData());
            else
                std::rename(QFile::encodeName(fatte.at(i).old).constData(), target.constData());
        }
        // Reverse order removes a child before its parent. rmdir leaves any folder that is not
        // empty.
        for (qsizetype i = cartelleFatte.size() - 1; i >= 0; --i)
            ::rmdir(QFile::encodeName(cartelleFatte.at(i)).constData());
    };
    // Makes each missing folder along `name` below root and records only the ones it made. An
    // existing folder (EEXIST) is accepted; any other mkdir error returns false with errno still
    // set for the caller.
    const auto creaCartelle = [&](const QString &name) {
        const QStringList parts = name.split('/', Qt::SkipEmptyParts);
        QString cartella = root;
        for (const QString &part : parts) {
            cartella += '/' + part;
            if (::mkdir(QFile::encodeName(cartella).constData(), 0755) == 0)
                cartelleFatte << cartella;
            else if (errno != EEXIST)
                return false;
        }
        return true;
    };
    for (qsizetype i = 0; i < voci.size(); ++i) {
        const Voce &voce = voci.at(i);
        const QString target = root + '/' + voce.name;
        // QFileInfo::path gives "." for a top-level name such as "a.txt", and "x/y" for
        // "x/y/a.txt".
        const QString parent = QFileInfo(voce.name).path();
        const bool cartellaPronta = voce.folder
                                        ? creaCartelle(voce.name)
                                        : (parent == QLatin1String(".") || creaCartelle(parent));
        if (!cartellaPronta) {
            // errno is saved before annulla, whose renames and rmdirs may change it.
            const int why = errno;
            annulla();
            fail(QStringLiteral("Impossibile creare ") + target + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(why)));
        }
        if (voce.folder)
            continue;
        const QByteArray to = QFile::encodeName(target);
        Mossa mossa{target, {}};
        struct stat info;
        // Whatever is already at the target is renamed aside, not deleted, so that it can be
        // restored.
        if (::lstat(to.constData(), &info) == 0) {
            mossa.old = vecchi.filePath(QString::number(i));
            if (std::rename(to.constData(), QFile::encodeName(mossa.old).constData()) != 0) {
                const int why = errno;
                annulla();
                fail(QStringLiteral("Impossibile sostituire ") + target + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(why)));
            }
        }
        // Both paths are on the same disk, so this is a rename, not a copy: the file appears at
        // its target whole.
        if (std::rename(QFile::encodeName(nuovi.filePath(QString::number(i))).constData(),
                        to.constData()) != 0) {
            const int why = errno;
            // This move is not yet recorded in fatte, so its old file is put back here before
            // annulla undoes the earlier ones.
            if (!mossa.old.isEmpty())
                std::rename(QFile::encodeName(mossa.old).constData(), to.constData());
            annulla();
            fail(QStringLiteral("Impossibile scrivere ") + target + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(why)));
        }
        fatte << mossa;
    }
}

} // namespace platform

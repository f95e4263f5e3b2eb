#include "platform/archivio_zip.h"

#include "platform/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace platform {
namespace {

[[noreturn]] void fail(const QString &what, zip_t *archive = nullptr)
{
    QString detail;
    if (archive)
        detail = QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive));
    throw ZipError((what + detail).toStdString());
}

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

Archive openForReading(const QString &path)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) {
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        const QString text = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw ZipError((QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + text)
                           .toStdString());
    }
    return Archive(archive);
}

void onProgress(zip_t *, double fraction, void *user)
{
    auto *progress = static_cast<const std::function<void(int)> *>(user);
    if (*progress)
        (*progress)(int(fraction * 100.0 + 0.5));
}

} // namespace

void zipOneFile(const QString &archivePath, const QString &file, const QString &name,
                const QString &password, const std::function<void(int)> &progress,
                bool removeFile)
{
    const QByteArray filePath = QFile::encodeName(file);
    FILE *input = std::fopen(filePath.constData(), "rbe");
    if (!input || !QFileInfo(file).isFile()) {
        if (input)
            std::fclose(input);
        fail(QStringLiteral("File not found: ") + file);
    }
    if (removeFile)
        ::unlink(filePath.constData());
    // The archive is made owner-only before anything is written; libzip writes the new archive
    // with the permissions of the file it replaces.
    const QByteArray archiveName = QFile::encodeName(archivePath);
    ::unlink(archiveName.constData());
    const int created = ::open(archiveName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                               0600);
    if (created < 0) {
        std::fclose(input);
        fail(QStringLiteral("Cannot create ") + archivePath);
    }
    ::close(created);
    // A failure leaves no archive behind: an empty or partial one would look like a copy.
    struct RemoveUnlessDone
    {
        QByteArray path;
        bool done = false;
        ~RemoveUnlessDone()
        {
            if (!done)
                ::unlink(path.constData());
        }
    } cleanup{archiveName};

    int error = 0;
    zip_t *archive = zip_open(archiveName.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        std::fclose(input);
        fail(QStringLiteral("Cannot create ") + archivePath);
    }
    Archive guard(archive);
    zip_source_t *source = zip_source_filep(archive, input, 0, -1); // owns `input` from here
    if (!source) {
        std::fclose(input);
        fail(QStringLiteral("Cannot read ") + file, archive);
    }
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source,
                                           ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        fail(QStringLiteral("Cannot add ") + file, archive);
    }
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) < 0)
        fail(QStringLiteral("Cannot set the compression"), archive);
    const QByteArray secret = password.toUtf8();
    if (!secret.isEmpty()
        && zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256, secret.constData())
               < 0)
        fail(QStringLiteral("Cannot set the encryption"), archive);
    zip_register_progress_callback_with_state(archive, 0.01, &onProgress, nullptr,
                                              const_cast<std::function<void(int)> *>(&progress));
    if (zip_close(archive) < 0) {
        fail(QStringLiteral("Cannot write ") + archivePath, archive);
    }
    guard.release(); // zip_close freed it
    // Whatever libzip did with the permissions, the archive stays its owner's.
    if (::chmod(archiveName.constData(), 0600) != 0)
        fail(QStringLiteral("Cannot protect ") + archivePath);
    cleanup.done = true;
}

namespace {

QByteArray readEntry(zip_t *archive, zip_uint64_t index, const QString &password)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) < 0)
        fail(QStringLiteral("Cannot read an entry"), archive);
    const QByteArray secret = password.toUtf8();
    zip_file_t *entry = secret.isEmpty()
                            ? zip_fopen_index(archive, index, 0)
                            : zip_fopen_index_encrypted(archive, index, 0, secret.constData());
    if (!entry)
        fail(QStringLiteral("Cannot open an entry"), archive);
    QByteArray data;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(entry, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    const bool failed = n < 0;
    const QString why = failed ? QString::fromUtf8(zip_file_strerror(entry)) : QString();
    zip_fclose(entry);
    if (failed)
        throw ZipError((QStringLiteral("Cannot read an entry: ") + why).toStdString());
    if ((stat.valid & ZIP_STAT_SIZE) && zip_uint64_t(data.size()) != stat.size)
        fail(QStringLiteral("Entry shorter than announced"));
    return data;
}

} // namespace

QByteArray zipRead(const QString &path, const QString &name, const QString &password)
{
    Archive archive = openForReading(path);
    const zip_int64_t index = zip_name_locate(archive.get(), name.toUtf8().constData(), 0);
    if (index < 0)
        fail(QStringLiteral("No entry ") + name);
    return readEntry(archive.get(), zip_uint64_t(index), password);
}

bool isSafeRelativePath(const QString &name)
{
    if (name.isEmpty() || name.startsWith('/') || name.contains('\\') || name.contains(':'))
        return false;
    QString path = name;
    if (path.endsWith('/'))
        path.chop(1); // a folder entry
    const QStringList parts = path.split('/');
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")
            || part.endsWith(' ') || part.startsWith(' '))
            return false;
        for (const QChar c : part)
            if (c.unicode() < 32 || c.unicode() == 127)
                return false;
    }
    return true;
}

void unzipInto(const QString &path, const QString &folder)
{
    Archive archive = openForReading(path);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QStringList names;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), zip_uint64_t(i), 0));
        if (!isSafeRelativePath(name))
            fail(QStringLiteral("Refused entry name: ") + name);
        names << name;
    }
    const QDir root(folder);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString &name = names.at(i);
        const QString target = root.filePath(name);
        if (name.endsWith('/')) {
            if (!root.mkpath(name))
                fail(QStringLiteral("Cannot create ") + target);
            continue;
        }
        if (!root.mkpath(QFileInfo(name).path()))
            fail(QStringLiteral("Cannot create ") + QFileInfo(target).path());
        const QByteArray data = readEntry(archive.get(), zip_uint64_t(i), {});
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive.get(), zip_uint64_t(i), 0, &system, &attributes);
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size())
            fail(QStringLiteral("Cannot write ") + target);
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        const bool executable = system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IXUSR);
        if (executable)
            permissions |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        out.setPermissions(permissions);
        if (!commitWhole(out))
            fail(QStringLiteral("Cannot write ") + target);
    }
}

} // namespace platform

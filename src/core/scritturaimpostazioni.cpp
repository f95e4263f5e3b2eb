#include "core/scritturaimpostazioni.h"

#include "core/errors.h"
#include "platform/fileregolare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

namespace core {
namespace {

// The same bound as the reading of the settings: a larger file is not the set-up's.
constexpr qint64 kMaxFile = 64 * 1024;

[[noreturn]] void rifiuta(int numero, const QString &testo)
{
    throw errors::AppError(numero, testo);
}

} // namespace

void scriviImpostazioni(const QString &file, const QList<QPair<QString, QString>> &valori)
{
    const QString invariato = QStringLiteral(": il file non è stato modificato.");
    QByteArray contenuto;
    {
        QFile attuale;
        const platform::Apertura aperto = platform::apriFileRegolare(attuale, file, true);
        if (aperto.nonRegolare)
            rifiuta(errors::PathFileAccess,
                    file + QStringLiteral(" non è un file regolare (un collegamento o altro)") +
                        invariato);
        if (!aperto.ok() && aperto.errore != ENOENT)
            throw errors::erroreDiSistema(aperto.errore,
                                          QStringLiteral("Impossibile leggere ") + file);
        if (aperto.ok()) {
            contenuto = attuale.read(kMaxFile + 1);
            if (contenuto.size() > kMaxFile)
                rifiuta(errors::PathFileAccess,
                        file + QStringLiteral(" supera %1 KB").arg(kMaxFile / 1024) + invariato);
        }
    }
    // The new file starts as a copy of the old one beside it (the same disk, so the rename that
    // puts it in place is whole), and is the owner's alone: it holds secrets.
    const QFileInfo info(file);
    QTemporaryFile nuovo(
        QDir(info.absolutePath()).filePath(info.fileName() + QStringLiteral(".XXXXXX")));
    if (!nuovo.open() || nuovo.write(contenuto) != contenuto.size() || !nuovo.flush())
        rifiuta(errors::PermissionDenied,
                QStringLiteral("Impossibile scrivere ") + file + invariato);
    nuovo.close();
    {
        QSettings settings(nuovo.fileName(), QSettings::IniFormat);
        // Read first: a line that is not a setting would be dropped by the rewrite.
        settings.allKeys();
        if (settings.status() != QSettings::NoError)
            rifiuta(errors::UnrecognizedFormat,
                    file + QStringLiteral(" contiene righe che non sono impostazioni") + invariato);
        for (const auto &[chiave, valore] : valori)
            settings.setValue(chiave, valore);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            rifiuta(errors::PermissionDenied,
                    QStringLiteral("Impossibile scrivere ") + file + invariato);
    }
    // The rename replaces the name, never what a link there would point to.
    if (!QFile::setPermissions(nuovo.fileName(), QFile::ReadOwner | QFile::WriteOwner) ||
        std::rename(QFile::encodeName(nuovo.fileName()).constData(),
                    QFile::encodeName(file).constData()) != 0)
        rifiuta(errors::PermissionDenied,
                QStringLiteral("Impossibile scrivere ") + file + invariato);
    nuovo.setAutoRemove(false);
}

} // namespace core

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/mount.h>

namespace testing {

// A small file system mounted over `cartella` for as long as the object lives, holding a copy of
// the files the folder held (what lies beneath comes back unchanged at the end). riempi() leaves
// it no free byte: every write that needs a new block fails as on a full disk. Mounting needs
// the administrator's rights: montato() says whether it could be done here.
class DiscoPieno
{
public:
    explicit DiscoPieno(const QString &cartella, qint64 spazio = 4 << 20)
        : m_cartella(QDir(cartella).absolutePath())
    {
        QList<QPair<QString, QByteArray>> file;
        const QDir dir(m_cartella);
        for (const QString &nome : dir.entryList(QDir::Files | QDir::Hidden)) {
            QFile f(dir.filePath(nome));
            if (!f.open(QIODevice::ReadOnly))
                return;
            file.append({nome, f.readAll()});
        }
        const QByteArray opzioni = "size=" + QByteArray::number(spazio) + ",mode=0700";
        m_montato = ::mount("tmpfs", QFile::encodeName(m_cartella).constData(), "tmpfs", 0,
                            opzioni.constData()) == 0;
        for (const auto &[nome, dati] : file) {
            QFile f(dir.filePath(nome));
            if (!m_montato || !f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size()) {
                smonta();
                return;
            }
        }
    }
    ~DiscoPieno() { smonta(); }
    DiscoPieno(const DiscoPieno &) = delete;
    DiscoPieno &operator=(const DiscoPieno &) = delete;

    bool montato() const { return m_montato; }

    void riempi()
    {
        QFile riempitivo(QDir(m_cartella).filePath(QStringLiteral("riempitivo")));
        if (!riempitivo.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        for (qint64 blocco = 1 << 16; blocco > 0; blocco /= 2) {
            const QByteArray dati(blocco, 'x');
            while (riempitivo.write(dati) == blocco) {
            }
            riempitivo.unsetError();
        }
    }

private:
    void smonta()
    {
        if (m_montato)
            ::umount2(QFile::encodeName(m_cartella).constData(), MNT_DETACH);
        m_montato = false;
    }

    QString m_cartella;
    bool m_montato = false;
};

} // namespace testing

#pragma once

#include "core/archivio.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testing {

// Runs as another user (nobody) while it lives when the tests run as root, who may read and write
// anything: so that permissions on files and folders are what they are for an office's user.
// Elsewhere it changes nothing, and the permissions already hold for the user running the tests.
class ComeAltroUtente
{
public:
    ComeAltroUtente()
    {
        if (::geteuid() == 0)
            m_cambiato = ::seteuid(65534) == 0;
    }
    ~ComeAltroUtente()
    {
        if (m_cambiato)
            (void)::seteuid(0);
    }
    ComeAltroUtente(const ComeAltroUtente &) = delete;
    ComeAltroUtente &operator=(const ComeAltroUtente &) = delete;

private:
    bool m_cambiato = false;
};

// A second OS user of the office, made by the test and removed after it: a member of a group of
// its own, the office's group, with which the data folder is shared. Only root can make one;
// otherwise `motivo` says why there is none, for the test's skip.
class AltroUtente
{
public:
    AltroUtente()
    {
        if (::geteuid() != 0) {
            motivo = QStringLiteral("a second OS user can be made only by root");
            return;
        }
        const QString suffisso = QString::number(::getpid());
        gruppo = QStringLiteral("tvufficio") + suffisso;
        nome = QStringLiteral("tvimp") + suffisso;
        if (!esegui(QStringLiteral("groupadd"), {gruppo})) {
            motivo = QStringLiteral("groupadd failed");
            return;
        }
        m_gruppoFatto = true;
        if (!esegui(QStringLiteral("useradd"),
                    {QStringLiteral("-M"), QStringLiteral("-N"), QStringLiteral("-g"), gruppo,
                     QStringLiteral("-s"), QStringLiteral("/bin/false"), nome})) {
            motivo = QStringLiteral("useradd failed");
            return;
        }
        m_utenteFatto = true;
        const struct passwd *utente = ::getpwnam(nome.toLocal8Bit().constData());
        const struct group *suo = ::getgrnam(gruppo.toLocal8Bit().constData());
        if (!utente || !suo) {
            motivo = QStringLiteral("the new user cannot be looked up");
            return;
        }
        uid = utente->pw_uid;
        gid = suo->gr_gid;
    }
    ~AltroUtente()
    {
        if (m_utenteFatto)
            esegui(QStringLiteral("userdel"), {nome});
        if (m_gruppoFatto)
            esegui(QStringLiteral("groupdel"), {gruppo});
    }
    AltroUtente(const AltroUtente &) = delete;
    AltroUtente &operator=(const AltroUtente &) = delete;

    bool pronto() const { return motivo.isEmpty(); }

    // The office's sharing: the data folder root's and this user's group's (0770) inside a
    // program folder all may enter, the archive the same (0660), and beside it the private mark
    // (0600) that an earlier version left after a first start by root.
    bool condividi(const QString &cartellaProgramma, const QString &cartellaDati,
                   const QString &archivio) const
    {
        const QByteArray dati = QFile::encodeName(cartellaDati);
        const QByteArray file = QFile::encodeName(archivio);
        const int vecchio = ::open(QFile::encodeName(archivio + QStringLiteral("-uso")).constData(),
                                   O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (vecchio < 0)
            return false;
        ::close(vecchio);
        return ::chmod(QFile::encodeName(cartellaProgramma).constData(), 0755) == 0 &&
               ::chown(dati.constData(), 0, gid) == 0 && ::chmod(dati.constData(), 0770) == 0 &&
               ::chown(file.constData(), 0, gid) == 0 && ::chmod(file.constData(), 0660) == 0;
    }
    QStringList argomenti(const QString &archivio) const
    {
        return {archivio, QString::number(uid), QString::number(gid)};
    }

    // For a child process: becomes this user, in its group alone, for good.
    static bool diventa(uid_t uid, gid_t gid)
    {
        return ::setgroups(1, &gid) == 0 && ::setresgid(gid, gid, gid) == 0 &&
               ::setresuid(uid, uid, uid) == 0;
    }

    QString nome;
    QString gruppo;
    uid_t uid = 0;
    gid_t gid = 0;
    QString motivo;

private:
    static bool esegui(const QString &programma, const QStringList &argomenti)
    {
        QProcess processo;
        processo.start(programma, argomenti);
        return processo.waitForFinished(60000) && processo.exitStatus() == QProcess::NormalExit &&
               processo.exitCode() == 0;
    }

    bool m_gruppoFatto = false;
    bool m_utenteFatto = false;
};

// A child's work (TELVARO_CHILD): the OS user arguments[1] of group arguments[2] starts on the
// archive arguments[0] as the program does, and keeps it open until it is killed (or ends at
// once, 0, with arguments[3] "esci"); 3 when the opening is refused. The parent waits for it to
// hold the archive's mark.
inline int lavoraComeUtente(const QStringList &arguments)
{
    if (!AltroUtente::diventa(arguments.value(1).toUInt(), arguments.value(2).toUInt()))
        return 4;
    core::Archivio archivio;
    try {
        archivio.apri(arguments.value(0));
    } catch (const std::exception &) {
        return 3;
    }
    if (arguments.value(3) != QLatin1String("esci"))
        ::sleep(600);
    return 0;
}

} // namespace testing

#pragma once

#include "lib/programfolder.h"
#include "platform/transfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The company's site for one test class: web and FTP servers of our own on free ports of
// 127.0.0.1 (tests/services/sito_prova.py), serving folders that the test fills. The web site is
// reached over HTTPS with a certificate of the server's own, which the program is made to trust
// while the site runs.
class SitoDiProva
{
public:
    static constexpr const char *kUtente = "utente770";
    static constexpr const char *kPassword = "segreta-770";

    SitoDiProva()
    {
        m_server.setProgram(QStringLiteral("/usr/bin/python3"));
        m_server.setArguments({QStringLiteral(TELVARO_SOURCE_DIR "/tests/services/sito_prova.py"),
                               m_dir.path(), QString::fromLatin1(kUtente),
                               QString::fromLatin1(kPassword)});
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(10000))
            return;
        while (!running()) {
            if (!m_server.canReadLine() && !m_server.waitForReadyRead(15000))
                return;
            while (m_server.canReadLine()) {
                const QList<QByteArray> words = m_server.readLine().trimmed().split(' ');
                if (words.size() != 2)
                    continue;
                const int port = words[1].toInt();
                if (words[0] == "HTTPS")
                    m_httpsPort = port;
                else if (words[0] == "HTTP")
                    m_httpPort = port;
                else if (words[0] == "FTP")
                    m_ftpPort = port;
                else if (words[0] == "FTPTLS")
                    m_ftpTlsPort = port;
            }
        }
        platform::setTrustedCertificates(certificato());
    }

    ~SitoDiProva()
    {
        platform::setTrustedCertificates(QString());
        m_server.closeWriteChannel(); // the server ends when its input closes
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    bool running() const
    {
        return m_httpsPort > 0 && m_httpPort > 0 && m_ftpPort > 0 && m_ftpTlsPort > 0;
    }
    QString web() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_httpsPort); }
    // The same web site over plain HTTP.
    QString webInChiaro() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_httpPort); }
    // An FTP server that offers no TLS.
    QString ftp() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(m_ftpPort); }
    // An FTP server of the same home that offers AUTH TLS, without requiring it.
    QString ftpTls() const { return QStringLiteral("ftp://127.0.0.1:%1").arg(m_ftpTlsPort); }
    // The server's own certificate (and key), which the program trusts while the site runs.
    QString certificato() const { return path(QStringLiteral("certificato.pem")); }

    // A file below the web root or the FTP home.
    QString fileWeb(const QString &relative) const
    {
        return path(QStringLiteral("web/") + relative);
    }
    QString fileFtp(const QString &relative) const
    {
        return path(QStringLiteral("ftp/") + relative);
    }

    void pubblica(const QString &file, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(file).path());
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }

    // FTP connections accepted since the server started.
    int connessioniFtp() const
    {
        QFile log(path(QStringLiteral("ftp-connessioni.log")));
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count('\n'));
    }

    // Each USER and PASS received, as "USER tls" (the control connection was encrypted by then)
    // or "USER clear".
    QStringList accessiFtp() const { return righe(QStringLiteral("ftp-accessi.log")); }
    // Each web request, as "https /path" or "http /path".
    QStringList richiesteWeb() const { return righe(QStringLiteral("http-richieste.log")); }

    // Points the program folder's settings at this site.
    void configura(testing::ProgramFolder &folder) const
    {
        folder.setSetting(QStringLiteral("sito/web"), web());
        folder.setSetting(QStringLiteral("sito/ftp"), ftp());
        folder.setSetting(QStringLiteral("sito/cartella"), QString());
    }

    // Publishes the account file that the program reads at start-up.
    void pubblicaAccount(const QByteArray &user, const QByteArray &password) const
    {
        pubblica(fileWeb(QStringLiteral("Download/fra.txt")), user + "\n" + password + "\n");
    }

private:
    QString path(const QString &relative) const { return QDir(m_dir.path()).filePath(relative); }

    QStringList righe(const QString &log) const
    {
        QFile file(path(log));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_httpsPort = 0;
    int m_httpPort = 0;
    int m_ftpPort = 0;
    int m_ftpTlsPort = 0;
};

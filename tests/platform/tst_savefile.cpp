#include "platform/archivio_zip.h"
#include "support/discopieno.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// A file the program writes whole or not at all stays as it was when the disk fills up, even
// when the new content is small enough to wait in a buffer until the end.
class tst_savefile : public QObject
{
    Q_OBJECT
private slots:
    void anUpdateOnAFullDiskLeavesTheOldFileWhole()
    {
        QTemporaryDir lavoro;
        QVERIFY(lavoro.isValid());
        const QString cartella = lavoro.filePath(QStringLiteral("programma"));
        QVERIFY(QDir().mkpath(cartella));
        const QString sorgente = lavoro.filePath(QStringLiteral("nuovo"));
        QFile nuovo(sorgente);
        QVERIFY(nuovo.open(QIODevice::WriteOnly));
        nuovo.write(QByteArray(3000, 'n'));
        nuovo.close();
        const QString pacchetto = lavoro.filePath(QStringLiteral("pacchetto.zip"));
        platform::zipOneFile(pacchetto, sorgente, QStringLiteral("telvaro770"), QString());

        const QByteArray vecchio("il programma di prima");
        QFile programma(QDir(cartella).filePath(QStringLiteral("telvaro770")));
        QVERIFY(programma.open(QIODevice::WriteOnly));
        programma.write(vecchio);
        programma.close();

        testing::DiscoPieno disco(cartella, 64 << 10);
        if (!disco.montato())
            QSKIP("a small file system cannot be mounted here");
        disco.riempi();
        QVERIFY_THROWS_EXCEPTION(platform::ZipError, platform::unzipInto(pacchetto, cartella));
        QVERIFY(programma.open(QIODevice::ReadOnly));
        QCOMPARE(programma.readAll(), vecchio);
    }
};

TELVARO_TEST(tst_savefile)
#include "tst_savefile.moc"

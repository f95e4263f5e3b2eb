#include "platform/archivio_zip.h"
#include "support/discopieno.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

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

    // A small package that unpacks to a large file is copied a piece at a time: the memory of
    // the unpacker does not grow with what it unpacks.
    void aLargeEntryIsUnpackedInBoundedMemory()
    {
        QTemporaryDir lavoro;
        QVERIFY(lavoro.isValid());
        const QString pacchetto = lavoro.filePath(QStringLiteral("zeri.zip"));
        constexpr qint64 kDimensione = qint64(256) << 20;
        const char *script = "import sys, zipfile\n"
                             "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                             "    with z.open('zeri.bin', 'w', force_zip64=True) as f:\n"
                             "        for i in range(int(sys.argv[2]) >> 20):\n"
                             "            f.write(bytes(1 << 20))\n";
        QCOMPARE(QProcess::execute(QStringLiteral("/usr/bin/python3"),
                                   {QStringLiteral("-c"), QString::fromLatin1(script), pacchetto,
                                    QString::number(kDimensione)}),
                 0);
        QVERIFY(QFileInfo(pacchetto).size() < kDimensione / 100);
        const QString cartella = lavoro.filePath(QStringLiteral("programma"));
        QVERIFY(QDir().mkpath(cartella));
        const long prima = piccoMemoriaKb();
        platform::unzipInto(pacchetto, cartella);
        QCOMPARE(QFileInfo(QDir(cartella).filePath(QStringLiteral("zeri.bin"))).size(),
                 kDimensione);
        // Far below the entry's size; a copy held whole would take all of it.
        QVERIFY2(piccoMemoriaKb() - prima < (kDimensione >> 10) / 4,
                 qPrintable(QStringLiteral("%1 KB more").arg(piccoMemoriaKb() - prima)));
    }

private:
    static long piccoMemoriaKb()
    {
        rusage uso{};
        ::getrusage(RUSAGE_SELF, &uso);
        return uso.ru_maxrss;
    }
};

TELVARO_TEST(tst_savefile)
#include "tst_savefile.moc"

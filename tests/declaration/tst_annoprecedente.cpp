/*
 * Checks, row by row, the path percorsoArchivioPrecedente derives from a folder: each upper-case
 * A17 becomes A16 and TelvaroDB.mdb is appended, while a folder without A17 gives an empty path.
 */
#include "declaration/sx/annoprecedente.h"
#include "support/testregistry.h"

#include <QTest>

using namespace declaration::sx;

class TestAnnoPrecedente : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a folder with the archive path expected from it; an empty expected path means
    // no previous year's archive is offered.
    void percorso_data()
    {
        QTest::addColumn<QString>("cartella");
        QTest::addColumn<QString>("archivio");
        QTest::newRow("the default folder") << "/home/u/TelvaroA17/TelvaroDAT"
                                            << "/home/u/TelvaroA16/TelvaroDAT/TelvaroDB.mdb";
        QTest::newRow("with a final slash") << "/home/u/TelvaroA17/TelvaroDAT/"
                                            << "/home/u/TelvaroA16/TelvaroDAT/TelvaroDB.mdb";
        // Both A17s change, the one in the parent folder and the one in the subfolder.
        QTest::newRow("every A17 replaced") << "/dati/A17/TelvaroA17"
                                            << "/dati/A16/TelvaroA16/TelvaroDB.mdb";
        QTest::newRow("lower case is no A17") << "/home/u/Telvaroa17/TelvaroDAT"
                                              << "";
        QTest::newRow("no A17: no archive, never this year's") << "/home/u/Dati"
                                                               << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void percorso()
    {
        QFETCH(QString, cartella);
        QFETCH(QString, archivio);
        QCOMPARE(declaration::sx::percorsoArchivioPrecedente(cartella), archivio);
    }
};

TELVARO_TEST_GUILESS(TestAnnoPrecedente)
#include "tst_annoprecedente.moc"

/*
 * Tests the loading of the municipality table from a JSON file and the two helpers the rows depend
 * on: normalising a name into its upper-case official form, and reducing a list of postal codes to
 * one. The data-driven pairs check nomeUfficiale and capUnico on their own. The loading tests open
 * a fresh ProgramFolder each time, call caricaComuniDaJson on its connection, and read the table
 * back through righeComuni. The failure test loads the good fixture first, then a broken file. It
 * requires an AppError whose description holds the expected words, and the table must be left
 * exactly as it was.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/storage/comunidati.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The path is fixed at build time from TELVARO_FIXTURES. The file holds the 10 entries that
// loadsInNameOrder expects.
QString fixture()
{
    return QStringLiteral(TELVARO_FIXTURES "/comuni.json");
}

// Every row of comuni in code order, one text per row: "codcomu|descomu|...|codregi".
QStringList righeComuni(const core::Archivio &archivio)
{
    // Seven columns in a fixed order. The loop below reads exactly that many values, so the two
    // must change together.
    core::db::Reader q =
        core::exec(archivio, "SELECT codcomu, descomu, codprov, codavpo, codcomx, codista, codregi "
                             "FROM comuni ORDER BY codcomu");
    QStringList righe;
    while (q.next()) {
        QStringList campi;
        for (int i = 0; i < 7; ++i)
            campi << q.value(i).toString();
        // Joining the fields with '|' makes each row a single string, so a failing QCOMPARE prints
        // the whole row that differs.
        righe << campi.join('|');
    }
    return righe;
}

} // namespace

class tst_comunidati : public QObject
{
    Q_OBJECT

private slots:
    void nomeUfficiale_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("plain") << "Roma"
                               << "ROMA";
        QTest::newRow("apostrophe kept") << "L'Aquila"
                                         << "L'AQUILA";
        // An accent on the last letter of a word turns into the plain letter followed by an
        // apostrophe, so "Forlì" gives "FORLI'".
        QTest::newRow("final accent becomes apostrophe") << "Forlì"
                                                         << "FORLI'";
        // The rule applies at the end of each word and not only at the end of the string, as
        // "Cefalà" inside the name shows.
        QTest::newRow("final accent before a blank") << "Cefalà Diana"
                                                     << "CEFALA' DIANA";
        // Accents and the cedilla inside a word are simply dropped and leave no apostrophe.
        QTest::newRow("inner accents dropped") << "Châtillon"
                                               << "CHATILLON";
        QTest::newRow("cedilla dropped") << "Jovençan"
                                         << "JOVENCAN";
        // A hyphen ends a word just as a blank does, so the final "é" becomes "E'".
        QTest::newRow("accent before a hyphen") << "Antey-Saint-André"
                                                << "ANTEY-SAINT-ANDRE'";
    }
    void nomeUfficiale()
    {
        QFETCH(QString, nome);
        QFETCH(QString, atteso);
        QCOMPARE(declaration::nomeUfficiale(nome), atteso);
    }

    void capUnico_data()
    {
        QTest::addColumn<QStringList>("cap");
        QTest::addColumn<QString>("atteso");
        // The expected results are as follows. A single code is returned as it is. Codes that run
        // without a gap and share their first three digits collapse to that prefix plus "00", so
        // 00118..00120 gives "00100". Otherwise the first code listed is kept: "38021" in the gap
        // row, even though "38020" is lower.
        QTest::newRow("one code") << QStringList{"35031"} << "35031";
        QTest::newRow("zones of Roma") << QStringList{"00118", "00119", "00120"} << "00100";
        QTest::newRow("two zones") << QStringList{"47122", "47121"} << "47100";
        QTest::newRow("hamlets with a gap") << QStringList{"38021", "38028", "38020"} << "38021";
        QTest::newRow("different prefixes") << QStringList{"38013", "38020"} << "38013";
    }
    void capUnico()
    {
        QFETCH(QStringList, cap);
        QFETCH(QString, atteso);
        QCOMPARE(declaration::capUnico(cap), atteso);
    }

    void loadsInNameOrder()
    {
        testing::ProgramFolder folder;
        folder.open();
        // Ten entries give ten rows. Codes 0001..0010 follow the alphabetical order of the names,
        // and the two CASTRO rows are told apart only by province. ROMA's zones show up collapsed
        // to 00100 and FORLI' as 47100, as in the capUnico rows.
        QCOMPARE(declaration::caricaComuniDaJson(core::connection(folder.archivio()), fixture()),
                 10);
        QCOMPARE(
            righeComuni(folder.archivio()),
            QStringList(
                {"0001|ABANO TERME|PD|35031|A001|028001|05",
                 "0002|AVEZZANO|AQ|67051|A515|066006|13", "0003|CASTRO|BG|24063|C337|016065|03",
                 "0004|CASTRO|LE|73030|M261|075096|16", "0005|CHATILLON|AO|11024|C294|007020|02",
                 "0006|FORLI'|FC|47100|D704|040012|08", "0007|L'AQUILA|AQ|67100|A345|066049|13",
                 "0008|NOVELLA|TN|38021|M430|022253|04", "0009|ROMA|RM|00100|H501|058091|12",
                 "0010|ROMANO DI LOMBARDIA|BG|24058|H509|016183|03"}));
        // Loading again replaces the rows instead of adding to them.
        QCOMPARE(declaration::caricaComuniDaJson(core::connection(folder.archivio()), fixture()),
                 10);
        // On the second load only the count is checked; it is still 10 rather than 20.
        QCOMPARE(righeComuni(folder.archivio()).size(), 10);
    }

    void badFileLeavesTableAsItWas_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("messaggio");
        // An empty content means the test writes no file at all, so the path points at nothing.
        QTest::newRow("missing file") << QByteArray() << "Impossibile leggere";
        QTest::newRow("not JSON") << QByteArray("[{\"nome\": ") << "formato non riconosciuto";
        QTest::newRow("not a list") << QByteArray("{}") << "non è un elenco";
        // A syntactically valid but empty list is refused too, rather than emptying the table.
        QTest::newRow("empty list") << QByteArray("[]") << "nessun comune";
        // The second entry lacks its place code: the first must not stay behind.
        QTest::newRow("bad second entry")
            << QByteArray("[{\"nome\":\"Roma\",\"codice\":\"058091\",\"sigla\":\"RM\","
                          "\"codiceCatastale\":\"H501\",\"cap\":[\"00118\"],"
                          "\"regione\":{\"codice\":\"12\"}},"
                          "{\"nome\":\"Rieti\",\"codice\":\"057059\",\"sigla\":\"RI\","
                          "\"cap\":[\"02100\"],\"regione\":{\"codice\":\"12\"}}]")
            << "voce 2 (\"Rieti\")";
        // Characters that would act where the name is shown, printed or filed.
        const auto comune = [](const QByteArray &nome, const QByteArray &sigla = "RM") {
            return "[{\"nome\":\"" + nome + "\",\"codice\":\"058091\",\"sigla\":\"" + sigla +
                   "\",\"codiceCatastale\":\"H501\",\"cap\":[\"00118\"],"
                   "\"regione\":{\"codice\":\"12\"}}]";
        };
        // The message names entry 1 and the field, since each of these files has a single entry.
        const QString controllo = "voce 1: \"nome\" con caratteri di controllo";
        QTest::newRow("NUL in a name") << comune("Ro\\u0000ma") << controllo;
        QTest::newRow("CR LF in a name") << comune("Roma\\r\\nDROP") << controllo;
        QTest::newRow("right-to-left override") << comune("Ro\\u202Ema") << controllo;
        QTest::newRow("isolate") << comune("\\u2066Roma\\u2069") << controllo;
        QTest::newRow("NUL in a province")
            << comune("Roma", "R\\u0000") << "\"sigla\" con caratteri di controllo";
        // 33 MB of blanks inside brackets: only the size limit can reject this, since the content
        // itself is just whitespace.
        QTest::newRow("33 MB") << "[" + QByteArray(33 * 1024 * 1024, ' ') + "]"
                               << "più grande di 32 MB";
    }
    void badFileLeavesTableAsItWas()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, messaggio);
        testing::ProgramFolder folder;
        folder.open();
        // The good load comes first so the table is not empty. A failed load that cleared or
        // half-replaced the rows then shows up in the final comparison.
        declaration::caricaComuniDaJson(core::connection(folder.archivio()), fixture());
        const QStringList prima = righeComuni(folder.archivio());

        QTemporaryDir dir;
        const QString path = dir.filePath("comuni.json");
        if (!contenuto.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contenuto);
        }
        // If no exception is thrown, QFAIL ends the row. The catch accepts only AppError, so any
        // other exception type escapes and fails the test as well.
        try {
            declaration::caricaComuniDaJson(core::connection(folder.archivio()), path);
            QFAIL("a bad file was loaded");
        } catch (const core::errors::AppError &error) {
            // On a mismatch the actual description is printed, which shows the wording the loader
            // really produced.
            QVERIFY2(error.description().contains(messaggio), qPrintable(error.description()));
        }
        // The whole row set is compared, not just the count, so even a partial rewrite of the rows
        // is caught.
        QCOMPARE(righeComuni(folder.archivio()), prima);
    }
};

TELVARO_TEST_GUILESS(tst_comunidati)
#include "tst_comunidati.moc"

/*
 * Checks the text the user reads for failures and long values in messages. Database statements
 * that fail, errno values, a QFile that failed to open and long quoted values each have a
 * data-driven pair of slots: the _data slot lists the rows, and the test slot fetches each row and
 * compares what core::errors produces with the expected number and words.
 */
#include "core/citazione.h"
#include "core/sql.h"
#include "core/errors.h"
#include "support/testregistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// What the user reads when the database or a file fails: the classic number and Italian words.
class tst_errors : public QObject
{
    Q_OBJECT

private slots:
    void databaseErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("testo");
        QTest::newRow("missing table")
            << "SELECT * FROM [Manca]"
            << "Errore nr. 3078 Impossibile trovare la tabella di input 'Manca'.";
        QTest::newRow("missing column")
            << "SELECT [manca] FROM [t]"
            << "Errore nr. 3265 Elemento non trovato nell'insieme. (manca)";
        QTest::newRow("duplicate key")
            << "INSERT INTO [t] ([k]) VALUES (1)"
            << "Errore nr. 3022 Le modifiche non sono riuscite perché creerebbero valori "
               "duplicati nell'indice o nella chiave primaria. (UNIQUE constraint failed: t.k)";
    }
    void databaseErrors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, testo);
        QTemporaryDir dir;
        QString letto;
        core::db::withFile(dir.filePath("a.db"), [&](core::db::Connection &connection) {
            // The row with key 1 makes the duplicate key row fail, because inserting 1 again
            // breaks the primary key. The other two rows fail before any row is read.
            core::db::exec(connection, "CREATE TABLE [t] ([k] INTEGER PRIMARY KEY)");
            core::db::exec(connection, "INSERT INTO [t] ([k]) VALUES (1)");
            // Only the statement under test is inside the try. If it does not throw, letto stays
            // empty and the comparison fails.
            try {
                core::db::exec(connection, sql);
            } catch (const std::exception &error) {
                letto = core::errors::testoErrore(error);
            }
        });
        QCOMPARE(letto, testo);
    }

    // A value in a message: whole up to 40 characters, then cut there with its length; a
    // character outside the basic plane is never split.
    void quotedValues_data()
    {
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("citato");
        QTest::newRow("short") << "ALFA SRL"
                               << "ALFA SRL";
        QTest::newRow("40 characters") << QString(40, 'X') << QString(40, 'X');
        QTest::newRow("ten megabytes")
            << QString(10000000, 'X') << QString(40, 'X') + "… (10000000 caratteri)";
        // The row holds 39 X, then U+1F600 taking two UTF-16 units, then YY: 43 units in all. A
        // cut at 40 would keep half of the pair, so only the 39 X remain, and the length still
        // counts all 43.
        QTest::newRow("a surrogate pair at the cut")
            << QString(39, 'X') + QString::fromUtf8("\U0001F600") + "YY"
            << QString(39, 'X') + "… (43 caratteri)";
    }
    void quotedValues()
    {
        QFETCH(QString, valore);
        QFETCH(QString, citato);
        QCOMPARE(core::errors::citazione(valore), citato);
    }

    void fileErrors_data()
    {
        QTest::addColumn<int>("errnoValue");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("descrizione");
        // Each errno value maps to a number and a description. EROFS shares 70 with EACCES, EDQUOT
        // shares 3043 with ENOSPC, and EIO stands for any unlisted value, which gets 75.
        QTest::newRow("missing") << ENOENT << 53 << "Impossibile trovare il file";
        QTest::newRow("no right") << EACCES << 70 << "Permesso negato";
        QTest::newRow("read-only file system") << EROFS << 70 << "Permesso negato";
        // The number and words a full disk under the archive has too.
        QTest::newRow("disk full") << ENOSPC << 3043 << "Errore del disco o disco pieno.";
        QTest::newRow("quota full") << EDQUOT << 3043 << "Errore del disco o disco pieno.";
        QTest::newRow("anything else") << EIO << 75 << "Errore di accesso al percorso/file";
    }
    void fileErrors()
    {
        QFETCH(int, errnoValue);
        QFETCH(int, numero);
        QFETCH(QString, descrizione);
        QCOMPARE(core::errors::numberOfErrno(errnoValue), numero);
        QCOMPARE(core::errors::descriptionOfErrno(errnoValue), descrizione);
    }

    void missingFileReadsInItalian()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath("manca.txt"));
        // Opening a file that is not there fails, so the QFile holds an error for fileError to
        // turn into text.
        QVERIFY(!file.open(QIODevice::ReadOnly));
        const core::errors::AppError error =
            core::errors::fileError(file, "Impossibile leggere manca.txt");
        // The caller's text comes first, then a colon and the description, under number 53, the
        // same pair ENOENT gives.
        QCOMPARE(core::errors::testoErrore(error),
                 QStringLiteral("Errore nr. 53 Impossibile leggere manca.txt: Impossibile "
                                "trovare il file"));
    }
};

TELVARO_TEST_GUILESS(tst_errors)
#include "tst_errors.moc"

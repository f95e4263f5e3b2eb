/*
 * Tests the synthetic archive generator. Each test has synthetic::generaArchivio write one or more
 * archives (path, number of declarations, seed) into a temporary folder, opens them through
 * Archive and checks them with SQL. The checks cover the same output for the same seed, the shape
 * of a season's declarations and sendings, 2016 payment lines, values that fit their declared
 * columns, and refusing to overwrite an existing file. Archive holds one connection per file;
 * count turns a one-value query into an int, and dump turns all declaration tables into one
 * comparable text.
 */
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "lib/synthetic_archive.h"
#include "support/testregistry.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A read connection on a generated archive.
class Archive
{
public:
    // Tests build an Archive only after generaArchivio has written the file, so this opens the
    // generated archive.
    explicit Archive(const QString &path) { m_db.openOrCreate(path); }
    const core::db::Connection &db() const { return m_db; }
    // Used for COUNT, MAX and MAX(LENGTH) queries alike: the query's single value, read as an int.
    int count(const QString &sql) const { return core::db::scalar(db(), sql).toInt(); }

    // Every row of every declaration table, in key order, as text.
    QString dump() const
    {
        QString text;
        // Tables come in the order declarationTables() gives, so two dumps line up table by table.
        for (const QString &table : core::columns::declarationTables()) {
            core::db::Reader q =
                core::db::exec(db(), "SELECT * FROM [" + table + "] ORDER BY rowid");
            while (q.next()) {
                // Each value is followed by '|' and each row by a newline; a row (1, P) becomes
                // "1|P|\n".
                for (int i = 0; i < q.record().count(); ++i)
                    text += q.value(i).toString() + '|';
                text += '\n';
            }
        }
        return text;
    }

private:
    core::db::Connection m_db;
};

} // namespace

class tst_synthetic : public QObject
{
    Q_OBJECT
private slots:
    void sameSeedSameArchive()
    {
        QTemporaryDir dir;
        // a and b share seed 42, and c differs only in its seed (43), so any difference between
        // the dumps comes from the seed.
        synthetic::generaArchivio(dir.filePath("a.mdb"), 150, 42);
        synthetic::generaArchivio(dir.filePath("b.mdb"), 150, 42);
        synthetic::generaArchivio(dir.filePath("c.mdb"), 150, 43);
        const Archive a(dir.filePath("a.mdb")), b(dir.filePath("b.mdb")), c(dir.filePath("c.mdb"));
        // An empty dump would let the equality below pass for two empty archives.
        QVERIFY(!a.dump().isEmpty());
        QCOMPARE(a.dump(), b.dump());
        QVERIFY(a.dump() != c.dump());
    }

    void archiveLooksLikeASeason()
    {
        QTemporaryDir dir;
        const int n = 600;
        synthetic::generaArchivio(dir.filePath("TelvaroDB.mdb"), n, 7);
        const Archive archive(dir.filePath("TelvaroDB.mdb"));

        // With n = 600, these three counts of 600 mean the keys are unique with a largest key of
        // 600; as positive integers they could only be 1 to 600.
        QCOMPARE(archive.count("SELECT COUNT(*) FROM [770Testa]"), n);
        QCOMPARE(archive.count("SELECT COUNT(DISTINCT [Key770]) FROM [770Testa]"), n);
        QCOMPARE(archive.count("SELECT MAX([Key770]) FROM [770Testa]"), n);
        // For each of the first five declaration tables: it must hold rows, and none of them may
        // name a Key770 that has no header in 770Testa.
        for (const QString &table : core::columns::declarationTables().mid(0, 5)) {
            QVERIFY2(archive.count("SELECT COUNT(*) FROM [" + table + "]") > 0, qPrintable(table));
            QCOMPARE(archive.count("SELECT COUNT(*) FROM [" + table +
                                   "] p WHERE NOT EXISTS "
                                   "(SELECT 1 FROM [770Testa] t WHERE t.[Key770] = p.[Key770])"),
                     0);
        }
        // Some firms have no module at all, some fill a second ST Erario module.
        QVERIFY(archive.count("SELECT COUNT(*) FROM [770Testa] t WHERE NOT EXISTS (SELECT 1 FROM "
                              "[770STerario] p WHERE p.[Key770] = t.[Key770]) AND NOT EXISTS "
                              "(SELECT 1 FROM [770STregioni] p WHERE p.[Key770] = t.[Key770]) "
                              "AND NOT EXISTS (SELECT 1 FROM [770SVcomuni] p WHERE p.[Key770] = "
                              "t.[Key770]) AND NOT EXISTS (SELECT 1 FROM [770SX] p WHERE "
                              "p.[Key770] = t.[Key770]) AND NOT EXISTS (SELECT 1 FROM [770SY] p "
                              "WHERE p.[Key770] = t.[Key770])") > 0);
        // Modulo = 2 marks a firm's second ST Erario module.
        QVERIFY(archive.count("SELECT COUNT(*) FROM [770STerario] WHERE [Modulo] = 2") > 0);

        // Persons and companies, each with its own kind of fiscal code.
        QVERIFY(archive.count("SELECT COUNT(*) FROM [770Testa] WHERE [Tipodit] = 'P'") > 0);
        QVERIFY(archive.count("SELECT COUNT(*) FROM [770Testa] WHERE [Tipodit] = 'S'") > 0);
        // Person codes: six letters, two digits, one letter from the listed set, two digits, a
        // letter, three digits and a letter, 16 characters in all. Company codes are exactly
        // eleven digits.
        static const QRegularExpression person(
            "^[A-Z]{6}\\d\\d[A-EHLMPRST]\\d\\d[A-Z]\\d{3}[A-Z]$");
        static const QRegularExpression company("^\\d{11}$");
        core::db::Reader q =
            core::db::exec(archive.db(), "SELECT [Tipodit], [CodFiscDichiarante], [Cognome], "
                                         "[Denominazione] FROM [770Testa]");
        while (q.next()) {
            const bool isPerson = q.value(0).toString() == "P";
            const QString code = q.value(1).toString();
            // The failing code is printed, so a bad row can be found.
            QVERIFY2((isPerson ? person : company).match(code).hasMatch(), qPrintable(code));
            // Persons carry a surname and no company name, companies the reverse; trimming makes
            // blank padding count as empty.
            QCOMPARE(q.value(2).toString().trimmed().isEmpty(), !isPerson);
            QCOMPARE(q.value(3).toString().trimmed().isEmpty(), isPerson);
        }

        // Second sendings: the same firm under a new key; first sendings are one per firm.
        QVERIFY(archive.count("SELECT COUNT(*) FROM [770Testa] WHERE [NumInvio] = 1") > 0);
        // Each second sending (NumInvio = 1) needs a first sending with the same fiscal code under
        // a smaller key.
        QCOMPARE(archive.count("SELECT COUNT(*) FROM [770Testa] s WHERE [NumInvio] = 1 AND NOT "
                               "EXISTS (SELECT 1 FROM [770Testa] f WHERE f.[NumInvio] = 0 AND "
                               "f.[CodFiscDichiarante] = s.[CodFiscDichiarante] AND f.[Key770] < "
                               "s.[Key770])"),
                 0);
        // COUNT minus COUNT DISTINCT is zero only if no fiscal code repeats among first sendings.
        QCOMPARE(archive.count("SELECT COUNT(*) - COUNT(DISTINCT [CodFiscDichiarante]) FROM "
                               "[770Testa] WHERE [NumInvio] = 0"),
                 0);
    }

    void paymentLinesAreOf2016()
    {
        QTemporaryDir dir;
        synthetic::generaArchivio(dir.filePath("TelvaroDB.mdb"), 300, 11);
        const Archive archive(dir.filePath("TelvaroDB.mdb"));
        // Period is month and year, months 01 to 12 of 2016, e.g. "032016".
        static const QRegularExpression period("^(0[1-9]|1[0-2])2016$");
        static const QSet<QString> codes{"1001", "1004", "1012", "1040", "3802", "3847", "3848"};
        // Payments may be dated up to the end of the following year.
        const QDate earliest(2016, 1, 1), latest(2017, 12, 31);
        int lines = 0;
        for (int prospetto : {core::columns::ProspettoSTErario, core::columns::ProspettoSTRegioni,
                              core::columns::ProspettoSV}) {
            const QString prefix = core::columns::letters(prospetto);
            core::db::Reader q = core::db::exec(
                archive.db(), "SELECT * FROM [" + core::columns::declarationTable(prospetto) + "]");
            while (q.next()) {
                // Cell 1 of a line holds its period; an empty period means the line is unused, so
                // it is skipped and not counted. Cells 14, 11 and 2 are the payment date, the code
                // and the amount.
                for (int line = core::columns::firstLine(prospetto);
                     line <= core::columns::lastLine(prospetto); ++line) {
                    const QString p =
                        q.value(core::columns::cell(prefix, line, 1)).toString().trimmed();
                    if (p.isEmpty())
                        continue;
                    ++lines;
                    QVERIFY2(period.match(p).hasMatch(), qPrintable(p));
                    const QString paid = q.value(core::columns::cell(prefix, line, 14)).toString();
                    // A text not in ddMMyyyy form yields an invalid date, which isValid below
                    // rejects.
                    const QDate date = QDate::fromString(paid, "ddMMyyyy");
                    QVERIFY2(date.isValid() && date >= earliest && date <= latest,
                             qPrintable(paid));
                    QVERIFY(
                        codes.contains(q.value(core::columns::cell(prefix, line, 11)).toString()));
                    QVERIFY(q.value(core::columns::cell(prefix, line, 2)).toDouble() > 0);
                }
            }
        }
        // Over 300 filled lines for 300 declarations: on average more than one payment line per
        // declaration.
        QVERIFY(lines > 300);
    }

    // Generated archives are archives the program itself could have stored.
    void everyValueFitsItsColumn_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<uint>("seed");
        // Two seeds with the same size, so the check does not rest on one particular draw.
        QTest::newRow("300 declarations, seed 7") << 300 << 7u;
        QTest::newRow("300 declarations, seed 1") << 300 << 1u;
    }
    void everyValueFitsItsColumn()
    {
        QFETCH(int, count);
        QFETCH(uint, seed);
        QTemporaryDir dir;
        synthetic::generaArchivio(dir.filePath("a.mdb"), count, seed);
        const Archive a(dir.filePath("a.mdb"));
        static const QRegularExpression textSize("^TEXT\\((\\d+)\\)$");
        QStringList tooLong;
        for (const QString &table : core::columns::declarationTables()) {
            // Each table_info row gives the column name at index 1 and its declared type at index
            // 2.
            core::db::Reader info = core::db::exec(a.db(), "PRAGMA table_info([" + table + "])");
            while (info.next()) {
                const QString column = info.value(1).toString();
                const QString type = info.value(2).toString();
                const QString cell = "[" + table + "].[" + column + "]";
                // For TEXT(n) the longest stored value must not exceed n; a 17-character value in
                // TEXT(16) is recorded as "[table].[column] 17". Types other than TEXT(n) and
                // SMALLINT are not checked.
                if (const auto match = textSize.match(type); match.hasMatch()) {
                    const int longest =
                        a.count("SELECT MAX(LENGTH([" + column + "])) FROM [" + table + "]");
                    if (longest > match.captured(1).toInt())
                        tooLong << cell + " " + QString::number(longest);
                } else if (type == "SMALLINT") {
                    // SMALLINT columns must hold 16-bit values, -32768 to 32767.
                    const int outside = a.count("SELECT COUNT(*) FROM [" + table + "] WHERE [" +
                                                column + "] NOT BETWEEN -32768 AND 32767");
                    if (outside > 0)
                        tooLong << cell + " out of range";
                }
            }
        }
        // Comparing with an empty list makes a failure print every offending cell at once.
        QCOMPARE(tooLong, QStringList());
    }

    void neverOverwritesAFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("TelvaroDB.mdb");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("archive");
        file.close();
        // An existing file at the path must make generaArchivio throw AppError; the read below
        // proves the file still holds its original bytes.
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError, synthetic::generaArchivio(path, 5, 1));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("archive"));
    }
};

TELVARO_TEST(tst_synthetic)
#include "tst_synthetic.moc"

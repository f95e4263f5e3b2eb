#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/schema.h"
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace {

// One freshly created database, open for the test's reading.
class FreshDatabase
{
public:
    // m_dir is declared before m_db, so the folder exists before the file is opened and is removed
    // only after the connection is destroyed.
    explicit FreshDatabase(core::schema::Database kind)
    {
        const QString path = m_dir.filePath(QStringLiteral("db.mdb"));
        // createEmptyDatabase writes the file first; openOrCreate then opens it for the reads
        // below.
        core::schema::createEmptyDatabase(path, kind);
        m_db.openOrCreate(path);
    }
    const core::db::Connection &connection() const { return m_db; }

    // Column name -> declared type, in table order.
    QList<std::pair<QString, QString>> columnsOf(const QString &table) const
    {
        QList<std::pair<QString, QString>> result;
        // table_info gives one row per column in table order, with the name in field 1 and the
        // declared type in field 2. A table that does not exist gives no rows, so the list comes
        // back empty.
        core::db::Reader q = core::db::exec(connection(), "PRAGMA table_info([" + table + "])");
        while (q.next())
            result.append({q.value(1).toString(), q.value(2).toString()});
        return result;
    }
    QStringList namesOf(const QString &table) const
    {
        QStringList names;
        for (const auto &column : columnsOf(table))
            names << column.first;
        return names;
    }
    QString typeOf(const QString &table, const QString &column) const
    {
        for (const auto &[name, type] : columnsOf(table))
            if (name == column)
                return type;
        // A column that is not there gives an empty type. textSize then returns -1, so fits
        // refuses it.
        return {};
    }

private:
    QTemporaryDir m_dir;
    core::db::Connection m_db;
};

// The declared types the repair passes understand.
bool isJetType(const QString &type)
{
    // The whole declared type must match. TEXT(16) passes, but an unsized TEXT or VARCHAR(16) does
    // not.
    static const QRegularExpression jet(
        QStringLiteral("^(TEXT\\(\\d+\\)|SMALLINT|INTEGER|DOUBLE|DATETIME|BOOLEAN|MEMO)$"));
    return jet.match(type).hasMatch();
}

int textSize(const QString &type)
{
    static const QRegularExpression text(QStringLiteral("^TEXT\\((\\d+)\\)$"));
    const auto match = text.match(type);
    // TEXT(16) gives 16. Any other type, INTEGER or an unsized TEXT among them, gives -1, which
    // fails every size test in fits.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Does a cell's declared type hold what its encoding needs?
bool fits(core::columns::Kind kind, const QString &type)
{
    // Amounts need DOUBLE and integers need SMALLINT or INTEGER. The other kinds need a text of a
    // minimum size: TEXT(6) holds a Period but not a Date, which needs TEXT(8) or wider.
    switch (kind) {
    case core::columns::Kind::Amount:
        return type == QLatin1String("DOUBLE");
    case core::columns::Kind::Integer:
        return type == QLatin1String("SMALLINT") || type == QLatin1String("INTEGER");
    case core::columns::Kind::Period:
        return textSize(type) >= 6;
    case core::columns::Kind::Date:
        return textSize(type) >= 8;
    case core::columns::Kind::Mark:
        return textSize(type) >= 1;
    case core::columns::Kind::Text:
        return textSize(type) >= 1;
    }
    // Reached only for a value outside the enumerators, which counts as not fitting.
    return false;
}

QStringList keyAndAudit()
{
    // Every declaration table starts with Key770 and Modulo, then the audit columns, before its
    // own cells.
    return QStringList{"Key770", "Modulo"} + core::columns::audit();
}

QStringList storedLines(int prospetto)
{
    // Header cells come first, then the lines from firstLine to lastLine, each with its stored
    // columns in order. The order matters because the result is compared as a list against the
    // table's columns.
    QStringList cells = core::columns::headerCells(prospetto);
    for (int line = core::columns::firstLine(prospetto); line <= core::columns::lastLine(prospetto);
         ++line)
        for (int column : core::columns::storedLineColumns(prospetto))
            cells << core::columns::cell(core::columns::letters(prospetto), line, column);
    return cells;
}

} // namespace

class tst_schema : public QObject
{
    Q_OBJECT
private slots:
    void everyTableIsCreated_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        // Each kind lists every declaration table plus its own tables: eight more for the main
        // archive and four for the report database.
        QTest::newRow("main") << int(core::schema::Database::Main)
                              << (core::columns::declarationTables() +
                                  QStringList{core::columns::Forn, core::columns::Comuni,
                                              core::columns::TelematicoTestata,
                                              core::columns::TelematicoDettaglio,
                                              core::columns::Ditte, core::columns::Accesso,
                                              core::columns::MyParametri,
                                              core::columns::MsgCircolari});
        QTest::newRow("report") << int(core::schema::Database::Report)
                                << (core::columns::declarationTables() +
                                    QStringList{core::columns::Versame, core::columns::SeqErario,
                                                core::columns::SeqRegioni,
                                                core::columns::SeqComuni});
    }
    void everyTableIsCreated()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        const auto database = core::schema::Database(kind);
        const QStringList &listed = database == core::schema::Database::Main
                                        ? core::schema::mainTables()
                                        : core::schema::reportTables();
        // The lists are compared as sets. The order of mainTables or reportTables does not matter,
        // but a missing or extra table does.
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 QSet<QString>(expected.begin(), expected.end()));
        FreshDatabase fresh(database);
        for (const QString &table : listed) {
            const QStringList names = fresh.namesOf(table);
            // A listed table with no columns was not created. Every declared type must be one that
            // isJetType accepts.
            QVERIFY2(!names.isEmpty(), qPrintable(table));
            for (const auto &[column, type] : fresh.columnsOf(table))
                QVERIFY2(isJetType(type), qPrintable(table + "." + column + " " + type));
        }
    }

    // The code's lists and the schema describe the same tables, column for column.
    void declarationTablesMatchTheLists_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("expected");
        using namespace core::columns;
        // Each row gives the expected columns of a declaration table, in order: the key and audit
        // columns, then every stored cell. The front page is the exception: its read list comes
        // first and the audit columns last.
        QTest::newRow("ST Erario") << core::columns::STErario
                                   << keyAndAudit() + storedLines(core::columns::ProspettoSTErario);
        QTest::newRow("ST Regioni")
            << core::columns::STRegioni
            << keyAndAudit() + storedLines(core::columns::ProspettoSTRegioni);
        QTest::newRow("SV") << core::columns::SVComuni
                            << keyAndAudit() + storedLines(core::columns::ProspettoSV);
        QTest::newRow("SX") << core::columns::SX << keyAndAudit() + core::columns::sxStoredCells();
        QTest::newRow("SY") << core::columns::SY << keyAndAudit() + core::columns::syCells();
        QTest::newRow("front page")
            << core::columns::Testa << core::columns::testaRead() + core::columns::audit();
    }
    void declarationTablesMatchTheLists()
    {
        QFETCH(QString, table);
        QFETCH(QStringList, expected);
        FreshDatabase main(core::schema::Database::Main);
        QCOMPARE(main.namesOf(table), expected);
        // The report copies take every column by name: same columns, same types.
        FreshDatabase report(core::schema::Database::Report);
        // The report copy must match column for column, names and types, compared as a list of
        // pairs.
        QCOMPARE(report.columnsOf(table), main.columnsOf(table));
        for (const QString &column : expected) {
            // Only names shaped like a cell are checked against a kind: eight characters with a
            // digit third, as in ST002002. Names such as Key770 and Modulo are skipped.
            if (column.size() != 8 || !column.at(2).isDigit())
                continue;
            const QString type = main.typeOf(table, column);
            // kindOf chooses the encoding from the cell name alone, and the declared type must be
            // wide enough for it, as fits decides.
            QVERIFY2(fits(core::columns::kindOf(column), type), qPrintable(column + " " + type));
        }
    }

    void listedColumnsExist_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("names");
        const int main = int(core::schema::Database::Main);
        using namespace core::columns;
        // Each row lists the columns some code reads from a table, and they only need to exist.
        // Forn in the main archive is the exception: it must match exactly and in order.
        QTest::newRow("intermediaries") << main << core::columns::Forn << core::columns::forn();
        QTest::newRow("municipalities") << main << core::columns::Comuni << core::columns::comuni();
        QTest::newRow("payments list") << int(core::schema::Database::Report)
                                       << core::columns::Versame << core::columns::versame();
        QTest::newRow("ST Erario module")
            << main << core::columns::STErario
            << core::columns::moduleCells(core::columns::ProspettoSTErario);
        QTest::newRow("ST Regioni module")
            << main << core::columns::STRegioni << moduleCells(core::columns::ProspettoSTRegioni);
        QTest::newRow("SV module")
            << main << core::columns::SVComuni << moduleCells(core::columns::ProspettoSV);
        QTest::newRow("SX module")
            << main << core::columns::SX << moduleCells(core::columns::ProspettoSX);
        QTest::newRow("SX amounts") << main << core::columns::SX << core::columns::sxAmountCells();
        QTest::newRow("SY module")
            << main << core::columns::SY << moduleCells(core::columns::ProspettoSY);
    }
    void listedColumnsExist()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, names);
        FreshDatabase fresh{core::schema::Database(kind)};
        const QStringList present = fresh.namesOf(table);
        for (const QString &name : names)
            QVERIFY2(present.contains(name), qPrintable(table + "." + name));
        if (kind == int(core::schema::Database::Main) && table == core::columns::Forn)
            QCOMPARE(present, names); // the form reads every column in this order
    }

    void listsHoldWhatEachEditorUses()
    {
        using namespace core::columns;
        // Each list has a fixed size, for example 109 module cells for ST Erario, 121 for ST
        // Regioni and 134 for SV. sxAmountCells leaves out SX031001. declarationTable maps
        // ProspettoSX to SX and Frontespizio to Testa.
        QCOMPARE(core::columns::testaRead().size(), 82);
        QCOMPARE(core::columns::sxCells().size(), 18);
        QCOMPARE(core::columns::syCells().size(), 159);
        QCOMPARE(core::columns::moduleCells(core::columns::ProspettoSTErario).size(), 1 + 12 * 9);
        QCOMPARE(core::columns::moduleCells(core::columns::ProspettoSTRegioni).size(), 1 + 12 * 10);
        QCOMPARE(core::columns::moduleCells(core::columns::ProspettoSV).size(), 2 + 12 * 11);
        QVERIFY(!core::columns::sxAmountCells().contains("SX031001"));
        QCOMPARE(core::columns::declarationTable(core::columns::ProspettoSX), core::columns::SX);
        QCOMPARE(core::columns::declarationTable(core::columns::Frontespizio),
                 core::columns::Testa);
    }

    void kindOfCells_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<int>("kind");
        using core::columns::Kind;
        // The same letters give different kinds by line and column. ST001001 is Text while
        // ST001002 is Integer, and SY002003 is Text while SY011003 is an Amount.
        QTest::newRow("ST header fiscal code") << "ST001001" << int(Kind::Text);
        QTest::newRow("ST header code") << "ST001002" << int(Kind::Integer);
        QTest::newRow("period") << "ST014001" << int(Kind::Period);
        QTest::newRow("paid amount") << "SV013007" << int(Kind::Amount);
        QTest::newRow("ravvedimento") << "ST002009" << int(Kind::Mark);
        QTest::newRow("tax code") << "ST002011" << int(Kind::Text);
        QTest::newRow("region code") << "ST025013" << int(Kind::Integer);
        QTest::newRow("payment date") << "SV002014" << int(Kind::Date);
        QTest::newRow("SX amount") << "SX004006" << int(Kind::Amount);
        QTest::newRow("SX text") << "SX031002" << int(Kind::Text);
        QTest::newRow("SY header 2") << "SY001002" << int(Kind::Text);
        QTest::newRow("SY odd column") << "SY002003" << int(Kind::Text);
        QTest::newRow("SY even column") << "SY006010" << int(Kind::Amount);
        QTest::newRow("SY 011 amount") << "SY011003" << int(Kind::Amount);
        QTest::newRow("SY 012 text") << "SY012001" << int(Kind::Text);
        QTest::newRow("SY sex") << "SY016003" << int(Kind::Text);
        QTest::newRow("SY date") << "SY020004" << int(Kind::Date);
        QTest::newRow("SY integer") << "SY017008" << int(Kind::Integer);
        QTest::newRow("SY 009 text") << "SY018009" << int(Kind::Text);
        QTest::newRow("SY 015 amount") << "SY020015" << int(Kind::Amount);
    }
    void kindOfCells()
    {
        QFETCH(QString, cell);
        QFETCH(int, kind);
        QCOMPARE(int(core::columns::kindOf(cell)), kind);
    }

    void textWidthsHoldTheRecordFields_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("width");
        // Each column must be declared at least this wide, for example 16 for the fiscal code; a
        // wider declaration also passes.
        QTest::newRow("fiscal code") << "CodFiscDichiarante" << 16;
        QTest::newRow("company name") << "Denominazione" << 60;
        QTest::newRow("e-mail") << "Email" << 100;
        QTest::newRow("municipality of birth") << "ComuneNasc" << 40;
        QTest::newRow("signature written out") << "firmaIncaEstesa" << 50;
        // Creaz needs only one character.
        QTest::newRow("audit") << "Creaz" << 1;
    }
    void textWidthsHoldTheRecordFields()
    {
        QFETCH(QString, column);
        QFETCH(int, width);
        FreshDatabase fresh(core::schema::Database::Main);
        QVERIFY(textSize(fresh.typeOf(core::columns::Testa, column)) >= width);
    }

    void wideNumbersAndDates()
    {
        FreshDatabase fresh(core::schema::Database::Main);
        // A registration number of the roll has five digits: more than a 16-bit integer holds.
        QCOMPARE(fresh.typeOf(core::columns::Testa, "numIscralbo"), QStringLiteral("INTEGER"));
        QCOMPARE(fresh.typeOf(core::columns::Testa, "Key770"), QStringLiteral("INTEGER"));
        // dataVariaz is DATETIME in every declaration table.
        for (const QString &table : core::columns::declarationTables())
            QCOMPARE(fresh.typeOf(table, "dataVariaz"), QStringLiteral("DATETIME"));
    }

    void seedRowsArePresent()
    {
        FreshDatabase fresh(core::schema::Database::Main);
        const core::db::Connection &db = fresh.connection();
        // A fresh main archive already holds one Accesso row with versione 3. It also has a
        // MyParametri row with key 1, a Null DataInvioDB and MessaggioInvioDB 0, and a
        // MsgCircolari row with key 1. The declaration tables start empty.
        QCOMPARE(core::db::scalar(db, "SELECT COUNT(*) FROM [Accesso]").toInt(), 1);
        QCOMPARE(core::db::scalar(db, "SELECT [versione] FROM [Accesso]").toDouble(), 3.0);
        core::db::Reader q =
            core::db::exec(db,
                           "SELECT [DataInvioDB], [MessaggioInvioDB] FROM [MyParametri] "
                           "WHERE [mykey] = ?",
                           {1});
        QVERIFY(q.next());
        QVERIFY(q.value(0).isNull());
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(core::db::scalar(db, "SELECT COUNT(*) FROM [MsgCircolari] WHERE [myKey] = ?", {1})
                     .toInt(),
                 1);
        for (const QString &table : core::columns::declarationTables())
            QCOMPARE(core::db::scalar(db, "SELECT COUNT(*) FROM [" + table + "]").toInt(), 0);
    }

    void oneRowPerModule()
    {
        FreshDatabase fresh(core::schema::Database::Main);
        const core::db::Connection &db = fresh.connection();
        // Only the first five declaration tables are checked. Each accepts modules 1 and 2 of key
        // 7, but a second module 1 for the same key raises DbError, so Key770 and Modulo together
        // are unique there.
        for (const QString &table : core::columns::declarationTables().mid(0, 5)) {
            core::db::exec(db, "INSERT INTO [" + table + "] ([Key770], [Modulo]) VALUES (?, ?)",
                           {7, 1});
            core::db::exec(db, "INSERT INTO [" + table + "] ([Key770], [Modulo]) VALUES (?, ?)",
                           {7, 2});
            QVERIFY_THROWS_EXCEPTION(
                core::errors::DbError,
                core::db::exec(db, "INSERT INTO [" + table + "] ([Key770], [Modulo]) VALUES (?, ?)",
                               {7, 1}));
        }
    }

    void refusesAnExistingFile_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("main over a text file")
            << int(core::schema::Database::Main) << QByteArray("not a database");
        QTest::newRow("report over an empty file")
            << int(core::schema::Database::Report) << QByteArray();
        // The bytes of a real archive are read here and kept in the row. The folder and its file
        // go when dir leaves scope at the end of this slot.
        QTemporaryDir dir;
        core::schema::createEmptyDatabase(dir.filePath("archive.mdb"),
                                          core::schema::Database::Main);
        QFile archive(dir.filePath("archive.mdb"));
        archive.open(QIODevice::ReadOnly);
        QTest::newRow("main over an archive")
            << int(core::schema::Database::Main) << archive.readAll();
    }
    void refusesAnExistingFile()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("TelvaroDB.mdb");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // Any existing file is refused, even an empty one, and left byte for byte as it was.
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError, core::schema::createEmptyDatabase(
                                                             path, core::schema::Database(kind)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }

    // A new archive appears whole or not at all, and only its owner reads it.
    // The check at opening measures a text cell in bytes, so that nothing can hide its length,
    // and counts characters only where the bytes pass the width: an accented name of 60
    // characters (more bytes than that) is kept. A NUL, which SQLite's length() stops at, and a
    // blob in a text column are refused wherever they stand, with table, key and column.
    void cellsOfTextColumns_data()
    {
        QTest::addColumn<QString>("valore");  // an SQL expression for [Denominazione], TEXT(60)
        QTest::addColumn<QString>("rifiuto"); // empty: kept
        // The key named is 7, the middle of three rows. The check must pass the valid first row
        // and name the row that fails.
        const QString prefisso = "L'archivio contiene nella tabella 770Testa (Key770 = 7) ";
        QTest::newRow("Null") << "NULL" << QString();
        QTest::newRow("60 characters") << "printf('%.*c', 60, 'X')" << QString();
        // È takes two bytes, so 120 bytes pass the width of 60. The characters are counted
        // instead: 60, so the value is kept.
        QTest::newRow("60 accented characters, 120 bytes")
            << "replace(printf('%.*c', 60, 'X'), 'X', 'È')" << QString();
        // The 1000 trailing blanks past the width do not count against it, so the value is kept.
        QTest::newRow("60 characters, then blanks")
            << "printf('%.*c', 60, 'X') || printf('%.*c', 1000, ' ')" << QString();
        QTest::newRow("61 characters")
            << "printf('%.*c', 61, 'X')"
            << prefisso + "un valore di 61 caratteri nella colonna Denominazione, che ne contiene "
                          "al massimo 60. L'archivio non è stato usato: correggere il valore "
                          "prima di aprirlo.";
        // Positions count from 1: A, B, then the NUL at 3.
        QTest::newRow("a NUL in a short text")
            << "'AB' || char(0) || 'C'"
            << prefisso + "un testo con un carattere nullo (NUL) in posizione 3 nella colonna "
                          "Denominazione. L'archivio non è stato usato";
        QTest::newRow("A, NUL, then ten megabytes")
            << "'A' || char(0) || printf('%.*c', 10000000, 'X')"
            << prefisso + "un testo con un carattere nullo (NUL) in posizione 2 nella colonna "
                          "Denominazione.";
        // 59 X and then the NUL puts it at 60. A NUL is refused even within the width.
        QTest::newRow("a NUL at the end of 60 characters, then blanks")
            << "printf('%.*c', 59, 'X') || char(0) || '   '"
            << prefisso + "un testo con un carattere nullo (NUL) in posizione 60";
        QTest::newRow("a zeroblob of ten megabytes")
            << "zeroblob(10000000)"
            << prefisso + "un valore binario (BLOB) di 10000000 byte nella colonna "
                          "Denominazione, che contiene testi.";
        QTest::newRow("a short blob")
            << "x'414243'" << prefisso + "un valore binario (BLOB) di 3 byte";
    }
    void cellsOfTextColumns()
    {
        QFETCH(QString, valore);
        QFETCH(QString, rifiuto);
        const FreshDatabase db(core::schema::Database::Main);
        core::db::exec(db.connection(),
                       "INSERT INTO [770Testa] ([Key770], [NumInvio], [Denominazione]) VALUES "
                       "(3, 0, 'BETA'), (7, 0, " +
                           valore + "), (9, 0, 'GAMMA')");
        try {
            core::schema::verificaArchivio(db.connection());
            QVERIFY2(rifiuto.isEmpty(), "the archive was kept");
        } catch (const core::errors::AppError &error) {
            QVERIFY2(!rifiuto.isEmpty(), qPrintable(error.description()));
            QCOMPARE(error.number(), int(core::errors::UnrecognizedFormat));
            // Only the start of the description is compared, so each row states just as much of
            // the message as it checks.
            QVERIFY2(error.description().startsWith(rifiuto), qPrintable(error.description()));
            // The message never carries a NUL, even when it reports one.
            QVERIFY(!error.description().contains(QChar(0)));
        }
    }

    void createdWholeAndPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("TelvaroDB.mdb");
        QVERIFY_THROWS_EXCEPTION(
            core::errors::AppError,
            core::schema::createEmptyDatabase(
                path, core::schema::Database::Main, [](core::db::Connection &) {
                    // The callback throws partway through creation. Afterwards nothing is left in
                    // the folder, hidden files included.
                    throw core::errors::AppError(core::errors::DiskFull, "pieno");
                }));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

        bool riempito = false;
        core::schema::createEmptyDatabase(
            path, core::schema::Database::Main, [&](core::db::Connection &db) {
                // The callback runs on the new database before the file has its final name.
                QVERIFY(!QFileInfo::exists(path)); // still under its temporary name
                riempito = core::db::scalar(db, "SELECT COUNT(*) FROM [Accesso]").toInt() == 1;
            });
        QVERIFY(riempito);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"TelvaroDB.mdb"});
        // On success, the only file is the final one, readable and writable by its owner alone.
        QCOMPARE(std::filesystem::status(path.toStdString()).permissions(),
                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
};

TELVARO_TEST_GUILESS(tst_schema)
#include "tst_schema.moc"

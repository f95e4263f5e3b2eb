/*
 * Runs scripts/check-layers with python3 on a temporary tree and checks its exit code and output.
 * Albero copies the script into the tree and keeps the repository's CMakeLists.txt in memory. A
 * test writes one source file into the tree and may replace one CMake line; controlla then writes
 * the CMake text and runs the script, with TELVARO_CHECK_SQL set or removed. In every data row an
 * empty expectation means exit code 0 and the script's success sentence, and any other expectation
 * means exit code 1 and that text in the output. elencoSql picks out the lines printed after the
 * "SQL text outside" header for the SQL-placement tests.
 */
#include "support/testregistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The outcome of one run of the script: its exit code and its standard output followed by its
// standard error.
struct Esito
{
    // Stays -1 when the process does not finish normally within the wait, so such a run never
    // matches an expected 0 or 1.
    int codice = -1;
    QString uscita;
};

// scripts/check-layers on a tree of its own: the repository's CMakeLists.txt (changed as asked)
// and one file of src/.
class Albero
{
public:
    // The CMake text is only read here; it is written into the tree by controlla, so cambiaCMake
    // can change it first.
    Albero()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath("scripts"));
        QVERIFY(QFile::copy(TELVARO_SOURCE_DIR "/scripts/check-layers",
                            m_dir.filePath("scripts/check-layers")));
        QFile cmake(TELVARO_SOURCE_DIR "/CMakeLists.txt");
        QVERIFY(cmake.open(QIODevice::ReadOnly));
        m_cmake = QString::fromUtf8(cmake.readAll());
    }

    // The path is relative to the tree's root. Missing parent folders are made, and an existing
    // file is overwritten.
    void file(const QString &percorso, const QString &testo)
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(percorso).path()));
        QFile file(m_dir.filePath(percorso));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(testo.toUtf8());
    }

    // Replaces one line of CMakeLists.txt; the line must stand there.
    void cambiaCMake(const QString &riga, const QString &nuova)
    {
        // The line is matched whole, between two newlines, so a longer line that contains it does
        // not count; a missing line fails with the line as the message. Every whole-line
        // occurrence is replaced.
        QVERIFY2(m_cmake.contains('\n' + riga + '\n'), qPrintable(riga));
        m_cmake.replace('\n' + riga + '\n', '\n' + nuova + '\n');
    }

    Esito controlla(bool sql)
    {
        // The CMake text is written again on each call, so a change made after an earlier run
        // takes effect.
        file("CMakeLists.txt", m_cmake);
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // The variable is removed first, so a value inherited from the test's own environment
        // cannot turn on the SQL mode when `sql` is false.
        ambiente.remove("TELVARO_CHECK_SQL");
        if (sql)
            ambiente.insert("TELVARO_CHECK_SQL", "1");
        processo.setProcessEnvironment(ambiente);
        processo.start("python3", {m_dir.filePath("scripts/check-layers")});
        Esito esito;
        // The wait is at most 60 seconds. On a timeout, a crash or a failed start, codice keeps
        // -1.
        if (processo.waitForFinished(60000) && processo.exitStatus() == QProcess::NormalExit)
            esito.codice = processo.exitCode();
        // Both streams go into one string, so an expected message is found whichever stream the
        // script prints it on.
        esito.uscita =
            QString::fromUtf8(processo.readAllStandardOutput() + processo.readAllStandardError());
        return esito;
    }

private:
    QTemporaryDir m_dir;
    QString m_cmake;
};

// The lines of the SQL list that the check printed.
QStringList elencoSql(const QString &uscita)
{
    // Lines are dropped up to and including the header, and every later non-empty line is kept.
    // For example, "ok\nSQL text outside …\nsrc/a.cpp:3: QSqlQuery\n" gives {"src/a.cpp:3:
    // QSqlQuery"}. Output without the header gives an empty list.
    QStringList righe = uscita.split('\n', Qt::SkipEmptyParts);
    while (!righe.isEmpty() && !righe.front().startsWith("SQL text outside"))
        righe.removeFirst();
    if (!righe.isEmpty())
        righe.removeFirst();
    return righe;
}

} // namespace

// The layer check: includes and links between the screens, and where SQL text may stand.
class tst_checklayers : public QObject
{
    Q_OBJECT

private slots:
    // `riga` is the CMake line to replace and `nuova` its replacement; an empty `riga` leaves
    // CMakeLists.txt as the repository has it.
    void aScreenOpensOnlyTheScreensItMay_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("riga");
        QTest::addColumn<QString>("nuova");
        QTest::addColumn<QString>("attesa");
        // The unchanged repository plus one include that the layers allow must pass.
        QTest::newRow("the repository as it stands") << "src/registry/a.cpp"
                                                     << "#include \"pages/common/twips.h\"\n"
                                                     << QString() << QString() << QString();
        QTest::newRow("an include sideways")
            << "src/telematic/a.cpp"
            << "#include \"core/db.h\"\n#include \"registry/registro.h\"\n"
            << QString() << QString() << "src/telematic/a.cpp:2: telematic includes registry";
        QTest::newRow("an include up")
            << "src/masterdata/a.h"
            << "#include \"app/mainwindow.h\"\n"
            << QString() << QString() << "src/masterdata/a.h:1: masterdata includes app";
        // The source file holds only an empty line, so the only fault comes from the extra link in
        // CMakeLists.txt.
        QTest::newRow("a link sideways")
            << "src/telematic/a.cpp"
            << "\n"
            << "telvaro_screen(telematic telvaro_masterdata)"
            << "telvaro_screen(telematic telvaro_masterdata telvaro_pages)"
            << "telvaro_telematic links telvaro_pages";
        // Two faults are expected together, the include and the link, on consecutive lines in this
        // order.
        QTest::newRow("the printouts on the master data")
            << "src/printing/a.cpp"
            << "#include \"masterdata/caption.h\"\n"
            << "telvaro_screen(printing Qt6::PrintSupport Qt6::PdfWidgets)"
            << "telvaro_screen(printing telvaro_masterdata Qt6::PrintSupport Qt6::PdfWidgets)"
            << "src/printing/a.cpp:1: printing includes masterdata\nCMakeLists.txt: "
               "telvaro_printing links telvaro_masterdata";
        // Dropping telvaro_printing from registry's links is reported as a link that must be
        // there.
        QTest::newRow("a link missing")
            << "src/telematic/a.cpp"
            << "\n"
            << "telvaro_screen(registry telvaro_masterdata telvaro_pages telvaro_printing)"
            << "telvaro_screen(registry telvaro_masterdata telvaro_pages)"
            << "telvaro_registry does not link telvaro_printing";
        QTest::newRow("the rules on the writer")
            << "src/declaration/checks/a.cpp"
            << "#include \"declaration/supply/campi.h\"\n"
            << QString() << QString()
            << "src/declaration/checks/a.cpp:1: declaration/checks includes supply";
        QTest::newRow("storage on the import")
            << "src/declaration/storage/a.h"
            << "#include \"declaration/common/domande.h\"\n"
               "#include \"declaration/import/importazione.h\"\n"
            << QString() << QString()
            << "src/declaration/storage/a.h:2: declaration/storage includes import";
        QTest::newRow("the ground's two folders apart")
            << "src/declaration/common/a.h"
            << "#include \"declaration/checks/regolecaselle.h\"\n"
            << QString() << QString()
            << "src/declaration/common/a.h:1: declaration/common includes checks";
        QTest::newRow("the import on everything below it")
            << "src/declaration/import/a.cpp"
            << "#include \"declaration/supply/campi.h\"\n#include \"declaration/sx/calcolosx.h\"\n"
               "#include \"declaration/storage/lookups.h\"\n"
               "#include \"declaration/checks/regolecaselle.h\"\n"
            << QString() << QString() << QString();
        // An empty replacement leaves a blank line where the telematic library stood, so the
        // folder has no library at all.
        QTest::newRow("a screen without its library")
            << "src/telematic/a.cpp"
            << "\n"
            << "telvaro_screen(telematic telvaro_masterdata)" << QString()
            << "src/telematic/ has no telvaro_screen(telematic)";
    }
    void aScreenOpensOnlyTheScreensItMay()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, testo);
        QFETCH(QString, riga);
        QFETCH(QString, nuova);
        QFETCH(QString, attesa);
        Albero albero;
        albero.file(percorso, testo);
        if (!riga.isEmpty())
            albero.cambiaCMake(riga, nuova);
        const Esito esito = albero.controlla(false);
        // Any expected fault means exit code 1, and a pass means 0.
        QCOMPARE(esito.codice, attesa.isEmpty() ? 0 : 1);
        // With no fault expected, the output must carry the script's sentence for a pass.
        QVERIFY2(
            esito.uscita.contains(attesa.isEmpty() ? "Every include of src/ points down" : attesa),
            qPrintable(esito.uscita));
    }

    // A folder of tests links the support of its layer and below, and of the screens only those
    // that its screen opens; the tests of the tools may link anything.
    void aFolderOfTestsLinksNothingAboveIt_data()
    {
        QTest::addColumn<QString>("supporto"); // the line of tests/CMakeLists.txt
        QTest::addColumn<QString>("attesa");   // the fault, or nothing
        // Each row's line makes up the whole of tests/CMakeLists.txt, so the script sees only that
        // one support assignment.
        QTest::newRow("core on core") << "set(support_core telvaro_testsupport_core)" << QString();
        QTest::newRow("the register on the page fixtures")
            << "set(support_registry telvaro_testsupport)" << QString();
        QTest::newRow("the tools on the program") << "set(support_tools telvaro_app)" << QString();
        QTest::newRow("core on the program")
            << "set(support_core telvaro_testsupport_core telvaro_app)"
            << "tests/CMakeLists.txt: the tests of core link telvaro_app (app)";
        QTest::newRow("the rules on the page fixtures")
            << "set(support_declaration telvaro_testsupport)"
            << "tests/CMakeLists.txt: the tests of declaration link telvaro_testsupport (pages)";
        QTest::newRow("a screen on another")
            << "set(support_telematic telvaro_testsupport_core telvaro_tools)"
            << "tests/CMakeLists.txt: the tests of telematic link telvaro_tools (pages)";
    }
    void aFolderOfTestsLinksNothingAboveIt()
    {
        QFETCH(QString, supporto);
        QFETCH(QString, attesa);
        Albero albero;
        // Only tests/CMakeLists.txt is written; the top-level CMakeLists.txt stays as the
        // repository has it.
        albero.file("tests/CMakeLists.txt", supporto + '\n');
        const Esito esito = albero.controlla(false);
        QCOMPARE(esito.codice, attesa.isEmpty() ? 0 : 1);
        QVERIFY2(
            esito.uscita.contains(attesa.isEmpty() ? "Every include of src/ points down" : attesa),
            qPrintable(esito.uscita));
    }

    // Inside the storage layers a statement runs through core's reader and binder only: one run
    // another way fails the check, with or without the list of SQL text.
    void aStorageFileRunsItsSqlThroughCoresReader_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("righe");
        QTest::addColumn<QString>("attesa"); // the fault, or nothing
        // One file path shared by the rows that test code in src/declaration.
        const char *regole = "src/declaration/a.cpp";
        // The space between the name and the parenthesis must not hide the call.
        QTest::newRow("a C step") << regole << "    sqlite3_step (statement);"
                                  << "src/declaration/a.cpp:3: runs SQL outside core's reader: "
                                     "sqlite3_step";
        // src/core is held to the same rule as src/declaration, apart from the reader's own file.
        QTest::newRow("a C bind") << "src/core/a.cpp"
                                  << "    sqlite3_bind_double(s, 1, 2.0);"
                                  << "src/core/a.cpp:3: runs SQL outside core's reader: "
                                     "sqlite3_bind_double";
        QTest::newRow("a Qt query of its own")
            << regole << "    QSqlQuery query(db);"
            << "src/declaration/a.cpp:3: runs SQL outside core's reader: QSqlQuery";
        QTest::newRow("a Qt prepare")
            << regole << "    QSqlQuery query = q();\n    query.prepare(s);"
            << "src/declaration/a.cpp:4: runs SQL outside core's "
               "reader: .prepare";
        // A body that runs its SQL only through the reader, exec and bind passes.
        QTest::newRow("through the reader")
            << regole
            << "    core::db::Reader r(db, s);\n    QSqlQuery q = core::db::exec(db, s);\n"
               "    r.bind(1, 2.0);"
            << "";
        // The reader's own file may call the C interface directly.
        QTest::newRow("the reader itself") << "src/core/reader.cpp"
                                           << "    sqlite3_step(s);"
                                           << "";
        // Names inside a comment are not counted.
        QTest::newRow("in a comment") << regole << "    // sqlite3_step(s) QSqlQuery q(db)"
                                      << "";
    }
    void aStorageFileRunsItsSqlThroughCoresReader()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, righe);
        QFETCH(QString, attesa);
        Albero albero;
        albero.file(percorso, "void f()\n{\n" + righe + "\n}\n");
        // A fault here must fail the check with and without the SQL mode, and a pass must pass
        // both times.
        for (bool sql : {false, true}) {
            const Esito esito = albero.controlla(sql);
            QCOMPARE(esito.codice, attesa.isEmpty() ? 0 : 1);
            QVERIFY2(esito.uscita.contains(
                         attesa.isEmpty()
                             ? QStringLiteral("The storage layers run their SQL through core's "
                                              "reader and binder.")
                             : attesa),
                     qPrintable(esito.uscita));
        }
    }

    void sqlTextStandsInTheStorageLayersOnly_data()
    {
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QString>("righe");
        QTest::addColumn<QStringList>(
            "attese"); // "LINE: what the list says", the file's lines 3 on
        // Gives each row one call, with the expected list as a brace-initialised QStringList.
        const auto row = [](const char *name, const char *percorso, const char *righe,
                            const QStringList &attese) {
            QTest::newRow(name) << percorso << righe << attese;
        };
        const char *schermo = "src/registry/a.cpp";
        row("a Qt query", schermo, "    QSqlQuery query(db);", {"3: QSqlQuery"});
        row("a connection", schermo, "    const QSqlDatabase db = connection();",
            {"3: QSqlDatabase"});
        row("a C call", schermo, "    sqlite3_step (statement);", {"3: sqlite3_step"});
        // The report names the call by its db:: part, without the leading core::.
        row("our statement", schermo, "    core::db::scalar(db, text);", {"3: db::scalar"});
        row("our reader", schermo, "    db::Reader rows(db, text);", {"3: db::Reader"});
        row("our transaction", schermo, "    core::db::ReadTransaction t(db);",
            {"3: db::ReadTransaction"});
        row("our savepoint", schermo, "    core::db::Savepoint p(db);", {"3: db::Savepoint"});
        row("our namespace", schermo, "    using namespace core::db;", {"3: namespace core::db"});
        // A literal is reported by its opening quote and first word, with the leading spaces and
        // the brackets left out.
        row("a literal", schermo, "    auto s = QStringLiteral(\"  DELETE FROM [x]\");",
            {"3: \"DELETE"});
        row("a literal after a line break", schermo, "    auto s = \"\\n  PRAGMA x\";",
            {"3: \"PRAGMA"});
        row("a raw literal", schermo, "    auto s = u8R\"x(INSERT INTO [a])x\";", {"3: \"INSERT"});
        // Two findings on one line are joined with ", " on a single entry.
        row("two on a line", schermo, "    core::db::exec(db, \"UPDATE [a] SET b = 1\");",
            {"3: db::exec, \"UPDATE"});
        // A statement split over two lines gives one entry for each line.
        row("over two lines", schermo, "    core::db::exec(db,\n        \"UPDATE [a] SET b = 1\");",
            {"3: db::exec", "4: \"UPDATE"});
        row("in a header", "src/services/a.h", "QSqlDatabase connection();", {"3: QSqlDatabase"});
        row("in the program", "src/app/a.cpp", "    run(\"BEGIN IMMEDIATE\");", {"3: \"BEGIN"});
        // A quote inside a character literal must not open a string, or the real literal after it
        // would be misread.
        row("a quote as a character", schermo, "    char c = '\"'; auto s = \"CREATE\";",
            {"3: \"CREATE"});
        // The apostrophe of a digit separator must not open a character literal, or the literal
        // after it would be missed.
        row("digit separators", schermo, "    int a = 1'000; auto s = \"SELECT 1\";",
            {"3: \"SELECT"});
        // SQLite takes a statement in any case: one in small letters or mixed is SQL as well.
        row("a statement in small letters", schermo,
            "    archivio.run(\"delete from [770SX] where [Key770] = ?\", {chiave});",
            {"3: \"delete"});
        row("in mixed case", schermo, "    auto s = \"Select [a] From [b]\";", {"3: \"Select"});
        row("small letters around a name", schermo,
            "    auto s = \"update [\" + tabella + \"] set [a] = 0\";\n"
            "    auto t = \"insert or replace into [\" + tabella + \"] values (1)\";",
            {"3: \"update", "4: \"insert"});
        row("a count in small letters", schermo, "    auto s = \"select count(*) \";",
            {"3: \"select"});
        row("the other statements in small letters", schermo,
            "    run(\"pragma foreign_keys = off\");\n    run(\"create table [x] (a)\");\n"
            "    run(\"begin immediate\");\n    run(\"\\n  begin\");",
            {"3: \"pragma", "4: \"create", "5: \"begin", "6: \"begin"});
        // This row and the next few must produce no entry, since words that merely look like
        // statements are not SQL.
        row("a word in a message", schermo, "    log(\"update check failed\");", {});
        row("sentences that begin as statements do", schermo,
            "    log(\"Delete the row\", \"select a box\", \"Create a folder\", "
            "\"begin of the period\", \"Insert the code\");",
            {});
        row("a word that begins so", schermo, "    show(\"SELECTED\", \"Selezionare\");", {});
        row("a statement in the middle", schermo, "    show(\"Press SELECT\");", {});
        // Comments, both line comments and block comments that span lines, are never counted.
        row("a comment", schermo, "    // SELECT * FROM x with a QSqlQuery", {});
        row("a comment of lines", schermo, "    /* \"DELETE\n QSqlQuery */ int a = 0;", {});
        // A type of the C interface is not a call that runs SQL, so it is not listed.
        row("a type of the C interface", schermo, "    sqlite3_stmt *statement = nullptr;", {});
        // Inside src/declaration, SQL text and query types are allowed.
        row("in the storage layers", "src/declaration/a.cpp",
            "    QSqlQuery q = db::exec(d, \"SELECT 1\");", {});
        // In the printouts, the scratch archive's SQL is told by the type of what it runs on.
        const char *stampe = "src/printing/a.cpp";
        // A value declared as ArchivioRapporti exempts the statement run on it, whether it is held
        // by reference or through a pointer.
        row("on the printouts' scratch archive", stampe,
            "    const printing::ArchivioRapporti &rapporti = r();\n"
            "    core::db::exec(rapporti.connessione(), \"DELETE FROM [x]\");",
            {});
        row("through a pointer to it", stampe,
            "    ArchivioRapporti *r = p();\n    core::db::Transaction t(r->connessione());", {});
        // The name alone does not exempt anything: a QSqlDatabase called `rapporti` is still
        // listed.
        row("a connection named like it", stampe,
            "    const QSqlDatabase rapporti = c();\n"
            "    core::db::exec(rapporti, \"DELETE FROM [x]\");",
            {"3: QSqlDatabase", "4: db::exec, \"DELETE"});
        row("the main archive named like it", stampe,
            "    const core::Archivio &rapporti = a();\n"
            "    core::db::exec(rapporti.connessione(), \"SELECT 1\");",
            {"4: db::exec, \"SELECT"});
        // An argument taken from the main archive makes the whole statement count, even though it
        // runs on the scratch archive.
        row("both archives in one statement", stampe,
            "    ArchivioRapporti &r = x();\n    core::Archivio &a = y();\n"
            "    core::db::exec(r.connessione(), \"SELECT 1\", valori(a));",
            {"5: db::exec, \"SELECT"});
        row("on the main archive in the printouts", stampe,
            "    QSqlQuery q = core::db::exec(m_archivio.connessione(),\n        \"SELECT 1\");",
            {"3: QSqlQuery, db::exec", "4: \"SELECT"});
        // The leading "}" closes f, so the rest stands at file level as a member of
        // ArchivioRapporti; the wrapper's closing brace then ends that member. Its body is exempt.
        row("a member of the scratch archive", stampe,
            "}\n\nQSqlDatabase ArchivioRapporti::connessione() const\n{\n"
            "    return QSqlDatabase::database(m_nome);",
            {});
        row("a call of its member is not one", stampe,
            "    ArchivioRapporti::copiaRapporti(a, b);\n    QSqlDatabase d;", {"4: QSqlDatabase"});
        row("the scratch archive's class", "src/printing/a.h",
            "}\n\n#include <QSqlDatabase>\n\nclass ArchivioRapporti\n{\n"
            "    QSqlDatabase m_connessione;\n};\n\nvoid g()\n{",
            {});
        row("another class of the printouts", "src/printing/a.h",
            "}\n\n#include <QSqlDatabase>\n\nclass Altro\n{\n    QSqlDatabase m_connessione;\n};\n"
            "\nvoid g()\n{",
            {"5: QSqlDatabase", "9: QSqlDatabase"});
    }
    void sqlTextStandsInTheStorageLayersOnly()
    {
        QFETCH(QString, percorso);
        QFETCH(QString, righe);
        QFETCH(QStringList, attese);
        Albero albero;
        albero.file(percorso, "void f()\n{\n" + righe + "\n}\n");
        QStringList attesa;
        // Each expected entry gets the path and a colon in front, to match the script's
        // "path:LINE: …" form.
        for (const QString &riga : attese)
            attesa << percorso + ':' + riga;
        // Without the SQL mode the list is still printed, but the run must exit with 0.
        const Esito libero = albero.controlla(false);
        QCOMPARE(libero.codice, 0);
        QCOMPARE(elencoSql(libero.uscita), attesa);
        // The sentence about where SQL may stand is expected only when nothing is listed.
        if (attesa.isEmpty())
            QVERIFY2(libero.uscita.contains("SQL text stands only in src/core and src/declaration, "
                                            "and in src/printing for the printouts' scratch "
                                            "archive."),
                     qPrintable(libero.uscita));
        // With the SQL mode on, the same list is printed, and the run exits with 1 whenever the
        // list is not empty.
        const Esito stretto = albero.controlla(true);
        QCOMPARE(stretto.codice, attesa.isEmpty() ? 0 : 1);
        QCOMPARE(elencoSql(stretto.uscita), attesa);
    }
};

TELVARO_TEST_GUILESS(tst_checklayers)
#include "core/archivio_sql.h"
#include "tst_checklayers.moc"

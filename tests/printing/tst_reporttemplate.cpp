/*
 * Checks report templates end to end: parseTemplate turns template text into a Template of
 * sections, blocks and lines, readTemplate does the same from a file and follows its includes, and
 * writePdf prints a Template from the reports archive into any output device. Parse errors and
 * bounds surface as AppError, whose description names the template, line and cause. Names of
 * tables and columns are checked only when writePdf runs against the database. Printed pages are
 * read back through the pdfparole helpers, so positions are compared as a reader sees them.
 */
#include "core/database.h"
#include "core/sql.h"
#include "core/errors.h"
#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "pdfparole.h"
#include "printing/reportrenderer.h"
#include "printing/reporttemplate.h"
#include "printing/reportvalues.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

// Each slot that writes a PDF opens its own program folder and reports archive, so it does not
// depend on what another slot left in the tables.
class TestReportTemplate : public QObject
{
    Q_OBJECT

private slots:
    // Each row is template text for parseTemplate, paired with the text its error description must
    // contain; every row fails in the parser, before any database is touched.
    void refusesWhatItCannotRead_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("errore");
        // A line is not quoted: what an include brought in stays unread.
        QTest::newRow("unknown directive") << "section 770SX \"T\"\nSECRET-LINE-1 1"
                                           << "riga 2: direttiva sconosciuta";
        QTest::newRow("grid outside a section") << "grid SX 1-7"
                                                << "riga 1: direttiva fuori dalla sua sezione";
        // line needs an open grid block, even inside a section.
        QTest::newRow("line outside a grid") << "section 770SX \"T\"\nline 1 1"
                                             << "riga 2: direttiva fuori dal suo blocco";
        // The grid spans columns 1 to 7, so column 8 on its line is refused with the number named.
        QTest::newRow("column outside the grid") << "section 770SX \"T\"\ngrid SX 1-7\nline 1 8"
                                                 << "riga 3: colonna fuori dalla griglia: 8";
        // A range must run upward, so 7-1 is refused.
        QTest::newRow("reversed range") << "section 770SX \"T\"\ngrid SX 7-1"
                                        << "intervallo non valido: 7-1";
        QTest::newRow("unclosed quote") << "section 770SX \"T"
                                        << "virgolette non chiuse";
        // money is not one of the field kinds, so the kind word is named back.
        QTest::newRow("unknown kind") << "section 770TESTA \"T\"\nfield Nome money \"N\""
                                      << "tipo sconosciuto: money";
        // sort belongs to list sections and is out of place in a section.
        QTest::newRow("list directive in a section") << "section 770SX \"T\"\nsort Modulo"
                                                     << "direttiva fuori dalla sua sezione";
        // Include names may not leave the template's folder, so a parent path is refused by its
        // name.
        QTest::newRow("include outside the folder") << "include ../altro.rpt"
                                                    << "nome di file non valido: ../altro.rpt";
        QTest::newRow("include of itself")
            << "include se.rpt"
            << "Modello se.rpt, riga 1: inclusione circolare: prova.rpt → se.rpt → se.rpt";
        QTest::newRow("missing include") << "include nessuno.rpt"
                                         << "impossibile leggere nessuno.rpt";
        // Read as a file, a named pipe would hold the print for ever.
        QTest::newRow("include of a named pipe") << "include tubo.rpt"
                                                 << "tubo.rpt non è un file regolare";
        // A link in the folder to a file elsewhere is no file of the folder.
        QTest::newRow("include of a link") << "include evil.rpt"
                                           << "evil.rpt non è un file regolare";
    }
    // Builds a folder holding every file the rows refer to: a self-including se.rpt, a named pipe,
    // and a link to a file outside the folder whose word SECRET must never reach the error.
    void refusesWhatItCannotRead()
    {
        QFETCH(QString, testo);
        QFETCH(QString, errore);
        QTemporaryDir cartella;
        QFile se(cartella.filePath("se.rpt"));
        QVERIFY(se.open(QIODevice::WriteOnly));
        se.write("include se.rpt\n");
        se.close();
        // Opening a FIFO for reading would block until a writer came, so the parser has to refuse
        // it before reading.
        QCOMPARE(::mkfifo(QFile::encodeName(cartella.filePath("tubo.rpt")).constData(), 0600), 0);
        QTemporaryDir altrove;
        QFile segreto(altrove.filePath("segreto.txt"));
        QVERIFY(segreto.open(QIODevice::WriteOnly));
        segreto.write("SECRET-LINE-1\n");
        segreto.close();
        // evil.rpt is a symbolic link inside the folder that points at segreto.txt in another
        // temporary folder.
        QVERIFY(QFile::link(segreto.fileName(), cartella.filePath("evil.rpt")));
        try {
            // The third argument is the folder that includes are looked up in.
            printing::report::parseTemplate(testo, "prova.rpt", cartella.path());
            QFAIL("no error");
        } catch (const core::errors::AppError &e) {
            QVERIFY2(e.description().contains(errore), qPrintable(e.description()));
            // This holds for every row, not only the link row: no error may carry text read from
            // the outside file.
            QVERIFY2(!e.description().contains("SECRET"), qPrintable(e.description()));
        }
    }

    // A template far beyond any of ours is refused at its bound, naming the template, rather
    // than read on for minutes: 200 includes that each include 200 more, a file of megabytes,
    // a grid of a million cells, includes that loop.
    void refusesTemplatesBeyondTheirBounds_data()
    {
        QTest::addColumn<QByteArray>("principale");
        QTest::addColumn<QString>("errore");
        QTest::newRow("200 includes of 200 includes")
            << QByteArray("include figlio.rpt\n").repeated(200)
            << "Modello figlio.rpt, riga 64: più di 64 inclusioni: nipote.rpt";
        // 500000 lines of 11 bytes make 5,500,000 bytes, above 4 MB. The main file itself is
        // refused, so no line is named.
        QTest::newRow("5 MB") << QByteArray("# commento\n").repeated(500000)
                              << "Modello principale.rpt: principale.rpt supera 4 MB";
        QTest::newRow("5 MB include") << QByteArray("include grande.rpt\n")
                                      << "Modello principale.rpt, riga 1: grande.rpt supera 4 MB";
        QTest::newRow("a million cells")
            << QByteArray("section 770SX \"T\"\ngrid SX 1-999\nline 1-999 1-999\n")
            << "Modello principale.rpt, riga 3: più di 200000 celle nelle griglie";
        // One line with 1000 copies of 1-999 and a final 1 reaches 999001 columns in a single
        // directive, caught by the same bound.
        QTest::newRow("one long range list")
            << "section 770SX \"T\"\ngrid SX 1-999\nline 1 " + QByteArray("1-999,").repeated(1000) +
                   "1\n"
            << "Modello principale.rpt, riga 3: più di 200000 celle nelle griglie";
        // An include that closes a loop is refused at its own file and line, with the way of
        // includes that led there; a chain without a loop only beyond its depth.
        QTest::newRow("the main template includes itself")
            << QByteArray("orientation landscape\ninclude principale.rpt\n")
            << "Modello principale.rpt, riga 2: inclusione circolare: principale.rpt → "
               "principale.rpt";
        QTest::newRow("an include includes itself")
            << QByteArray("# principale\ninclude se.rpt\n")
            << "Modello se.rpt, riga 3: inclusione circolare: principale.rpt → se.rpt → se.rpt";
        QTest::newRow("two includes include each other")
            << QByteArray("# principale\ninclude a.rpt\n")
            << "Modello b.rpt, riga 2: inclusione circolare: principale.rpt → a.rpt → b.rpt → "
               "a.rpt";
        QTest::newRow("an include brings the main template back")
            << QByteArray("section 770SX \"T\"\ninclude torna.rpt\n")
            << "Modello torna.rpt, riga 2: inclusione circolare: principale.rpt → torna.rpt → "
               "principale.rpt";
        QTest::newRow("three levels without a loop")
            << QByteArray("include tre.rpt\n")
            << "Modello due.rpt, riga 1: inclusioni troppo profonde: uno.rpt";
    }
    // Every file any row can reach is written in each run; readTemplate starts from principale.rpt
    // on disk and follows its includes.
    void refusesTemplatesBeyondTheirBounds()
    {
        QFETCH(QByteArray, principale);
        QFETCH(QString, errore);
        QTemporaryDir cartella;
        // The QFile closes when the lambda returns, so each file is complete before readTemplate
        // opens it.
        const auto scrivi = [&](const char *nome, const QByteArray &testo) {
            QFile file(cartella.filePath(nome));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(testo);
        };
        scrivi("principale.rpt", principale);
        // Gives the 200 × 200 row its second level: 200 includes of nipote.rpt.
        scrivi("figlio.rpt", QByteArray("include nipote.rpt\n").repeated(200));
        scrivi("nipote.rpt", "section 770SX \"T\"\n");
        scrivi("grande.rpt", QByteArray("# commento\n").repeated(500000));
        scrivi("se.rpt", "section 770SX \"T\"\n# se\ninclude se.rpt\n");
        scrivi("a.rpt", "section 770SX \"T\"\n# a\n\ninclude b.rpt\n");
        scrivi("b.rpt", "# b\ninclude a.rpt\n");
        scrivi("torna.rpt", "# torna\ninclude principale.rpt\n");
        scrivi("tre.rpt", "include due.rpt\n");
        scrivi("due.rpt", "include uno.rpt\n");
        scrivi("uno.rpt", "include zero.rpt\n");
        scrivi("zero.rpt", "section 770SX \"T\"\n");
        try {
            printing::report::readTemplate(cartella.filePath("principale.rpt"));
            QFAIL("no error");
        } catch (const core::errors::AppError &e) {
            QVERIFY2(e.description().contains(errore), qPrintable(e.description()));
        }
    }

    void readsCommentsQuotesAndOrientation()
    {
        const printing::report::Template t = printing::report::parseTemplate(
            "# a comment\norientation landscape\nsection 770SX \"Prospetto # SX\" # trailing\n"
            "grid SX 1-7\ncaption 2 \"Due parole\"\nline 5-6 6\nlist Versame \"L\"\n"
            "break MeseRif annorif \"Mese\"\ncolumn note text 40 \"Note\"\n",
            "prova.rpt", QString());
        QCOMPARE(t.sections.size(), size_t(2));
        const printing::report::Section &s = t.sections.front();
        // An orientation given before the section still applies to it.
        QVERIFY(s.landscape);
        QCOMPARE(s.title, QStringLiteral("Prospetto # SX"));
        const printing::report::Block &b = s.blocks.front();
        // caption 2 is stored at index 1.
        QCOMPARE(b.captions.at(1), QStringLiteral("Due parole"));
        QCOMPARE(b.lines.size(), size_t(2));
        QCOMPARE(b.lines.back().line, 6);
        QCOMPARE(b.lines.back().columns, QList<int>{6});
        // break lists its columns by name, and the last quoted word is its label.
        QCOMPARE(t.sections.back().breakColumns, (QStringList{"MeseRif", "annorif"}));
        QCOMPARE(t.sections.back().breakLabel, QStringLiteral("Mese"));
    }

    // 3078 goes with unknown tables and 3265 with unknown columns, and the description must name
    // what is missing.
    void namesOnlyTablesAndColumnsOfTheReportDatabase_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("numero");
        QTest::addColumn<QString>("errore");
        QTest::newRow("unknown table") << "section Accesso \"T\"" << 3078 << "Accesso";
        // A quoted name with a bracket and SQL in it is still only a table name, one that is
        // unknown, so it is refused with 3078.
        QTest::newRow("a name that is no table") << "list \"770SX]; DROP\" \"T\"" << 3078 << "DROP";
        QTest::newRow("unknown column")
            << "section 770TESTA \"T\"\nfield Nessuna text \"N\"" << 3265 << "Nessuna";
        QTest::newRow("cell the table lacks")
            << "section 770STERARIO \"T\"\ngrid ST 1-14\nline 2 13" << 3265 << "ST002013";
        QTest::newRow("list column") << "list Versame \"T\"\nsort Nessuna" << 3265 << "Nessuna";
    }
    // Parsing with no folder succeeds; names are checked only when writePdf reads from the opened
    // reports archive.
    void namesOnlyTablesAndColumnsOfTheReportDatabase()
    {
        QFETCH(QString, testo);
        QFETCH(int, numero);
        QFETCH(QString, errore);
        testing::ScriptedUi ui;
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const printing::report::Template t =
            printing::report::parseTemplate(testo, "prova.rpt", QString());
        // A QBuffer takes the output, since only the error matters here and not the PDF.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        try {
            printing::report::writePdf(t, testing::rapporti(), out);
            QFAIL("no error");
        } catch (const core::errors::AppError &e) {
            QCOMPARE(e.number(), numero);
            QVERIFY2(e.description().contains(errore), qPrintable(e.description()));
        }
    }

    // A plain line of text is drawn from its measured width, any other through Qt's own text
    // layout: both stand where the layout puts them. The same name, once plain and once as the
    // layout draws it, has each of its words in the same place, in the page's heading and in its
    // field.
    void plainAndOtherTextsStandAlike_data()
    {
        QTest::addColumn<QStringList>("nomi"); // the plain one, the other
        QTest::addColumn<QStringList>("parole");
        QTest::addColumn<QStringList>("paroleAltra");
        // The Ł makes the second name leave Latin-1, sending it down the layout path; only the two
        // words both names share are compared.
        QTest::newRow("a letter beyond Latin-1 after it")
            << QStringList{"ROSSI MARIO", QString("ROSSI MARIO ") + QChar(0x0141)}
            << QStringList{"ROSSI", "MARIO"} << QStringList{"ROSSI", "MARIO"};
        // The layout shows a soft hyphen that ends a line as a hyphen.
        QTest::newRow("a soft hyphen at its end")
            << QStringList{"ROSSI MARIO-", QString("ROSSI MARIO") + QChar(0x00ad)}
            << QStringList{"ROSSI", "MARIO-"}
            << QStringList{"ROSSI", QString("MARIO") + QChar(0x00ad)};
    }
    void plainAndOtherTextsStandAlike()
    {
        QFETCH(QStringList, nomi);
        QFETCH(QStringList, parole);
        QFETCH(QStringList, paroleAltra);
        testing::ScriptedUi ui;
        testing::ProgramFolder folder;
        folder.open();
        testing::apriRapporti(folder);
        const core::db::Connection &stampe = testing::rapporti().connection();
        // Empties 770Testa so that its only rows are the two names: key 1 the plain one, key 2 the
        // other.
        core::db::exec(stampe, "DELETE FROM [770Testa]");
        for (qsizetype i = 0; i < nomi.size(); ++i)
            core::db::exec(stampe,
                           "INSERT INTO [770Testa] ([Key770], [Denominazione]) VALUES (?, ?)",
                           {int(i + 1), nomi.at(i)});
        const printing::report::Template t = printing::report::parseTemplate(
            "section 770TESTA \"Frontespizio\"\nfield Denominazione text \"Denominazione\"\n",
            "prova.rpt", QString());
        QTemporaryDir cartella;
        const QString percorso = cartella.filePath("prova.pdf");
        {
            QFile out(percorso);
            QVERIFY(out.open(QIODevice::WriteOnly));
            printing::report::writePdf(t, testing::rapporti(), out);
        }
        const QList<testing::Pagina> pagine = testing::leggiPdf(percorso);
        // There is one page for each row of 770Testa: page 0 holds the plain name and page 1 the
        // other.
        QCOMPARE(pagine.size(), 2);
        for (qsizetype p = 0; p < parole.size(); ++p) {
            const QString &parola = parole.at(p);
            // Top to bottom: the order pdftotext reads the words in is its own.
            const auto dallAlto = [](const testing::Pagina &pagina, const QString &cercata) {
                QList<testing::Parola> trovate = testing::trova(pagina, cercata);
                std::sort(
                    trovate.begin(), trovate.end(),
                    [](const testing::Parola &a, const testing::Parola &b) { return a.y0 < b.y0; });
                return trovate;
            };
            const QList<testing::Parola> semplice = dallAlto(pagine.at(0), parola);
            const QList<testing::Parola> altra = dallAlto(pagine.at(1), paroleAltra.at(p));
            QCOMPARE(semplice.size(), 2); // the heading and the field
            QCOMPARE(altra.size(), semplice.size());
            for (qsizetype i = 0; i < semplice.size(); ++i) {
                const testing::Parola &a = semplice.at(i);
                const testing::Parola &b = altra.at(i);
                // Boxes must match on all four edges, each within qFuzzyCompare's relative
                // tolerance.
                QVERIFY2(qFuzzyCompare(a.x0, b.x0) && qFuzzyCompare(a.y0, b.y0) &&
                             qFuzzyCompare(a.x1, b.x1) && qFuzzyCompare(a.y1, b.y1),
                         qPrintable(QString("%1: %2,%3 against %4,%5")
                                        .arg(parola)
                                        .arg(a.x0)
                                        .arg(a.y0)
                                        .arg(b.x0)
                                        .arg(b.y0)));
            }
        }
    }

    // Each row pairs a stored value and a kind with the text shownValue must return.
    void showsValuesInTheirItalianForm_data()
    {
        QTest::addColumn<QVariant>("valore");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("atteso");
        const int amount = int(printing::report::Kind::Amount),
                  number = int(printing::report::Kind::Number),
                  period = int(printing::report::Kind::Period),
                  date = int(printing::report::Kind::Date),
                  text = int(printing::report::Kind::Text);
        // Dots go every three digits, then a comma and always two decimals: 1234567.5 gives
        // 1.234.567,50.
        QTest::newRow("amount") << QVariant(1234567.5) << amount << "1.234.567,50";
        QTest::newRow("negative amount") << QVariant(-0.5) << amount << "-0,50";
        // Zero and null amounts print blank.
        QTest::newRow("zero amount") << QVariant(0.0) << amount << "";
        QTest::newRow("null") << QVariant() << amount << "";
        QTest::newRow("number") << QVariant(12) << number << "12";
        QTest::newRow("period") << QVariant("052016") << period << "05/2016";
        // An all-zero period prints blank, while one that does not read as a period, like 13X, is
        // kept as stored.
        QTest::newRow("empty period") << QVariant("000000") << period << "";
        QTest::newRow("no period") << QVariant("13X") << period << "13X";
        QTest::newRow("date") << QVariant("31052016") << date << "31/05/2016";
        QTest::newRow("empty date") << QVariant("00000000") << date << "";
        // A stored timestamp is reordered to day, month and year, giving 31/05/2016.
        QTest::newRow("stored date") << QVariant("2016-05-31 00:00:00") << date << "31/05/2016";
        // 31 February is no date, so it is shown as stored.
        QTest::newRow("no date is kept") << QVariant("31022016") << date << "31022016";
        // Text loses its outer blanks.
        QTest::newRow("text trimmed") << QVariant(" ROSSI ") << text << "ROSSI";
    }
    void showsValuesInTheirItalianForm()
    {
        QFETCH(QVariant, valore);
        QFETCH(int, tipo);
        QFETCH(QString, atteso);
        QCOMPARE(printing::report::shownValue(valore, printing::report::Kind(tipo)), atteso);
    }
};

TELVARO_TEST(TestReportTemplate)
#include "tst_reporttemplate.moc"

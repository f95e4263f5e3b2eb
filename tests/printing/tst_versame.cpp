#include "ambiente.h"
#include "lib/rapportiprova.h"
#include "pdfparole.h"

#include "core/database.h"
#include "core/sql.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "printing/reportrenderer.h"
#include "printing/reporttemplate.h"
#include "printing/versame.h"
#include "printing/viewer.h"
#include "support/altrapostazione.h"
#include "support/testregistry.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testing::fixture;

namespace {

QList<QSqlRecord> versame()
{
    QList<QSqlRecord> righe;
    core::db::Reader q = core::db::exec(testing::rapporti().connection(),
                                        "SELECT * FROM [Versame] ORDER BY [Keyvers]");
    while (q.next())
        righe << q.record();
    return righe;
}

} // namespace

class TestVersame : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testing::AmbienteStampa> m_env;
    QStringList m_bloccati; // boxes during which another workstation could not save

    // The pages of a list as the template `nome` draws the table Versame.
    QList<testing::Pagina> elenco(const char *nome) const
    {
        QTemporaryDir cartella;
        const QString percorso = cartella.filePath(nome) + ".pdf";
        {
            QFile out(percorso);
            if (!out.open(QIODevice::WriteOnly))
                return {};
            printing::report::writePdf(printing::report::readTemplate(
                                           m_env->folder.file(QStringLiteral("REPORT/") + nome)),
                                       testing::rapporti(), out);
        }
        return testing::leggiPdf(percorso);
    }

private slots:
    void init()
    {
        m_env = std::make_unique<testing::AmbienteStampa>();
        // While any box waits for the user, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(m_env->ui, m_bloccati);
    }

    void cleanup()
    {
        QVERIFY2(m_env->ui.allConsumed(), qPrintable(m_env->ui.pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_env.reset();
    }

    void everyLineWithATaxCodeInItsOrder()
    {
        // Company Gamma: ST Erario modules 2 and 1 (written in that order), one ST Regioni and
        // one SV module.
        const qint32 key = Gamma;
        testing::inserisciModuli("770STerario", key, {2, 1});
        testing::inserisciModuli("770STregioni", key, {1});
        testing::inserisciModuli("770SVcomuni", key, {1});
        // Module 1: no tax code on line 2, a blank one on line 4, one on line 3.
        testing::scriviRiga(m_env->folder.archivio(), "770STerario", key, 1, 2,
                            {{"1", "052016"}, {"2", 100.0}});
        testing::scriviRiga(m_env->folder.archivio(), "770STerario", key, 1, 3,
                            {{"1", "062016"},
                             {"2", 1234.5},
                             {"6", 10.0},
                             {"7", 1224.5},
                             {"8", 1.5},
                             {"9", "X"},
                             {"10", "   NOTA LUNGA VENTI C"},
                             {"11", "1001"},
                             {"14", "16072016"}});
        testing::scriviRiga(m_env->folder.archivio(), "770STerario", key, 1, 4,
                            {{"1", "072016"}, {"11", "   "}});
        // Module 2, line 2: an empty period, an empty date.
        testing::scriviRiga(m_env->folder.archivio(), "770STerario", key, 2, 2,
                            {{"1", "000000"}, {"11", "1012"}, {"14", "00000000"}});
        testing::scriviRiga(m_env->folder.archivio(), "770STregioni", key, 1, 14,
                            {{"1", "122016"}, {"3", 9.0}, {"11", "3802"}, {"13", 8}, {"14", ""}});
        testing::scriviRiga(
            m_env->folder.archivio(), "770SVcomuni", key, 1, 13,
            {{"1", "022016"}, {"4", 5.0}, {"11", "3848"}, {"13", 4}, {"14", "31022016"}});

        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), key));
        const QList<QSqlRecord> righe = versame();
        QCOMPARE(righe.size(), 4);
        struct Atteso
        {
            const char *tipo;
            int keyvers;
            const char *codice;
            QVariant mese, anno, note, regione, data;
        };
        const QVariant null;
        const Atteso attesi[] = {
            // The first module's line 3 is the second line examined.
            {"I", 2, "1001", "06", "2016", "NOTA LU", null, "2016-07-16 00:00:00"},
            // The second module's line 2 is the 13th, whatever the first module listed.
            {"I", 13, "1012", "00", "0000", null, null, null},
            {"R", 25, "3802", "12", "2016", null, 8, null},
            // A date that is none (31 February) stays empty.
            {"C", 48, "3848", "02", "2016", null, null, null},
        };
        for (int i = 0; i < 4; ++i) {
            const QSqlRecord &r = righe.at(i);
            const Atteso &a = attesi[i];
            QCOMPARE(r.value("Key770").toInt(), int(key));
            QCOMPARE(r.value("descrditta").toString(), QStringLiteral("GAMMA SRL"));
            QCOMPARE(r.value("Tiptrib").toString(), QString::fromLatin1(a.tipo));
            QCOMPARE(r.value("Keyvers").toInt(), a.keyvers);
            QCOMPARE(r.value("codtrib").toString(), QString::fromLatin1(a.codice));
            const std::pair<const char *, QVariant> valori[] = {
                {"MeseRif", a.mese},    {"annorif", a.anno},  {"note", a.note},
                {"codregi", a.regione}, {"DataVers", a.data},
            };
            for (const auto &[colonna, valore] : valori) {
                QCOMPARE(r.value(colonna).isNull(), valore.isNull());
                QCOMPARE(r.value(colonna).toString(), valore.toString());
            }
            for (const char *vuota : {"CreRecu", "Restitu", "VerEcce", "Tesorer"})
                QVERIFY(r.value(vuota).isNull());
        }
        const QSqlRecord &prima = righe.first();
        QCOMPARE(prima.value("Ritenut").toDouble(), 1234.5);
        QCOMPARE(prima.value("CreImpo").toDouble(), 10.0);
        QCOMPARE(prima.value("Versato").toDouble(), 1224.5);
        QCOMPARE(prima.value("Interes").toDouble(), 1.5);
        QCOMPARE(prima.value("flRavved").toString(), QStringLiteral("X"));
        // Columns 003, 004 and 005 are never listed.
        QVERIFY(righe.at(2).value("Ritenut").isNull());
    }

    // The list's amounts and its totals print whole in both orders, also a total past the
    // digits of any one amount: its two lines are each at the supply's limit.
    void theListsAmountsAndTotalsPrintWhole()
    {
        const qint32 key = Gamma;
        testing::inserisciModuli("770STerario", key, {1});
        for (int line : {2, 3})
            testing::scriviRiga(
                m_env->folder.archivio(), "770STerario", key, 1, line,
                {{"1", "052016"}, {"2", 6000000000000.0}, {"7", -999999999999.99}, {"11", "1001"}});
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), key));
        for (const char *nome : {"ElencoVersMe.rpt", "ElencoVersCo.rpt"}) {
            const QList<testing::Pagina> pagine = elenco(nome);
            QCOMPARE(pagine.size(), 1);
            // Each line's, then the group's total and the grand total.
            const std::pair<const char *, int> attesi[] = {
                {"6.000.000.000.000,00", 2},
                {"-999.999.999.999,99", 2},
                {"12.000.000.000.000,00", 2},
                {"-1.999.999.999.999,98", 2},
            };
            for (const auto &[importo, volte] : attesi)
                QVERIFY2(testing::trova(pagine.first(), importo).size() == volte,
                         qPrintable(QString(nome) + " " + importo + ": " +
                                    testing::testoPagina(pagine.first())));
        }
    }

    // Totals are summed in whole cents: exact for any amounts the supply files, however many
    // digits their sum takes. Each reads back whole in the column of the amounts it sums.
    void totalsAreExactToTheCent()
    {
        const qint32 key = Gamma;
        testing::inserisciModuli("770STerario", key, {1});
        const std::pair<const char *, double> righe[] = {{"1001", 9999999999999.99},
                                                         {"1001", 9999999999999.99},
                                                         {"1002", -999999999999999.0},
                                                         {"1002", 496000000000004.0},
                                                         {"1002", 0.04}};
        int line = 2;
        for (const auto &[codice, importo] : righe)
            testing::scriviRiga(m_env->folder.archivio(), "770STerario", key, 1, line++,
                                {{"1", QString(codice) == "1001" ? "052016" : "062016"},
                                 {"2", importo},
                                 {"11", codice}});
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), key));
        for (const char *nome : {"ElencoVersMe.rpt", "ElencoVersCo.rpt"}) {
            const testing::Pagina pagina = elenco(nome).value(0);
            const QList<testing::Parola> colonna = testing::trova(pagina, "Ritenute");
            const QList<testing::Parola> dopo = testing::trova(pagina, "Crediti");
            QVERIFY(colonna.size() == 1 && dopo.size() == 1);
            // The two groups' totals, then the grand total.
            for (const char *totale :
                 {"19.999.999.999.999,98", "-503.999.999.999.994,96", "-483.999.999.999.994,98"}) {
                const QList<testing::Parola> trovati = testing::trova(pagina, totale);
                QVERIFY2(trovati.size() == 1, qPrintable(QString(nome) + " " + totale + ": " +
                                                         testing::testoPagina(pagina)));
                QVERIFY2(trovati.first().x1 > colonna.first().x0 &&
                             trovati.first().x1 < dopo.first().x0,
                         qPrintable(QString(nome) + " " + totale));
                QVERIFY(testing::corpo(trovati.first()) >= 5.95);
            }
        }
    }

    // Past 64 bits of cents too: every line of 20 modules of ST and of SV at the supply's
    // largest amount. Each code's total and the grand total read back to the last cent.
    void totalsPastSixtyFourBitsAreExact()
    {
        const qint32 key = Gamma;
        const QList<int> moduli{1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        for (const auto &[tabella, codice] :
             {std::pair("770STerario", "1001"), std::pair("770SVcomuni", "3848")}) {
            testing::inserisciModuli(tabella, key, moduli);
            for (int modulo : moduli)
                for (int line = 2; line <= 13; ++line)
                    testing::scriviRiga(m_env->folder.archivio(), tabella, key, modulo, line,
                                        {{"1", "052016"},
                                         {"2", 999999999999999.0},
                                         {"7", 999999999999999.0},
                                         {"11", codice}});
        }
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), key));
        const QString codice = "239.999.999.999.999.760,00";
        const QString tutto = "479.999.999.999.999.520,00";
        // By code two groups, by month one: the amounts withheld and paid of each.
        const std::tuple<const char *, int, int> elenchi[] = {{"ElencoVersCo.rpt", 4, 2},
                                                              {"ElencoVersMe.rpt", 0, 4}};
        for (const auto &[nome, volteCodice, volteTutto] : elenchi) {
            int trovatiCodice = 0;
            int trovatiTutto = 0;
            for (const testing::Pagina &pagina : elenco(nome)) {
                for (const testing::Parola &totale :
                     testing::trova(pagina, codice) + testing::trova(pagina, tutto)) {
                    // On the line of its label, at a readable size.
                    const QList<testing::Parola> etichette = testing::trova(pagina, "Totale");
                    QVERIFY(std::any_of(etichette.begin(), etichette.end(),
                                        [&](const testing::Parola &e) {
                                            return std::abs(e.cy() - totale.cy()) < 2;
                                        }));
                    QVERIFY(testing::corpo(totale) >= 5.95);
                    ++(totale.testo == codice ? trovatiCodice : trovatiTutto);
                }
            }
            QCOMPARE(trovatiCodice, volteCodice);
            QCOMPARE(trovatiTutto, volteTutto);
        }
    }

    // Wherever a page ends, what a reader finds on each page stands under its code: a page
    // opens with a code's heading (again, "segue", when its lines go on), a total follows a
    // line of its code on its own page, and the grand total follows the last code's total.
    // The first code takes from a page less ten lines to a page and some, so that the page ends
    // at every line, heading and total of the codes after it.
    void aPageBreakNeverCutsATotalFromItsLines()
    {
        int varianti = 0;
        for (int righe = 27; righe <= 40; ++righe) {
            core::db::exec(testing::rapporti().connection(), "DELETE FROM [Versame]");
            int keyvers = 0;
            for (const auto &[codice, quante] :
                 {std::pair("1001", righe), std::pair("3802", 1), std::pair("3848", 2)})
                for (int i = 0; i < quante; ++i)
                    core::db::exec(testing::rapporti().connection(),
                                   "INSERT INTO [Versame] ([Key770], [descrditta], [Tiptrib], "
                                   "[Keyvers], [MeseRif], [annorif], [Versato], [codtrib]) "
                                   "VALUES (?, 'GAMMA SRL', 'I', ?, '05', '2016', 10, ?)",
                                   {Gamma, ++keyvers, codice});
            const QList<testing::Pagina> pagine = elenco("ElencoVersCo.rpt");
            QVERIFY(!pagine.isEmpty());
            varianti += pagine.size() > 1;
            // Each page as the reader meets it, top to bottom: H a code's heading, L a line,
            // T a code's total, G the grand total.
            QString tutte;
            for (const testing::Pagina &pagina : pagine) {
                std::map<double, QChar> voci;
                for (const testing::Parola &parola : pagina) {
                    if (parola.testo == "tributo:")
                        voci[parola.cy()] = 'H';
                    else if (parola.testo == "I")
                        voci[parola.cy()] = 'L';
                    else if (parola.testo == "generale")
                        voci[parola.cy()] = 'G';
                    else if (parola.testo == "Totale" && !voci.count(parola.cy()))
                        voci[parola.cy()] = 'T';
                }
                QString sequenza;
                for (const auto &[y, voce] : voci)
                    sequenza += voce;
                const QString dove = QStringLiteral("%1 lines: %2").arg(righe).arg(sequenza);
                QVERIFY2(sequenza.startsWith('H'), qPrintable(dove));
                QVERIFY2(!sequenza.contains("HT") && !sequenza.contains("HH"), qPrintable(dove));
                QVERIFY2(!sequenza.contains("G") || sequenza.endsWith("LTG"), qPrintable(dove));
                tutte += sequenza;
            }
            // Every line printed once, each code closed by its total.
            QCOMPARE(tutte.count('L'), righe + 3);
            QCOMPARE(tutte.count('T'), 3);
            QCOMPARE(tutte.count('G'), 1);
            // A repeated heading says that its code goes on.
            qsizetype segue = 0;
            for (const testing::Pagina &pagina : pagine)
                segue += testing::trova(pagina, "(segue)").size();
            QCOMPARE(tutte.count('H'), 3 + segue);
        }
        QVERIFY(varianti >= 8);
    }

    void theFirmsDescription_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("company") << qint32(Alba) << "L'ALBA \"DEI FIORI\" SNC";
        QTest::newRow("person, name of one blank") << qint32(Rossi) << " ROSSI  MARIO ";
        QTest::newRow("person, no name at all") << qint32(Bianchi) << "BIANCHI ANNA";
    }
    void theFirmsDescription()
    {
        QFETCH(qint32, key);
        QFETCH(QString, atteso);
        testing::inserisciModuli("770SVcomuni", key, {1});
        testing::scriviRiga(m_env->folder.archivio(), "770SVcomuni", key, 1, 2, {{"11", "3848"}});
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), key));
        const QList<QSqlRecord> righe = versame();
        QCOMPARE(righe.size(), 1);
        QCOMPARE(righe.first().value("descrditta").toString(), atteso);
    }

    // A line that cannot be written is said; the lines before and after it still go in.
    void aLineThatCannotBeWrittenIsSaidAndTheOthersGoIn()
    {
        testing::inserisciModuli("770SVcomuni", Gamma, {1});
        const std::pair<int, const char *> righe[] = {{2, "3847"}, {3, "3848"}, {4, "3849"}};
        for (const auto &[riga, codice] : righe)
            testing::scriviRiga(m_env->folder.archivio(), "770SVcomuni", Gamma, 1, riga,
                                {{"11", codice}});
        core::db::exec(testing::rapporti().connection(),
                       "CREATE TEMP TRIGGER [rifiuta] BEFORE INSERT ON [Versame] "
                       "WHEN NEW.[codtrib] = '3848' BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); "
                       "END");
        m_env->ui.expectMessage("Codice Errore in StaVersame = ");
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), Gamma));
        core::db::exec(testing::rapporti().connection(), "DROP TRIGGER [rifiuta]");
        QVERIFY2(m_env->ui.messages.first().text.contains("riga rifiutata"),
                 qPrintable(m_env->ui.messages.first().text));
        QStringList codici;
        for (const QSqlRecord &riga : versame())
            codici << riga.value("codtrib").toString();
        QCOMPARE(codici, QStringList({"3847", "3849"}));
    }

    void aMissingKeyEmptiesTheListAndStillShowsIt()
    {
        testing::inserisciModuli("770SVcomuni", Gamma, {1});
        testing::scriviRiga(m_env->folder.archivio(), "770SVcomuni", Gamma, 1, 2, {{"11", "3848"}});
        QVERIFY(printing::rigeneraVersame(m_env->folder.archivio(), testing::rapporti(), Gamma));
        QCOMPARE(versame().size(), 1);

        m_env->ui.expectMessage("Manca la chiave 99. Elab. stampa fallita!");
        QString report;
        m_env->ui.expectModal([&](QWidget *viewer) {
            report = static_cast<printing::Viewer *>(viewer)->nomeReport();
        });
        printing::StaVersame(m_env->folder.archivio(), testing::rapporti(), 99, printing::PerMese);
        QCOMPARE(m_env->ui.messages.first().style, 64);
        QCOMPARE(report, QStringLiteral("ElencoxMese"));
        QVERIFY(versame().isEmpty());
    }
};

TELVARO_TEST(TestVersame)
#include "tst_versame.moc"

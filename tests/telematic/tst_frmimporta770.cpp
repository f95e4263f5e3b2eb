#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/sql.h"
#include "importatest.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "support/utente.h"
#include "telematic/frmimporta770.h"
#include "telematic/telematico.h"
#include "platform/qt_ui.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace declaration::supply;
using namespace telematic;
using namespace importatest;

namespace {

const QString CfAlfa = QStringLiteral("01234567890");
const QString Conferma = QStringLiteral("Con questa elaborazione saranno importati");
const QString Terminata = QStringLiteral("Importazione dati terminata !!");

// Counts the paintings of a widget while it lives.
class ContaDisegni : public QObject
{
public:
    explicit ContaDisegni(QWidget *widget) { widget->installEventFilter(this); }
    int disegni = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        disegni += event->type() == QEvent::Paint;
        return false;
    }
};

int dichiarazioni(const core::Archivio &archivio)
{
    return core::scalar(archivio, "SELECT count(*) FROM [770Testa]").toInt();
}

} // namespace

class TestFrmImporta770 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // While any box of the screen waits for the user, another workstation saves at once.
        m_bloccati.clear();
        testing::sondaAltraPostazione(*m_ui, m_bloccati);
        m_form = std::make_unique<frmImporta770>(m_folder->archivio());
        m_form->show();
        QVERIFY(testing::utente::attiva(m_form.get()));
        m_path = m_folder->file("770s2017.txt");
    }
    void cleanup()
    {
        m_form.reset();
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        QCOMPARE(m_bloccati, QStringList());
        m_ui.reset();
    }

    // Each path is named by the label over it, and each browse button by what it browses for.
    void aScreenReaderSaysTheLabels()
    {
        auto detto = [this](const char *name) {
            return QAccessible::queryAccessibleInterface(m_form->findChild<QWidget *>(name))
                ->text(QAccessible::Name);
        };
        QCOMPARE(detto("txtPath770"), QStringLiteral("File da importare"));
        QCOMPARE(detto("txtPath770Prec"), QStringLiteral("Percorso archivi 770 anno precedente"));
        QCOMPARE(detto("cmdPathFile"), QStringLiteral("Sfoglia: file da importare"));
        QCOMPARE(detto("cmdPath770Prec"),
                 QStringLiteral("Sfoglia: percorso archivi 770 anno precedente"));
    }

    // A whole file: the count of records, the readers, the tidying and the closing message.
    void importaFileCompleto()
    {
        scrivi(m_path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}),
                        recordD(CfAlfa, "00000001", {{"SX004006", "100,5"}}),
                        recordD(CfAlfa, "00000002", {{"SY016001", "X"}}, 'I'), recordZ()});
        testing::utente::scrivi(box("txtPath770"), m_path);
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(m_ui->messages.at(0).style, 4 + 64 + 256);
        QCOMPARE(label("lblTutte"), "5");
        // Every record is taken, the I record of SY too.
        QCOMPARE(label("lblCorrente"), "5");
        QCOMPARE(label("lblperc"), "100%");
        QCOMPARE(dichiarazioni(m_folder->archivio()), 1);
        QCOMPARE(core::scalar(m_folder->archivio(), "SELECT [SY016001] FROM [770SY]").toString(),
                 "X");
        QVERIFY(m_form->findChild<QPushButton *>("cmdElabora")->isEnabled());
    }

    // A Null repair of the tidy that fails is said once, and the tidy stops there; the
    // declarations read stay imported.
    void riparazioneFallitaDettaUnaVolta()
    {
        // The rebuild of the firm's lines, over two modules, leaves Nulls for the repair.
        const core::db::Connection &cn = core::connection(m_folder->archivio());
        core::db::exec(cn, "CREATE TRIGGER [rifiuta] BEFORE UPDATE ON [770STerario] "
                           "BEGIN SELECT RAISE(ABORT, 'archivio rifiutato'); END");
        scrivi(m_path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}),
                        recordD(CfAlfa, "00000001",
                                {{"ST002001", "022016"},
                                 {"ST002002", "10"},
                                 {"ST003001", "012016"},
                                 {"ST003002", "10"}}),
                        recordD(CfAlfa, "00000002", {{"ST002001", "032016"}, {"ST002002", "10"}}),
                        recordZ()});
        testing::utente::scrivi(box("txtPath770"), m_path);
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage("archivio rifiutato");
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(m_ui->messages.size(), 3);
        QCOMPARE(dichiarazioni(m_folder->archivio()), 1);
        QVERIFY(cn.isOpen());
    }

    // The closing SX questions are asked with nothing of the archive locked: while each is on
    // screen another workstation stores its own change at once. One answer may serve every
    // remaining firm of the run.
    void domandeSXConLArchivioLibero()
    {
        const QString CfBeta = QStringLiteral("02345678901");
        scrivi(m_path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}),
                        recordD(CfAlfa, "00000001", {{"SX001001", "100,00"}}),
                        recordB(CfBeta, {{"Denominazione", "BETA SRL"}}),
                        recordD(CfBeta, "00000001", {{"SX001001", "200,00"}}), recordZ()});
        testing::utente::scrivi(box("txtPath770"), m_path);
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectOffer("Per \"ALFA SRL\" è stato trovato un importo a credito in SX4 colonna 6 "
                          "(100,00)\r\nil quale è riportato in compensazione. Vuoi invece "
                          "chiederne il rimborso?",
                          platform::vbYes, true);
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(m_ui->messages.size(), 3); // another workstation saved during each
        QCOMPARE(core::scalar(m_folder->archivio(),
                              "SELECT SUM([SX004007]) || '|' || SUM([SX004006]) FROM [770SX]")
                     .toString(),
                 "300.0|0.0");
    }

    // A long file's progress is drawn at most once for each 40 ms, not after every record; the
    // last figures are shown when the run ends.
    void avanzamentoDisegnatoAlSuoPasso()
    {
        QList<QByteArray> records{recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}})};
        const int moduli = 600;
        for (int m = 1; m <= moduli; ++m)
            records << recordD(CfAlfa, QString::number(m).rightJustified(8, '0'),
                               {{"SY016001", "X"}}, 'I');
        records << recordZ();
        scrivi(m_path, records);
        testing::utente::scrivi(box("txtPath770"), m_path);
        ContaDisegni corrente(m_form->findChild<QLabel *>("lblCorrente"));
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage(Terminata);
        QElapsedTimer durata;
        durata.start();
        elabora();
        // The first and the last, and once for each 40 ms the run took.
        const qint64 limite = 2 + 2 + durata.elapsed() / 40;
        QVERIFY2(corrente.disegni <= limite,
                 qPrintable(QStringLiteral("%1 drawings of the figures, at most %2 expected")
                                .arg(corrente.disegni)
                                .arg(limite)));
        QVERIFY(corrente.disegni > 0);
        QCOMPARE(label("lblCorrente"), QString::number(records.size()));
        QCOMPARE(label("lblperc"), "100%");
        QCOMPARE(core::scalar(m_folder->archivio(), "SELECT COUNT(*) FROM [770SY]").toInt(),
                 moduli);
    }

    // While the run's own notices and questions are on screen the window stays open and
    // cannot be run again: the file and the firm being written belong to the run. Once the
    // run has ended, "Esci" closes it.
    void chiusuraDuranteLImportazione()
    {
        QList<QByteArray> records{
            recordA(), recordB(QStringLiteral("RSSMRA80A01H501U"), {{"Cognome", "ROSSI"}})};
        for (int i = 0; i < 3; ++i)
            records << declaration::supply::recordVuoto('7');
        records << recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}})
                << recordD(CfAlfa, "00000001", {{"SX001001", "100,00"}}) << recordZ();
        scrivi(m_path, records);
        testing::utente::scrivi(box("txtPath770"), m_path);
        auto *elaboraBottone = m_form->findChild<QPushButton *>("cmdElabora");
        auto *esciVoce = m_form->findChild<QAction *>("mnuEsci");
        QStringList durante; // the run's boxes, each with what the clerk could do meanwhile
        const auto sonda = m_ui->duranteMessaggio;
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            sonda(m);
            if (m.text.startsWith(Conferma) || m.text.startsWith(Terminata))
                return;
            const bool chiusa = m_form->close();
            durante << QStringLiteral("%1|%2|%3|%4")
                           .arg(m.text.left(10))
                           .arg(chiusa)
                           .arg(elaboraBottone->isEnabled())
                           .arg(esciVoce->isEnabled());
        };
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage("Attenzione! 4 record non sono stati importati");
        m_ui->expectMessage("Per \"ALFA SRL\" è stato trovato un importo a credito",
                            platform::vbNo);
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(durante, QStringList({"Attenzione|0|0|0", "Per \"ALFA |0|0|0"}));
        QVERIFY(m_form->isVisible());
        QCOMPARE(dichiarazioni(m_folder->archivio()), 1);
        QCOMPARE(core::scalar(m_folder->archivio(), "SELECT [SX004006] FROM [770SX]").toDouble(),
                 100.0);
        m_ui->duranteMessaggio = sonda;
        esci(m_form.get());
        QVERIFY(!m_form->isVisible());
    }

    // The warnings that the records give on the way (a firm already in a supply, a record of no
    // known type, a firm refused for a value) are shown together after the import is committed,
    // with its summary: while that box waits another workstation saves at once.
    void avvisiDopoIlSalvataggio()
    {
        const QString cfRossi = QStringLiteral("RSSMRA80A01H501U");
        const QString cfBeta = QStringLiteral("02345678901");
        testing::inserisciDichiarazione(1, 0, cfRossi, "P", " ", "ROSSI", "MARIO");
        testing::inserisciFornitura(1, "F1", "2017-05-02 00:00:00", QVariant());
        testing::inserisciDettaglio(1, 1, cfRossi);
        scrivi(m_path,
               {recordA(), recordB(cfRossi, {{"Cognome", "ROSSI"}, {"Nome", "MARIO"}}),
                recordD(cfRossi, "00000001", {{"SX004006", "2,5"}}),
                declaration::supply::recordVuoto('7'),
                recordB(cfBeta, {{"Denominazione", "BETA SRL"}}),
                recordD(cfBeta, "00000001", {{"ST002001", "012016"}, {"ST002002", "-1808,95"}}),
                recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}),
                recordD(CfAlfa, "00000001", {{"SX004006", "100,5"}}), recordZ()});
        testing::utente::scrivi(box("txtPath770"), m_path);
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage("Attenzione! 5 record non sono stati importati:\r\n"
                            "3 di ditte non importate (record num. 2, 3, 5)\r\n"
                            "1 di tipo \"7\" sconosciuto, al byte 1 (record num. 4)\r\n"
                            "1 con casella ST002002: importo negativo \"-1808,95\", al byte 122 "
                            "(record num. 6)\r\n"
                            "Ditte non importate (2): RSSMRA80A01H501U, 02345678901\r\n"
                            "Ditta ROSSI MARIO ha telematico già preparato: lo devi\r\n"
                            "cancellare. Elaborazione fallita!");
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(m_ui->messages.size(), 3);
        QCOMPARE(dichiarazioni(m_folder->archivio()), 2);
        QCOMPARE(
            core::scalar(m_folder->archivio(),
                         "SELECT group_concat([CodFiscDichiarante]) FROM (SELECT * FROM [770Testa] "
                         "ORDER BY [Key770])")
                .toString(),
            cfRossi + "," + CfAlfa);
    }

    // Refusals and a No leave the archive untouched.
    void rifiuti_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("percorso");
        QTest::addColumn<QStringList>("messaggi");
        QTest::addColumn<int>("risposta");
        QTest::addColumn<bool>("letto"); // the run began: its progress shows
        const QByteArray buono = recordA() + recordB(CfAlfa) + recordZ();
        QTest::newRow("blank path")
            << buono << " " << QStringList{"Fornire un percorso archivio telematico 770!"} << 0
            << false;
        QTest::newRow("missing file")
            << buono << "manca.txt" << QStringList{"Percorso archivio errato o inesistente!!"} << 0
            << false;
        QTest::newRow("No to the confirmation")
            << buono << "" << QStringList{Conferma} << int(platform::vbNo) << false;
        QTest::newRow("1899 bytes") << buono.left(1899) << ""
                                    << QStringList{Conferma, "La dimensione in byte non è un "
                                                             "multiplo esatto di 1900!!"}
                                    << int(platform::vbYes) << false;
        QTest::newRow("0 bytes") << QByteArray() << ""
                                 << QStringList{Conferma, "File telematico errato!!\r\nIl file è "
                                                          "vuoto."}
                                 << int(platform::vbYes) << true;
    }
    void rifiuti()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, percorso);
        QFETCH(QStringList, messaggi);
        QFETCH(int, risposta);
        QFETCH(bool, letto);
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contenuto);
        file.close();
        if (percorso.isEmpty())
            percorso = m_path;
        else if (!percorso.trimmed().isEmpty())
            percorso = m_folder->file(percorso);
        testing::utente::scrivi(box("txtPath770"), percorso);
        for (const QString &m : messaggi)
            m_ui->expectMessage(m, m == Conferma ? risposta : platform::vbOK);
        elabora();
        QCOMPARE(dichiarazioni(m_folder->archivio()), 0);
        QCOMPARE(m_form->findChild<QWidget *>("fraElab")->isHidden(), !letto);
    }

    // Lines of an unknown type after a firm refuse it, and give one message at the end; the next
    // firm is imported. Before any firm they refuse the file whole, and nothing is tidied.
    void recordSconosciuti_data()
    {
        QTest::addColumn<bool>("conDitta");
        QTest::addColumn<QStringList>("messaggi");
        QTest::newRow("after a firm")
            << true
            << QStringList{Conferma, "Attenzione! 1001 record non sono stati importati", Terminata};
        QTest::newRow("before any firm")
            << false
            << QStringList{Conferma, "Un record prima della prima ditta (record num. 2): di tipo "
                                     "\"7\" sconosciuto, al byte 1"};
    }
    void recordSconosciuti()
    {
        QFETCH(bool, conDitta);
        QFETCH(QStringList, messaggi);
        QList<QByteArray> records{recordA()};
        if (conDitta)
            records << recordB(QStringLiteral("RSSMRA80A01H501U"), {{"Cognome", "ROSSI"}});
        for (int i = 0; i < 1000; ++i)
            records << declaration::supply::recordVuoto('7');
        records << recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) << recordZ();
        scrivi(m_path, records);
        testing::utente::scrivi(box("txtPath770"), m_path);
        for (const QString &m : messaggi)
            m_ui->expectMessage(m, m == Conferma ? platform::vbYes : platform::vbOK);
        elabora();
        QCOMPARE(m_ui->messages.size(), messaggi.size());
        QCOMPARE(dichiarazioni(m_folder->archivio()), conDitta ? 1 : 0);
    }

    // "Fornitore" with an invalid path is reported, and the tidying runs.
    void fornitoriMancanti()
    {
        scrivi(m_path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}), recordZ()});
        testing::utente::scrivi(box("txtPath770"), m_path);
        testing::utente::scrivi(box("txtPath770Prec"), m_folder->file("nessuno.mdb"));
        testing::utente::spunta(m_form->findChild<QCheckBox *>("Chk770(0)"));
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage(
            "Hai flaggato l'importazione dell'anagrafica fornitori anno precedente.",
            platform::vbYes);
        m_ui->expectMessage("Percorso archivio anno precedente (" + m_folder->file("nessuno.mdb") +
                            ") non valido! Impossibile Continuare!");
        m_ui->expectMessage("Attenzione! Non è stato possibile caricare tutti i fornitori");
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(label("lblTutte"), "3");
    }

    // Each "..." fills its own box; a cancelled choice leaves the box as it was.
    void sfoglia_data()
    {
        QTest::addColumn<QString>("bottone");
        QTest::addColumn<QString>("casella");
        QTest::addColumn<QString>("altra");
        QTest::newRow("the file") << "cmdPathFile"
                                  << "txtPath770"
                                  << "txtPath770Prec";
        QTest::newRow("the previous year's archive") << "cmdPath770Prec"
                                                     << "txtPath770Prec"
                                                     << "txtPath770";
    }
    void sfoglia()
    {
        QFETCH(QString, bottone);
        QFETCH(QString, casella);
        QFETCH(QString, altra);
        const QString prima = box(qPrintable(altra))->text();
        auto *sfoglia = m_form->findChild<QPushButton *>(bottone);
        m_ui->expectOpenFile("/tmp/scelto.txt");
        QTest::mouseClick(sfoglia, Qt::LeftButton);
        QCOMPARE(box(qPrintable(casella))->text(), "/tmp/scelto.txt");
        m_ui->expectOpenFile(QString()); // cancelled
        QTest::mouseClick(sfoglia, Qt::LeftButton);
        QCOMPARE(box(qPrintable(casella))->text(), "/tmp/scelto.txt");
        QCOMPARE(box(qPrintable(altra))->text(), prima);
    }

    // A path pasted or typed with what a copy brings along (blanks around it, a line break, a
    // tab) names the file it names: the box shows the path alone, and the file is imported.
    void percorsoConContorno_data()
    {
        QTest::addColumn<int>("gesto"); // -1 typed, else how it is put in at once
        QTest::addColumn<QString>("prima");
        QTest::addColumn<QString>("dopo");
        QTest::newRow("Ctrl+V with a leading blank and line breaks")
            << int(testing::utente::Incollo::CtrlV) << " \n"
            << "\n";
        QTest::newRow("Shift+Insert with trailing blanks")
            << int(testing::utente::Incollo::ShiftInsert) << ""
            << "   ";
        QTest::newRow("the context menu's paste with a tab and CR LF")
            << int(testing::utente::Incollo::Menu) << "\t"
            << "\r\n";
        QTest::newRow("dropped with a line break")
            << int(testing::utente::Incollo::Trascina) << "\n"
            << "  ";
        QTest::newRow("typed with blanks around") << -1 << "  "
                                                  << "  ";
    }
    void percorsoConContorno()
    {
        QFETCH(int, gesto);
        QFETCH(QString, prima);
        QFETCH(QString, dopo);
        scrivi(m_path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}), recordZ()});
        const QString testo = prima + m_path + dopo;
        if (gesto < 0)
            testing::utente::scrivi(box("txtPath770"), testo);
        else
            testing::utente::incolla(box("txtPath770"), testo, testing::utente::Incollo(gesto));
        QCOMPARE(box("txtPath770")->text(), m_path);
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage(Terminata);
        elabora();
        QVERIFY(m_ui->messages.at(0).text.contains("\r\n" + m_path + ".\r\n"));
        QCOMPARE(dichiarazioni(m_folder->archivio()), 1);
    }

    // Pasted, and "Elabora" clicked at once: the blanks after the path go as the box is left.
    void percorsoIncollatoEdElaborato()
    {
        scrivi(m_path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}), recordZ()});
        QLineEdit *percorso = box("txtPath770");
        QTest::mouseClick(percorso, Qt::LeftButton);
        QTest::keyClick(percorso, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(m_path + "  \n");
        QTest::keyClick(percorso, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(percorso->text(), m_path + "  "); // typing on keeps its blanks
        m_ui->expectMessage(Conferma, platform::vbYes);
        m_ui->expectMessage(Terminata);
        elabora();
        QCOMPARE(percorso->text(), m_path);
        QCOMPARE(dichiarazioni(m_folder->archivio()), 1);
    }

    // The file's "..." offers the program's own supplies (".text") beside ".txt", and every
    // file; Qt's dialog with that choice lists them.
    void sfogliaOffreLeForniture()
    {
        m_ui->expectOpenFile(QString());
        QTest::mouseClick(m_form->findChild<QPushButton *>("cmdPathFile"), Qt::LeftButton);
        QCOMPARE(m_ui->fileFilters.size(), 1);
        const QDir cartella(m_folder->file("scelta"));
        QVERIFY(cartella.mkpath("."));
        for (const char *nome : {"a.txt", "b.text", "c.dat"})
            scrivi(cartella.filePath(nome), {recordA()});
        const std::unique_ptr<QFileDialog> dialogo =
            platform::creaDialogoFile(QString(), cartella.path(), m_ui->fileFilters.first());
        dialogo->show();
        auto *vista = dialogo->findChild<QListView *>("listView");
        QVERIFY(vista);
        const auto nomi = [vista] {
            QStringList out;
            for (int r = 0; r < vista->model()->rowCount(vista->rootIndex()); ++r)
                out << vista->model()->index(r, 0, vista->rootIndex()).data().toString();
            out.sort();
            return out;
        };
        QTRY_COMPARE(nomi(), QStringList({"a.txt", "b.text"}));
        QCOMPARE(dialogo->nameFilters().size(), 2);
        dialogo->selectNameFilter(dialogo->nameFilters().last());
        QTRY_COMPARE(nomi(), QStringList({"a.txt", "b.text", "c.dat"}));
    }

    // The default paths of a new screen.
    void percorsiIniziali()
    {
        QVERIFY(box("txtPath770")->text().endsWith("Ketrelwin/770s2017.txt"));
        m_ui->expectModal([](QWidget *form) {
            QCOMPARE(form->objectName(), "frmImporta770");
            QVERIFY(testing::utente::attiva(form));
            esci(form);
            QVERIFY(!form->isVisible());
        });
        mostraImportazione(m_folder->archivio());
    }

private:
    void elabora()
    {
        QTest::mouseClick(m_form->findChild<QPushButton *>("cmdElabora"), Qt::LeftButton);
    }
    // "&Esci" of the menu bar, clicked where it stands.
    static void esci(QWidget *form)
    {
        auto *menu = form->findChild<QMenuBar *>();
        QAction *esci = form->findChild<QAction *>("mnuEsci");
        QVERIFY(esci->isEnabled());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(esci).center());
    }

    QLineEdit *box(const char *name) { return m_form->findChild<QLineEdit *>(name); }
    QString label(const char *name) { return m_form->findChild<QLabel *>(name)->text(); }

    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<frmImporta770> m_form;
    QString m_path;
    QStringList m_bloccati; // boxes during which another workstation could not save
};

TELVARO_TEST(TestFrmImporta770)
#include "tst_frmimporta770.moc"

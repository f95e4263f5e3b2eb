/*
 * Drives the telematic supply chain against a fresh copy of the program archive for each test. It
 * covers processing a selection into a supply (ElaborazioneFornitura), listing firms by filter,
 * marking a supply as sent, resetting a send, cancelling a supply and asking for a firm's
 * contacts. init opens the program folder, seeds the fixture, registers an intermediary and marks
 * four declarations as committed, then installs a scripted user. Each test scripts, in order, the
 * input boxes and messages it expects, and cleanup fails the test if any are left unconsumed. The
 * file-level helpers read the archive through the inProva pointer, which init sets and cleanup
 * clears, so they are usable only between the two. Several tests write from a second connection
 * while a box is on screen, to show the archive is not held during questions.
 */
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/storage/lookups.h"
#include "declaration/supply/elaborazionefornitura.h"
#include "declaration/supply/elencoditte.h"
#include "support/altrapostazione.h"
#include "support/archiviotrattenuto.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "telematictest.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>
#include <tuple>

using namespace declaration::supply;
using namespace testing::fixture;

namespace {

// The messages and input boxes go to the scripted user.
const declaration::Domande utente{platform::chiedi, {}, platform::inputBox};

// Used as the intermediary's fiscal code both for the supplier row written in init and as every
// selection's cfIntermediario; cancellazione checks that it is cleared from freed declarations and
// kept on the sent one.
const QString CfCaf = QStringLiteral("CAFCAF60A01F205Z");
// The only notice a wrong or cancelled access code produces; ilCodiceSiChiedeAChiChiama compares
// the first notice with it to tell whether processing started.
const QString Rifiuto = QStringLiteral("Password non corretta! Impossibile procedere.");

// The archive of the program folder that the test opened, which the helpers below read.
core::Archivio *inProva = nullptr;

// Runs one scalar query on the test archive with positional parameters; it dereferences inProva,
// so calling it outside init..cleanup is invalid.
QVariant valore(const QString &sql, const QVariantList &parametri = {})
{
    return core::scalar(*inProva, sql, parametri);
}

// The table name is pasted inside brackets, not bound, so it is given only the fixed table names
// used in this file.
int righe(const QString &tabella)
{
    return valore("SELECT COUNT(*) FROM [" + tabella + "]").toInt();
}

// "keyTestata|Key770|DA000000" of every detail row, as added.
QStringList dettaglio()
{
    // Rows come back in rowid order, which is insertion order, so tests take mid(3) to skip the
    // three detail rows the fixture's supplies already hold.
    QStringList out;
    core::db::Reader q = core::exec(*inProva, "SELECT [keyTestata], [Key770], [DA000000] FROM "
                                              "[TelematicoDettaglio] ORDER BY rowid");
    while (q.next())
        out << QStringLiteral("%1|%2|%3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toString());
    return out;
}

// Keeps the list order and converts the Key770 cell text to an integer, so a cell holding no
// number would show up as key 0.
QList<qint32> chiavi(const QList<declaration::supply::RigaDitte> &elenco)
{
    QList<qint32> out;
    for (const declaration::supply::RigaDitte &riga : elenco)
        out << riga.testo(declaration::supply::ColKey770).toInt();
    return out;
}

// The cells of a list row as the screen shows them.
QStringList celle(const declaration::supply::RigaDitte &riga)
{
    // Reads every column from 0 to NumeroColonneDitte - 1, so tests can slice the result with the
    // Col* constants.
    QStringList out;
    for (int colonna = 0; colonna < declaration::supply::NumeroColonneDitte; ++colonna)
        out << riga.testo(colonna);
    return out;
}

// The four purge warnings that the fixture's empty modules raise on a first run.
// Answers as scripted, and at every message tries a write from another connection, as a second
// instance of the program would while the user reads the box.
class UiConSonda : public testing::ScriptedUi
{
public:
    // Starts true and turns false for good at the first message during which the other instance
    // could not write; short-circuiting means later probes are then skipped.
    bool archivioLibero = true;
    int msgBox(const QString &text, int style, const QString &title) override
    {
        // The probe runs before the scripted answer is returned, that is while the box would still
        // be on screen.
        archivioLibero = archivioLibero && telematictest::altraIstanzaScrive();
        // Delegating keeps the scripted expectations consumed, so cleanup's check still applies to
        // this subclass.
        return ScriptedUi::msgBox(text, style, title);
    }
};

// Tests that reach the repairs call this after the access code and any file or SX question, since
// the four warnings come between those and the closing notice.
void attendiModuliVuoti(testing::ScriptedUi &ui)
{
    for (int i = 0; i < 4; ++i)
        ui.expectMessage(QStringLiteral("sono stati trovati del record nulli!"));
}

} // namespace

class TestElaborazione : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<testing::ScriptedUi> m_ui;
    QString m_cartella;

    // Builds a selection in the order of keys given, which is the order detail rows and B records
    // follow; each firm's sending number is read from 770Testa through numeroInvioDi and its code
    // through codFisc770. The date is fixed at 2017-06-30, which treDitteInUnaFornitura finds
    // again as dataelaborazione; tipoFornitore keeps its default unless a test overrides it.
    SceltaFornitura scelta(const QList<qint32> &keys, const QString &descrizione)
    {
        SceltaFornitura s;
        for (qint32 key : keys)
            s.ditte << SceltaFornitura::Ditta{
                key,
                declaration::numeroInvioDi(core::scalar(*inProva,
                                                        "SELECT [NumInvio] FROM [770Testa] "
                                                        "WHERE [Key770] = ?",
                                                        {key})),
                declaration::codFisc770(*inProva, key)};
        s.cfIntermediario = CfCaf;
        s.descrizione = descrizione;
        s.dataImpegno = QDate(2017, 6, 30);
        s.cartella = m_cartella;
        return s;
    }

private slots:
    // Order matters: the folder is opened before its archive is published in inProva, and the
    // fixture rows are written before the folder for output files is created.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        inProva = &m_folder->archivio();
        testing::creaArchivioDiProva();
        telematictest::fornitore(*inProva, 1, "C", CfCaf, "CAF NORD", "123");
        // Sconto100 is left out of this list, which is what the "commitment 0" refusal in rifiuti
        // relies on.
        for (qint32 key : {AlfaSecondoInvio, Alba, Sconto1000, RossiTrasporti})
            testing::impostaTesta(key, "impegnotrasm", "1");
        // All output files land in this folder; refusals check it stays empty.
        m_cartella = m_folder->file("770S17");
        QDir().mkpath(m_cartella);
        // A fresh scripted user per test, so expectations never leak from one test into the next.
        m_ui = std::make_unique<testing::ScriptedUi>();
    }
    void cleanup()
    {
        // Fails the test if a scripted input or message was never asked for. The user goes first,
        // then the archive pointer, then the folder that owns the archive.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
        inProva = nullptr;
        m_folder.reset();
    }

    // Processes three firms into one supply and checks the new header, the detail rows, the file
    // and the progress reports, then shows how the next key is chosen.
    void treDitteInUnaFornitura()
    {
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        QList<qsizetype> avanzamento;
        // Records only the count done; with three firms the callback fires after each one, giving
        // 1, 2, 3.
        elaborazione.avanzamento = [&](qsizetype fatte, qsizetype) { avanzamento << fatte; };
        // Sequence expected by cmelabo here: the access code, the four purge warnings, then the
        // closing notice.
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        attendiModuliVuoti(*m_ui);
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        const auto esito =
            elaborazione.cmelabo(scelta({RossiTrasporti, Alba, Sconto1000}, " PROVA GIUGNO "));
        QCOMPARE(esito, EsitoElaborazione::Terminata);
        QCOMPARE(elaborazione.keyTestata(), 3); // after the fixture's supplies 1 and 2
        QCOMPARE(righe("TelematicoTestata"), 3);
        // One concatenated value checks five header columns at once: description untrimmed, isv
        // "I", ImpeTelem "2", flagInvio "0" (not sent) and the processing date.
        QCOMPARE(valore("SELECT [Descrizione] || '|' || [isv] || '|' || [ImpeTelem] || '|' || "
                        "[flagInvio] || '|' || [dataelaborazione] FROM [TelematicoTestata] "
                        "WHERE [keyTestata] = 3")
                     .toString(),
                 QStringLiteral(" PROVA GIUGNO |I|2|0|2017-06-30 00:00:00"));
        // Detail rows follow the selection order RossiTrasporti, Alba, Sconto1000, all with header
        // key 3.
        QCOMPARE(dettaglio().mid(3),
                 (QStringList{"3|8|05555555555", "3|5|09876543210", "3|7|04444444444"}));
        // Named by the trimmed description; A, three B records and Z.
        QFile file(QDir(m_cartella).filePath("PROVA GIUGNO.text"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList records = telematictest::records(file.readAll());
        // Five records for three firms: one A, one B per firm, one Z.
        QCOMPARE(records.size(), 5);
        QString tipi;
        for (const QString &r : records)
            tipi += r.at(0);
        QCOMPARE(tipi, QStringLiteral("ABBBZ"));
        // Characters 1 to 11 of the first B record carry the first selected firm's fiscal code.
        QCOMPARE(records.at(1).mid(1, 11), QStringLiteral("05555555555"));
        QCOMPARE(avanzamento, (QList<qsizetype>{1, 2, 3}));
        // The next supply takes the next key, whatever was deleted below the highest.
        core::db::exec(core::connection(*inProva),
                       "DELETE FROM [TelematicoTestata] WHERE [keyTestata] = 1");
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        // No input is scripted, so elabora runs without asking the access code; no purge warnings
        // are expected either, as the first run already repaired the modules. With keys 2 and 3
        // left, the new supply gets 3 + 1 = 4.
        QCOMPARE(elaborazione.elabora(scelta({Sconto1000}, "ALTRA")), EsitoElaborazione::Terminata);
        QCOMPARE(elaborazione.keyTestata(), 4);
    }

    // Each row gives the selected keys, the supplier type, the description, the code typed and the
    // notices expected in order, all ending in a refusal.
    void rifiuti_data()
    {
        QTest::addColumn<QList<qint32>>("keys");
        QTest::addColumn<int>("tipoFornitore");
        QTest::addColumn<QString>("descrizione");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QStringList>("messaggi");
        const QString code = testing::ProgramFolder::codiceAccesso;
        const QString nonValida = declaration::supply::descrizioneNonValida();
        // A wrong code stops everything before any check on the selection, so only the refusal
        // notice appears.
        QTest::newRow("wrong access code") << QList<qint32>{Alba} << 2 << "X"
                                           << "123" << QStringList{Rifiuto};
        QTest::newRow("commitment 0")
            << QList<qint32>{Alba, Sconto100} << 2 << "X" << code
            << QStringList{"Le ditta SCONTO 100% SRL selezionata ha impegno a trasmettere non "
                           "valido. Elaborazione impossibile!"};
        // AlfaSecondoInvio is a second sending whose header has no correction mark.
        QTest::newRow("second sending without a mark")
            << QList<qint32>{AlfaSecondoInvio} << 2 << "X" << code
            << QStringList{"Per la ditta ALFA COSTRUZIONI SRL bisogna indicare nel frontespizio "
                           "il tipo di trasmissione (INTEGRATIVA O CORRETTIVA). Elaborazione "
                           "impossibile!"};
        // RossiTrasporti is given DichiarCorrett = 1 by rifiuti itself, making it a first sending
        // that wrongly carries a mark.
        QTest::newRow("first sending with a mark")
            << QList<qint32>{RossiTrasporti} << 2 << "X" << code
            << QStringList{"Per la ditta ROSSI TRASPORTI SPA è indicato erroneamente nel "
                           "frontespizio il tipo di trasmissione (INTEGRATIVA O CORRETTIVA). "
                           "Elaborazione impossibile!"};
        QTest::newRow("no firm") << QList<qint32>{} << 2 << "X" << code
                                 << QStringList{"Selezionare almeno una ditta."};
        // Supplier type 0 accepts a single firm; two firms give two notices in a row.
        QTest::newRow("own sending, two firms")
            << QList<qint32>{Alba, Sconto1000} << 0 << "X" << code
            << QStringList{"La selezione 'Soggetti che inviano le proprie dichiarazioni' è per "
                           "una ditta alla volta!",
                           "Impossibile continuare!"};
        QTest::newRow("empty description") << QList<qint32>{Alba} << 2 << "" << code
                                           << QStringList{"Descrizione dell'invio deve essere "
                                                          "presente!"};
        // Blank-only text, path separators, a path climbing up, a tab, a colon, a star and ".."
        // are each refused with the same notice.
        for (const char *cattiva : {"   ", "../PROVA", "A/B", "A\\B", "A\tB", "A:B", "A*B", ".."})
            QTest::newRow(qPrintable(QStringLiteral("description \"%1\"").arg(cattiva)))
                << QList<qint32>{Alba} << 2 << cattiva << code << QStringList{nonValida};
    }
    void rifiuti()
    {
        QFETCH(QList<qint32>, keys);
        QFETCH(int, tipoFornitore);
        QFETCH(QString, descrizione);
        QFETCH(QString, codice);
        QFETCH(QStringList, messaggi);
        // Set for every row, but only the "first sending with a mark" row selects this firm.
        testing::impostaTesta(RossiTrasporti, "DichiarCorrett", 1);
        declaration::supply::SceltaFornitura s = scelta(keys, descrizione);
        s.tipoFornitore = tipoFornitore;
        bool avviata = false;
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        // The start callback marks that checks on the selection began; it must fire only once the
        // access code matched.
        elaborazione.avviata = [&] { avviata = true; };
        m_ui->expectInput(codice);
        for (const QString &messaggio : messaggi)
            m_ui->expectMessage(messaggio);
        QCOMPARE(elaborazione.cmelabo(s), EsitoElaborazione::Rifiutata);
        // Counts as well as texts are compared, so an extra unexpected notice would fail the row.
        QCOMPARE(m_ui->messages.size(), messaggi.size());
        for (qsizetype i = 0; i < messaggi.size(); ++i)
            QCOMPARE(m_ui->messages.at(i).text, messaggi.at(i));
        QCOMPARE(avviata, codice == testing::ProgramFolder::codiceAccesso);
        // Nothing was written: the fixture's two headers, its three detail rows and an empty
        // output folder remain.
        QCOMPARE(righe("TelematicoTestata"), 2);
        QCOMPARE(righe("TelematicoDettaglio"), 3);
        QVERIFY(QDir(m_cartella).isEmpty());
    }

    // The access code is asked, and refused, through what the caller passes in: no box of the
    // seam opens (the scripted user expects none), and nothing starts before the code matches.
    void ilCodiceSiChiedeAChiChiama_data()
    {
        // ok false stands for cancelling the input box, which is refused even when the right code
        // was typed.
        QTest::addColumn<QString>("codice");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("avvisi");
        QTest::newRow("the code") << testing::ProgramFolder::codiceAccesso << true
                                  << QStringList{"Selezionare almeno una ditta."};
        QTest::newRow("another code") << "123" << true << QStringList{Rifiuto};
        QTest::newRow("cancel") << testing::ProgramFolder::codiceAccesso << false
                                << QStringList{Rifiuto};
    }
    // Both the input and the question callbacks are replaced by lambdas over locals, so the
    // scripted user must see nothing at all.
    void ilCodiceSiChiedeAChiChiama()
    {
        QFETCH(QString, codice);
        QFETCH(bool, ok);
        QFETCH(QStringList, avvisi);
        QStringList prompt;
        QStringList detti;
        bool avviata = false;
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande.inserisci = [&](const platform::InputBoxOptions &opzioni) {
            prompt << opzioni.prompt;
            return platform::InputBoxResult{codice, ok};
        };
        elaborazione.domande.risponde = [&](const platform::Domanda &domanda) {
            detti << domanda.testo;
            return platform::Risposta{};
        };
        elaborazione.avviata = [&] { avviata = true; };
        // An empty selection, so even with the right code the run ends at the "no firm" notice,
        // after starting.
        QCOMPARE(elaborazione.cmelabo(scelta({}, "X")), EsitoElaborazione::Rifiutata);
        QCOMPARE(prompt, QStringList{"Inserisci la password"});
        QCOMPARE(detti, avvisi);
        // Started exactly when the first notice is not the access refusal.
        QCOMPARE(avviata, avvisi.first() != Rifiuto);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(m_ui->inputs.isEmpty());
    }

    // A refusal waits on the user with the archive free for another instance's writes.
    void ilRifiutoLasciaLArchivioLibero()
    {
        // The old scripted user is destroyed before the probing one takes its place; sonda stays a
        // plain pointer for reading the flag, while m_ui owns it and cleanup still checks it.
        m_ui.reset();
        auto *sonda = new UiConSonda;
        m_ui.reset(sonda);
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        // The commitment refusal is scripted by a fragment of its text.
        m_ui->expectMessage("impegno a trasmettere non valido");
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        QCOMPARE(elaborazione.cmelabo(scelta({Alba, Sconto100}, "X")),
                 EsitoElaborazione::Rifiutata);
        // Every box shown during the refusal, the access code box excepted since only msgBox is
        // probed, saw a successful write by another instance.
        QVERIFY(sonda->archivioLibero);
    }

    // The Null repair that cannot write (another workstation in the middle of a write) is said
    // once, and the chain stops there: no supply, no file.
    void unaRiparazioneFallitaFermaLaCatena()
    {
        // Headers counted before the run, to show that none is added.
        const int forniture = righe("TelematicoTestata");
        m_ui->expectInput(testing::ProgramFolder::codiceAccesso);
        // After the access code the only message is the write error; no purge warning and no
        // closing notice follow.
        m_ui->expectMessage(QStringLiteral("Codice Errore: 3186\r\n"));
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        {
            // The other connection holds the database only inside this block; leaving it frees the
            // file, so the checks below read an unlocked archive.
            const testing::ArchivioTrattenuto altra(m_folder->databasePath());
            // If the hold was not obtained, the run would not meet a failing repair and the test
            // would prove nothing.
            QVERIFY(altra.trattiene());
            QCOMPARE(elaborazione.cmelabo(scelta({Alba, RossiTrasporti}, "RIPARA")),
                     EsitoElaborazione::Incompleta);
        }
        QCOMPARE(m_ui->messages.size(), 1);
        // The failure leaves this program's archive open.
        QVERIFY(inProva->aperto());
        QCOMPARE(righe("TelematicoTestata"), forniture);
        // No supply was created, so no header key was assigned and it stays 0.
        QCOMPARE(elaborazione.keyTestata(), 0);
        QVERIFY(QDir(m_cartella).isEmpty());
    }

    // Every question of the chain (the SX questions of each declaration, the existing file) is
    // asked before its transaction, and every notice after it: while each box is on screen
    // another workstation stores its own change at once.
    void ogniDomandaConLArchivioLibero()
    {
        // Both firms get an SX module with an amount in SX001001, so the chain asks the refund
        // question for each declaration.
        testing::inserisciModuloRiparato("770SX", Alba, 1, {{"SX001001", 10.0}});
        testing::inserisciModuloRiparato("770SX", RossiTrasporti, 1, {{"SX001001", 20.0}});
        {
            // An empty file with the supply's name makes the chain ask whether to overwrite it.
            QFile vecchio(QDir(m_cartella).filePath("GIUGNO.text"));
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
        }
        QStringList bloccati;
        // Runs while each box is shown; a message during which the other workstation could not
        // store its change is recorded, and the test expects none.
        m_ui->duranteMessaggio = [&bloccati](const testing::ScriptedUi::Message &m) {
            if (!testing::altraPostazioneScrive(core::percorsoDatabase()))
                bloccati << m.text;
        };
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        // One answer for both firms: the second is not asked.
        m_ui->expectOffer(QStringLiteral("Vuoi invece chiederne il rimborso?"), platform::vbYes,
                          true);
        // Answering yes overwrites the file and lets the chain go on to the repairs.
        m_ui->expectMessage(QStringLiteral("Il file telematico esiste già"), platform::vbYes);
        attendiModuliVuoti(*m_ui);
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QCOMPARE(elaborazione.elabora(scelta({Alba, RossiTrasporti}, "GIUGNO")),
                 EsitoElaborazione::Terminata);
        QCOMPARE(bloccati, QStringList());
        // The first question names Alba, whose name contains quotes, showing the SX question comes
        // before the file question.
        QVERIFY(m_ui->messages.at(0).text.startsWith("Per \"L'ALBA \"DEI FIORI\" SNC\" è stato"));
        // The single yes moved each firm's own amount to SX004007: 10 for Alba, 20 for
        // RossiTrasporti.
        for (qint32 key : {Alba, RossiTrasporti})
            QCOMPARE(valore("SELECT [SX004007] FROM [770SX] WHERE [Key770] = ?", {key}).toDouble(),
                     key == Alba ? 10.0 : 20.0);
        QCOMPARE(righe("TelematicoTestata"), 3);
    }

    // The chain writes SX from what its questions read, unless the archive changed while a
    // question was on screen: then it reads again, and an answer stands only for its amount.
    void unCambioDuranteLeDomandeSXConta_data()
    {
        // With nobody writing, yes moves the 20 read to the refund box. When another workstation
        // changes SX001001 from 20 to 25 during the question, the chain reads again; the yes was
        // given for 20, so 25 goes to SX004006 instead and the refund stays 0.
        QTest::addColumn<bool>("altraPostazione");
        QTest::addColumn<double>("rimborso");
        QTest::addColumn<double>("compensazione");
        QTest::newRow("nobody") << false << 20.0 << 0.0;
        QTest::newRow("another workstation") << true << 0.0 << 25.0;
    }
    void unCambioDuranteLeDomandeSXConta()
    {
        QFETCH(bool, altraPostazione);
        QFETCH(double, rimborso);
        QFETCH(double, compensazione);
        testing::inserisciModuloRiparato("770SX", RossiTrasporti, 1, {{"SX001001", 20.0}});
        // The write goes through a separate connection opened on the database file, and only
        // during the refund question.
        m_ui->duranteMessaggio = [&](const testing::ScriptedUi::Message &m) {
            if (altraPostazione && m.text.contains("rimborso"))
                core::db::withFile(core::percorsoDatabase(), [](core::db::Connection &cn) {
                    core::db::exec(cn, "UPDATE [770SX] SET [SX001001] = 25 WHERE [Key770] = ?",
                                   {RossiTrasporti});
                });
        };
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        m_ui->expectMessage(QStringLiteral("Vuoi invece chiederne il rimborso?"), platform::vbYes);
        attendiModuliVuoti(*m_ui);
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QCOMPARE(elaborazione.elabora(scelta({RossiTrasporti}, "GIUGNO")),
                 EsitoElaborazione::Terminata);
        // Checked here too so a missed expectation is reported before the amount comparisons.
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        const QVariantList key{RossiTrasporti};
        QCOMPARE(valore("SELECT [SX004007] FROM [770SX] WHERE [Key770] = ?", key).toDouble(),
                 rimborso);
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = ?", key).toDouble(),
                 compensazione);
    }

    void fileGiaPresente()
    {
        // An existing file with known content, to show a "no" leaves it untouched.
        const QString path = QDir(m_cartella).filePath("GIUGNO.text");
        {
            QFile vecchio(path);
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
            vecchio.write("VECCHIO");
        }
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        // Order on "no": the file question, the four repair warnings, then the cancellation and
        // the incomplete notices.
        m_ui->expectMessage(QStringLiteral("Il file telematico esiste già"), platform::vbNo);
        attendiModuliVuoti(*m_ui);
        m_ui->expectMessage(QStringLiteral("Elaborazione annullata"));
        m_ui->expectMessage(declaration::supply::fornituraNonCompletata());
        QCOMPARE(elaborazione.elabora(scelta({Alba}, "GIUGNO")), EsitoElaborazione::Incompleta);
        // The cancelled run beeps once.
        QCOMPARE(m_ui->beeps, 1);
        // The supply is not recorded: still two headers and three detail rows.
        QCOMPARE(righe("TelematicoTestata"), 2);
        QCOMPARE(righe("TelematicoDettaglio"), 3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("VECCHIO"));
        file.close();

        // Second run on the same object: the repairs were committed by the first run, so no purge
        // warnings are scripted.
        m_ui->expectMessage(QStringLiteral("Il file telematico esiste già"), platform::vbYes);
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QCOMPARE(elaborazione.elabora(scelta({Alba}, "GIUGNO")), EsitoElaborazione::Terminata);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // One firm gives three records (A, B, Z), so the overwritten file is exactly three record
        // lengths.
        QCOMPARE(file.size(), 3 * declaration::supply::LunghezzaRecord);
        QCOMPARE(righe("TelematicoTestata"), 3);
    }

    // What the chain commits is told to the archive's listeners after the commit: the repairs
    // alone when the supply does not complete, with the supply's rows when it does; a refused
    // run tells nothing.
    void commitAnnunciati()
    {
        {
            // The existing file lets a "no" stop the supply after the repairs, giving the
            // incomplete case.
            QFile vecchio(QDir(m_cartella).filePath("GIUGNO.text"));
            QVERIFY(vecchio.open(QIODevice::WriteOnly));
        }
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        // The sorted set of declaration tables is what a run that only repairs is expected to
        // announce.
        QStringList dichiarazione = core::columns::declarationTables();
        dichiarazione.sort();
        {
            // Each listener lives in its own block, so it sees only the announcements of its own
            // run.
            const telematictest::Ascolto ascolto(*inProva);
            m_ui->expectMessage(QStringLiteral("Descrizione dell'invio deve essere presente!"));
            // Refused before anything is written: no announcement at all.
            QCOMPARE(elaborazione.elabora(scelta({Alba}, "")), EsitoElaborazione::Rifiutata);
            QVERIFY(ascolto.annunci.empty());
        }
        {
            const telematictest::Ascolto ascolto(*inProva);
            m_ui->expectMessage(QStringLiteral("Il file telematico esiste già"), platform::vbNo);
            attendiModuliVuoti(*m_ui);
            m_ui->expectMessage(QStringLiteral("Elaborazione annullata"));
            m_ui->expectMessage(declaration::supply::fornituraNonCompletata());
            QCOMPARE(elaborazione.elabora(scelta({Alba}, "GIUGNO")), EsitoElaborazione::Incompleta);
            // Every announcement came after the commit, and only the declaration tables were
            // named.
            QVERIFY(ascolto.tuttiDopoIlCommit());
            QCOMPARE(ascolto.tabelle(), dichiarazione);
        }
        {
            const telematictest::Ascolto ascolto(*inProva);
            m_ui->expectMessage(QStringLiteral("Il file telematico esiste già"), platform::vbYes);
            m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
            QCOMPARE(elaborazione.elabora(scelta({Alba}, "GIUGNO")), EsitoElaborazione::Terminata);
            QVERIFY(ascolto.tuttiDopoIlCommit());
            // A completed supply also names both telematic tables; both lists are sorted before
            // comparing.
            QStringList conFornitura =
                dichiarazione + QStringList{"TelematicoDettaglio", "TelematicoTestata"};
            conFornitura.sort();
            QCOMPARE(ascolto.tabelle(), conFornitura);
        }
    }

    // A declaration holding a value that its page refuses is not filed and stays out of the
    // supply, the clerk told its firm, box, value and rule; the others are filed. Alone, it
    // leaves no supply.
    void dittaConValoreRifiutatoNonElaborata_data()
    {
        // Each row stores a value that the page refuses into one column of Sconto1000's header;
        // parte is the fragment of the refusal naming box, column and rule.
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("valore");
        QTest::addColumn<QString>("parte"); // of the refusal
        // The refusal quotes the code without the blanks stored inside it.
        QTest::newRow("signer's code cut by a paste")
            << "rapLegaCodFisc"
            << "RPPLGL 70A01 H50"
            << "casella 17 (rapLegaCodFisc): codice fiscale \"RPPLGL70A01H50\" non valido";
        QTest::newRow("a letter Windows-1252 lacks")
            << "Denominazione" << QStringLiteral("ΩMEGA SRL")
            << "casella 3 (Denominazione): il carattere \"Ω\"";
    }
    void dittaConValoreRifiutatoNonElaborata()
    {
        QFETCH(QString, colonna);
        QFETCH(QString, valore);
        QFETCH(QString, parte);
        // Only Sconto1000 carries the bad value; Alba, processed with it, stays valid.
        testing::impostaTesta(Sconto1000, colonna, valore);
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        attendiModuliVuoti(*m_ui);
        // The refusal joins the firm's key, its fiscal code and the fragment from the row.
        m_ui->expectMessage(QStringLiteral(" non è stata inserita nella fornitura:\n"
                                           "Dichiarazione %1 (04444444444), ")
                                .arg(Sconto1000) +
                            parte);
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QCOMPARE(elaborazione.elabora(scelta({Alba, Sconto1000}, "GIUGNO")),
                 EsitoElaborazione::Terminata);
        // Index 4 is the first message after the four purge warnings; it begins with "La ditta ",
        // and the scripted text matches a later part of it.
        QVERIFY2(m_ui->messages.at(4).text.startsWith("La ditta "),
                 qPrintable(m_ui->messages.at(4).text));
        // Only Alba's detail row was added; Sconto1000 stayed out of supply 3.
        QCOMPARE(dettaglio().mid(3), QStringList{"3|5|09876543210"});
        QFile file(QDir(m_cartella).filePath("GIUGNO.text"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList records = telematictest::records(file.readAll());
        // A, one B for Alba, and Z.
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(1).mid(1, 11), QStringLiteral("09876543210"));

        // Alone, the refused firm gives its refusal and the incomplete notice; no purge warnings
        // (already repaired) and no closing notice.
        m_ui->expectMessage(QStringLiteral("Dichiarazione %1 (04444444444)").arg(Sconto1000));
        m_ui->expectMessage(declaration::supply::fornituraNonCompletata());
        QCOMPARE(elaborazione.elabora(scelta({Sconto1000}, "LUGLIO")),
                 EsitoElaborazione::Incompleta);
        // Still three headers, and no LUGLIO file was written.
        QCOMPARE(righe("TelematicoTestata"), 3);
        QVERIFY(!QFile::exists(QDir(m_cartella).filePath("LUGLIO.text")));
    }

    // A description whose file belongs to a supply not cancelled (sent or not) is refused
    // before anything is written: cancelling one supply must never delete another's file.
    void fileDiUnaFornituraViva_data()
    {
        // altra is how the notice names the owning supply: its number and its quoted description.
        QTest::addColumn<QString>("descrizione");
        QTest::addColumn<QString>("altra");
        QTest::newRow("a supply not sent") << "FORNITURA MAGGIO"
                                           << "n. 2 \"FORNITURA MAGGIO\"";
        // Blanks around the description trim to the same file name, so it clashes the same way.
        QTest::newRow("the same file once trimmed") << "  FORNITURA MAGGIO "
                                                    << "n. 2 \"FORNITURA MAGGIO\"";
        // A sent supply still owns its file.
        QTest::newRow("a sent supply") << "FORNITURA APRILE"
                                       << "n. 1 \"FORNITURA APRILE\"";
    }
    void fileDiUnaFornituraViva()
    {
        QFETCH(QString, descrizione);
        QFETCH(QString, altra);
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        // The notice uses the trimmed description as file name.
        m_ui->expectMessage(QStringLiteral("Il file %1.text appartiene già alla fornitura %2")
                                .arg(descrizione.trimmed(), altra));
        QCOMPARE(elaborazione.elabora(scelta({Alba}, descrizione)), EsitoElaborazione::Rifiutata);
        // Refused before the access code or any repair: the notice is the only message.
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(righe("TelematicoTestata"), 2);
        QCOMPARE(righe("TelematicoDettaglio"), 3);
        QVERIFY(QDir(m_cartella).isEmpty());
    }

    // Creates supply 3 named GIUGNO, then shows that its file name blocks, and after cancellation
    // frees, a second supply of the same name.
    void fornitureConLoStessoFile()
    {
        declaration::supply::ElaborazioneFornitura elaborazione(*inProva);
        elaborazione.domande = utente;
        attendiModuliVuoti(*m_ui);
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QCOMPARE(elaborazione.elabora(scelta({Alba}, "GIUGNO")), EsitoElaborazione::Terminata);
        const QString path = QDir(m_cartella).filePath("GIUGNO.text");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray prima = file.readAll();
        file.close();

        // A second supply of the same name is refused, so the file stays the first one's...
        m_ui->expectMessage(
            QStringLiteral("Il file GIUGNO.text appartiene già alla fornitura n. 3 \"GIUGNO\""));
        // "GIUGNO " trims to the same file, so it is refused and the file keeps the first supply's
        // bytes.
        QCOMPARE(elaborazione.elabora(scelta({Sconto1000}, "GIUGNO ")),
                 EsitoElaborazione::Rifiutata);
        QCOMPARE(righe("TelematicoTestata"), 3);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), prima);
        file.close();
        // ... and cancelling the first frees the name.
        m_ui->expectMessage(QStringLiteral("Vuoi cancellare la fornitura GIUGNO?"),
                            platform::vbYes);
        // Cancelling supply 3 after a yes deletes its file, freeing the name.
        QVERIFY(declaration::supply::Canceforni(*inProva, 3, "GIUGNO", m_cartella, utente));
        QVERIFY(!QFile::exists(path));
        m_ui->expectMessage(QStringLiteral("Elaborazione Terminata!"));
        QCOMPARE(elaborazione.elabora(scelta({Sconto1000}, "GIUGNO ")),
                 EsitoElaborazione::Terminata);
        QVERIFY(QFile::exists(path));

        // Two supplies recorded before the names were kept apart: cancelling one keeps the file
        // the other one still names.
        core::db::exec(core::connection(*inProva),
                       "INSERT INTO [TelematicoTestata] ([keyTestata], "
                       "[Descrizione], [flagInvio]) VALUES (9, ' GIUGNO', 0)");
        // The question quotes the description as passed, trailing blank included.
        m_ui->expectMessage(QStringLiteral("Vuoi cancellare la fornitura GIUGNO ?"),
                            platform::vbYes);
        m_ui->expectMessage(QStringLiteral("Il file GIUGNO.text non è stato cancellato: appartiene "
                                           "anche alla fornitura n. 9 \" GIUGNO\"."));
        // Cancels the supply just processed; its file survives because supply 9 still names it.
        QVERIFY(declaration::supply::Canceforni(*inProva, elaborazione.keyTestata(), "GIUGNO ",
                                                m_cartella, utente));
        QVERIFY(QFile::exists(path));
    }

    void elencoPerFiltro()
    {
        // The filter of declarations still to process, in the fixture's list order.
        const QList<declaration::supply::RigaDitte> daElaborare =
            declaration::supply::caricaditte(*inProva, declaration::supply::DaElaborare, utente);
        QCOMPARE(chiavi(daElaborare), (QList<qint32>{AlfaSecondoInvio, Bianchi, Alba, Sconto100,
                                                     Sconto1000, RossiTrasporti, AxB, AyB, Caffe}));
        // The first row is AlfaSecondoInvio; seven cells from ColCodFisc hold its code, sending
        // number 1, name and four flag cells.
        const QStringList secondo = celle(daElaborare.first());
        QCOMPARE(secondo.mid(declaration::supply::ColCodFisc, 7),
                 (QStringList{CodFiscAlfa, "1", "ALFA COSTRUZIONI SRL", "N", "N", "N", "S"}));
        // Rows still to process belong to no supply, so the header cell is empty.
        QCOMPARE(secondo.at(declaration::supply::ColTestata), QString());

        // Filters 1 and 2: one row per detail row, with its own key and its supply's columns.
        const QList<declaration::supply::RigaDitte> nonInviate =
            caricaditte(*inProva, declaration::supply::ElaborateNonInviate, utente);
        // Supply 2, processed and not sent, holds Rossi and Gamma.
        QCOMPARE(chiavi(nonInviate), (QList<qint32>{Rossi, Gamma}));
        QCOMPARE(celle(nonInviate.at(0)).mid(declaration::supply::ColCodFisc, 6),
                 (QStringList{CodFiscRossi, "0", "ROSSI MARIO", "", "", ""}));
        // Gamma's code cell shows the code stored in the detail row, while its name is still found
        // as GAMMA SRL.
        QCOMPARE(celle(nonInviate.at(1)).at(declaration::supply::ColCodFisc),
                 CodFiscGammaInFornitura);
        QCOMPARE(celle(nonInviate.at(1)).at(declaration::supply::ColNome),
                 QStringLiteral("GAMMA SRL"));
        // The supply's own columns: key 2, processing date, "I", an empty sending date and the
        // description.
        QCOMPARE(celle(nonInviate.at(1)).mid(declaration::supply::ColTestata, 5),
                 (QStringList{"2", "02/05/2017", "I", "", "FORNITURA MAGGIO"}));
        const QList<declaration::supply::RigaDitte> inviate =
            caricaditte(*inProva, declaration::supply::Inviate, utente);
        QCOMPARE(chiavi(inviate), (QList<qint32>{AlfaPrimoInvio}));
        // The sent supply 1 also fills the sending date.
        QCOMPARE(celle(inviate.at(0)).mid(declaration::supply::ColTestata, 5),
                 (QStringList{"1", "10/04/2017", "I", "20/04/2017", "FORNITURA APRILE"}));

        // A second sending in a supply is listed with its own key, not the first sending's.
        testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        // The added detail row is listed with AlfaSecondoInvio's own key after the existing ones,
        // and that declaration drops out of the list still to process.
        QCOMPARE(chiavi(declaration::supply::caricaditte(
                     *inProva, declaration::supply::ElaborateNonInviate, utente)),
                 (QList<qint32>{Rossi, Gamma, AlfaSecondoInvio}));
        QVERIFY(!chiavi(declaration::supply::caricaditte(*inProva, declaration::supply::DaElaborare,
                                                         utente))
                     .contains(AlfaSecondoInvio));

        // The list grows with the data.
        for (qint32 key = 100; key < 700; ++key)
            testing::inserisciDichiarazione(key, 0, QString::number(key), "S", "DITTA");
        // The nine declarations to process less AlfaSecondoInvio, now in a supply, leave 8; with
        // 600 more (keys 100 to 699) the list holds 608 rows.
        QCOMPARE(
            declaration::supply::caricaditte(*inProva, declaration::supply::DaElaborare, utente)
                .size(),
            608);

        // The sort keeps letter case significant and equal names in their order.
        QList<declaration::supply::RigaDitte> nomi;
        // Rows named b, B, a, B get keys 0, 1, 2, 3 in that order.
        for (const char *nome : {"b", "B", "a", "B"}) {
            declaration::supply::RigaDitte riga;
            riga.nome = QLatin1String(nome);
            riga.key770 = qint32(nomi.size());
            nomi << riga;
        }
        declaration::supply::ordinaPerNome(nomi);
        // Upper case sorts before lower case, and the two "B" rows keep their order: B(1), B(3),
        // a(2), b(0).
        QCOMPARE(chiavi(nomi), (QList<qint32>{1, 3, 2, 0}));
    }

    // Filters 1 and 2 name a row by its fiscal code as the archive looks a firm up: the first
    // declaration by key whose stored code, trimmed of blanks, equals it with the letters A to Z
    // in either case; failing that, the row's own declaration. The sending number is always the
    // row's own declaration's.
    void righeInFornituraPerCodiceFiscale_data()
    {
        QTest::addColumn<QString>("codFisc");    // of the detail row
        QTest::addColumn<qint32>("key");         // of the detail row
        QTest::addColumn<QStringList>("attesi"); // sending number and name
        // Detail row 902 matches 901's stored "  prmfrm80a01h501x  " once trimmed and case-folded;
        // 901 comes first by key, so the name is PRIMA SRL while the number 1 is 902's own.
        QTest::newRow("the first of two sendings, stored with blanks in lower case")
            << "PRMFRM80A01H501X" << 902 << QStringList{"1", "PRIMA SRL"};
        // "xyz" matches 904's "XYZ"; 904 is a person, whose padded surname and first name come out
        // as "VERDI LUCA".
        QTest::newRow("a code in lower case, a person's name")
            << "xyz" << 904 << QStringList{"0", "VERDI LUCA"};
        // The trailing blank in the detail row's code is kept, so no declaration matches and 902's
        // own name is shown.
        QTest::newRow("the row's own blank is not taken off: its own name")
            << "PRMFRM80A01H501X " << 902 << QStringList{"1", "PRIMA BIS SRL"};
        // Only A to Z fold: "À" does not equal 903's "à", so 903's own name is shown.
        QTest::newRow("an accented letter keeps its case: its own name")
            << QStringLiteral("ÀBCDEF80A01H501X") << 903 << QStringList{"0", "ACCENTATA SRL"};
        // An empty code equals 905's "   " once trimmed, so a name is found even though key 999
        // has no declaration; the number falls back to 0.
        QTest::newRow("an empty code names a declaration stored with blanks")
            << "" << 999 << QStringList{"0", "SENZA CODICE SRL"};
        QTest::newRow("no declaration at all") << "NESSUNO" << 999 << QStringList{"0", ""};
        // Without a match, the person's own name keeps the blanks between its parts: "VERDI
        // LUCA".
        QTest::newRow("a code no declaration has: its own name, blanks inside kept")
            << "NESSUNO" << 904 << QStringList{"0", "VERDI   LUCA"};
        QTest::newRow("a Null code: its own name")
            << QString() << 902 << QStringList{"1", "PRIMA BIS SRL"};
        // "à" equals 903's "à" exactly and the rest folds, so detail row 901 takes 903's name and
        // keeps its own number 0.
        QTest::newRow("an accented code matches A to Z in either case")
            << QStringLiteral("àBCDEF80A01H501X") << 901 << QStringList{"0", "ACCENTATA SRL"};
    }
    void righeInFornituraPerCodiceFiscale()
    {
        QFETCH(QString, codFisc);
        QFETCH(qint32, key);
        QFETCH(QStringList, attesi);
        // Five declarations with codes stored in different ways, added before the detail row that
        // looks one up.
        testing::inserisciDichiarazione(901, 0, "  prmfrm80a01h501x  ", "S", "PRIMA SRL");
        testing::inserisciDichiarazione(902, 1, "PRMFRM80A01H501X", "S", "PRIMA BIS SRL");
        testing::inserisciDichiarazione(903, 0, QStringLiteral("àbcdef80a01h501x"), "S",
                                        "ACCENTATA SRL");
        testing::inserisciDichiarazione(904, 0, "XYZ", "P", "", " VERDI ", " LUCA ");
        testing::inserisciDichiarazione(905, 0, "   ", "S", "SENZA CODICE SRL");
        testing::inserisciDettaglio(FornituraElaborata, key, codFisc);
        QStringList trovati;
        for (const declaration::supply::RigaDitte &riga : declaration::supply::caricaditte(
                 *inProva, declaration::supply::ElaborateNonInviate, utente))
            if (riga.key770 == key)
                trovati << celle(riga).mid(declaration::supply::ColCodFisc, 3);
        // The first cell is the detail row's own code, then sending number and name.
        QCOMPARE(trovati, QStringList{codFisc} + attesi);
    }

    // The sending number is the row's own declaration's, as the declaration's own reader reads
    // it, however it was stored.
    void righeInFornituraNumeroInvio_data()
    {
        // Each row stores NumInvio for Gamma with a different type and checks the cell shown.
        QTest::addColumn<QVariant>("numInvio");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("a whole number") << QVariant(7) << "7";
        QTest::newRow("a text") << QVariant("3") << "3";
        QTest::newRow("a half, rounded to even") << QVariant(2.5) << "2";
        QTest::newRow("beyond a short integer") << QVariant(40000) << "0";
        QTest::newRow("Null") << QVariant() << "0";
    }
    void righeInFornituraNumeroInvio()
    {
        QFETCH(QVariant, numInvio);
        QFETCH(QString, atteso);
        // Only Gamma is changed; Rossi keeps the fixture's value, which shows as "0".
        testing::impostaTesta(Gamma, "NumInvio", numInvio);
        const QList<declaration::supply::RigaDitte> elenco =
            caricaditte(*inProva, declaration::supply::ElaborateNonInviate, utente);
        QCOMPARE(chiavi(elenco), (QList<qint32>{Rossi, Gamma}));
        QCOMPARE(elenco.at(1).testo(declaration::supply::ColNumInvio), atteso);
        QCOMPARE(elenco.at(0).testo(declaration::supply::ColNumInvio), QStringLiteral("0"));
    }

    // The contacts kept per firm reach every row of the firm, whatever the rows' order.
    void contattiNellElencoDiUnaFornitura()
    {
        // A second Rossi row in supply 2, so the list holds Rossi, Gamma, Rossi and both Rossi
        // rows must get the same contacts.
        testing::inserisciDettaglio(FornituraElaborata, Rossi, CodFiscRossi);
        // AlfaPrimoInvio and Caffe also get contacts but are not in a supply awaiting sending, so
        // they must not appear; Rossi's Null email and Gamma's empty mobile show as empty cells.
        for (const auto &[key, cellulare, email] :
             {std::tuple<qint32, QVariant, QVariant>{AlfaPrimoInvio, "111", "alfa@x.it"},
              {Rossi, "333", QVariant()},
              {Gamma, "", "gamma@x.it"},
              {Caffe, "999", "caffe@x.it"}})
            core::exec(*inProva,
                       "INSERT INTO [ditte] ([cditta], [Cellula], [email]) VALUES (?, ?, ?)",
                       {key, cellulare, email});
        QStringList visti;
        for (const declaration::supply::RigaDitte &riga :
             caricaditte(*inProva, declaration::supply::ElaborateNonInviate, utente))
            visti << celle(riga).at(declaration::supply::ColKey770) + '|' +
                         celle(riga).at(declaration::supply::ColCellulare) + '|' +
                         celle(riga).at(declaration::supply::ColEmail);
        // Keys 3, 9, 3: both Rossi rows show 333 and no email, Gamma only its email.
        QCOMPARE(visti, (QStringList{"3|333|", "9||gamma@x.it", "3|333|"}));
    }

    void elencoVuoto()
    {
        // With no declarations and no detail rows both filters come back empty.
        core::db::exec(core::connection(*inProva), "DELETE FROM [770Testa]");
        core::db::exec(core::connection(*inProva), "DELETE FROM [TelematicoDettaglio]");
        // Only the "to process" filter says so, once; the scripted user would fail cleanup on a
        // second message.
        m_ui->expectMessage(QStringLiteral("Nessun 770 elaborato!"));
        QVERIFY(declaration::supply::caricaditte(*inProva, declaration::supply::DaElaborare, utente)
                    .isEmpty());
        QVERIFY(declaration::supply::caricaditte(*inProva, declaration::supply::ElaborateNonInviate,
                                                 utente)
                    .isEmpty()); // no message
    }

    void invioEAzzeramento()
    {
        // A "no" leaves supply 2 unsent, so its two rows are still listed as not sent.
        m_ui->expectMessage(QStringLiteral("Vuoi dichiarare la fornitura FORNITURA MAGGIO come "
                                           "inviata?"),
                            platform::vbNo);
        QVERIFY(!declaration::supply::Invioforni(*inProva, FornituraElaborata, "FORNITURA MAGGIO",
                                                 QDate(2017, 7, 3), "0000", "0", utente));
        QCOMPARE(declaration::supply::caricaditte(*inProva,
                                                  declaration::supply::ElaborateNonInviate, utente)
                     .size(),
                 2);
        m_ui->expectMessage(QStringLiteral("come inviata?"), platform::vbYes);
        // A "yes" records the sending date, the two identifiers passed and flagInvio = 1, checked
        // right below.
        QVERIFY(declaration::supply::Invioforni(*inProva, FornituraElaborata, "FORNITURA MAGGIO",
                                                QDate(2017, 7, 3), "0000", "17", utente));
        QCOMPARE(m_ui->messages.last().title, QStringLiteral("Ketrel"));
        QCOMPARE(valore("SELECT [flagInvio] || '|' || [dataInvio] || '|' || [ideinvi] || '|' || "
                        "[Proinvi] FROM [TelematicoTestata] WHERE [keyTestata] = 2")
                     .toString(),
                 QStringLiteral("1|2017-07-03 00:00:00|0000|17"));
        // The sent list now holds supply 1's firm followed by supply 2's.
        QCOMPARE(chiavi(declaration::supply::caricaditte(*inProva, declaration::supply::Inviate,
                                                         utente)),
                 (QList<qint32>{AlfaPrimoInvio, Rossi, Gamma}));

        m_ui->expectMessage(QStringLiteral("Vuoi cancellare le informazioni dell'invio telematico "
                                           "della testata FORNITURA APRILE?"),
                            platform::vbYes);
        // Resets supply 1's sending after a yes to a Yes/No box whose default is the second
        // button.
        QVERIFY(declaration::supply::azzeraInvio(*inProva, FornituraInviata, "FORNITURA APRILE",
                                                 utente));
        QCOMPARE(m_ui->messages.last().style, platform::vbYesNo + platform::vbDefaultButton2);
        const QList<declaration::supply::RigaDitte> nonInviate = declaration::supply::caricaditte(
            *inProva, declaration::supply::ElaborateNonInviate, utente);
        // AlfaPrimoInvio goes back to the not-sent list, its supply columns blank or empty apart
        // from the description, and the stored sending date becomes Null.
        QCOMPARE(chiavi(nonInviate), (QList<qint32>{AlfaPrimoInvio}));
        QCOMPARE(celle(nonInviate.at(0)).mid(declaration::supply::ColIsv, 7),
                 (QStringList{" ", "", "FORNITURA APRILE", " ", " ", " ", " "}));
        QVERIFY(
            valore("SELECT [dataInvio] FROM [TelematicoTestata] WHERE [keyTestata] = 1").isNull());
    }

    void cancellazione()
    {
        // The supply holds the second sending of a firm: only that declaration is freed.
        testing::inserisciDettaglio(FornituraElaborata, AlfaSecondoInvio, CodFiscAlfa);
        // Intermediary data on the three declarations; AlfaPrimoInvio sits in the sent supply 1
        // and must keep it.
        for (qint32 key : {AlfaPrimoInvio, AlfaSecondoInvio, Rossi}) {
            testing::impostaTesta(key, "codFiscInca", CfCaf);
            testing::impostaTesta(key, "numIscralbo", 123);
        }
        // An empty file named after the supply, to show cancellation deletes it.
        const QString path = QDir(m_cartella).filePath("FORNITURA MAGGIO.text");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_ui->expectMessage(QStringLiteral("Vuoi cancellare la fornitura FORNITURA MAGGIO?"),
                            platform::vbNo);
        // A "no" changes nothing: the fixture's three detail rows plus the one just added.
        QVERIFY(!declaration::supply::Canceforni(*inProva, FornituraElaborata, "FORNITURA MAGGIO",
                                                 m_cartella, utente));
        QCOMPARE(righe("TelematicoDettaglio"), 4);

        m_ui->expectMessage(QStringLiteral("Vuoi cancellare la fornitura"), platform::vbYes);
        // After a yes only supply 1's detail row and header remain, and the file is gone.
        QVERIFY(declaration::supply::Canceforni(*inProva, FornituraElaborata, "FORNITURA MAGGIO",
                                                m_cartella, utente));
        QCOMPARE(dettaglio(), QStringList{"1|1|" + CodFiscAlfa});
        QCOMPARE(righe("TelematicoTestata"), 1);
        QVERIFY(!QFile::exists(path));
        // Each freed declaration loses its intermediary code, registration number and SX box;
        // impegnotrasm is expected as "0" for Rossi and "1" for AlfaSecondoInvio, which init
        // marked.
        for (qint32 key : {AlfaSecondoInvio, Rossi}) {
            QCOMPARE(telematictest::testa(*inProva, key, "codFiscInca").toString(), QString());
            QCOMPARE(telematictest::testa(*inProva, key, "numIscralbo").toInt(), 0);
            QCOMPARE(telematictest::testa(*inProva, key, "CasellaProspettoSX").toString(),
                     QString());
            QCOMPARE(telematictest::testa(*inProva, key, "impegnotrasm").toString(),
                     key == Rossi ? QStringLiteral("0") : QStringLiteral("1"));
        }
        QCOMPARE(telematictest::testa(*inProva, AlfaPrimoInvio, "codFiscInca").toString(), CfCaf);
        // The two freed declarations now head the list still to process, ahead of Bianchi.
        QCOMPARE(chiavi(declaration::supply::caricaditte(*inProva, declaration::supply::DaElaborare,
                                                         utente))
                     .mid(0, 3),
                 (QList<qint32>{AlfaSecondoInvio, Rossi, Bianchi}));
    }

    void contatti_data()
    {
        // Columns: mobile or email, the text typed, whether the box was confirmed, the notice
        // expected (empty for none) and the value stored (empty for none).
        QTest::addColumn<bool>("cellulare");
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<bool>("accettata");
        QTest::addColumn<QString>("messaggio");
        QTest::addColumn<QString>("salvato");
        // Separators are dropped: "333-12.34/5 6" is stored as "333123456".
        QTest::newRow("mobile with separators") << true << "333-12.34/5 6" << true << ""
                                                << "333123456";
        // An answer starting with a letter, or just "0", gets the "fully numeric" notice and
        // nothing is stored.
        QTest::newRow("mobile from a letter")
            << true << "A333" << true << "Inserire un valore completamente numerico."
            << "";
        QTest::newRow("mobile from zero")
            << true << "0" << true << "Inserire un valore completamente numerico."
            << "";
        // A letter after the first digits gets a different notice.
        QTest::newRow("mobile with a letter")
            << true << "3A33" << true << "Inserire un valore numerico."
            << "";
        // Blanks only count as no entry.
        QTest::newRow("blank answer") << true << "   " << true << "Nessun inserimento effettuato!"
                                      << "";
        // A cancelled box is no entry even with text in it.
        QTest::newRow("cancelled") << false << "x@y.it" << false << "Nessun inserimento effettuato!"
                                   << "";
        // An email is stored exactly as typed, leading blanks included.
        QTest::newRow("e-mail as typed") << false << "  x@y.it" << true << ""
                                         << "  x@y.it";
    }
    void contatti()
    {
        QFETCH(bool, cellulare);
        QFETCH(QString, risposta);
        QFETCH(bool, accettata);
        QFETCH(QString, messaggio);
        QFETCH(QString, salvato);
        // The second argument says whether the input box was confirmed or cancelled.
        m_ui->expectInput(risposta, accettata);
        if (!messaggio.isEmpty())
            m_ui->expectMessage(messaggio);
        // The firm has no ditte row yet: storing a contact gives it one.
        const bool fatto = cellulare ? declaration::supply::chiediCellulare(*inProva, Alba, utente)
                                     : declaration::supply::chiediEmail(*inProva, Alba, utente);
        // The call returns true exactly when a value was stored.
        QCOMPARE(fatto, !salvato.isEmpty());
        // The prompt names the firm, quotes included, and says which contact is asked.
        QCOMPARE(m_ui->inputs.at(0).prompt,
                 QStringLiteral("Per la ditta L'ALBA \"DEI FIORI\" SNC inserire ") +
                     (cellulare ? "un numero di cellulare." : "un indirizzo email."));
        if (!messaggio.isEmpty())
            QCOMPARE(m_ui->messages.at(0).style, 16);
        // Reads the stored contact back from the column chosen by the row.
        const QVariant letto = valore(QStringLiteral("SELECT [%1] FROM [ditte] WHERE [cditta] = ?")
                                          .arg(cellulare ? "Cellula" : "email"),
                                      {Alba});
        QCOMPARE(letto.toString(), salvato);
    }
};

TELVARO_TEST_GUILESS(TestElaborazione)
#include "tst_elaborazione.moc"

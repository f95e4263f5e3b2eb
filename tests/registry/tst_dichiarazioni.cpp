/*
 * Runs the registry's declaration operations against a fresh test archive for each test function:
 * the field checks, creating a declaration, adding modules, duplicating and deleting. After each
 * operation the tests check the rows left in the six declaration tables. Each test scripts the
 * ScriptedUi with the messages and answers it expects, and cleanup fails the test if any scripted
 * message was left unused. Faults are injected as an SQLite trigger that aborts one table's INSERT
 * or DELETE, so a test can check that a failed write leaves no partial rows. The helpers in the
 * anonymous namespace all read through the archive that init points aperto at.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "core/values.h"
#include "declaration/storage/cancella770.h"
#include "lib/fixture_archive.h"
#include "registry/aggiungimodulo.h"
#include "registry/duplica770.h"
#include "registry/nuovo770.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/testregistry.h"

#include <QSqlRecord>
#include <QTest>

#include <memory>

using namespace registry;
using namespace testing::fixture;

namespace {

// The archive that the test's program folder opened.
core::Archivio *aperto = nullptr;
// Dereferences aperto, so it can only be called between init and the reset in cleanup; before the
// first init the pointer is null.
core::Archivio &archivio()
{
    return *aperto;
}

// The six tables whose rows carry a declaration's Key770. The front page 770Testa comes last, so
// keysAboveOrphanRows takes the first five as the module tables.
const QStringList tabelle{"770STerario", "770STregioni", "770SVcomuni",
                          "770SX",       "770SY",        "770Testa"};

// Counts one table's rows under a key. The key is bound, but the table name is spliced into the
// SQL inside brackets, so it has to come from the test itself.
int righe(const QString &tabella, qint32 key)
{
    return int(core::db::number(core::scalar(
        archivio(), "SELECT COUNT(*) FROM [" + tabella + "] WHERE [Key770] = ?", {key})));
}

// Every row of a declaration in every table, each cell as "column=value", the key left out.
QStringList contenuto(qint32 key, const QString &saltaColonna = QString())
{
    QStringList result;
    for (const QString &tabella : tabelle) {
        // Ordering by the first two columns lets two declarations with the same rows compare equal
        // whatever order the database stores them in.
        core::db::Reader query = core::exec(
            archivio(), "SELECT * FROM [" + tabella + "] WHERE [Key770] = ? ORDER BY 1, 2", {key});
        while (query.next()) {
            const QSqlRecord record = query.record();
            QStringList cells{tabella};
            for (int i = 0; i < record.count(); ++i) {
                const QString name = record.fieldName(i);
                // saltaColonna drops a column that is expected to differ, as NumInvio does between
                // a source and its copy.
                if (name != "Key770" && name != saltaColonna)
                    cells << name + '=' + (record.isNull(i) ? "NULL" : record.value(i).toString());
            }
            // Each row becomes a single string: its table name first, then its cells, joined with
            // '|'.
            result << cells.join('|');
        }
    }
    return result;
}

// Returns the first value of the query's result; the tests treat an invalid result as "no such
// row".
QVariant valore(const QString &sql, const QVariantList &params = {})
{
    return core::scalar(archivio(), sql, params);
}

// A failure in the middle of a write: the database refuses one table.
void guasto(const QString &evento, const QString &tabella)
{
    // The trigger is always named guasto, so a test that wants the next write to succeed drops it
    // by that name.
    core::exec(archivio(), "CREATE TRIGGER guasto BEFORE " + evento + " ON [" + tabella +
                               "] BEGIN SELECT RAISE(ABORT, 'guasto simulato'); END");
}

} // namespace

class TestDichiarazioni : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Each test function gets a new archive. aperto and m_ui point into it and stay valid only
        // until cleanup resets it.
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        aperto = &m_archivio->folder().archivio();
        m_ui = &m_archivio->ui();
    }

    void cleanup()
    {
        // The script's state is read before the reset, because m_ui belongs to the archive and
        // goes with it. The check comes last so that a failing test still releases the archive.
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_archivio.reset();
        QVERIFY2(consumed, qPrintable(pending));
    }

    void controllaCampi_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("valido");
        QTest::addColumn<bool>("messaggio"); // "Immetti i dati significativi!"
        // clang-format off
        QTest::newRow("person, 16 characters") << 0 << "RSSMRA80A01H501U" << "ROSSI" << true << false;
        // These rows define what the check accepts. A person's code is judged only by its
        // 16-character length. A company's code needs 11 characters, not all zeros, and a letter
        // first is refused. Any type other than 0 and 1 is refused without a message.
        QTest::newRow("person, 15 characters") << 0 << "RSSMRA80A01H501" << "ROSSI" << false << false;
        QTest::newRow("person, characters not examined") << 0 << "1234567890123456" << "X" << true << false;
        QTest::newRow("no surname") << 0 << "RSSMRA80A01H501U" << "" << false << true;
        QTest::newRow("no code") << 1 << "" << "ALFA SRL" << false << true;
        QTest::newRow("company, 11 digits") << 1 << "01234567890" << "ALFA SRL" << true << false;
        QTest::newRow("company, eleven zeros") << 1 << "00000000000" << "ALFA SRL" << false << false;
        QTest::newRow("company, a letter first") << 1 << "A1234567890" << "ALFA SRL" << false << false;
        QTest::newRow("company, leading digits above 0") << 1 << "1ABCDEFGHIJ" << "ALFA SRL" << true << false;
        QTest::newRow("company, 10 digits") << 1 << "0123456789" << "ALFA SRL" << false << false;
        QTest::newRow("another type") << 2 << "01234567890" << "ALFA SRL" << false << false;
        // clang-format on
    }
    void controllaCampi()
    {
        QFETCH(int, tipo);
        QFETCH(QString, codice);
        QFETCH(QString, nome);
        QFETCH(bool, valido);
        QFETCH(bool, messaggio);
        // Only a missing name or a missing code is told with a message; the other refusals return
        // false silently.
        if (messaggio)
            m_ui->expectMessage("Immetti i dati significativi!");
        QCOMPARE(registry::controllaCampi(tipo, codice, nome), valido);
        if (messaggio)
            QCOMPARE(m_ui->messages.last().style, 48);
    }

    void nuovo770WritesTheFirstRow_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("attesi"); // Tipodit, Denominazione, Cognome, Nome
        QTest::newRow("person") << 0 << QStringList{"P", " ", "VERDI", "LUCA"};
        // For a company, the surname and first-name columns hold a single blank; for a person, the
        // company-name column does.
        QTest::newRow("company") << 1 << QStringList{"S", "VERDI", " ", " "};
    }
    void nuovo770WritesTheFirstRow()
    {
        QFETCH(int, tipo);
        QFETCH(QStringList, attesi);
        // A supply still names key 40 of a declaration deleted since: the new key is above it.
        testing::inserisciDettaglio(FornituraInviata, 40, "99999999999");
        m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
        // The new key comes out as 41, because key 40 is still named in TelematicoDettaglio by the
        // supply inserted above.
        const qint32 key =
            registry::nuovo770(archivio(), tipo, "VRDLCU80A01H501Z", "VERDI", "LUCA");
        QCOMPARE(key, 41);
        QCOMPARE(m_ui->messages.last().style, 64);
        core::db::Reader query =
            core::exec(archivio(),
                       "SELECT [NumInvio], [CodFiscDichiarante], [ProgrModulo], "
                       "[SpazioUtente], [SpazioUtenteIdentDichia], [CodFiscSoftware], "
                       "[Conferma], [DichiarCorrett], [DichiarIntegr], [EventiEccez], "
                       "[Tipodit], [Denominazione], [Cognome], [Nome], [Creaz], "
                       "[dataVariaz] FROM [770Testa] WHERE [Key770] = ?",
                       {key});
        QVERIFY(query.next());
        QStringList letti;
        // Only the first 15 columns are compared as text. dataVariaz, the 16th, depends on the
        // clock, so it is only checked as a parseable stored date.
        for (int i = 0; i < 15; ++i)
            letti << query.value(i).toString();
        // NumInvio is 0, ProgrModulo and Conferma are 1, the three flags are 0 and the user spaces
        // are single blanks, followed by the type's names and Creaz "M".
        QCOMPARE(letti,
                 QStringList({"0", "VRDLCU80A01H501Z", "1", " ", " ", " ", "1", "0", "0", "0"}) +
                     attesi + QStringList{"M"});
        QVERIFY(core::values::dateTimeFromStored(query.value(15)).has_value());
    }

    void nuovo770RefusesAFiscalCodeOfAnySending()
    {
        m_ui->expectMessage("Per il codice fiscale (" + CodFiscAlfa +
                            ") risulta già inserito un 770 in archivio.\nImpossibile continuare!");
        // CodFiscAlfa already has a declaration in the fixture, so the refusal applies whichever
        // sending it belongs to.
        QCOMPARE(registry::nuovo770(archivio(), registry::Ditta, CodFiscAlfa, "ALFA BIS SRL", ""),
                 0);
        QCOMPARE(m_ui->messages.last().style, 64);
        // The count stays at the fixture's 12 front pages, so nothing was added.
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    void nuovo770FailureLeavesNothing()
    {
        // The INSERT into 770Testa aborts, so nuovo770 reports the database's error and returns 0.
        guasto("INSERT", "770Testa");
        m_ui->expectMessage("Errore nr. ");
        QCOMPARE(registry::nuovo770(archivio(), registry::Ditta, "12345678901", "NUOVA SRL", ""),
                 0);
        // The text raised by the trigger reaches the user's message.
        QVERIFY(m_ui->messages.last().text.contains("guasto simulato"));
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    void aggiungiModulo_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("primaCasella");
        QTest::addColumn<int>("modulo");
        // The mixed-case table names must still be found. modulo is the number the new module
        // gets, one above the highest: after modules 1 and 3 it is 4, and after SX modules 1, 2
        // and 5 it is 6.
        QTest::newRow("ST Erario after modules 1 and 3") << qint32(AlfaPrimoInvio) << "770sterario"
                                                         << "ST001001" << 4;
        QTest::newRow("first ST Regioni module") << qint32(AlfaPrimoInvio) << "770STregioni"
                                                 << "ST001001" << 1;
        QTest::newRow("SV") << qint32(AlfaPrimoInvio) << "770SVCOMUNI"
                            << "SV001001" << 3;
        QTest::newRow("SX after 1, 2 and 5: no fiscal code") << qint32(AlfaPrimoInvio) << "770SX"
                                                             << "SX001001" << 6;
        QTest::newRow("SY") << qint32(Rossi) << "770SY"
                            << "SY001001" << 1;
    }
    void aggiungiModulo()
    {
        QFETCH(qint32, key);
        QFETCH(QString, tabella);
        QFETCH(QString, primaCasella);
        QFETCH(int, modulo);
        // Out of its supply: a sent declaration takes no module.
        core::exec(archivio(), "DELETE FROM [TelematicoDettaglio] WHERE [Key770] = ?", {key});
        const int prima = righe(tabella, key);
        // The first answer is No. aggiungiModulo still returns true, but no row is added.
        m_ui->expectMessage("Vuoi veramente inserire un nuovo modulo per il 770 selezionato?",
                            platform::vbNo);
        // The question is asked with style 260.
        QVERIFY(registry::aggiungiModulo(archivio(), key, tabella, "CODICE", true));
        QCOMPARE(m_ui->messages.last().style, 260);
        QCOMPARE(righe(tabella, key), prima);

        m_ui->expectMessage("Vuoi veramente", platform::vbYes);
        QVERIFY(registry::aggiungiModulo(archivio(), key, tabella, "CODICE", true));
        QCOMPARE(righe(tabella, key), prima + 1);
        // primaCasella is the module's first field, which receives the code passed in.
        core::db::Reader query = core::exec(archivio(),
                                            "SELECT [" + primaCasella + "], [Creaz] FROM [" +
                                                tabella + "] WHERE [Key770] = ? AND [Modulo] = ?",
                                            {key, modulo});
        QVERIFY(query.next());
        if (tabella == "770SX") // an amount, which the Null repair sets to 0
            QCOMPARE(core::db::number(query.value(0)), 0.0);
        else
            QCOMPARE(query.value(0).toString(), QStringLiteral("CODICE"));
        // An added module's Creaz is anything but "M", unlike the "M" that nuovo770 writes on a
        // new front page.
        QVERIFY(core::db::text(query.value(1)) != QStringLiteral("M"));
    }

    void aggiungiModuloToASentDeclarationAddsNothing()
    {
        const int prima = righe("770SX", AlfaPrimoInvio);
        // Here the supply row is not deleted, so AlfaPrimoInvio counts as sent and the call
        // returns false with no row added.
        QVERIFY(!registry::aggiungiModulo(archivio(), AlfaPrimoInvio, "770SX", "CODICE", false));
        QCOMPARE(righe("770SX", AlfaPrimoInvio), prima);
        QVERIFY(m_ui->messages.isEmpty()); // the register says it
    }

    void aggiungiModuloRefuses_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<int>("numero");
        // Refusals surface as AppError exceptions rather than a false return: 3078 for a table
        // that is not a module table, the front page included, and 3021 for a key that has no
        // front page.
        QTest::newRow("the front page") << qint32(AlfaPrimoInvio) << "770Testa" << 3078;
        QTest::newRow("no such table") << qint32(AlfaPrimoInvio) << "770XX" << 3078;
        QTest::newRow("no such declaration") << qint32(99) << "770SX" << 3021;
    }
    void aggiungiModuloRefuses()
    {
        QFETCH(qint32, key);
        QFETCH(QString, tabella);
        QFETCH(int, numero);
        try {
            registry::aggiungiModulo(archivio(), key, tabella, "CODICE", false);
            QFAIL("no error");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), numero);
        }
        // Key 99 must have gained no SX module from the refused call.
        QCOMPARE(righe("770SX", 99), 0);
    }

    void duplica770CopiesEveryRow()
    {
        const QStringList sorgente = contenuto(AlfaPrimoInvio);
        const qint32 nuova = registry::duplica770(archivio(), AlfaPrimoInvio, 1);
        // The copy takes the key one above Caffe.
        QCOMPARE(nuova, qint32(Caffe) + 1);
        // The same rows and columns, modules 1, 2 and 5 of SX included; the sending after the
        // latest; the source untouched.
        QCOMPARE(contenuto(nuova, "NumInvio"), contenuto(AlfaPrimoInvio, "NumInvio"));
        QCOMPARE(valore("SELECT [NumInvio] FROM [770Testa] WHERE [Key770] = ?", {nuova}).toInt(),
                 2);
        QCOMPARE(contenuto(AlfaPrimoInvio), sorgente);
        // The source's SX modules 1, 2 and 5 become three rows; ST Regioni had none, so the copy
        // has none.
        QCOMPARE(righe("770SX", nuova), 3);
        QCOMPARE(righe("770STregioni", nuova), 0);
        // The copy is in no supply.
        QVERIFY(
            !valore("SELECT 1 FROM [TelematicoDettaglio] WHERE [Key770] = ?", {nuova}).isValid());
    }

    // What allows the copy is read under the write lock, and its refusal is told once the lock
    // is gone.
    void duplica770ReadsItsGuardAsItWrites()
    {
        QStringList bloccati;
        // sondaAltraPostazione records in bloccati each message box during which another
        // workstation could not save. Keeping it empty proves the refusal is shown after the write
        // lock is released.
        testing::sondaAltraPostazione(*m_ui, bloccati);
        bool sottoChiave = false;
        m_ui->expectMessage("Impossibile duplicare un 770 NON elaborato!");
        QCOMPARE(registry::duplica770(archivio(), AlfaPrimoInvio,
                                      [&] {
                                          // Another workstation failing to write from inside the
                                          // guard shows that the guard runs while duplica770 holds
                                          // the archive's write lock.
                                          sottoChiave =
                                              !testing::altraPostazioneScriveNellArchivioAperto();
                                          return registry::PermessoDuplica{
                                              1, "Impossibile duplicare un 770 NON elaborato!",
                                              platform::vbInformation};
                                      }),
                 0);
        QVERIFY(sottoChiave);
        QCOMPARE(bloccati, QStringList());
        // The refused copy added no front page.
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    void duplica770FailureLeavesNoPartialRows()
    {
        guasto("INSERT", "770SX"); // after both ST tables and SV
        m_ui->expectMessage("Errore nr. ");
        QCOMPARE(registry::duplica770(archivio(), AlfaPrimoInvio, 1), 0);
        QVERIFY(m_ui->messages.last().text.contains("guasto simulato"));
        // No table keeps a row under the key the failed copy would have taken, including the ST
        // and SV rows written before the fault.
        for (const QString &tabella : tabelle)
            QCOMPARE(righe(tabella, Caffe + 1), 0);

        // The next attempt, with the fault gone, makes the whole copy.
        core::exec(archivio(), "DROP TRIGGER guasto");
        // The retry takes the same key, Caffe + 1, so the failed attempt left nothing that claims
        // it.
        QCOMPARE(registry::duplica770(archivio(), AlfaPrimoInvio, 1), qint32(Caffe) + 1);
        QCOMPARE(contenuto(Caffe + 1, "NumInvio"), contenuto(AlfaPrimoInvio, "NumInvio"));
    }

    // Prospetto rows left under a key that 770Testa lacks (an old failed copy) belong to no
    // declaration: neither a new nor a duplicated one takes their key.
    void keysAboveOrphanRows_data()
    {
        QTest::addColumn<QString>("tabella");
        // Only the five module tables are used, because a row in 770Testa would make a real
        // declaration rather than an orphan.
        for (const QString &tabella : tabelle.mid(0, 5))
            QTest::newRow(qPrintable(tabella)) << tabella;
    }
    void keysAboveOrphanRows()
    {
        QFETCH(QString, tabella);
        const qint32 orfana = Caffe + 1;
        // One module row under Caffe + 1, with no front page for that key.
        testing::inserisciModuli(tabella, orfana, {1});

        m_ui->expectMessage("Memorizzazione nuovo 770 effettuata!");
        // nuovo770 skips the orphan's key and takes the one above it.
        QCOMPARE(registry::nuovo770(archivio(), registry::Ditta, "12345678901", "NUOVA SRL", ""),
                 orfana + 1);
        QCOMPARE(righe(tabella, orfana + 1), 0);
        QCOMPARE(righe(tabella, orfana), 1);

        const QStringList righeOrfane = contenuto(orfana);
        // duplica770 skips both the orphan key and the one nuovo770 just took, so it lands on
        // Caffe + 3. The orphan rows stay as they were.
        QCOMPARE(registry::duplica770(archivio(), AlfaPrimoInvio, 1), orfana + 2);
        QCOMPARE(contenuto(orfana + 2, "NumInvio"), contenuto(AlfaPrimoInvio, "NumInvio"));
        QCOMPARE(contenuto(orfana), righeOrfane);
    }

    void duplica770OfAMissingDeclaration()
    {
        // A missing source is reported as error 3021 through a message, with 0 returned, rather
        // than thrown as aggiungiModulo does.
        m_ui->expectMessage("Errore nr. 3021");
        QCOMPARE(registry::duplica770(archivio(), 99, 0), 0);
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 12);
    }

    void cancella770_data()
    {
        QTest::addColumn<int>("prima");
        QTest::addColumn<int>("seconda"); // 0: not asked
        QTest::addColumn<bool>("cancellata");
        QTest::newRow("No to the first question") << int(platform::vbNo) << 0 << false;
        QTest::newRow("No to the second question")
            << int(platform::vbYes) << int(platform::vbNo) << false;
        QTest::newRow("Yes to both") << int(platform::vbYes) << int(platform::vbYes) << true;
    }
    void cancella770()
    {
        QFETCH(int, prima);
        QFETCH(int, seconda);
        QFETCH(bool, cancellata);
        const QStringList altroInvio = contenuto(AlfaPrimoInvio);
        // Both questions name the firm read from the declaration's front page.
        m_ui->expectMessage("Vuoi CANCELLARE il 770 selezionato? (ALFA COSTRUZIONI SRL)", prima);
        if (seconda)
            m_ui->expectMessage(
                "Vuoi VERAMENTE CANCELLARE il 770 selezionato? (ALFA COSTRUZIONI SRL)", seconda);
        // platform::chiedi asks through the scripted UI here, so each question takes the answer
        // scripted for it.
        QCOMPARE(declaration::cancella770(archivio(), AlfaSecondoInvio,
                                          declaration::Domande{platform::chiedi}),
                 cancellata ? declaration::Cancellazione::Fatta
                            : declaration::Cancellazione::Annullata);
        // Every question is asked with style 292.
        for (const auto &message : std::as_const(m_ui->messages))
            QCOMPARE(message.style, 292);
        // Only AlfaSecondoInvio goes; the firm's first sending, which has a supply, is checked
        // below as unchanged.
        QCOMPARE(contenuto(AlfaSecondoInvio).isEmpty(), cancellata);
        // The other sending of the firm and its supply stay.
        QCOMPARE(contenuto(AlfaPrimoInvio), altroInvio);
        QVERIFY(valore("SELECT 1 FROM [TelematicoDettaglio] WHERE [Key770] = ?", {AlfaPrimoInvio})
                    .isValid());
    }

    // Processed or sent: the deletion, which reads it again as it deletes, refuses.
    void cancella770OfADeclarationInASupplyDeletesNothing_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::newRow("sent") << qint32(AlfaPrimoInvio);
        QTest::newRow("processed") << qint32(Rossi);
    }
    void cancella770OfADeclarationInASupplyDeletesNothing()
    {
        QFETCH(qint32, key);
        const QStringList prima = contenuto(key);
        // Both questions are answered Yes, so the refusal comes from the check made as the
        // deletion runs.
        m_ui->expectMessage("Vuoi CANCELLARE", platform::vbYes);
        m_ui->expectMessage("Vuoi VERAMENTE", platform::vbYes);
        m_ui->expectMessage("Impossibile cancellare un 770 già elaborato!");
        QCOMPARE(declaration::cancella770(archivio(), key, declaration::Domande{platform::chiedi}),
                 declaration::Cancellazione::Annullata);
        // The refusal is shown with style 64.
        QCOMPARE(m_ui->messages.last().style, 64);
        QCOMPARE(contenuto(key), prima);
    }

    void cancella770FailureLeavesEverything()
    {
        const QStringList prima = contenuto(AlfaSecondoInvio);
        guasto("DELETE", "770Testa"); // after the module tables
        m_ui->expectMessage("Vuoi CANCELLARE", platform::vbYes);
        m_ui->expectMessage("Vuoi VERAMENTE", platform::vbYes);
        m_ui->expectMessage("Errore nr. ");
        // Fallita, unlike Annullata, reports a database failure. The module rows deleted before
        // the front page must come back, as the comparison below requires.
        QCOMPARE(declaration::cancella770(archivio(), AlfaSecondoInvio,
                                          declaration::Domande{platform::chiedi}),
                 declaration::Cancellazione::Fallita);
        // The error is shown with style 0.
        QCOMPARE(m_ui->messages.last().style, 0);
        QCOMPARE(contenuto(AlfaSecondoInvio), prima);
    }

    void eliminaTabelle770IsSilent()
    {
        // Deletes every row of a key without questions or messages; a key with no rows is not an
        // error.
        declaration::eliminaTabelle770(archivio(), 99); // exists nowhere
        declaration::eliminaTabelle770(archivio(), Rossi);
        QVERIFY(contenuto(Rossi).isEmpty());
        // Deleting Rossi leaves 11 of the fixture's 12 front pages.
        QCOMPARE(valore("SELECT COUNT(*) FROM [770Testa]").toInt(), 11);
    }

private:
    // Owns the test archive together with the scripted UI that m_ui points into.
    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    testing::ScriptedUi *m_ui = nullptr;
};

TELVARO_TEST(TestDichiarazioni)
#include "tst_dichiarazioni.moc"

/*
 * Tests declaration::pagine::salvaRiga against a concurrent write, and larghezzeTesto against
 * added columns, on a fresh test archive for each test. init builds the archive and stores module
 * 1 of the ST Erario table for AlfaSecondoInvio with two notes; cleanup drops it. The save test
 * loads the row with leggiRigaIntera, lets testing::AltraPostazione run one statement in between,
 * then saves. It checks the outcome, the stored row, the cambiato signal and that the write lock
 * is free again. The widths test shows when the widths read for a table are refreshed.
 */
#include "core/aggiornamentoarchivio.h"
#include "core/archivio.h"
#include "core/columns.h"
#include "declaration/storage/archiviopagine.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/altrapostazione.h"
#include "support/archivioprova.h"
#include "support/testregistry.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using declaration::pagine::Esito;
using testing::fixture::AlfaSecondoInvio;

// A page's save as the archive runs it, with no screen: another workstation writes between the
// page's load and its save, and the save writes only over the row as it was loaded.
class TestArchivioPagine : public QObject
{
    Q_OBJECT

private slots:
    // A new archive for each test, so no test sees another's writes.
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        // ST002010 is a column the save writes and ST004010 one it does not; ST003010 is left out,
        // so the row loaded holds a Null there.
        testing::inserisciModulo(core::columns::STErario, AlfaSecondoInvio, 1,
                                 {{"ST002010", "NOTA"}, {"ST004010", "ALTRA NOTA"}});
    }
    void cleanup() { m_archivio.reset(); }

    void aSaveWritesOnlyOverTheRowItLoaded_data()
    {
        QTest::addColumn<int>("modulo");
        QTest::addColumn<QString>("altra"); // what the other workstation runs; ? is the key
        // An Esito carried as int, compared as int after the save.
        QTest::addColumn<int>("esito");
        // Updates module 1 of the loaded declaration; %1 takes the SET clause.
        const QString aggiorna =
            QStringLiteral("UPDATE [770STerario] SET %1 WHERE [Key770] = ? AND [Modulo] = 1");
        // An empty statement skips the other workstation, so the save must go through.
        QTest::newRow("nothing changed meanwhile") << 1 << QString() << int(Esito::Fatto);
        QTest::newRow("a column the save writes")
            << 1 << aggiorna.arg("[ST002010] = 'SUA'") << int(Esito::Cambiato);
        QTest::newRow("a Null the save writes, now an empty text")
            << 1 << aggiorna.arg("[ST003010] = ''") << int(Esito::Cambiato);
        // A change to the audit stamp alone is still a change, so the comparison covers more than
        // the columns the save writes.
        QTest::newRow("the audit stamp")
            << 1 << aggiorna.arg("[dataVariaz] = '2017-05-10 10:00:00'") << int(Esito::Cambiato);
        // A change to a column outside the saved row is no conflict.
        QTest::newRow("only a column the save does not write")
            << 1 << aggiorna.arg("[ST004010] = 'SUA'") << int(Esito::Fatto);
        QTest::newRow("the row deleted")
            << 1 << "DELETE FROM [770STerario] WHERE [Key770] = ? AND [Modulo] = 1"
            << int(Esito::Mancante);
        // Module 2 was never stored, so the load finds no row; a row that appears before the save
        // is a change, not a missing row.
        QTest::newRow("a row made where none was loaded")
            << 2 << "INSERT INTO [770STerario] ([Key770], [Modulo]) VALUES (?, 2)"
            << int(Esito::Cambiato);
        // Filing the declaration into a processed supply stops the save with Elaborato although
        // the row itself is untouched.
        QTest::newRow("the declaration filed into a processed supply")
            << 1
            << QStringLiteral("INSERT INTO [TelematicoDettaglio] ([keyTestata], [Key770], "
                              "[DA000000]) VALUES (%1, ?, '01234567890')")
                   .arg(testing::fixture::FornituraElaborata)
            << int(Esito::Elaborato);
    }
    void aSaveWritesOnlyOverTheRowItLoaded()
    {
        QFETCH(int, modulo);
        QFETCH(QString, altra);
        QFETCH(int, esito);
        const QString tabella = core::columns::STErario;
        // Empty for module 2, which has no row; salvaRiga receives it as the row it may write
        // over.
        const std::optional<QVariantMap> caricata =
            declaration::pagine::leggiRigaIntera(archivio(), tabella, AlfaSecondoInvio, modulo);
        if (!altra.isEmpty())
            testing::AltraPostazione().esegui(altra, {qint32(AlfaSecondoInvio)});

        // Set up after the other workstation's write, so it counts only what the save itself
        // announces.
        QSignalSpy annunci(&archivio(), &core::Archivio::cambiato);
        // The values saved; ST002010 holding MIA is the mark of a write, checked afterward.
        const QVariantMap row{{"ST002010", "MIA"}, {"ST003010", "MIA 3"}};
        const declaration::pagine::Salvataggio salvato = declaration::pagine::salvaRiga(
            archivio(), tabella, AlfaSecondoInvio, modulo, row, caricata, {true});
        QCOMPARE(int(salvato.esito), esito);

        const std::optional<QVariantMap> ora =
            declaration::pagine::leggiRigaIntera(archivio(), tabella, AlfaSecondoInvio, modulo);
        // A save that went through stores MIA, stamps CREAZ with M, and announces exactly one
        // change, naming this table.
        if (salvato.esito == Esito::Fatto) {
            QVERIFY(ora);
            QCOMPARE(ora->value("ST002010").toString(), QStringLiteral("MIA"));
            QCOMPARE(ora->value("CREAZ").toString(), QStringLiteral("M"));
            // The next save compares with what this one stored.
            QCOMPARE(salvato.scritta, ora);
            QCOMPARE(annunci.count(), 1);
            QCOMPARE(annunci.first().first().toStringList(), QStringList{tabella});
        } else {
            // On every other outcome nothing is written: no row comes back, neither MIA nor the M
            // stamp reached the table, and nothing is announced.
            QVERIFY(!salvato.scritta);
            QVERIFY(!ora || ora->value("ST002010").toString() != QLatin1String("MIA"));
            QVERIFY(!ora || ora->value("CREAZ").toString() != QLatin1String("M"));
            QCOMPARE(annunci.count(), 0);
        }
        // Whatever it came to, the write lock is given back.
        QVERIFY(testing::altraPostazioneScriveNellArchivioAperto());
    }

    // The widths a save measures its texts with are read once for each opening of the archive:
    // a column the start's upgrade adds is measured at once; one that another workstation's
    // newer program adds, from the next opening.
    void theTextWidthsAreReadOncePerOpening()
    {
        const QString tabella = core::columns::STErario;
        const auto larghezze = [&] {
            return declaration::pagine::larghezzeTesto(archivio(), tabella);
        };
        // The archive declares ST001001 16 characters wide.
        QCOMPARE(larghezze().value("ST001001"), 16);
        // A column added through AggiornamentoArchivio on the open archive is measured by the very
        // next call.
        core::AggiornamentoArchivio(archivio()).aggiungiColonna(tabella, "Nota", "TEXT(7)");
        QCOMPARE(larghezze().value("Nota"), 7);
        // A column added from another connection is not measured while this opening lasts.
        testing::AltraPostazione().esegui("ALTER TABLE [770STerario] ADD COLUMN [Altra] TEXT(9)");
        QVERIFY(!larghezze().contains("Altra"));
        // Reopening the same path reads the widths again; the column added earlier keeps its width
        // of 7.
        archivio().apri(archivio().percorso());
        QCOMPARE(larghezze().value("Altra"), 9);
        QCOMPARE(larghezze().value("Nota"), 7);
    }

private:
    // All archive access goes through the fixture's program folder.
    core::Archivio &archivio() const { return m_archivio->folder().archivio(); }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
};

TELVARO_TEST_GUILESS(TestArchivioPagine)
#include "tst_archiviopagine.moc"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "declaration/import/importazione.h"
#include "lib/fornitura_generata.h"
#include "lib/programfolder.h"
#include "lib/synthetic_archive.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QSet>
#include <QTest>

#include <memory>

using namespace declaration::supply;

namespace {

// The fields of record B where two records differ.
QSet<QString> campiDiversi(const QByteArray &a, const QByteArray &b)
{
    QSet<QString> diversi;
    for (const Campo &campo : TracciatoB())
        if (a.mid(campo.posizioneCampo - 1, campo.lunghezzaCampo) !=
            b.mid(campo.posizioneCampo - 1, campo.lunghezzaCampo))
            diversi.insert(campo.nomeCampo);
    return diversi;
}

} // namespace

// A generated archive written to a supply, imported into an empty archive and written again
// gives the same bytes, but for the fields of record B that the import does not carry over.
class TestRitornoImportazione : public QObject
{
    Q_OBJECT

private slots:
    void ritorno()
    {
        testing::ScriptedUi ui;
        QByteArray primo;
        auto origine = std::make_unique<testing::ProgramFolder>();
        const QString file = origine->file("fornitura.text");
        QFile::remove(origine->databasePath());
        synthetic::generaArchivio(origine->databasePath(), 300, 7);
        testing::preparaFornitura(origine->databasePath());
        origine->open();
        // One field that the import sets to 0 whatever the file holds.
        core::exec(origine->archivio(),
                   "UPDATE [770Testa] SET [situazioniParticolari] = 5 WHERE [Key770] = 1");
        primo = testing::scriviFornituraCompleta(file);
        origine->close();
        QVERIFY(primo.size() > 300 * declaration::supply::LunghezzaRecord);

        testing::ProgramFolder vuoto;
        testing::preparaFornitura(vuoto.databasePath());
        vuoto.open();
        QStringList messaggi;
        const EsitoImportazione esito = importaFile(
            vuoto.archivio(), file, [&](const AvvisoImportazione &a) { messaggi << a.testo; });
        // A firm's later sendings of one kind go into the supply beside its first: the summary
        // names them, each copy imported; nothing else is said.
        QVERIFY2(messaggi.isEmpty() ||
                     (messaggi.size() == 1 && esito.ditteRipetute > 0 &&
                      messaggi.at(0).startsWith("Attenzione! Ditte presenti più volte nel file:") &&
                      !messaggi.at(0).contains("non importato")),
                 qPrintable(messaggi.join('\n')));
        QCOMPARE(esito.ditteImportate, 300);
        const QByteArray secondo = testing::scriviFornituraCompleta(vuoto.file("di nuovo.text"));

        QCOMPARE(secondo.size(), primo.size());
        // Never carried over: the import stores 0 for the first three, and 770Testa has no
        // column for the others.
        const QSet<QString> ammessi{
            "situazioniParticolari", "casellaAltreRitenute", "casiNonTrasmissioneST_SV_SX",
            "casellaQuadroSS",       "casellaQuadroDI",      "casellaQuadroSF",
            "casellaQuadroSG",       "casellaQuadroSH",      "casellaQuadroSI",
            "casellaQuadroSK",       "casellaQuadroSL",      "casellaQuadroSM",
            "casellaQuadroSO",       "casellaQuadroSP",      "casellaQuadroSQ",
            "codicePaeseEstero"};
        QSet<QString> trovati;
        for (qsizetype i = 0; i < primo.size(); i += declaration::supply::LunghezzaRecord) {
            const QByteArray a = primo.mid(i, declaration::supply::LunghezzaRecord);
            const QByteArray b = secondo.mid(i, declaration::supply::LunghezzaRecord);
            if (a == b)
                continue;
            QVERIFY2(a.at(0) == 'B', qPrintable(QString("record %1 (%2) differs")
                                                    .arg(i / declaration::supply::LunghezzaRecord)
                                                    .arg(a.at(0))));
            trovati += campiDiversi(a, b);
        }
        QVERIFY(trovati.contains("situazioniParticolari"));
        QVERIFY2((trovati - ammessi).isEmpty(),
                 qPrintable(QStringList((trovati - ammessi).values()).join(' ')));
    }
};

TELVARO_TEST(TestRitornoImportazione)
#include "tst_ritorno.moc"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/sql.h"
#include "core/errors.h"
#include "declaration/checks/regolecaselle.h"
#include "importatest.h"
#include "lib/fixture_archive.h"
#include "lib/fornitura_generata.h"
#include "lib/synthetic_archive.h"
#include "lib/programfolder.h"
#include "support/altroutente.h"
#include "support/discopieno.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"
#include "telematictest.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTest>

#include <memory>
#include <optional>

using namespace declaration::supply;
using namespace importatest;

namespace {

using Campi = QList<QPair<QString, QString>>;

// Fiscal codes shared by the tests: CfAlfa and CfBeta are 11 digits and are stored for companies
// (Tipodit S), CfRossi is 16 characters and is stored for a person (Tipodit P, with surname and
// name).
const QString CfAlfa = QStringLiteral("01234567890");
const QString CfRossi = QStringLiteral("RSSMRA80A01H501U");
const QString CfBeta = QStringLiteral("98765432109");

// The archive of the program folder that the test opened last, which the helpers below read.
core::Archivio *inProva = nullptr;

// Runs one query with bound values on the archive inProva points to and returns its single value
// through core::scalar. inProva is set by init and cleared by cleanup, so this may only be called
// while a test runs with an open folder.
QVariant valore(const QString &sql, const QVariantList &valori = {})
{
    return core::scalar(*inProva, sql, valori);
}

// Counts one table's rows for one declaration key. The table name is pasted into the SQL inside
// brackets, so it must be a table of the schema; the key goes in as a bound value.
int righe(const QString &tabella, qint32 key)
{
    return valore("SELECT count(*) FROM [" + tabella + "] WHERE [Key770] = ?", {key}).toInt();
}

// Keys of every declaration with this fiscal code, ascending, so a test can compare the whole list
// at once: a replacement shows as one key vanishing and another appearing, e.g. {1, 2} becoming
// {2, 3} in sostituzionePerInvio.
QList<qint32> chiavi(const QString &cf)
{
    QList<qint32> out;
    core::db::Reader q =
        core::exec(*inProva,
                   "SELECT [Key770] FROM [770Testa] WHERE [CodFiscDichiarante] = ? "
                   "ORDER BY [Key770]",
                   {cf});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Sending numbers of every declaration with this code, ascending. Duplicates stay in the list, so
// two declarations of one sending show as the same number twice, and a missing sending shows as a
// gap.
QList<int> invii(const QString &cf)
{
    QList<int> out;
    core::db::Reader q =
        core::exec(*inProva,
                   "SELECT [NumInvio] FROM [770Testa] WHERE [CodFiscDichiarante] = ? "
                   "ORDER BY [NumInvio]",
                   {cf});
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Every row of the declaration tables, its declaration named by fiscal code and sending in place
// of its key (an import hands out keys anew); each value with its kind.
QStringList archivio()
{
    // One text line per row of every declaration table, so two archives can be compared as lists
    // of strings.
    QStringList out;
    for (const QString &tabella : core::columns::declarationTables()) {
        // The LEFT JOIN keeps rows whose key has no row in 770Testa; their chi column is then
        // Null. The chi text joins code and sending with a slash, so rows still compare across
        // imports that hand out other keys.
        core::db::Reader q = core::exec(
            *inProva, "SELECT k.[CodFiscDichiarante] || '/' || k.[NumInvio] AS chi, "
                      "t.* FROM [" +
                          tabella + "] t LEFT JOIN [770Testa] k ON k.[Key770] = t.[Key770]");
        // The record is taken once per table, before the rows are read, because all rows of one
        // query share its columns.
        const QSqlRecord record = q.record();
        while (q.next()) {
            QStringList campi{tabella};
            // Key770 is skipped so key numbering never affects the comparison. Each value carries
            // its Qt type name, so a number stored as text differs from the same number stored as
            // a real, and Null is written apart from empty text.
            for (int i = 0; i < record.count(); ++i)
                if (record.fieldName(i) != "Key770")
                    campi << record.fieldName(i) + '=' +
                                 (q.value(i).isNull() ? QString("Null")
                                                      : QString(q.value(i).typeName()) + ':' +
                                                            q.value(i).toString());
            out << campi.join('|');
        }
    }
    // Sorting makes the list independent of table order and of the order rows were inserted, so
    // two archives with the same content compare equal even when the import wrote rows in another
    // sequence.
    out.sort();
    return out;
}

// The rows of archivio() of the declarations of one fiscal code.
QStringList righeDi(const QString &cf)
{
    QStringList out;
    for (const QString &riga : archivio())
        if (riga.contains("|chi=" + cf + '/'))
            out << riga;
    return out;
}

// A file of these bytes, imported; the messages' texts.
QStringList importaBytes(const QString &path, const QByteArray &contenuto,
                         EsitoImportazione *esito = nullptr,
                         CelleVuote celleVuote = CelleVuote::Null)
{
    // The file at this path is written anew, replacing any earlier content, and closed before
    // importaFile opens it by path.
    QFile file(path);
    // conConteggi is applied to the bytes before they reach disk, and the import reads what it
    // returns rather than contenuto itself.
    const QByteArray scritto = conConteggi(contenuto);
    // A failed or short write stops the whole run through qFatal, so no test goes on to import a
    // partial file.
    if (!file.open(QIODevice::WriteOnly) || file.write(scritto) != scritto.size())
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    QStringList messaggi;
    // Every warning the import emits is collected by its text. The progress callback is left
    // empty, and the empty-cell mode is passed through as given.
    const EsitoImportazione e = importaFile(
        *inProva, path, [&](const AvvisoImportazione &a) { messaggi << a.testo; }, {}, celleVuote);
    // esito is optional: callers that need only the messages pass nothing, and the result is then
    // dropped.
    if (esito)
        *esito = e;
    return messaggi;
}

// A record with one byte put at a 1-based position (the writer would refuse to write it).
QByteArray conByte(QByteArray record, int posizione, char byte)
{
    // The position is 1-based, as in the layout and the messages, so byte 1 is index 0; it must
    // lie within the record.
    record[posizione - 1] = byte;
    return record;
}

// A record with bytes put from a 1-based position, as another program may have written them.
QByteArray conBytes(QByteArray record, int posizione, const QByteArray &bytes)
{
    // replace overwrites bytes.size() bytes from the 1-based position, so the record keeps its
    // length while the bytes fit inside it. For example, conBytes(r, 1899, "  ") overwrites the
    // last two bytes of a 1900-byte record, where CR LF stands.
    record.replace(posizione - 1, bytes.size(), bytes);
    return record;
}

// Record B with the raw text of fields put in place as another program may have written them.
QByteArray conCampi(QByteArray record, const Campi &campi)
{
    for (const auto &[nome, testo] : campi) {
        // The field is looked up by name in the record B layout; a name it does not know aborts
        // the run instead of leaving the record as it was.
        const Campo *campo = campoDi(TracciatoB(), nome);
        if (!campo)
            qFatal("no field %s", qPrintable(nome));
        // Only testo.size() bytes are overwritten from the field's 1-based position, converted to
        // Latin-1. A text shorter than the field leaves the rest of the field as it stood; a
        // longer one runs into the fields that follow.
        record.replace(campo->posizioneCampo - 1, testo.size(), testo.toLatin1());
    }
    return record;
}

} // namespace

// Qt Test runs every slot between init and cleanup, which give it a ScriptedUi and a freshly
// opened ProgramFolder. Slots ending in _data supply the rows that QFETCH reads in the slot of the
// same name.
class TestImportazione : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The ScriptedUi exists for the whole slot, from before the folder opens, and is released
        // last in cleanup.
        m_ui = std::make_unique<testing::ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // inProva points into the archive of m_folder, so it stays valid only while m_folder holds
        // this folder; tests that replace m_folder set inProva again at once.
        inProva = &m_folder->archivio();
    }
    void cleanup()
    {
        // The pointer is cleared before the folder is destroyed, so no helper can reach a closed
        // archive between tests; the UI goes last, reversing the order of init.
        inProva = nullptr;
        m_folder.reset();
        m_ui.reset();
    }

    // Fields of record B that are stored with their default, replaced, or derived.
    void campiRecordB_data()
    {
        // Each row imports one firm into the empty archive and reads one column of its 770Testa
        // row: the record B fields given are written over the helper's default record, and the
        // column shows what the import stored.
        QTest::addColumn<Campi>("campi");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("atteso");
        QTest::newRow("person: Tipodit P") << Campi{{"Cognome", "ROSSI"}} << "Tipodit"
                                           << "P";
        QTest::newRow("company: Tipodit S") << Campi{{"Denominazione", "ALFA SRL"}} << "Tipodit"
                                            << "S";
        QTest::newRow("blank signature is 1") << Campi{} << "firmaDichiarante"
                                              << "1";
        QTest::newRow("blank date") << Campi{} << "DataNasc"
                                    << "00000000";
        QTest::newRow("blank CAF code") << Campi{} << "codFiscCAF"
                                        << "00000000000";
        QTest::newRow("blank Conferma is one blank") << Campi{} << "Conferma"
                                                     << " ";
        // A field read as 5 is stored as 0 here. casellaAltreRitenute, read as 1, is stored in the
        // column AltreRitenute as 0, so the column checked is not always named as the field
        // written.
        QTest::newRow("particular situation 05 is 0")
            << Campi{{"situazioniParticolari", "5"}} << "situazioniParticolari"
            << "0";
        QTest::newRow("other withholdings are 0")
            << Campi{{"casellaAltreRitenute", "1"}} << "AltreRitenute"
            << "0";
        QTest::newRow("a field as read") << Campi{{"Email", "A@B.IT"}} << "Email"
                                         << "A@B.IT";
    }
    void campiRecordB()
    {
        QFETCH(Campi, campi);
        QFETCH(QString, colonna);
        QFETCH(QString, atteso);
        // Into the empty archive the only firm takes key 1, which the queries below read directly.
        const QStringList messaggi =
            importa(*inProva, {recordA(), recordB(CfAlfa, campi), recordZ()});
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});
        QCOMPARE(valore("SELECT [" + colonna + "] FROM [770Testa] WHERE [Key770] = 1").toString(),
                 atteso);
        // ProgrModulo of this single declaration is 1 in every row.
        QCOMPARE(valore("SELECT [ProgrModulo] FROM [770Testa] WHERE [Key770] = 1").toInt(), 1);
    }

    // The import leaves the connection's temporary storage as it found it.
    void memoriaTemporaneaRimessa()
    {
        core::db::exec(core::connection(*inProva), "PRAGMA temp_store = FILE");
        importa(*inProva, {recordA(), recordB(CfAlfa), recordZ()});
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});
        QCOMPARE(valore("PRAGMA temp_store").toInt(), 1);
    }

    // One declaration with the code is replaced (its modules too); two are both kept.
    void sostituzione()
    {
        // Rossi holds key 1 and Alfa key 2, both sending 0. Alfa's declaration also has one SX
        // module, which must go with it.
        testing::inserisciDichiarazione(1, 0, CfRossi, "P", " ", "ROSSI", "MARIO");
        testing::inserisciDichiarazione(2, 0, CfAlfa, "S", "ALFA SRL");
        testing::inserisciModulo("770SX", 2, 1, {{"SX004006", 10.0}});
        importa(*inProva,
                {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA SRL"}}), recordZ()});
        // The replaced declaration held the highest key: the new one takes it again.
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{2});
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 2").toString(),
                 "ALFA NUOVA SRL");
        // The old SX row of key 2 is gone, and the new declaration brings none, so the count is 0.
        QCOMPARE(righe("770SX", 2), 0);
        // Rossi's declaration, under another code, is untouched by the replacement.
        QCOMPARE(chiavi(CfRossi), QList<qint32>{1});

        // Two declarations of one firm and sending: neither is deleted.
        testing::inserisciDichiarazione(3, 0, CfAlfa, "S", "ALFA SRL");
        importa(*inProva,
                {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA TERZA"}}), recordZ()});
        QCOMPARE(chiavi(CfAlfa), (QList<qint32>{2, 3, 4}));
    }

    // The firm's other sendings are not the declaration that the file's first sending replaces.
    void sostituzionePerInvio()
    {
        // Keys 1 and 2 hold Alfa's sendings 0 and 1. The imported firm is the file's first sending
        // of Alfa, so it replaces key 1 only. Key 2 remains the highest, so the new row takes key
        // 3, unlike sostituzione, where the freed key was the highest and was taken again.
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA ZERO");
        testing::inserisciDichiarazione(2, 1, CfAlfa, "S", "ALFA UNO");
        importa(*inProva,
                {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA"}}), recordZ()});
        QCOMPARE(chiavi(CfAlfa), (QList<qint32>{2, 3}));
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [NumInvio] = 0").toString(),
                 "ALFA NUOVA");
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [NumInvio] = 1").toString(),
                 "ALFA UNO");
    }

    // A file holding only a firm's corrective never overwrites its ordinary declaration.
    void correttivaNonSostituisceOrdinaria()
    {
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA ORDINARIA");
        // The corrective is added with the next key, 2, and stores DichiarCorrett 1, while key 1
        // keeps its ordinary name.
        importa(*inProva,
                {recordA(),
                 recordB(CfAlfa, {{"Denominazione", "ALFA CORRETTIVA"}, {"DichiarCorrett", "1"}}),
                 recordZ()});
        QCOMPARE(chiavi(CfAlfa), (QList<qint32>{1, 2}));
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1").toString(),
                 "ALFA ORDINARIA");
        QCOMPARE(valore("SELECT [DichiarCorrett] FROM [770Testa] WHERE [Key770] = 2").toInt(), 1);
    }

    // Two sendings of one firm in one file are both kept, each with its sending number; only
    // the older declaration goes.
    void dueInviiNelloStessoFile()
    {
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA VECCHIA");
        // Key 1 is the only declaration. The file's first B replaces it and reuses key 1, since it
        // was the highest freed key; the second B becomes sending 1, with key 2.
        importa(*inProva, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA PRIMO"}}),
                           recordB(CfAlfa, {{"Denominazione", "ALFA SECONDO"}}), recordZ()});
        QCOMPARE(chiavi(CfAlfa), (QList<qint32>{1, 2}));
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1").toString(),
                 "ALFA PRIMO");
        QCOMPARE(valore("SELECT [NumInvio] FROM [770Testa] WHERE [Key770] = 1").toInt(), 0);
        QCOMPARE(valore("SELECT [NumInvio] FROM [770Testa] WHERE [Key770] = 2").toInt(), 1);
    }

    // A firm in a supply is refused; its D records land nowhere, not in the firm before it.
    void dittaInFornitura()
    {
        // Rossi's declaration, key 1, is placed in supply F1 by a detail row that names its code;
        // the summary then calls its telematic file already prepared.
        testing::inserisciDichiarazione(1, 0, CfRossi, "P", " ", "ROSSI", "MARIO");
        testing::inserisciFornitura(1, "F1", "2017-05-02 00:00:00", QVariant());
        testing::inserisciDettaglio(1, 1, CfRossi);
        declaration::supply::EsitoImportazione esito;
        const QStringList messaggi =
            importa(*inProva,
                    {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}),
                     recordB(CfRossi, {{"Cognome", "ROSSI"}, {"Nome", "MARIO"}}),
                     recordD(CfRossi, "00000001", {{"SX004006", "100,5"}}), recordZ()},
                    &esito);
        // Rossi's B and its D, records 3 and 4, are the two discarded. The summary gives their
        // count, the list of refused codes, then the warning about the firm in a supply, its text
        // split across CR LF as the program writes it.
        QCOMPARE(messaggi, QStringList{"Attenzione! 2 record non sono stati importati:\r\n"
                                       "2 di ditte non importate (record num. 3, 4)\r\n"
                                       "Ditte non importate (1): RSSMRA80A01H501U\r\n"
                                       "Ditta ROSSI MARIO ha telematico già preparato: lo devi\r\n"
                                       "cancellare. Elaborazione fallita!"});
        QCOMPARE(chiavi(CfRossi), QList<qint32>{1});
        // The D record carried SX004006 for Rossi. It lands in no table, not even in Alfa's
        // declaration, read just before it.
        QCOMPARE(valore("SELECT count(*) FROM [770SX]").toInt(), 0);
        QCOMPARE(esito.ditteImportate, 1);
        QCOMPARE(esito.ditteRifiutate, 1);
        QCOMPARE(esito.recordScartati, 2);
    }

    // Many warnings make one message all the same: the first ten as given, then how many more.
    void moltiAvvisi()
    {
        QList<QByteArray> records{recordA()};
        // Twelve firms, each with an 11-digit zero-padded code (i = 12 gives 00000000012) and a
        // declaration in a supply of its own, so each firm yields one warning.
        for (int i = 1; i <= 12; ++i) {
            const QString cf = QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0'));
            testing::inserisciDichiarazione(i, 0, cf, "S", "DITTA " + QString::number(i));
            testing::inserisciFornitura(i, "F" + QString::number(i), "2017-05-02 00:00:00",
                                        QVariant());
            testing::inserisciDettaglio(i, i, cf);
            records << recordB(cf, {{"Denominazione", "DITTA " + QString::number(i)}});
        }
        // Alfa, after the twelve, is the only firm that can be imported.
        records << recordB(CfAlfa) << recordZ();
        const QStringList messaggi = importa(*inProva, records);
        QCOMPARE(messaggi.size(), 1);
        const QStringList righe = messaggi.at(0).split("\r\n");
        // Each firm's warning ends with this line, so counting it counts the warnings shown: ten
        // of the twelve. The 11th firm's name is absent, and the last line counts 12 − 10 = 2
        // more.
        QCOMPARE(righe.count("cancellare. Elaborazione fallita!"), 10);
        QVERIFY(righe.contains("Ditta DITTA 10 ha telematico già preparato: lo devi"));
        QVERIFY(!righe.contains("Ditta DITTA 11 ha telematico già preparato: lo devi"));
        QCOMPARE(righe.last(), "... e altri 2 avvisi");
        // Keys 1 to 12 belong to the refused firms' declarations, so Alfa takes 13.
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{13});
    }

    // Which table and module a D or I record fills.
    void tabelleRecordD_data()
    {
        // Each row builds one record of type tipo with module number progr and at most one slot,
        // then names the table it must fill and the module number stored there.
        QTest::addColumn<char>("tipo");
        QTest::addColumn<QString>("progr");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("dato");
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<int>("modulo");
        QTest::newRow("ST line 14 goes to ST Regioni") << 'D' << "00000000"
                                                       << "ST014001"
                                                       << "012016"
                                                       << "770STregioni" << 1;
        QTest::newRow("ST line 13 goes to ST Erario") << 'D' << "00000002"
                                                      << "ST013001"
                                                      << "122016"
                                                      << "770STerario" << 2;
        // A right-aligned module number padded with blanks is read as 3.
        QTest::newRow("SV") << 'D' << "       3"
                            << "SV002001"
                            << "032016"
                            << "770SVcomuni" << 3;
        QTest::newRow("SX") << 'D' << "00000001"
                            << "SX004006"
                            << "1500,5"
                            << "770SX" << 1;
        // An empty code leaves the record without any slot, yet the D record still creates one SX
        // row of module 1, with SX004006 Null.
        QTest::newRow("SX with a blank first slot") << 'D' << "00000001"
                                                    << ""
                                                    << ""
                                                    << "770SX" << 1;
        QTest::newRow("SY in an I record") << 'I' << "00000004"
                                           << "SY016001"
                                           << "X"
                                           << "770SY" << 4;
    }
    void tabelleRecordD()
    {
        QFETCH(char, tipo);
        QFETCH(QString, progr);
        QFETCH(QString, codice);
        QFETCH(QString, dato);
        QFETCH(QString, tabella);
        QFETCH(int, modulo);
        Campi slot;
        // A slot is added only when the row names a code, which is what makes the blank-slot row
        // possible.
        if (!codice.isEmpty())
            slot << QPair<QString, QString>{codice, dato};
        const QStringList messaggi =
            importa(*inProva, {recordA(), recordB(CfAlfa),
                               importatest::recordD(CfAlfa, progr, slot, tipo), recordZ()});
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        // Exactly one row in the table proves the record created a single module row.
        QCOMPARE(valore("SELECT count(*) FROM [" + tabella + "]").toInt(), 1);
        QCOMPARE(valore("SELECT [Modulo] FROM [" + tabella + "] WHERE [Key770] = 1").toInt(),
                 modulo);
        if (!codice.isEmpty()) {
            const QVariant letto = valore("SELECT [" + codice + "] FROM [" + tabella + "]");
            // An amount with a comma is compared as the number numeroDaTesto reads from it (1500,5
            // gives 1500.5), since the column holds a real; every other value is compared as the
            // text given.
            const auto numero = declaration::supply::numeroDaTesto(dato);
            if (dato.contains(','))
                QCOMPARE(letto.toDouble(), *numero);
            else
                QCOMPARE(letto.toString(), dato);
        } else {
            QVERIFY(valore("SELECT [SX004006] FROM [770SX]").isNull());
        }
        // ST and SV rows also store the firm's code, in ST001001 for the ST tables and in SV001001
        // for SV.
        if (tabella.startsWith("770ST") || tabella == "770SVcomuni")
            QCOMPARE(valore("SELECT [" + QString(tabella == "770SVcomuni" ? "SV" : "ST") +
                            "001001] FROM [" + tabella + "]")
                         .toString(),
                     CfAlfa);
    }

    // The records of one long module follow one another with its number and fill one row; the
    // header code that each repeats, and a last record of the header alone, are taken once.
    void moduliSuPiuRecord()
    {
        // SX is module 1. ST Erario module 2 spans three records, each repeating header ST001002
        // as 01, the third holding nothing else. ST Regioni module 3 ends with an empty record,
        // and SV module 4 spans two records.
        const QStringList messaggi = importa(
            *inProva,
            {recordA(), recordB(CfAlfa), recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}}),
             recordD(CfAlfa, "00000002",
                     {{"ST001002", "01"}, {"ST002001", "012016"}, {"ST002002", "5"}}),
             recordD(CfAlfa, "00000002", {{"ST001002", "01"}, {"ST003001", "022016"}}),
             recordD(CfAlfa, "00000002", {{"ST001002", "01"}}),
             recordD(CfAlfa, "00000003", {{"ST014001", "012016"}}), recordD(CfAlfa, "00000003", {}),
             recordD(CfAlfa, "00000004", {{"SV002001", "012016"}}),
             recordD(CfAlfa, "00000004", {{"SV003001", "022016"}}), recordZ()});
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        // Each module gives one row per table and key, not one per record.
        QCOMPARE(righe("770SX", 1), 1);
        QCOMPARE(righe("770STerario", 1), 1);
        // Header and both periods concatenate to 1, 012016 and 022016 with no separators: the
        // repeated header 01 is stored once, as the number 1, and periods from records of one
        // module share the row.
        QCOMPARE(
            valore("SELECT [ST001002] || [ST002001] || [ST003001] FROM [770STerario]").toString(),
            "1012016022016");
        QCOMPARE(righe("770STregioni", 1), 1);
        QCOMPARE(righe("770SVcomuni", 1), 1);
        QCOMPARE(valore("SELECT [SV003001] FROM [770SVcomuni]").toString(), "022016");
    }

    // A record B in lower case is no record B: it refuses the firm it follows; the records after
    // it belong to no firm read, which is named all the same. Each is told by its kind and its
    // number in the file, and counted as the tool counts them; one among the records of a firm
    // refuses that firm whole.
    void fuoriSequenza()
    {
        declaration::supply::EsitoImportazione esito;
        const QStringList messaggi = importa(
            *inProva,
            {recordA(), recordB(CfBeta, {{"Denominazione", "BETA SRL"}}),
             conByte(recordB(CfAlfa), 1, 'b'),
             importatest::recordD(CfAlfa, "00000001", {{"SV002001", "012016"}}),
             importatest::recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}}),
             importatest::recordD(CfAlfa, "00000001", {{"ST002001", "012016"}}),
             importatest::recordD(CfAlfa, "00000002", {{"SY016001", "X"}}, 'I'), recordB(CfRossi),
             importatest::recordD(CfAlfa, "00000001", {{"ST002001", "012016"}}), recordZ()},
            &esito);
        // Eight records, numbers 2 to 9, are discarded: Beta's for the unknown record after it, 4
        // to 7 for following no firm read, Rossi's B for the D of another code. All three codes
        // are listed, Alfa's taken from its broken record, and each out-of-sequence record gets a
        // line naming its kind.
        QCOMPARE(
            messaggi,
            QStringList{"Attenzione! 8 record non sono stati importati:\r\n"
                        "2 di ditte non importate (record num. 2, 8)\r\n"
                        "1 di tipo \"b\" sconosciuto, al byte 1 (record num. 3)\r\n"
                        "4 fuori sequenza (record num. 4, 5, 6, 7)\r\n"
                        "1 con il codice fiscale di un'altra ditta (fuori sequenza), al byte 2 "
                        "(record num. 9)\r\n"
                        "Ditte non importate (3): 98765432109, 01234567890, RSSMRA80A01H501U\r\n"
                        "Record Versamento ('D') num: 4 fuori sequenza: verrà ignorato!!\r\n"
                        "Record Compensazione  num: 5 fuori sequenza: verrà ignorato!!\r\n"
                        "Record Versamento ('D') num: 6 fuori sequenza: verrà ignorato!!\r\n"
                        "Record Pignoramento ('I') num: 7 fuori sequenza: verrà ignorato!!\r\n"
                        "Record Versamento ('D') num: 9 fuori sequenza: verrà ignorato!!"});
        QCOMPARE(esito.recordScartati, 8);
        QCOMPARE(esito.ditteRifiutate, 3);
        // Nothing is stored at all, in 770Testa or in any module table.
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 0);
        for (const char *t : {"770SVcomuni", "770SX", "770STerario", "770SY"})
            QCOMPARE(valore(QString("SELECT count(*) FROM [%1]").arg(t)).toInt(), 0);
    }

    // A failure inside a firm undoes the whole firm: the old declaration stays as it was.
    void dittaAnnullata()
    {
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA VECCHIA");
        testing::inserisciModulo("770SX", 1, 1, {{"SX004006", 10.0}});
        // The trigger aborts any SX insert of 999, so the import fails inside Alfa's first D
        // record while the rest of the file stays valid.
        core::db::exec(core::connection(*inProva),
                       "CREATE TRIGGER guasto BEFORE INSERT ON [770SX] WHEN NEW.[SX004006] = 999 "
                       "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        declaration::supply::EsitoImportazione esito;
        const QStringList messaggi = importa(
            *inProva,
            {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA"}}),
             importatest::recordD(CfAlfa, "00000001", {{"SX004006", "999,00"}}),
             importatest::recordD(CfAlfa, "00000002", {{"SV002001", "012016"}}), recordB(CfRossi),
             importatest::recordD(CfRossi, "00000001", {{"SX004006", "5,5"}}), recordZ()},
            &esito);
        // The failure comes in the single summary, with the name of the reading routine and the
        // trigger's text.
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).contains("\r\nLeggiRecDCm - Errore = "),
                 qPrintable(messaggi.at(0)));
        QVERIFY(messaggi.at(0).contains("disco pieno"));
        // Alfa keeps key 1, its old name and its old SX value 10, and the failed firm's SV module
        // is absent: all of the firm's writes were undone together.
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1").toString(),
                 "ALFA VECCHIA");
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = 1").toDouble(), 10.0);
        QCOMPARE(righe("770SVcomuni", 1), 0);
        // Rossi, after the failed firm, is imported as key 2, with SX 5,5 read as 5.5.
        QCOMPARE(chiavi(CfRossi), QList<qint32>{2});
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = 2").toDouble(), 5.5);
        QCOMPARE(esito.ditteImportate, 1);
        QCOMPARE(esito.ditteRifiutate, 1);
    }

    // Within one file, a firm undone leaves no trace in what the rest of the file is matched
    // against: the next sending of the same firm takes the number and key the undone one had.
    void dittaAnnullataNelloStessoFile()
    {
        core::db::exec(core::connection(*inProva),
                       "CREATE TRIGGER guasto BEFORE INSERT ON [770SX] WHEN NEW.[SX004006] = 999 "
                       "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END");
        EsitoImportazione esito;
        // Alfa sending 0 is stored. Alfa's second B fails at its D with 999, and Alfa's third B
        // follows; the undone copy must leave no sending number or key behind it.
        const QStringList messaggi =
            importaBytes(m_folder->file("annullata.txt"),
                         recordA() + recordB(CfAlfa, {{"Denominazione", "ALFA PRIMO"}}) +
                             recordB(CfAlfa, {{"Denominazione", "ALFA ANNULLATO"}}) +
                             recordD(CfAlfa, "00000001", {{"SX004006", "999,00"}}) +
                             recordB(CfAlfa, {{"Denominazione", "ALFA SECONDO"}}) + recordZ(),
                         &esito);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY(messaggi.at(0).contains("\r\nLeggiRecDCm - Errore = "));
        // Two firms count as imported: the two Alfa copies that were kept.
        QCOMPARE(esito.ditteImportate, 2);
        QCOMPARE(chiavi(CfAlfa), (QList<qint32>{1, 2}));
        // The third B takes sending 1 and key 2, which the undone copy would have had.
        QCOMPARE(invii(CfAlfa), (QList<int>{0, 1}));
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 2").toString(),
                 "ALFA SECONDO");
    }

    // Firms read one by one, with no transaction held between them, see what another
    // workstation wrote in between: its declaration is replaced, its supply refuses, and its
    // keys are not handed out again.
    void scrittureTraUnaDittaELAltra()
    {
        QStringList messaggi;
        // The reader is fed line by line instead of from a file, so the test can write to the
        // archive between one firm and the next.
        LettoreImportazione lettore(*inProva,
                                    [&](const AvvisoImportazione &a) { messaggi << a.testo; });
        const QString cfBeta = QStringLiteral("BTEBTE80A01H501U");
        QVERIFY(lettore.leggiRiga(recordA()));
        QVERIFY(lettore.leggiRiga(recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}})));
        lettore.finisci(); // writes the firm; the reader may go on
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});

        // Keys 7 and 8 are written as if by another workstation, and Beta's key 8 is then put into
        // a supply.
        testing::inserisciDichiarazione(7, 0, CfRossi, "P", " ", "ROSSI", "VECCHIO");
        testing::inserisciDichiarazione(8, 0, cfBeta, "P", " ", "BETA", "VECCHIO");
        testing::inserisciFornitura(1, "F1", "2017-05-02 00:00:00", QVariant());
        testing::inserisciDettaglio(1, 8, cfBeta);
        QVERIFY(lettore.leggiRiga(recordB(CfRossi, {{"Cognome", "ROSSI"}, {"Nome", "NUOVO"}})));
        QVERIFY(lettore.leggiRiga(recordB(cfBeta, {{"Cognome", "BETA"}})));
        // recordZ(3, 0, 0) counts three B records and no D or I, matching the three B lines the
        // reader was given.
        QVERIFY(lettore.leggiRiga(recordZ(3, 0, 0)));
        lettore.finisci();
        lettore.mostraRiepilogo();
        // Rossi's key 7 was replaced. The new row takes 9, above the 8 written meanwhile, so no
        // key written in between is handed out again.
        QCOMPARE(chiavi(CfRossi), QList<qint32>{9});
        QCOMPARE(valore("SELECT [Nome] FROM [770Testa] WHERE [Key770] = 9").toString(), "NUOVO");
        // Beta, in a supply, is refused and keeps its key 8.
        QCOMPARE(chiavi(cfBeta), QList<qint32>{8});
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).contains("ha telematico già preparato"),
                 qPrintable(messaggi.at(0)));
    }

    // The cells that no field fills may be written as the Null repair after the import leaves
    // them: the tidied archive is the one that Null cells give.
    void celleVuoteComeRipristino()
    {
        // Three firms: Alfa with SX, SV and ST modules over three records, Rossi with an ST
        // Regioni line, and a person with no module at all.
        const QByteArray contenuto =
            recordA() + recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) +
            recordD(CfAlfa, "00000001", {{"SX004006", "100,5"}}) +
            recordD(CfAlfa, "00000002", {{"SV002001", "012016"}, {"SV002002", "12,5"}}) +
            recordD(CfAlfa, "00000001", {{"ST002001", "022016"}}) +
            recordB(CfRossi, {{"Cognome", "ROSSI"}, {"Nome", "MARIO"}}) +
            recordD(CfRossi, "00000001", {{"ST014001", "032016"}}) +
            recordB(QStringLiteral("BTEBTE80A01H501U"), {{"Cognome", "BETA"}}) + recordZ();
        QStringList archivi;
        // Each mode imports into a new archive through importaInNuovo and is tidied at once; the
        // tidied archives, as archivio() text, must match line for line.
        for (const CelleVuote celle : {CelleVuote::Null, CelleVuote::ComeRipristino}) {
            EsitoImportazione esito;
            const QStringList messaggi = importaInNuovo(contenuto, esito, celle);
            QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
            // Both runs pass the same platform::chiedi, so any question the tidy asks is answered
            // alike in both.
            declaration::supply::riordinaDopoImportazione(
                *inProva, declaration::Domande{platform::chiedi}, esito);
            QCOMPARE(esito.ditteImportate, 3);
            archivi << archivio().join('\n');
        }
        QCOMPARE(archivi.at(1), archivi.at(0));
        QCOMPARE(valore("SELECT count(*) FROM [770SVcomuni] WHERE [SV003002] IS NULL").toInt(), 0);
    }

    // The tidy after an import touches only the declarations that it stored: another one keeps
    // its Nulls, its lines out of order and its SX, the same firm sent in a supply keeps its
    // lines as the sent file numbers them, and the SX questions name only the stored firm. The
    // stored one ends as a repair of every row leaves it, with an SX row added after the import
    // as the previous year's credit adds one, whatever the import wrote in its empty cells.
    void riordinoSoloDelleImportate()
    {
        // Lines out of order, a payment above the withheld amount (an SX question) and Nulls.
        const QList<QPair<QString, QString>> disordinate{
            {"ST002001", "032016"}, {"ST002007", "10"}, {"ST002014", "16042016"},
            {"ST003001", "012016"}, {"ST003007", "10"}, {"ST003014", "16022016"}};
        // prima stores Rossi, with an SX module and ST lines out of order, and Beta, with the same
        // lines; importaBytes defaults to Null empty cells.
        const QByteArray prima = recordA() +
                                 recordB(CfRossi, {{"Cognome", "ROSSI"}, {"Nome", "MARIO"}}) +
                                 recordD(CfRossi, "00000001", {{"SX004006", "1"}}) +
                                 recordD(CfRossi, "00000002", disordinate) +
                                 recordB(CfBeta, {{"Denominazione", "BETA SRL"}}) +
                                 recordD(CfBeta, "00000003", disordinate) + recordZ();
        const QByteArray contenuto =
            recordA() + recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) +
            recordD(CfAlfa, "00000001",
                    {{"ST002001", "032016"}, {"ST002002", "5,5"}, {"ST003001", "012016"}}) +
            recordD(CfAlfa, "00000002", {{"SV002001", "022016"}, {"SV002002", "1,5"}}) +
            recordB(CfBeta, {{"Denominazione", "BETA SRL"}}) +
            recordD(CfBeta, "00000003", {{"ST002001", "012016"}}) + recordZ();
        QStringList alfa;
        for (const CelleVuote celle : {CelleVuote::Null, CelleVuote::ComeRipristino}) {
            // Each mode starts from a new folder. Replacing m_folder destroys the old one, so
            // inProva is repointed at once.
            m_folder = std::make_unique<testing::ProgramFolder>();
            m_folder->open();
            inProva = &m_folder->archivio();
            // Declarations whose empty cells are still Null, as a run stopped at a record A
            // leaves them; Beta's is in a supply.
            QVERIFY(importaBytes(m_folder->file("prima.txt"), prima).isEmpty());
            // Beta's key is read back, since keys depend on the import, and then tied to supply
            // F1.
            const QVariant beta =
                valore("SELECT [Key770] FROM [770Testa] WHERE [CodFiscDichiarante] = ?", {CfBeta});
            testing::inserisciFornitura(1, "F1", "2017-05-02 00:00:00", QVariant());
            testing::inserisciDettaglio(1, beta.toInt(), CfBeta);
            // A snapshot of the other firms' rows, taken before Alfa's import and the tidy.
            const QStringList altre = righeDi(CfRossi) + righeDi(CfBeta);
            EsitoImportazione esito;
            const QStringList messaggi =
                importaBytes(m_folder->file("alfa.txt"), contenuto, &esito, celle);
            // Only Alfa is stored; Beta, in a supply, is refused, so esito.chiavi holds one key.
            QCOMPARE(esito.ditteImportate, 1);
            QCOMPARE(esito.chiavi.size(), 1);
            const QVariant chiave = esito.chiavi.first();
            // The previous year's credit adds SX rows, to any declaration of the fiscal code.
            const QVariant rossi =
                valore("SELECT [Key770] FROM [770Testa] WHERE [CodFiscDichiarante] = ?", {CfRossi});
            // A module-9 SX row holding only SX004002 = 0 is added for Alfa and for Rossi after
            // the import, before the tidy.
            for (const QVariant &sx : {chiave, rossi})
                core::db::exec(core::connection(*inProva),
                               "INSERT INTO [770SX] ([Key770], [Modulo], [SX004002]) VALUES (?, "
                               "9, 0)",
                               {sx});
            QStringList domande;
            // Every question the tidy asks is recorded and answered vbNo.
            declaration::supply::riordinaDopoImportazione(
                *inProva, declaration::Domande{[&](const platform::Domanda &d) {
                    domande << d.testo;
                    return platform::Risposta{platform::vbNo, false};
                }},
                esito);
            QStringList dopo;
            // Module-9 rows are dropped before comparing. archivio() writes Modulo as type:value,
            // which the expression matches, and those rows were added after the snapshot.
            for (const QString &riga : righeDi(CfRossi) + righeDi(CfBeta))
                if (!riga.contains(QRegularExpression("\\|Modulo=[a-z]+:9\\|")))
                    dopo << riga;
            QCOMPARE(dopo, altre);
            // No module-9 row, of either firm, keeps SX004006 Null after the tidy.
            QCOMPARE(
                valore("SELECT count(*) FROM [770SX] WHERE [Modulo] = 9 AND [SX004006] IS NULL")
                    .toInt(),
                0);
            QCOMPARE(valore("SELECT [ST002001] FROM [770STerario] WHERE [Key770] = ?", {beta})
                         .toString(),
                     QStringLiteral("032016"));
            for (const QString &domanda : std::as_const(domande))
                QVERIFY2(!domanda.contains("ROSSI") && !domanda.contains("BETA"),
                         qPrintable(domanda));
            // Each query counts Null cells of Alfa that the file left empty; after the tidy there
            // must be none, whichever mode the import used.
            for (const char *sql :
                 {"SELECT count(*) FROM [770STerario] WHERE [Key770] = ? AND ([ST002002] IS NULL "
                  "OR [ST004002] IS NULL)",
                  "SELECT count(*) FROM [770Testa] WHERE [Key770] = ? AND [Email] IS NULL",
                  "SELECT count(*) FROM [770SX] WHERE [Key770] = ? AND [SX004006] IS NULL",
                  "SELECT count(*) FROM [770SVcomuni] WHERE [Key770] = ? AND [SV003002] IS NULL"})
                QVERIFY2(valore(sql, {chiave}).toInt() == 0, sql);
            // The rebuild put Alfa's ST lines in order of period.
            QCOMPARE(valore("SELECT [ST002001] FROM [770STerario] WHERE [Key770] = ?", {chiave})
                         .toString(),
                     QStringLiteral("012016"));
            alfa << righeDi(CfAlfa).join('\n');
            Q_UNUSED(messaggi);
        }
        // Alfa's rows must be the same text in both modes.
        QCOMPARE(alfa.at(1), alfa.at(0));
    }

    // A disk that fills during the import takes the run's transaction with it: the run ends
    // there with the disk's failure, and the archive is as it was, whether the disk fills while
    // the firms are written or at the commit.
    void discoPieno_data()
    {
        // The number of firms decides where the small disk fills up: with one firm the rows fit
        // and the commit hits the limit; 1500 firms of twelve ST lines each run out of room while
        // they are written.
        QTest::addColumn<int>("ditte");
        QTest::newRow("at the commit") << 1;
        QTest::newRow("while the firms are written") << 1500;
    }
    void discoPieno()
    {
        QFETCH(int, ditte);
        QByteArray contenuto = recordA();
        for (int i = 0; i < ditte; ++i) {
            // Codes start at 10000000000, eleven digits, one per firm.
            const QString cf = QString::number(10000000000LL + i);
            Campi righe;
            for (int riga = 2; riga <= 13; ++riga)
                righe << Campi{{QString("ST%1001").arg(riga, 3, 10, QChar('0')), "012016"},
                               {QString("ST%1002").arg(riga, 3, 10, QChar('0')), "1234,56"}};
            contenuto +=
                recordB(cf, {{"Denominazione", "DITTA " + cf}}) + recordD(cf, "00000001", righe);
        }
        contenuto += recordZ();
        const QString file = m_folder->file("pieno.txt");
        {
            // The inner scope closes the file before anything else touches the folder.
            QFile scritto(file);
            const QByteArray bytes = conConteggi(contenuto);
            QVERIFY(scritto.open(QIODevice::WriteOnly) && scritto.write(bytes) == bytes.size());
        }
        // One declaration gives the archive content that must survive unchanged.
        testing::inserisciDichiarazione(1, 0, CfRossi, "P", " ", "ROSSI", "MARIO");
        // The archive is closed, and inProva cleared, before DiscoPieno takes over the data
        // folder; the folder is then reopened on it.
        m_folder->close();
        inProva = nullptr;
        testing::DiscoPieno disco(m_folder->dataFolder());
        // Where no small file system can be mounted, the test is skipped instead of failing.
        if (!disco.montato())
            QSKIP("no small file system can be mounted here");
        m_folder->open();
        inProva = &m_folder->archivio();
        // The snapshot is taken before the disk fills, so an equal archive afterwards shows the
        // whole run was undone.
        const QStringList prima = archivio();
        disco.riempi();
        // SQLite has ended the transaction itself: nothing is left to roll back, and nothing
        // is logged before the message.
        QTest::failOnWarning(
            QRegularExpression("rollback", QRegularExpression::CaseInsensitiveOption));
        try {
            // The import must throw; reaching QFAIL means it finished despite the full disk.
            importaFile(*inProva, file, {}, {}, CelleVuote::ComeRipristino);
            QFAIL("the import went on with a full disk");
        } catch (const std::exception &error) {
            // The text ends with the database path, so the message says which archive failed.
            QCOMPARE(core::errors::testoErrore(error),
                     "Errore nr. 3043 Errore del disco o disco pieno. (il disco è pieno, "
                     "lavorando su " +
                         m_folder->databasePath() + ")");
        }
        QCOMPARE(archivio(), prima);
        m_folder->close();
        inProva = nullptr;
    }

    // The data folder turned read-only while the import commits (a share that went read-only):
    // the message says that the folder refuses the write, not that the disk failed, and nothing
    // is imported.
    void cartellaInSolaLetturaAlCommit()
    {
        const QString file = m_folder->file("fornitura.txt");
        // One firm with an SX module, written by scrivi.
        scrivi(file, {recordA(), recordB(CfAlfa), recordD(CfAlfa, "00000001", {{"SX004006", "1"}}),
                      recordZ()});
        const QString dati = m_folder->dataFolder();
        const QStringList prima = archivio();
        std::optional<testing::ComeAltroUtente> altroUtente;
        // The guard ends the other-user session and restores the data folder on any exit,
        // including a failed QVERIFY that returns early.
        const auto ripristina = qScopeGuard([&] {
            altroUtente.reset();
            // By Qt's permission flags, 0x7700 gives read, write and execute to owner and user and
            // nothing to group or others.
            QFile::setPermissions(dati, QFileDevice::Permissions(0x7700));
        });
        // Everyone may reach the archive and read the file; only the folder refuses.
        QVERIFY(QFile::setPermissions(m_folder->path(), QFileDevice::Permissions(0x7755)));
        QVERIFY(QFile::setPermissions(dati, QFileDevice::Permissions(0x7755)));
        // 0x6666 gives read and write on the database to everyone, so the other user can write the
        // archive itself; 0x6644 leaves the supply file readable by all.
        QVERIFY(QFile::setPermissions(m_folder->databasePath(), QFileDevice::Permissions(0x6666)));
        QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions(0x6644)));
        int letti = 0;
        // Counts progress calls. On the fourth call, 0x5555 drops every write bit of the data
        // folder and the session switches to another user, so only the commit meets the read-only
        // folder.
        const auto progresso = [&](qint32) {
            // Before record Z, with the firm written: the journal is there to be removed.
            if (++letti == 4) {
                QFile::setPermissions(dati, QFileDevice::Permissions(0x5555));
                altroUtente.emplace();
            }
        };
        QString messaggio;
        try {
            importaFile(*inProva, file, {}, progresso, CelleVuote::ComeRipristino);
        } catch (const std::exception &error) {
            messaggio = core::errors::testoErrore(error);
        }
        // Restored here as well as by the guard, so archivio() below reads the folder in its usual
        // state.
        altroUtente.reset();
        QFile::setPermissions(dati, QFileDevice::Permissions(0x7700));
        // Number 70 and the folder's path are expected, not a disk error.
        QCOMPARE(messaggio, "Errore nr. 70 Permesso negato (la cartella " + dati +
                                " non permette di scrivere)");
        QCOMPARE(archivio(), prima);
    }

    // A file that holds no supply is refused whole and changes nothing, not even by the tidy: the
    // archive's declarations keep their Nulls and their lines out of order.
    void fileCheNonEUnaFornitura_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("0 bytes") << QByteArray() << "Il file è vuoto.";
        QTest::newRow("no record A")
            << recordB(CfAlfa) + recordD(CfAlfa, "00000001", {{"SX004006", "1"}}) + recordZ()
            << "Nessun record A valido: il file non è una fornitura telematica (record num. 1: di "
               "tipo \"B\", al byte 1).";
        // Replacing every CR LF with CR CR keeps each record 1900 bytes long but without its
        // ending, so record 1 is refused at bytes 1899 and 1900.
        QTest::newRow("every record of the wrong length")
            << QByteArray(recordA() + recordB(CfAlfa) + recordZ()).replace("\r\n", "\r\r")
            << "Nessun record A valido: il file non è una fornitura telematica (record num. 1: "
               "senza CR LF finale, ai byte 1899 e 1900).";
        QTest::newRow("no record B")
            << recordA() + recordZ() << "Nessun record B: il file non contiene dichiarazioni.";
    }
    void fileCheNonEUnaFornitura()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, motivo);
        QVERIFY(importaBytes(m_folder->file("prima.txt"),
                             recordA() + recordB(CfRossi, {{"Cognome", "ROSSI"}}) +
                                 recordD(CfRossi, "00000001",
                                         {{"ST002001", "032016"}, {"ST003001", "012016"}}) +
                                 recordZ())
                    .isEmpty());
        const QStringList prima = archivio();
        EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("altro.txt"), contenuto, &esito,
                                                  CelleVuote::ComeRipristino);
        // The refused esito, with no keys, is then handed to the tidy, which must leave the
        // archive equal to the snapshot.
        QVERIFY(esito.rifiutato);
        QVERIFY(esito.chiavi.isEmpty());
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).startsWith("File telematico errato!!\r\n" + motivo),
                 qPrintable(messaggi.at(0)));
        declaration::supply::riordinaDopoImportazione(
            *inProva, declaration::Domande{platform::chiedi}, esito);
        QCOMPARE(archivio(), prima);
    }

    // A run that the tidy follows numbers a firm's modules of each rebuilt table from 1, as the
    // tidy's rebuild does: a declaration whose lines are in order is then left as written (its
    // rows keep their rowids). SY's modules are numbered from 1 the same way, not left with the
    // file's running numbers.
    void moduliNumeratiComeIlRiordino()
    {
        // Alfa's modules are numbered 1 to 5 in the file: one each for ST Erario, ST Regioni and
        // SV, and two for SY.
        const QByteArray contenuto =
            recordA() + recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) +
            recordD(CfAlfa, "00000001", {{"ST002001", "012016"}, {"ST002002", "5,5"}}) +
            recordD(CfAlfa, "00000002", {{"ST014001", "022016"}, {"ST014002", "3,5"}}) +
            recordD(CfAlfa, "00000003", {{"SV002001", "032016"}, {"SV002002", "1,5"}}) +
            recordD(CfAlfa, "00000004", {{"SY016001", "X"}}, 'I') +
            recordD(CfAlfa, "00000005", {{"SY016001", "Y"}}, 'I') + recordZ();
        EsitoImportazione esito;
        importaBytes(m_folder->file("moduli.txt"), contenuto, &esito, CelleVuote::ComeRipristino);
        // Lists each table's Modulo values, tables joined by a slash, with SY's values ordered and
        // followed by their SY016001 mark.
        const QString moduli =
            "SELECT (SELECT group_concat([Modulo]) FROM [770STerario]) || '/' || "
            "(SELECT group_concat([Modulo]) FROM [770STregioni]) || '/' || "
            "(SELECT group_concat([Modulo]) FROM [770SVcomuni]) || '/' || "
            "(SELECT group_concat([Modulo] || [SY016001]) FROM "
            "(SELECT * FROM [770SY] ORDER BY [Modulo]))";
        // File modules 1, 2 and 3 each become 1 in their table, and SY's 4 and 5 become 1 and 2,
        // giving 1/1/1/1X,2Y.
        QCOMPARE(valore(moduli).toString(), QString("1/1/1/1X,2Y"));
        const QString righe = "SELECT (SELECT group_concat(rowid) FROM [770STregioni]) || '/' || "
                              "(SELECT group_concat(rowid) FROM [770SVcomuni])";
        // Rowids of the Regioni and SV rows before the tidy; if they are equal afterwards, the
        // tidy rewrote neither row.
        const QString prima = valore(righe).toString();
        declaration::supply::riordinaDopoImportazione(
            *inProva, declaration::Domande{platform::chiedi}, esito);
        QCOMPARE(valore(moduli).toString(), QString("1/1/1/1X,2Y"));
        QCOMPARE(valore(righe).toString(), prima);
    }

    // A run that the tidy follows writes a firm's only module of ST or SV with its lines in the
    // order of the tidy's rebuild, which then leaves it as written; lines that would change
    // module (the SX computation before the rebuild adds each line up over the modules) and a
    // module that the purge drops are left to the tidy. Either way the archive ends as when the
    // tidy orders every line.
    void lineeOrdinateComeIlRiordino_data()
    {
        QTest::addColumn<QByteArray>("moduli");
        QTest::addColumn<QString>("importate"); // period:withheld of lines 2 and 3, by module
        QTest::addColumn<bool>("lasciate");     // the tidy leaves the rows as written
        // Same month: the import writes the smaller withheld amount, 1.5, first, and the tidy
        // keeps the rows.
        QTest::newRow("same month, larger amount first") << recordD(CfAlfa, "00000001",
                                                                    {{"ST002001", "012016"},
                                                                     {"ST002002", "9,5"},
                                                                     {"ST003001", "012016"},
                                                                     {"ST003002", "1,5"}})
                                                         << "012016:1.5 012016:9.5" << true;
        QTest::newRow("later month first, a line between empty")
            << recordD(CfAlfa, "00000001",
                       {{"ST002001", "022016"},
                        {"ST002002", "1"},
                        {"ST004001", "012016"},
                        {"ST004002", "2"},
                        {"ST004007", "2"},
                        {"ST004014", "16022016"}})
            << "012016:2.0 022016:1.0" << true;
        QTest::newRow("two modules")
            << recordD(CfAlfa, "00000001",
                       {{"ST002001", "022016"},
                        {"ST002002", "10"},
                        {"ST003001", "012016"},
                        {"ST003007", "10"},
                        {"ST003014", "16022016"}}) +
                   recordD(CfAlfa, "00000002",
                           {{"ST002001", "032016"}, {"ST002007", "10"}, {"ST002014", "16042016"}})
            << "022016:10.0 012016:0.0/032016:0.0 :0.0" << false;
        QTest::newRow("first line empty")
            << recordD(CfAlfa, "00000001",
                       {{"ST003001", "022016"}, {"ST003002", "1"}, {"ST004001", "012016"}})
            << ":0.0 022016:1.0" << false;
    }
    void lineeOrdinateComeIlRiordino()
    {
        QFETCH(QByteArray, moduli);
        QFETCH(QString, importate);
        QFETCH(bool, lasciate);
        const QByteArray contenuto =
            recordA() + recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) + moduli + recordZ();
        const QString linee =
            "SELECT group_concat(trim([ST002001]) || ':' || [ST002002] || ' ' || trim([ST003001]) "
            "|| ':' || [ST003002], '/') FROM (SELECT * FROM [770STerario] ORDER BY [Modulo])";
        QStringList archivi;
        for (const CelleVuote celle : {CelleVuote::Null, CelleVuote::ComeRipristino}) {
            EsitoImportazione esito;
            const QStringList messaggi = importaInNuovo(contenuto, esito, celle);
            QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
            const QString righe = "SELECT group_concat(rowid) FROM [770STerario]";
            const QString prima = valore(righe).toString();
            // The imported order is checked only in ComeRipristino mode, where empty amounts are
            // written; in SQLite, concatenating a Null gives Null.
            if (celle == CelleVuote::ComeRipristino)
                QCOMPARE(valore(linee).toString(), importate);
            declaration::supply::riordinaDopoImportazione(
                *inProva, declaration::Domande{platform::chiedi}, esito);
            // Unchanged rowids show that the tidy left the rows as the import wrote them.
            if (celle == CelleVuote::ComeRipristino && lasciate)
                QCOMPARE(valore(righe).toString(), prima);
            archivi << archivio().join('\n');
        }
        QCOMPARE(archivi.at(1), archivi.at(0));
    }

    // A file that holds a firm twice, imported into an empty archive and then three more times,
    // leaves the archive as one import does: each firm and sending once, with its number.
    void importareDiNuovo()
    {
        // One file, imported four times, holds Alfa twice, the second copy a corrective, and Rossi
        // with an SY module.
        const QString path = m_folder->file("doppio.txt");
        scrivi(path, {recordA(), recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}),
                      recordD(CfAlfa, "00000001", {{"SX004006", "100,5"}}),
                      recordD(CfAlfa, "00000002", {{"SV002001", "012016"}, {"SV002002", "12,5"}}),
                      recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}, {"DichiarCorrett", "1"}}),
                      recordD(CfAlfa, "00000003", {{"SX004006", "200,5"}}),
                      recordB(CfRossi, {{"Cognome", "ROSSI"}, {"Nome", "MARIO"}}),
                      recordD(CfRossi, "00000004", {{"SY016001", "X"}}, 'I'), recordZ()});
        QStringList dopoUna;
        // Each pass is tidied like a user's import; the first pass's archive text is the reference
        // for the other three.
        for (int volta = 1; volta <= 4; ++volta) {
            QStringList messaggi;
            const EsitoImportazione esito = importaFile(
                *inProva, path, [&](const AvvisoImportazione &a) { messaggi << a.testo; });
            declaration::supply::riordinaDopoImportazione(
                *inProva, declaration::Domande{platform::chiedi}, esito);
            QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
            QCOMPARE(esito.ditteImportate, 3);
            QCOMPARE(invii(CfAlfa), (QList<int>{0, 1}));
            QCOMPARE(invii(CfRossi), QList<int>{0});
            if (volta == 1)
                dopoUna = archivio();
            else
                QCOMPARE(archivio(), dopoUna);
        }
        // Three declarations: Alfa sending 0, Alfa sending 1, Rossi sending 0.
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 3);
    }

    // Every record is 1898 characters and CR LF, read 1900 bytes at a time as the layout fixes
    // them: one that is not refuses its firm, naming the record and the byte; the next firm is
    // imported, the records after it are counted as they stand.
    void righeErrate_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("atteso");
        QList<QPair<QString, QString>> slot;
        // The D record carries seven slots: six SX031001 notes, then one amount.
        for (int i = 0; i < 6; ++i)
            slot << QPair<QString, QString>{"SX031001", "NOTA"};
        slot << QPair<QString, QString>{"SX004006", "19147,04"};
        const QByteArray b = recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}});
        const QByteArray d = recordD(CfAlfa, "00000001", slot);
        // Rossi follows with a valid firm and the file's Z, so each row shows the damage stays
        // within Alfa.
        const QByteArray rossi = recordB(CfRossi, {{"Cognome", "ROSSI"}}) +
                                 recordD(CfRossi, "00000001", {{"SX004006", "5,5"}}) + recordZ();
        // With 1900-byte records, fine is 1899, the 1-based position of CR in the closing CR LF.
        const int fine = declaration::supply::LunghezzaRecord - 1;
        const QString nonImportate = "Ditte non importate (1): 01234567890";
        QTest::newRow("CR LF as two blanks")
            << recordA() + b + conBytes(d, fine, "  ") + rossi
            << "1 di ditte non importate (record num. 2)\r\n"
               "1 senza CR LF finale, ai byte 1899 e 1900 (record num. 3)\r\n" +
                   nonImportate;
        QTest::newRow("a record ending LF only")
            << recordA() + b + conBytes(d, fine, " \n") + rossi
            << "1 di ditte non importate (record num. 2)\r\n"
               "1 senza CR LF finale, ai byte 1899 e 1900 (record num. 3)\r\n" +
                   nonImportate;
        // replace at 0-based index 500 puts CR LF at bytes 501 and 502, a control character
        // outside any cell; the record keeps its length.
        QTest::newRow("a line break inside a record")
            << recordA() + b + QByteArray(d).replace(500, 2, "\r\n") + rossi
            << "1 di ditte non importate (record num. 2)\r\n"
               "1 con un carattere di controllo fuori dalle caselle, al byte 501 (record num. "
               "3)\r\n" +
                   nonImportate;
        // Here record 2, the B, lacks its ending, and the D after it is counted with the refused
        // firm.
        QTest::newRow("a record B without its CR LF")
            << recordA() + conBytes(b, fine, "  ") + d + rossi
            << "1 senza CR LF finale, ai byte 1899 e 1900 (record num. 2)\r\n"
               "1 di ditte non importate (record num. 3)\r\n" +
                   nonImportate;
    }
    void righeErrate()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, atteso);
        declaration::supply::EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("righe.txt"), contenuto, &esito);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).startsWith("Attenzione! "), qPrintable(messaggi.at(0)));
        QVERIFY2(messaggi.at(0).endsWith(":\r\n" + atteso), qPrintable(messaggi.at(0)));
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{});
        // Only Rossi's declaration is in 770Testa, and its SX amount is the only SX value.
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 1);
        QCOMPARE(chiavi(CfRossi).size(), 1);
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX]").toDouble(), 5.5);
        QCOMPARE(esito.ditteImportate, 1);
    }

    // Records of an unknown type after a firm refuse it and are told once, at the end, counted as
    // they stand; the next firm is imported.
    void recordSconosciuti()
    {
        QByteArray contenuto = recordA() + recordB(CfRossi, {{"Cognome", "ROSSI"}});
        // recordVuoto('7') gives a record of the unknown type 7; a thousand of them follow Rossi's
        // B.
        for (int i = 0; i < 1000; ++i)
            contenuto += declaration::supply::recordVuoto('7');
        contenuto += recordB(CfAlfa) + recordZ();
        declaration::supply::EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("ignoti.txt"), contenuto, &esito);
        // Rossi's B plus 1000 unknown records gives 1001. The list of numbers stops after the
        // first ten, 3 to 12, with an ellipsis.
        QCOMPARE(
            messaggi,
            QStringList{"Attenzione! 1001 record non sono stati importati:\r\n"
                        "1 di ditte non importate (record num. 2)\r\n"
                        "1000 di tipo \"7\" sconosciuto, al byte 1 (record num. 3, 4, 5, 6, 7, "
                        "8, 9, 10, 11, 12 ...)\r\n"
                        "Ditte non importate (1): RSSMRA80A01H501U"});
        QCOMPARE(esito.recordScartati, 1001);
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});
        QCOMPARE(chiavi(CfRossi), QList<qint32>{});
    }

    // The closing summary, and every warning given while the file was read (a firm in a
    // supply, a record out of sequence), wait on the user with the import already committed:
    // another instance can write meanwhile, and what was imported is on disk.
    void riepilogoDopoIlSalvataggio()
    {
        testing::inserisciDichiarazione(1, 0, CfRossi, "P", " ", "ROSSI", "MARIO");
        testing::inserisciFornitura(1, "F1", "2017-05-02 00:00:00", QVariant());
        testing::inserisciDettaglio(1, 1, CfRossi);
        const QString path = m_folder->file("riepilogo.txt");
        // Records: 2 Beta's B, 3 a D with Alfa's code inside Beta, 4 an unknown type, 5 Rossi's B,
        // in a supply, 6 Alfa's B, 7 Z. Beta and Rossi are refused, and Alfa is imported.
        scrivi(path, {recordA(), recordB(CfBeta, {{"Denominazione", "BETA SRL"}}),
                      recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}}),
                      declaration::supply::recordVuoto('7'),
                      recordB(CfRossi, {{"Cognome", "ROSSI"}, {"Nome", "MARIO"}}), recordB(CfAlfa),
                      recordZ()});
        QStringList mostrati;
        QStringList bloccati;
        qint64 dichiarazioni = -1;
        // Each warning shown is recorded, and also counted as blocked when
        // telematictest::altraIstanzaScrive returns false; the count it writes to dichiarazioni is
        // checked afterwards.
        importaFile(*inProva, path, [&](const AvvisoImportazione &a) {
            mostrati << a.testo;
            if (!telematictest::altraIstanzaScrive(&dichiarazioni))
                bloccati << a.testo;
        });
        // No warning met a blocked archive, and only one message, the summary, was shown.
        QCOMPARE(bloccati, QStringList());
        QCOMPARE(mostrati.size(), 1);
        for (const char *parte :
             {"Attenzione! 4 record non sono stati importati:",
              "Ditte non importate (2): 98765432109, RSSMRA80A01H501U",
              "Ditta ROSSI MARIO ha telematico già preparato: lo devi\r\ncancellare. "
              "Elaborazione fallita!",
              "Record Compensazione  num: 3 fuori sequenza: verrà ignorato!!"})
            QVERIFY2(mostrati.at(0).contains(parte), qPrintable(mostrati.at(0)));
        // Two declarations were readable while the summary waited: Rossi's old one and Alfa's new
        // one.
        QCOMPARE(dichiarazioni, 2);
    }

    // A file with no valid record after A is refused whole.
    void senzaRecordValidi_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("perche");
        QTest::addColumn<QString>("motivo");
        QByteArray ignoti = recordA();
        for (int i = 0; i < 1000; ++i)
            ignoti += declaration::supply::recordVuoto('7');
        // A thousand unknown records between A and Z give no firm. The reason names record 2, and
        // motivo is empty, so the message ends at its closing line.
        QTest::newRow("unknown records before any firm")
            << ignoti + recordZ()
            << "Un record prima della prima ditta (record num. 2): di tipo \"7\" sconosciuto, al "
               "byte 1."
            << "";
        // A D record before any B is out of sequence, and the file is refused whole even though
        // Alfa's B follows.
        QTest::newRow("a D record before any firm")
            << recordA() + recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}}) + recordB(CfAlfa) +
                   recordZ()
            << "Un record prima della prima ditta (record num. 2): fuori sequenza, al byte 2."
            << "Record Compensazione  num: 2 fuori sequenza: verrà ignorato!!\r\n";
        // A B without a code is refused with its D, leaving no valid record after A.
        QTest::newRow("record B without a fiscal code")
            << recordA() + recordB("") + recordD("", "00000001", {{"SX004006", "1,5"}}) + recordZ()
            << "Nessun record valido dopo il record A."
            << "1 di tipo B senza codice fiscale, al byte 2 (record num. 2)\r\n"
               "1 di ditte non importate (record num. 3)\r\n"
               "Ditte non importate (1): senza codice fiscale (record num. 2)\r\n";
    }
    void senzaRecordValidi()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, perche);
        QFETCH(QString, motivo);
        declaration::supply::EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("vuoto.txt"), contenuto, &esito);
        // The file is refused whole: no declaration and no SX row are stored.
        QVERIFY(esito.rifiutato);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).startsWith("File telematico errato!!\r\n" + perche + "\r\n"),
                 qPrintable(messaggi.at(0)));
        QVERIFY2(messaggi.at(0).endsWith(motivo + "Elaborazione annullata"),
                 qPrintable(messaggi.at(0)));
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 0);
        QCOMPARE(valore("SELECT count(*) FROM [770SX]").toInt(), 0);
    }

    // A record B without a fiscal code, or with a control character in a field, is refused with
    // its firm; so is a firm whose D record holds one. The next firm is imported.
    void recordRifiutati_data()
    {
        QTest::addColumn<QList<QByteArray>>("ditta");
        QTest::addColumn<QString>("atteso");
        const QByteArray b = recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}});
        const QByteArray d =
            recordD(CfAlfa, "00000001", {{"SX031001", "NOTA"}, {"SX004006", "1,5"}});
        QTest::newRow("no fiscal code")
            << QList<QByteArray>{recordB("", {{"Denominazione", "ALFA SRL"}}),
                                 recordD("", "00000001", {{"SX004006", "1,5"}})}
            << "1 di tipo B senza codice fiscale, al byte 2 (record num. 2)\r\n"
               "1 di ditte non importate (record num. 3)\r\n"
               "Ditte non importate (1): senza codice fiscale (record num. 2)";
        // A NUL at byte 142, in the name field, refuses Alfa; its D, record 3, is counted with the
        // refused firm.
        QTest::newRow("NUL in the name")
            << QList<QByteArray>{conByte(b, 142, '\0'), d}
            << "1 con un carattere di controllo nel campo Denominazione, al byte 142 (record num. "
               "2)\r\n"
               "1 di ditte non importate (record num. 3)\r\n"
               "Ditte non importate (1): 01234567890";
        // A TAB written at byte 118, the last byte of the surname field.
        QTest::newRow("TAB at the end of the surname")
            << QList<QByteArray>{conByte(recordB(CfAlfa, {{"Cognome", "ALFA"}}), 118, '\t'), d}
            << "1 con un carattere di controllo nel campo Cognome, al byte 118 (record num. 2)\r\n"
               "1 di ditte non importate (record num. 3)\r\n"
               "Ditte non importate (1): 01234567890";
        // 90 + 8 + 14 = 112: the first slot starts at byte 90, its code takes 8 bytes, and byte
        // 112 lies 14 bytes into the SX031001 note.
        QTest::newRow("CR in a text cell")
            << QList<QByteArray>{b, conByte(d, 90 + 8 + 14, '\r')}
            << "1 di ditte non importate (record num. 2)\r\n"
               "1 con un carattere di controllo nel campo SX031001, al byte 112 (record num. 3)\r\n"
               "Ditte non importate (1): 01234567890";
    }
    void recordRifiutati()
    {
        QFETCH(QList<QByteArray>, ditta);
        QFETCH(QString, atteso);
        declaration::supply::EsitoImportazione esito;
        // Each row's records are framed by A, a valid Rossi B and Z; Rossi must come through as
        // key 1.
        const QStringList messaggi =
            importa(*inProva,
                    QList<QByteArray>{recordA()} + ditta +
                        QList<QByteArray>{recordB(CfRossi, {{"Cognome", "ROSSI"}}), recordZ()},
                    &esito);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).endsWith(":\r\n" + atteso), qPrintable(messaggi.at(0)));
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 1);
        QCOMPARE(chiavi(CfRossi), QList<qint32>{1});
        QCOMPARE(valore("SELECT count(*) FROM [770SX]").toInt(), 0);
        QCOMPARE(esito.ditteImportate, 1);
        QCOMPARE(esito.ditteRifiutate, 1);
    }

    // A sending is matched by fiscal code, kind and rank among the firm's sendings of that kind:
    // the same sendings in any order, or a part of them first, never add a declaration.
    void stessiInviiInAltroOrdine()
    {
        // o, c and i are Alfa's ordinary, corrective and supplementary B records.
        const QByteArray o = recordB(CfAlfa, {{"Denominazione", "ALFA ORDINARIA"}});
        const QByteArray c =
            recordB(CfAlfa, {{"Denominazione", "ALFA CORRETTIVA"}, {"DichiarCorrett", "1"}});
        const QByteArray i =
            recordB(CfAlfa, {{"Denominazione", "ALFA INTEGRATIVA"}, {"DichiarIntegr", "1"}});
        // Imports in turn: the corrective alone, all three twice, all three in two other orders,
        // then the corrective alone and the ordinary alone. The count after each is 1, and 3 from
        // the second import on.
        const QList<QList<QByteArray>> importazioni{{c},       {o, c, i}, {o, c, i}, {c, o, i},
                                                    {i, c, o}, {c},       {o}};
        const QList<int> dichiarazioni{1, 3, 3, 3, 3, 3, 3};
        for (qsizetype n = 0; n < importazioni.size(); ++n) {
            const QStringList messaggi =
                importa(*inProva, QList<QByteArray>{recordA()} + importazioni.at(n) +
                                      QList<QByteArray>{recordZ()});
            QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
            QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), dichiarazioni.at(n));
        }
        // The corrective imported alone is a later sending; each kind keeps its number.
        QCOMPARE(invii(CfAlfa), (QList<int>{0, 1, 2}));
        // Each kind's declaration is found by its name and has its own sending number.
        for (const auto &[nome, invio] : QList<QPair<QString, int>>{
                 {"ALFA ORDINARIA", 0}, {"ALFA CORRETTIVA", 1}, {"ALFA INTEGRATIVA", 2}})
            QCOMPARE(valore("SELECT [NumInvio] FROM [770Testa] WHERE [Denominazione] = ?", {nome})
                         .toInt(),
                     invio);
        // Two firms sharing a code in one file stay two declarations, each time.
        for (int volta = 0; volta < 2; ++volta)
            importa(*inProva, {recordA(), recordB(CfRossi, {{"Cognome", "ROSSI"}}),
                               recordB(CfRossi, {{"Cognome", "ROSSO"}}), recordZ()});
        QCOMPARE(invii(CfRossi), (QList<int>{0, 1}));
    }

    // Fiscal codes are read in capitals in every record, before any match, lookup or store.
    void codiciInMinuscolo()
    {
        const QString cf = QStringLiteral("MNCLSN44M28L781E");
        testing::inserisciDichiarazione(1, 0, cf, "P", " ", "MANCINI", "ALESSANDRO");
        // The code is written in lower case at byte 2, where the fiscal code field starts, over
        // the capitals that recordB put there.
        const QByteArray b = conBytes(recordB(cf, {{"Cognome", "MANCINI"}, {"Nome", "ALESSANDRO"}}),
                                      2, cf.toLower().toLatin1());
        const QByteArray inca = "rssmra80a01h501u"; // codFiscInca at 1715
        declaration::supply::EsitoImportazione esito;
        QStringList messaggi = importa(
            *inProva,
            {recordA(), conBytes(b, 1715, inca),
             recordD(cf, "00000001", {{"SV002001", "012016"}, {"SV002002", "10,5"}}),
             recordD(cf.toLower(), "00000002", {{"SY002001", "bnclcu70a01f205x"}}, 'I'), recordZ()},
            &esito);
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        // The lower-case B matched the existing key 1 and replaced it instead of adding a
        // declaration.
        QCOMPARE(chiavi(cf), QList<qint32>{1});
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 1);
        QCOMPARE(valore("SELECT [codFiscInca] FROM [770Testa]").toString(), "RSSMRA80A01H501U");
        QCOMPARE(valore("SELECT [SV001001] FROM [770SVcomuni] WHERE [Key770] = 1").toString(), cf);
        QCOMPARE(valore("SELECT [SY002001] FROM [770SY] WHERE [Key770] = 1").toString(),
                 "BNCLCU70A01F205X");
        QCOMPARE(esito.recordScartati, 0);

        // A firm in a supply is refused whatever the letter case of either code.
        testing::inserisciFornitura(1, "F1", "2017-05-02 00:00:00", QVariant());
        // The supply's detail names the code in lower case, and b carries it in lower case too;
        // the firm is refused all the same.
        testing::inserisciDettaglio(1, 1, cf.toLower());
        messaggi = importa(*inProva, {recordA(), b, recordZ()});
        QVERIFY2(messaggi.value(0).endsWith("\r\nDitta MANCINI ALESSANDRO ha telematico già "
                                            "preparato: lo devi\r\ncancellare. Elaborazione "
                                            "fallita!"),
                 qPrintable(messaggi.value(0)));
        QCOMPARE(chiavi(cf), QList<qint32>{1});
    }

    // A byte outside the code page in record B refuses the firm, naming the field.
    void recordBNonScrivibile()
    {
        // A birth date written with slashes gives no message.
        QStringList messaggi =
            importa(*inProva, {recordA(),
                               recordB(CfRossi, {{"Cognome", "ROSSI"}, {"DataNasc", "15/03/1960"}}),
                               recordZ()});
        QVERIFY(messaggi.isEmpty());
        const QByteArray b = recordB(CfRossi, {{"Cognome", "ROSSI"}});
        // 0x81 has no character in Windows-1252, and C3 80 is a UTF-8 two-byte sequence. Written
        // at byte 100, inside Cognome, each one refuses the firm.
        for (const QByteArray &estraneo : {QByteArray("\x81"), QByteArray("\xC3\x80")}) {
            declaration::supply::EsitoImportazione esito;
            messaggi =
                importa(*inProva, {recordA(), conBytes(b, 100, estraneo), recordZ()}, &esito);
            QCOMPARE(messaggi.size(), 1);
            QVERIFY2(messaggi.at(0).contains("con un carattere estraneo alla codifica del file "
                                             "(Windows-1252) nel campo Cognome"),
                     qPrintable(messaggi.at(0)));
            QCOMPARE(esito.ditteRifiutate, 1);
            // Cognome keeps ROSSI from the first import, so the refused firm replaced nothing.
            QCOMPARE(valore("SELECT [Cognome] FROM [770Testa]").toString(), "ROSSI");
        }
    }

    // A file that is not whole, or not of one supply, changes nothing in the archive and says
    // why; a wrong record A at its head stops it the same way.
    void fileNonIntero_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<QString>("inizio");
        const QByteArray alfa = recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA"}}) +
                                recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}});
        const QByteArray rossi = recordB(CfRossi, {{"Cognome", "ROSSI"}}) +
                                 recordD(CfRossi, "00000001", {{"SV002001", "012016"}}) +
                                 recordD(CfRossi, "00000002", {{"SY016001", "X"}}, 'I');
        const QString errato = "File telematico errato!!\r\n";
        QTest::newRow("cut after two module records, no record Z")
            << recordA() + alfa + rossi.chopped(declaration::supply::LunghezzaRecord)
            << errato + "Manca il record Z finale: il file è incompleto.\r\n";
        // recordZ(2, 3, 1) claims 3 D records where the file holds 2, Alfa's and Rossi's.
        QTest::newRow("record Z counting other records")
            << recordA() + alfa + rossi + recordZ(2, 3, 1)
            << errato +
                   "Il record Z conta 2 record B, 3 D e 1 I; il file ne contiene 2, 2 e 1.\r\n";
        // ABC written at byte 16 of Z replaces its counts.
        QTest::newRow("record Z without its counts")
            << recordA() + alfa + rossi + conBytes(recordZ(), 16, "ABC")
            << errato + "Il record Z non riporta il numero dei record B, D e I.\r\n";
        // Records 1 A, 2 and 3 Alfa, 4 the second A.
        QTest::newRow("a second record A") << recordA() + alfa + recordA() + rossi + recordZ()
                                           << errato + "Un secondo record A (record num. 4).\r\n";
        QTest::newRow("a second record A of another year")
            << recordA() + alfa + recordA("77016") + rossi + recordZ()
            << errato + "Un secondo record A (record num. 4).\r\n";
        QTest::newRow("record Z in the middle")
            << recordA() + alfa + recordZ(1, 1, 0) + rossi + recordZ()
            << errato + "Un record dopo il record Z (record num. 5).\r\n";
        // 100 blanks after Z: A is 1, Alfa 2 and 3, Rossi 4 to 6, Z 7, so the padding is record 8.
        QTest::newRow("a file padded after record Z")
            << recordA() + alfa + rossi + recordZ(2, 2, 1) + QByteArray(100, ' ')
            << errato + "Un record dopo il record Z (record num. 8).\r\n";
        // Alfa's D is cut to 253 bytes and closed with CR LF, so the records after it no longer
        // start on 1900-byte boundaries and Z is never found where a record begins.
        QTest::newRow("a record cut short: the records after it are out of step")
            << recordA() + alfa.left(declaration::supply::LunghezzaRecord + 253) + "\r\n" + rossi +
                   recordZ()
            << errato + "Manca il record Z finale: il file è incompleto.\r\n";
        // A record A built from another argument heads the file; this row expects its own message
        // rather than the refusal text.
        QTest::newRow("a wrong record A at the head")
            << recordA("77016") + alfa + rossi + recordZ() << "Anno fornitura 770 errato";
    }
    void fileNonIntero()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(QString, inizio);
        // Alfa's old declaration, with its SX module, must survive every variant.
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA VECCHIA");
        testing::inserisciModulo("770SX", 1, 1, {{"SX004006", 10.0}});
        const QStringList prima = archivio();
        EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("intero.txt"), contenuto, &esito,
                                                  CelleVuote::ComeRipristino);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).startsWith(inizio), qPrintable(messaggi.at(0)));
        // Either the whole-file refusal or the stop at record A is expected.
        QVERIFY(esito.rifiutato || esito.fermatoAlRecordA);
        QCOMPARE(esito.ditteImportate, 0);
        QVERIFY(esito.righePrima.isEmpty());
        QCOMPARE(archivio(), prima);
    }

    // A firm whose records and cells cannot all be stored as the file holds them is refused
    // whole: its old declaration stays as it was, the summary names the record and the field
    // and counts the firm as refused; the next firm is imported.
    void dittaRifiutataIntera_data()
    {
        QTest::addColumn<QList<QByteArray>>("ditta");
        QTest::addColumn<QString>("motivo");
        const QByteArray b = recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA"}});
        const auto st = [](const QString &progr, const Campi &slot) {
            return recordD(CfAlfa, progr, slot);
        };
        const auto pagamento = [&](const Campi &altre) {
            return st("00000001", Campi{{"ST002001", "012016"}, {"ST002002", "5"}} + altre);
        };
        // Module numbers must lie in 1 to 32767: 00099999 and 00032768 fall outside, and 0000001X
        // is no number. The error points at byte 18, where the number starts.
        QTest::newRow("module number 00099999")
            << QList<QByteArray>{b, st("00099999", {{"SX004006", "1,5"}})}
            << "1 con numero modulo \"00099999\" non valido (da 1 a 32767), al byte 18 (record "
               "num. 3)";
        QTest::newRow("module number 00032768")
            << QList<QByteArray>{b, st("00032768", {{"SX004006", "1,5"}})}
            << "1 con numero modulo \"00032768\" non valido (da 1 a 32767), al byte 18 (record "
               "num. 3)";
        QTest::newRow("module number with a letter")
            << QList<QByteArray>{b, st("0000001X", {{"SX004006", "1,5"}})}
            << "1 con numero modulo \"0000001X\" non valido (da 1 a 32767), al byte 18 (record "
               "num. 3)";
        // 00000000 is read as module 1, so the next record's real module 1 is a repetition.
        QTest::newRow("module 0, read as 1, beside a real 1")
            << QList<QByteArray>{b, st("00000000", {{"ST002001", "012016"}}),
                                 st("00000001", {{"ST003001", "022016"}})}
            << "1 con il modulo 1 ripetuto, al byte 18 (record num. 4)";
        // Module 1 met again after module 2 counts as repeated.
        QTest::newRow("a module met again after another")
            << QList<QByteArray>{b, st("00000001", {{"SV002001", "012016"}}),
                                 st("00000002", {{"SX004006", "1,5"}}),
                                 st("00000001", {{"SV003001", "022016"}})}
            << "1 con il modulo 1 ripetuto, al byte 18 (record num. 5)";
        QTest::newRow("a repeated SY record")
            << QList<QByteArray>{b, recordD(CfAlfa, "00000001", {{"SY016001", "X"}}, 'I'),
                                 recordD(CfAlfa, "00000001", {{"SY016001", "X"}}, 'I')}
            << "1 con il modulo 1 ripetuto, al byte 18 (record num. 4)";
        QTest::newRow("a record of another firm among its own")
            << QList<QByteArray>{b, pagamento({}),
                                 recordD(CfRossi, "00000002", {{"SX004006", "1,5"}})}
            << "1 con il codice fiscale di un'altra ditta (fuori sequenza), al byte 2 (record num. "
               "4)";
        // A NUL at byte 5 falls inside the D record's fiscal code, which then differs from Alfa's.
        QTest::newRow("NUL in the record's code")
            << QList<QByteArray>{b, conByte(pagamento({}), 5, '\0')}
            << "1 con il codice fiscale di un'altra ditta (fuori sequenza), al byte 2 (record num. "
               "3)";
        // The empty slot 3 comes before a filled slot 4; slot 3 starts at byte 90 + 2 × 24 = 138.
        QTest::newRow("a blank slot before others")
            << QList<QByteArray>{b, pagamento({{"", ""}, {"ST003001", "022016"}})}
            << "1 con uno spazio vuoto al posto della casella 3 del record, al byte 138 (record "
               "num. 3)";
        // The code goes at byte 90 + 74 × 24 = 1866, the 75th slot, with slots 3 to 74 blank; the
        // error names the first blank one, slot 3.
        QTest::newRow("a slot at the record's end, after blank ones")
            << QList<QByteArray>{b, conBytes(pagamento({}), 90 + 74 * 24, "ST003001")}
            << "1 con uno spazio vuoto al posto della casella 3 del record, al byte 138 (record "
               "num. 3)";
        QTest::newRow("a value without its code")
            << QList<QByteArray>{b, pagamento({{"", "7"}})}
            << "1 con uno spazio vuoto al posto della casella 3 del record, al byte 138 (record "
               "num. 3)";
        QTest::newRow("a slot of another prospetto")
            << QList<QByteArray>{b, pagamento({{"SX004006", "6"}, {"ST003001", "022016"}})}
            << "1 con casella SX004006 di un altro prospetto, al byte 138 (record num. 3)";
        QTest::newRow("a cell of ST Regioni among ST Erario")
            << QList<QByteArray>{b, pagamento({{"ST014001", "022016"}})}
            << "1 con casella ST014001 inesistente, al byte 138 (record num. 3)";
        // The first slot's code sits at byte 90, so the error points there.
        QTest::newRow("a code of no cell")
            << QList<QByteArray>{b, st("00000001", {{"SX999999", "1"}})}
            << "1 con casella SX999999 inesistente, al byte 90 (record num. 3)";
        QTest::newRow("a code that is no cell code")
            << QList<QByteArray>{b, st("00000001", {{"SX0]=1;-", "1"}})}
            << "1 con casella SX0]=1;- inesistente, al byte 90 (record num. 3)";
        QTest::newRow("a repeated cell")
            << QList<QByteArray>{b, pagamento({{"ST002002", "6"}})}
            << "1 con casella ST002002 ripetuta, al byte 138 (record num. 3)";
        QTest::newRow("a cell repeated in the module's next record")
            << QList<QByteArray>{b, pagamento({}), st("00000001", {{"ST002002", "6"}})}
            << "1 con casella ST002002 ripetuta, al byte 90 (record num. 4)";
        // Value errors point at slot 3's value, byte 138 + 8 = 146.
        QTest::newRow("a payment date that does not exist")
            << QList<QByteArray>{b, pagamento({{"ST002014", "31022017"}})}
            << "1 con casella ST002014: data \"31022017\" inesistente, al byte 146 (record num. 3)";
        QTest::newRow("a period of month 13")
            << QList<QByteArray>{b, pagamento({{"ST003001", "132016"}})}
            << "1 con casella ST003001: periodo \"132016\" non valido, al byte 146 (record num. 3)";
        QTest::newRow("a negative amount")
            << QList<QByteArray>{b, pagamento({{"ST002006", "-1808,95"}})}
            << "1 con casella ST002006: importo negativo \"-1808,95\", al byte 146 (record num. 3)";
        QTest::newRow("an amount of three decimals")
            << QList<QByteArray>{b, pagamento({{"ST002006", "200,456"}})}
            << "1 con casella ST002006: importo \"200,456\" con più di due decimali, al byte 146 "
               "(record num. 3)";
        // Sixteen digits exceed the 15 the supply can carry.
        QTest::newRow("an amount of sixteen digits")
            << QList<QByteArray>{b, st("00000001", {{"SX004007", "9999999999999999"}})}
            << "1 con casella SX004007: l'importo \"9999999999999999\" supera quanto la "
               "fornitura telematica può riportare (al più 15 cifre, di cui al più due decimali, "
               "in 16 caratteri con la virgola e il segno meno), al byte 98 (record num. 3)";
        QTest::newRow("a cell that the supply never files")
            << QList<QByteArray>{b, pagamento({{"ST002003", "1,00"}})}
            << "1 con casella ST002003 che la fornitura non riporta nel prospetto ST Erario, al "
               "byte 138 "
               "(record num. 3)";
        QTest::newRow("an SX cell that the supply never files")
            << QList<QByteArray>{b, st("00000001", {{"SX037005", "1"}})}
            << "1 con casella SX037005 che la fornitura non riporta nel prospetto SX, al byte 90 "
               "(record "
               "num. 3)";
        QTest::newRow("an amount that is no number")
            << QList<QByteArray>{b, st("00000001", {{"SX004007", "1,2,3"}})}
            << "1 con casella SX004007: importo \"1,2,3\" con più di una virgola, al byte 98 "
               "(record num. 3)";
        QTest::newRow("letters in an amount")
            << QList<QByteArray>{b, st("00000001", {{"SX032001", "ABC"}})}
            << "1 con casella SX032001: \"ABC\" non è un importo (cifre, punti delle migliaia, "
               "una virgola), al byte 98 (record num. 3)";
        QTest::newRow("a mark of sixteen letters")
            << QList<QByteArray>{b, pagamento({{"ST002009", "ABCDEFGHIJKLMNOP"}})}
            << "1 con casella ST002009: casella barrata \"ABCDEFGHIJKLMNOP\" non valida (X o "
               "nulla), al byte 146 (record num. 3)";
        QTest::newRow("MASCHIO as a sex")
            << QList<QByteArray>{b, recordD(CfAlfa, "00000001", {{"SY016003", "MASCHIO"}}, 'I')}
            << "1 con casella SY016003: \"MASCHIO\" non valido (M o F), al byte 98 (record "
               "num. 3)";
        QTest::newRow("a state code of five digits")
            << QList<QByteArray>{b, recordD(CfAlfa, "00000001", {{"SY016008", "99999"}}, 'I')}
            << "1 con casella SY016008: \"99999\" non è un numero da 0 a 999, al byte 98 (record "
               "num. 3)";
        // Region codes run from 0 to 21, so both 999999 and 25 fall outside; slot 2's value is at
        // byte 122.
        QTest::newRow("a region code of six digits")
            << QList<QByteArray>{b,
                                 st("00000001", {{"ST014001", "012016"}, {"ST014013", "999999"}})}
            << "1 con casella ST014013: \"999999\" non è un numero da 0 a 21, al byte "
               "122 "
               "(record num. 3)";
        QTest::newRow("a region code the supply cannot carry")
            << QList<QByteArray>{b, st("00000001", {{"ST014001", "012016"}, {"ST014013", "25"}})}
            << "1 con casella ST014013: \"25\" non è un numero da 0 a 21, al byte 122 "
               "(record "
               "num. 3)";
        QTest::newRow("a header code of three digits")
            << QList<QByteArray>{b, st("00000001", {{"ST001002", "123"}, {"ST002001", "012016"}})}
            << "1 con casella ST001002: \"123\" non è un numero da 0 a 99, al byte 98 "
               "(record "
               "num. 3)";
        // An A written at byte 90 of record B lands in Conferma.
        QTest::newRow("a mark that is no number")
            << QList<QByteArray>{conBytes(b, 90, "A"), pagamento({})}
            << "1 con il campo Conferma: \"A\" non è un numero, al byte 90 (record num. 2)";
        QTest::newRow("a commitment date that does not exist")
            << QList<QByteArray>{conBytes(b, 1737, "31022017"), pagamento({})}
            << "1 con campo dataimpegno: data \"31022017\" inesistente, al byte 1737 (record "
               "num. 2)";
        // Records that the import does not read are part of the firm they stand in.
        QTest::newRow("a D record in lower case")
            << QList<QByteArray>{b, pagamento({}),
                                 conByte(st("00000002", {{"SX004006", "1,5"}}), 1, 'd')}
            << "1 di tipo \"d\" sconosciuto, al byte 1 (record num. 4)";
        QTest::newRow("an I record in lower case")
            << QList<QByteArray>{b, pagamento({}),
                                 conByte(recordD(CfAlfa, "00000002", {{"SY016001", "X"}}, 'I'), 1,
                                         'i')}
            << "1 di tipo \"i\" sconosciuto, al byte 1 (record num. 4)";
        QTest::newRow("an E record in place of a D record")
            << QList<QByteArray>{b, conByte(pagamento({}), 1, 'E')}
            << "1 di tipo \"E\" sconosciuto, al byte 1 (record num. 3)";
        QTest::newRow("a letter code after the last slot")
            << QList<QByteArray>{b, pagamento({{"ZZ", ""}})}
            << "1 con \"ZZ\" al posto del codice di una casella, al byte 138 (record num. 3)";
        // An amount paid needs its payment date, as the editor's data check says.
        QTest::newRow("a payment date of blanks beside an amount paid")
            << QList<QByteArray>{b, pagamento({{"ST002007", "1887,92"}, {"ST002014", ""}})}
            << "1 con casella ST002007 senza data di versamento (casella ST002014), al byte 146: "
               "Trovato "
               "un importo versato senza data di versamento nel rigo ST2! (record num. 3)";
        QTest::newRow("a payment date of zeros beside an amount paid")
            << QList<QByteArray>{b, pagamento({{"ST002007", "1887,92"}, {"ST002014", "00000000"}})}
            << "1 con casella ST002007 senza data di versamento (casella ST002014), al byte 146: "
               "Trovato "
               "un importo versato senza data di versamento nel rigo ST2! (record num. 3)";
        QTest::newRow("an amount paid in the module's second record, without a date")
            << QList<QByteArray>{b, pagamento({}), st("00000001", {{"ST002007", "5"}})}
            << "1 con casella ST002007 senza data di versamento (casella ST002014), al byte 98: "
               "Trovato un "
               "importo versato senza data di versamento nel rigo ST2! (record num. 4)";
        QTest::newRow("a line without its period")
            << QList<QByteArray>{b, pagamento({{"ST003002", "5"}})}
            << "1 con il rigo ST3 senza periodo di riferimento (casella ST003001), al byte 146: "
               "Manca il "
               "periodo di riferimento nel rigo ST3! (record num. 3)";
        // The editor's rules of the period and of the payment date, on every prospetto.
        const QString fuori = "fuori dal periodo di riferimento (01/01/2016 - 31/12/2016)";
        // Periods must fall in 2016, the reference year here; payment dates before 1 January 2016
        // are refused.
        QTest::newRow("ST Erario: a period of 2017")
            << QList<QByteArray>{b, pagamento({{"ST003001", "012017"}})}
            << "1 con casella ST003001: periodo \"012017\" fuori dal periodo di riferimento "
               "(01/01/2016 - "
               "31/12/2016), al byte 146 (record num. 3)";
        QTest::newRow("ST Erario: a period of 2015")
            << QList<QByteArray>{b, pagamento({{"ST003001", "122015"}})}
            << "1 con casella ST003001: periodo \"122015\" fuori dal periodo di riferimento "
               "(01/01/2016 - "
               "31/12/2016), al byte 146 (record num. 3)";
        QTest::newRow("ST Erario: a payment date of 2015")
            << QList<QByteArray>{b, pagamento({{"ST002014", "31122015"}})}
            << "1 con casella ST002014: data di versamento \"31122015\" anteriore al 01/01/2016, "
               "al byte "
               "146 (record num. 3)";
        QTest::newRow("ST Regioni: a period of 2017")
            << QList<QByteArray>{b, st("00000001", {{"ST014001", "012017"}})}
            << "1 con casella ST014001: periodo \"012017\" fuori dal periodo di riferimento "
               "(01/01/2016 - "
               "31/12/2016), al byte 98 (record num. 3)";
        QTest::newRow("ST Regioni: a payment date of 2015")
            << QList<QByteArray>{b,
                                 st("00000001", {{"ST014001", "112016"}, {"ST014014", "16012015"}})}
            << "1 con casella ST014014: data di versamento \"16012015\" anteriore al 01/01/2016, "
               "al byte "
               "122 (record num. 3)";
        QTest::newRow("SV: a period of 2015")
            << QList<QByteArray>{b, st("00000001", {{"SV002001", "122015"}})}
            << "1 con casella SV002001: periodo \"122015\" fuori dal periodo di riferimento "
               "(01/01/2016 - "
               "31/12/2016), al byte 98 (record num. 3)";
        QTest::newRow("SV: an amount paid without its date")
            << QList<QByteArray>{b, st("00000001", {{"SV002001", "112016"}, {"SV002007", "3,5"}})}
            << "1 con casella SV002007 senza data di versamento (casella SV002014), al byte 122: "
               "Trovato "
               "un importo versato senza data di versamento nel rigo SV2! (record num. 3)";
        QTest::newRow("SY: a sex the editor cannot store")
            << QList<QByteArray>{b, recordD(CfAlfa, "00000001", {{"SY016003", "X"}}, 'I')}
            << "1 con casella SY016003: \"X\" non valido (M o F), al byte 98 (record num. 3)";
    }
    // A value that its page refuses refuses the firm whole, naming the record, the box and the
    // value; the declaration it would replace stays as it was.
    void valoriCheLaPaginaRifiuta_data()
    {
        QTest::addColumn<QList<QByteArray>>("ditta");
        QTest::addColumn<QStringList>("parti"); // of the firm's line in the summary
        const QByteArray persona = recordB(CfAlfa, {{"Cognome", "ALFA"}, {"Nome", "ANNA"}});
        const QByteArray societa = recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA"}});
        const auto b = [](const QByteArray &base, const Campi &campi) {
            return QList<QByteArray>{conCampi(base, campi)};
        };
        const auto d = [&](const Campi &slot, char tipo = 'D') {
            return QList<QByteArray>{societa, recordD(CfAlfa, "00000001", slot, tipo)};
        };
        // Both marks set together refuse the firm, and both are named in its line.
        QTest::newRow("correttiva and integrativa")
            << b(societa, {{"DichiarCorrett", "1"}, {"DichiarIntegr", "1"}})
            << QStringList{"DichiarCorrett", "DichiarIntegr", "(record num. 2)"};
        QTest::newRow("lavoro dipendente and autonomo")
            << b(societa, {{"CertifLavDip", "1"}, {"CertifLavAut", "1"}})
            << QStringList{"CertifLavDip", "CertifLavAut", "(record num. 2)"};
        QTest::newRow("declarant's sex X")
            << b(persona, {{"Sesso", "X"}}) << QStringList{"Sesso", "\"X\"", "(record num. 2)"};
        QTest::newRow("representative's sex Q")
            << b(societa, {{"rapLegaSesso", "Q"}})
            << QStringList{"rapLegaSesso", "\"Q\"", "(record num. 2)"};
        QTest::newRow("commitment 5")
            << b(societa, {{"impegnotrasm", "5"}}) << QStringList{"impegnotrasm", "\"5\""};
        QTest::newRow("born in 1700")
            << b(persona, {{"DataNasc", "01011700"}}) << QStringList{"DataNasc", "\"01011700\""};
        QTest::newRow("correttiva mark 2")
            << b(societa, {{"DichiarCorrett", "2"}}) << QStringList{"DichiarCorrett", "\"2\""};
        QTest::newRow("prospetto box 2") << b(societa, {{"CasellaProspettoST", "2"}})
                                         << QStringList{"CasellaProspettoST", "\"2\""};
        QTest::newRow("TipoSostituto 5")
            << b(societa, {{"TipoSostituto", "5"}}) << QStringList{"TipoSostituto", "\"5\""};
        QTest::newRow("EventiEccez 12")
            << b(societa, {{"EventiEccez", "12"}}) << QStringList{"EventiEccez", "\"12\""};
        // A text of 29 characters for a box of 16; the summary quotes it whole.
        QTest::newRow("a municipality of 29 characters where the box holds 16")
            << b(societa, {{"rapLegaComEstero", "SAN GIOVANNI IN PERSICETO BOL"}})
            << QStringList{"rapLegaComEstero", "SAN GIOVANNI IN PERSICETO BOL"};
        QTest::newRow("Ravv. mark 7")
            << d({{"ST002001", "012016"}, {"ST002002", "5"}, {"ST002009", "7"}})
            << QStringList{"ST002009", "\"7\"", "(record num. 3)"};
        QTest::newRow("SY code 0") << d({{"SY002002", "5"}, {"SY002003", "0"}}, 'I')
                                   << QStringList{"SY002003", "\"0\"", "(record num. 3)"};
    }
    void valoriCheLaPaginaRifiuta()
    {
        QFETCH(QList<QByteArray>, ditta);
        QFETCH(QStringList, parti);
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA VECCHIA");
        QByteArray contenuto = recordA();
        for (const QByteArray &r : ditta)
            contenuto += r;
        contenuto += recordB(CfRossi, {{"Cognome", "ROSSI"}}) + recordZ();
        EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("ditta.txt"), contenuto, &esito);
        QCOMPARE(messaggi.size(), 1);
        // The first summary line that starts with a count and " con " gives the refused firm's
        // reason; if no line matches, value(0) gives empty text and the checks fail.
        const QString riga =
            messaggi.at(0).split("\r\n").filter(QRegularExpression("^\\d+ con ")).value(0);
        for (const QString &parte : parti)
            QVERIFY2(riga.contains(parte), qPrintable(messaggi.at(0)));
        QCOMPARE(esito.ditteRifiutate, 1);
        QCOMPARE(esito.ditteImportate, 1);
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1").toString(),
                 "ALFA VECCHIA");
        QCOMPARE(chiavi(CfRossi), QList<qint32>{2});
    }

    // What the pages keep in capitals, or without blanks, is stored so, whatever the file holds.
    void valoriComeLiTieneLaPagina()
    {
        // Lower-case texts are written by conCampi straight into the record B fields.
        const QByteArray persona = conCampi(recordB(CfRossi), {{"Cognome", "rossi"},
                                                               {"Nome", "mario"},
                                                               {"ComuneNasc", "torino"},
                                                               {"ProvNasc", "to"},
                                                               {"Telefono", "011 abc"}});
        const QByteArray societa =
            conCampi(recordB(CfAlfa), {{"Denominazione", "alfa srl"}, {"rapLegaCogn", "bianchi"}});
        // Rossi's ST note and code and the SY texts are lower case too, and Alfa's company B
        // follows them.
        QStringList messaggi =
            importa(*inProva, {recordA(), persona,
                               recordD(CfRossi, "00000001",
                                       {{"ST002001", "012016"},
                                        {"ST002002", "5"},
                                        {"ST002010", "nota"},
                                        {"ST002011", "104e"}}),
                               recordD(CfRossi, "00000002",
                                       {{"SY016001", "lopez"},
                                        {"SY016006", QStringLiteral("new york città")},
                                        {"SY016009", "a"}},
                                       'I'),
                               societa, recordZ()});
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        const auto testa = [](const QString &cf, const QString &colonna) {
            return valore("SELECT [" + colonna + "] FROM [770Testa] WHERE [CodFiscDichiarante] = ?",
                          {cf})
                .toString();
        };
        QCOMPARE(testa(CfRossi, "Cognome"), "ROSSI");
        QCOMPARE(testa(CfRossi, "Nome"), "MARIO");
        QCOMPARE(testa(CfRossi, "ComuneNasc"), "TORINO");
        QCOMPARE(testa(CfRossi, "ProvNasc"), "TO");
        QCOMPARE(testa(CfRossi, "Telefono"), "011 ABC");
        QCOMPARE(testa(CfAlfa, "Denominazione"), "ALFA SRL");
        QCOMPARE(testa(CfAlfa, "rapLegaCogn"), "BIANCHI");
        QCOMPARE(valore("SELECT [ST002010] || '|' || [ST002011] FROM [770STerario]").toString(),
                 "NOTA|104E");
        QCOMPARE(valore("SELECT [SY016001] || '|' || [SY016006] || '|' || [SY016009] FROM "
                        "[770SY]")
                     .toString(),
                 QStringLiteral("LOPEZ|NEW YORK CITTÀ|A"));
    }

    void dittaRifiutataIntera()
    {
        QFETCH(QList<QByteArray>, ditta);
        QFETCH(QString, motivo);
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA VECCHIA");
        testing::inserisciModulo("770SX", 1, 1, {{"SX004006", 10.0}});
        QByteArray contenuto = recordA();
        for (const QByteArray &r : ditta)
            contenuto += r;
        contenuto += recordB(CfRossi, {{"Cognome", "ROSSI"}}) +
                     recordD(CfRossi, "00000001", {{"SX004006", "5,5"}}) + recordZ();
        EsitoImportazione esito;
        const QStringList messaggi = importaBytes(m_folder->file("ditta.txt"), contenuto, &esito);
        QCOMPARE(messaggi.size(), 1);
        // Every record of the firm is counted as not imported, as the tool counts them.
        const QString conti =
            ditta.size() == 1
                ? QString("Attenzione! 1 record non è stato importato:")
                : QString("Attenzione! %1 record non sono stati importati:").arg(ditta.size());
        QVERIFY2(messaggi.at(0).startsWith(conti), qPrintable(messaggi.at(0)));
        QCOMPARE(esito.recordScartati, ditta.size());
        QVERIFY2(messaggi.at(0).contains("\r\n" + motivo + "\r\n"), qPrintable(messaggi.at(0)));
        QVERIFY2(messaggi.at(0).contains("\r\nDitte non importate (1): 01234567890"),
                 qPrintable(messaggi.at(0)));
        QCOMPARE(esito.ditteRifiutate, 1);
        QCOMPARE(esito.ditteImportate, 1);
        QCOMPARE(chiavi(CfAlfa), QList<qint32>{1});
        QCOMPARE(valore("SELECT [Denominazione] FROM [770Testa] WHERE [Key770] = 1").toString(),
                 "ALFA VECCHIA");
        // group_concat of Alfa's SX gives 10.0 alone: nothing of the refused copy reached the old
        // declaration.
        QCOMPARE(
            valore("SELECT group_concat([SX004006]) FROM [770SX] WHERE [Key770] = 1").toString(),
            "10.0");
        // The refused copy left no rows under key 1 in any other module table.
        for (const char *tabella : {"770STerario", "770STregioni", "770SVcomuni", "770SY"})
            QCOMPARE(righe(tabella, 1), 0);
        QCOMPARE(chiavi(CfRossi), QList<qint32>{2});
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = 2").toDouble(), 5.5);
    }

    // A firm that the file holds more than once (the same, with another amount, its code in lower
    // case or right-aligned) is named in the summary with what was done with each copy; of a file
    // refused whole (here without its record Z) nothing was kept: the copies are named by their
    // records alone, and every firm and record read counts as not imported.
    void dittaRipetuta_data()
    {
        QTest::addColumn<bool>("conZ");
        QTest::addColumn<QString>("copie");
        // In the kept file, Alfa's first copy replaces the archive's declaration and the second is
        // added as sending 1; Rossi's second copy is not imported.
        QTest::newRow("a file kept")
            << true
            << "\r\nDitte presenti più volte nel file:\r\n"
               "01234567890 (2 volte: record num. 2 importato come invio 0, al posto di quello in "
               "archivio; record num. 5 importato come invio 1, aggiunto all'archivio)\r\n"
               "RSSMRA80A01H501U (2 volte: record num. 4 importato come invio 0, aggiunto "
               "all'archivio; record num. 7 non importato)";
        QTest::newRow("a file refused whole")
            << false
            << "\r\nDitte presenti più volte nel file:\r\n"
               "01234567890 (2 volte: record num. 2; record num. 5)\r\n"
               "RSSMRA80A01H501U (2 volte: record num. 4; record num. 7)";
    }
    void dittaRipetuta()
    {
        QFETCH(bool, conZ);
        QFETCH(QString, copie);
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA VECCHIA");
        const QByteArray alfa = recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}});
        EsitoImportazione esito;
        // Record 5 is Alfa's B with 5 blanks and then its 11-digit code from byte 2, 16
        // characters, right-aligned. Record 7 is Rossi's in lower case, with 31022017, a date that
        // does not exist, at byte 1737.
        const QStringList messaggi = importaBytes(
            m_folder->file("ripetuta.txt"),
            recordA() + alfa + recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}}) +
                recordB(CfRossi, {{"Cognome", "ROSSI"}}) +
                conBytes(alfa, 2, QByteArray("     ") + CfAlfa.toLatin1()) +
                recordD(CfAlfa, "00000002", {{"SX004006", "2,5"}}) +
                conBytes(recordB(CfRossi.toLower(), {{"Cognome", "ROSSI"}}), 1737, "31022017") +
                (conZ ? recordZ() : QByteArray()),
            &esito);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).contains(copie), qPrintable(messaggi.at(0)));
        QCOMPARE(esito.ditteRipetute, 2);
        // With Z the file has 8 records, without it 7.
        QCOMPARE(esito.recordLetti, conZ ? 8 : 7);
        if (conZ) {
            QCOMPARE(esito.ditteImportate, 3);
            QCOMPARE(invii(CfAlfa), (QList<int>{0, 1}));
        } else {
            // Without Z nothing is kept: all four firm copies are refused, and all 7 records read
            // are discarded, record A among them.
            QCOMPARE(esito.ditteImportate, 0);
            QCOMPARE(esito.ditteRifiutate, 4);
            QCOMPARE(esito.recordScartati, 7);
            QCOMPARE(invii(CfAlfa), (QList<int>{0}));
        }
    }

    // The tidy of a tool's import keeps the file's choice of refund or compensation, and SX1
    // column 3 as the file holds it; asked, the default answer sends the credit to compensation.
    // Either way it says how many declarations the SX computation changed.
    void sceltaSXDelFile_data()
    {
        QTest::addColumn<int>("scelta");
        QTest::addColumn<double>("compensazione");
        QTest::addColumn<double>("rimborso");
        QTest::addColumn<int>("cambiate");
        QTest::newRow("kept as the file holds it")
            << int(SceltaSX::ComeNelFile) << 0.0 << 100.0 << 0;
        QTest::newRow("asked, default answers") << int(SceltaSX::Chiedi) << 100.0 << 0.0 << 1;
    }
    void sceltaSXDelFile()
    {
        QFETCH(int, scelta);
        QFETCH(double, compensazione);
        QFETCH(double, rimborso);
        QFETCH(int, cambiate);
        EsitoImportazione esito;
        // Alfa files its 100 as a refund in SX004007; Rossi files 50 as compensation in SX004006.
        const QStringList messaggi = importaBytes(
            m_folder->file("sx.txt"),
            recordA() + recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) +
                recordD(CfAlfa, "00000001",
                        {{"SX001001", "100"}, {"SX004003", "100"}, {"SX004007", "100"}}) +
                recordB(CfRossi, {{"Cognome", "ROSSI"}}) +
                recordD(CfRossi, "00000001",
                        {{"SX001001", "50"},
                         {"SX004003", "50"},
                         {"SX004006", "50"},
                         {"SX032002", "50"}}) +
                recordZ(),
            &esito, CelleVuote::ComeRipristino);
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        QStringList domande;
        // The return value is how many declarations the SX computation changed; every question is
        // answered vbNo.
        const qint32 cambiateDalCalcolo = declaration::supply::riordinaDopoImportazione(
            *inProva, declaration::Domande{[&](const platform::Domanda &d) {
                domande << d.testo;
                return platform::Risposta{platform::vbNo, false};
            }},
            esito, SceltaSX(scelta));
        // Questions come only in Chiedi mode.
        QCOMPARE(domande.isEmpty(), scelta == int(SceltaSX::ComeNelFile));
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = 1").toDouble(),
                 compensazione);
        QCOMPARE(valore("SELECT [SX004007] FROM [770SX] WHERE [Key770] = 1").toDouble(), rimborso);
        // Rossi's compensation of 50 stays in both modes.
        QCOMPARE(valore("SELECT [SX004006] FROM [770SX] WHERE [Key770] = 2").toDouble(), 50.0);
        QCOMPARE(int(cambiateDalCalcolo), cambiate);
    }

    // A file whose first record is no record A is refused at its first record, whatever its
    // size: the rest is not read.
    void primoRecordNonA_data()
    {
        QTest::addColumn<QByteArray>("inizio");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("zero bytes")
            << QByteArray(declaration::supply::LunghezzaRecord, '\0') << "di tipo 0x00, al byte 1";
        QTest::newRow("a record B") << recordB(CfAlfa) << "di tipo \"B\", al byte 1";
        QTest::newRow("a record A without CR LF")
            << conBytes(recordA(), declaration::supply::LunghezzaRecord - 1, "  ")
            << "senza CR LF finale, ai byte 1899 e 1900";
    }
    void primoRecordNonA()
    {
        QFETCH(QByteArray, inizio);
        QFETCH(QString, motivo);
        const QString path = m_folder->file("grande.txt");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(inizio), inizio.size());
            // A large file that holds nothing past its first record takes no room on disk.
            QVERIFY(file.resize(qint64(declaration::supply::LunghezzaRecord) * 1000000));
        }
        QStringList messaggi;
        qint64 passi = 0;
        // Each progress call is counted.
        const EsitoImportazione esito = importaFile(
            *inProva, path, [&](const AvvisoImportazione &a) { messaggi << a.testo; },
            [&](qint32) { ++passi; });
        QVERIFY(esito.rifiutato);
        QCOMPARE(messaggi.size(), 1);
        QVERIFY2(messaggi.at(0).startsWith("File telematico errato!!\r\nNessun record A valido: il "
                                           "file non è una fornitura telematica (record num. 1: " +
                                           motivo + ")."),
                 qPrintable(messaggi.at(0)));
        // Told before the second record: the progress of the first, and the closing one.
        QCOMPARE(passi, 2);
    }

    // The corrective and supplementary marks are read as the writer files them: X is 1. Any other
    // mark but 0 is one that the front page refuses (see valoriCheLaPaginaRifiuta).
    void marcheDellInvio_data()
    {
        QTest::addColumn<QString>("marca");
        QTest::addColumn<int>("memorizzata");
        QTest::newRow("X") << "X" << 1;
        QTest::newRow("1") << "1" << 1;
    }
    void marcheDellInvio()
    {
        QFETCH(QString, marca);
        QFETCH(int, memorizzata);
        // Sending 0 is ordinary, sending 1 corrective with DichiarCorrett 1.
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA ORDINARIA");
        testing::inserisciDichiarazione(2, 1, CfAlfa, "S", "ALFA CORRETTIVA");
        testing::impostaTesta(2, "DichiarCorrett", 1);
        // The mark goes at byte 92 of the new B; the check below shows it read into
        // DichiarCorrett.
        const QByteArray b =
            conBytes(recordB(CfAlfa, {{"Denominazione", "ALFA NUOVA"}}), 92, marca.toLatin1());
        EsitoImportazione esito;
        const QStringList messaggi =
            importaBytes(m_folder->file("marche.txt"), recordA() + b + recordZ(), &esito);
        QVERIFY2(messaggi.isEmpty(), qPrintable(messaggi.join('|')));
        // The new B replaced the corrective, sending 1, and the ordinary stayed.
        QCOMPARE(valore("SELECT group_concat([Denominazione] || ':' || [NumInvio], ' ') FROM "
                        "(SELECT * FROM [770Testa] ORDER BY [NumInvio])")
                     .toString(),
                 "ALFA ORDINARIA:0 ALFA NUOVA:1");
        QCOMPARE(valore("SELECT [DichiarCorrett] FROM [770Testa] WHERE [NumInvio] = 1").toInt(),
                 memorizzata);
    }

    // Every character of the code page, in a firm's name and in notes of its payment lines,
    // filed by the program's own writer, is read back as it was.
    void ogniCarattereDelloScrittore()
    {
        QString tutti;
        // Bytes 0x21 to 0xFF are decoded as Windows-1252. Those without a character are skipped,
        // as are DEL and the no-break space, which is added apart below.
        for (int b = 0x21; b <= 0xFF; ++b)
            if (const QString c = platform::cp1252::decode(QByteArray(1, char(b)));
                c.at(0) != QChar::ReplacementCharacter && b != 0x7F && b != 0xA0)
                tutti += c;
        // A letter that opens a UTF-8 pair, then a character that would close one.
        for (const QChar lettera : QStringLiteral("ÈÉÌÒÓÙÚ"))
            for (const QChar segno : QStringLiteral("’“”–—°«»"))
                tutti += QString(lettera) + segno + QChar(0xA0) + lettera;
        tutti += QStringLiteral("CAFFÈ–BAR S.R.L. É’ ");
        // As the pages keep names and notes: in capitals, each a character of the code page.
        tutti = declaration::regole::normalizza(
            declaration::regole::regolaFrontespizio("Denominazione"), tutti);
        // Characters that normalization produced and that have no Windows-1252 byte are dropped,
        // since the file could not carry them.
        tutti.removeIf([](QChar c) { return platform::cp1252::byteOf(c) < 0; });
        // Each piece once: a capital now stands for its small letter too.
        QString una;
        // Blanks and no-break spaces may repeat; every other character is kept at its first place
        // only.
        for (const QChar c : std::as_const(tutti))
            if (c == ' ' || c == QChar(0xA0) || !una.contains(c))
                una += c;
        tutti = una;
        // Pieces that neither begin nor end with a blank, which the fields do not keep.
        const auto pezzi = [&](int lunghezza) {
            QStringList out;
            // With lunghezza 60 the pieces are characters 0–59, 60–119 and so on; leading and
            // trailing blanks and no-break spaces are stripped, and empty pieces are dropped.
            for (qsizetype i = 0; i < tutti.size(); i += lunghezza) {
                QString p = tutti.mid(i, lunghezza);
                while (p.endsWith(' ') || p.endsWith(QChar(0xA0)))
                    p.chop(1);
                while (p.startsWith(' ') || p.startsWith(QChar(0xA0)))
                    p.remove(0, 1);
                if (!p.isEmpty())
                    out << p;
            }
            return out;
        };
        // Names are cut at 60 characters, notes at 16, the length of a slot's value.
        const QStringList nomi = pezzi(60);
        const QStringList note = pezzi(16);

        // A second folder serves as source: its database is replaced by a synthetic archive,
        // prepared as a supply and opened.
        auto origine = std::make_unique<testing::ProgramFolder>();
        QFile::remove(origine->databasePath());
        synthetic::generaArchivio(origine->databasePath(), 40, 11);
        testing::preparaFornitura(origine->databasePath());
        origine->open();
        inProva = &origine->archivio();
        // Each name goes to one company declaration in key order; QVERIFY fails if there are fewer
        // companies than names.
        core::db::Reader ditte = core::db::exec(
            core::connection(*inProva), "SELECT [Key770] FROM [770Testa] WHERE [Tipodit] = 'S' "
                                        "ORDER BY [Key770]");
        for (const QString &nome : nomi) {
            QVERIFY(ditte.next());
            testing::impostaTesta(ditte.value(0).toInt(), "Denominazione", nome);
        }
        core::db::Reader linee = core::db::exec(
            core::connection(*inProva), "SELECT rowid, [Key770] FROM [770STerario] WHERE "
                                        "trim(coalesce([ST002001], '')) <> '' ORDER BY rowid");
        for (const QString &nota : note) {
            QVERIFY(linee.next());
            core::db::exec(core::connection(*inProva),
                           "UPDATE [770STerario] SET [ST002010] = ? WHERE rowid = ?",
                           {nota, linee.value(0)});
        }
        // Every name and ST002010 note in the current archive, sorted, blank ones left out.
        const auto letti = [] {
            QStringList out;
            core::db::Reader q = core::db::exec(core::connection(*inProva),
                                                "SELECT [Denominazione] FROM [770Testa] UNION ALL "
                                                "SELECT [ST002010] FROM [770STerario]");
            while (q.next())
                if (!q.value(0).toString().trimmed().isEmpty())
                    out << q.value(0).toString();
            out.sort();
            return out;
        };
        // Before the file is written, every piece must already be stored in the source.
        for (const QString &pezzo : nomi + note)
            QVERIFY2(letti().contains(pezzo), qPrintable(pezzo));
        const QString file = origine->file("fornitura.text");
        testing::scriviFornituraCompleta(file);
        origine->close();

        // The import goes into a new empty folder, so every piece found there came from the file.
        testing::ProgramFolder vuoto;
        vuoto.open();
        inProva = &vuoto.archivio();
        QStringList messaggi;
        const EsitoImportazione esito =
            importaFile(*inProva, file, [&](const AvvisoImportazione &a) { messaggi << a.testo; });
        // The archive's later sendings of a firm go into the supply beside its first one, and
        // the summary names them; nothing else is said.
        QVERIFY2(messaggi.isEmpty() ||
                     (messaggi.size() == 1 &&
                      messaggi.at(0).startsWith("Attenzione! Ditte presenti più volte nel file:")),
                 qPrintable(messaggi.join('\n')));
        QCOMPARE(esito.ditteRifiutate, 0);
        const QStringList importati = letti();
        // Each piece exactly once: a count of 1 shows it was neither lost nor doubled.
        for (const QString &pezzo : nomi + note)
            QVERIFY2(importati.count(pezzo) == 1, qPrintable(pezzo));
    }

    // A kept import tells the archive's listeners once, after its commit, that the declaration
    // tables changed; a file that is not kept tells nothing.
    void importazioneAnnunciata_data()
    {
        QTest::addColumn<QByteArray>("contenuto");
        QTest::addColumn<bool>("tenuta");
        const QByteArray ditta = recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}}) +
                                 recordD(CfAlfa, "00000001", {{"SX004006", "1,5"}});
        QTest::newRow("kept") << recordA() + ditta + recordZ() << true;
        QTest::newRow("refused whole: no record Z") << recordA() + ditta << false;
        QTest::newRow("stopped at a wrong record A")
            << recordA("77016") + ditta + recordZ() << false;
    }
    void importazioneAnnunciata()
    {
        QFETCH(QByteArray, contenuto);
        QFETCH(bool, tenuta);
        // Ascolto records the archive's change announcements while it lives.
        const telematictest::Ascolto ascolto(*inProva);
        importaBytes(m_folder->file("annunciata.txt"), contenuto);
        QCOMPARE(chiavi(CfAlfa).size(), tenuta ? 1 : 0);
        QCOMPARE(ascolto.annunci.size(), size_t(tenuta ? 1 : 0));
        QVERIFY(ascolto.tuttiDopoIlCommit());
        if (tenuta)
            QCOMPARE(ascolto.annunci.front().tabelle, core::columns::declarationTables());
    }

    // A reader used on its own commits each firm by itself, and tells each once it is committed.
    void dittaDaSolaAnnunciata()
    {
        const telematictest::Ascolto ascolto(*inProva);
        // No callback is passed, so no message is collected.
        LettoreImportazione lettore(*inProva, {});
        QVERIFY(lettore.leggiRiga(recordA()));
        QVERIFY(lettore.leggiRiga(recordB(CfAlfa, {{"Denominazione", "ALFA SRL"}})));
        // Nothing is announced while Alfa is still being read.
        QVERIFY(ascolto.annunci.empty());
        QVERIFY(lettore.leggiRiga(recordB(CfRossi, {{"Cognome", "ROSSI"}})));
        // Rossi's B ends Alfa, whose commit gives the first announcement.
        QCOMPARE(ascolto.annunci.size(), size_t(1));
        QVERIFY(lettore.leggiRiga(recordZ(2, 0, 0)));
        lettore.finisci();
        // finisci commits Rossi, giving the second.
        QCOMPARE(ascolto.annunci.size(), size_t(2));
        QVERIFY(ascolto.tuttiDopoIlCommit());
        // The tables announced, sorted, equal the declaration tables, sorted.
        QCOMPARE(ascolto.tabelle(), [] {
            QStringList tabelle = core::columns::declarationTables();
            tabelle.sort();
            return tabelle;
        }());
    }

    // A file that cannot be opened says why with its classic number, and names the file.
    void fileNonLeggibile()
    {
        const QString manca = m_folder->file("manca.txt");
        const QString chiuso = m_folder->file("chiuso.txt");
        scrivi(chiuso, {recordA(), recordB(CfAlfa), recordZ()});
        // Empty permissions leave the file unreadable; it is opened as another user, and the
        // missing file as the test's own user.
        QVERIFY(QFile::setPermissions(chiuso, QFileDevice::Permissions()));
        const auto messaggio = [](const QString &percorso, bool comeAltri) {
            std::optional<testing::ComeAltroUtente> altroUtente;
            if (comeAltri)
                altroUtente.emplace();
            try {
                importaFile(*inProva, percorso, {});
            } catch (const std::exception &e) {
                return core::errors::testoErrore(e);
            }
            return QString();
        };
        // Numbers 53 and 70 head the expected texts, each with the file's path.
        QCOMPARE(messaggio(manca, false), "Errore nr. 53 Impossibile leggere il file " + manca +
                                              ": Impossibile trovare il file");
        QCOMPARE(messaggio(chiuso, true),
                 "Errore nr. 70 Impossibile leggere il file " + chiuso + ": Permesso negato");
        QCOMPARE(valore("SELECT count(*) FROM [770Testa]").toInt(), 0);
    }

    // numeroRecordImportazione turns a byte offset into a record number. 0 gives 0 and 5700 gives
    // 3; 1899 is no record boundary; 1900 × 2^31 would give 2^31, beyond qint32, so there is no
    // value.
    void numeroRecord()
    {
        QCOMPARE(declaration::supply::numeroRecordImportazione(0), std::optional<qint32>(0));
        QCOMPARE(declaration::supply::numeroRecordImportazione(1900 * 3), std::optional<qint32>(3));
        QCOMPARE(declaration::supply::numeroRecordImportazione(1899), std::nullopt);
        QCOMPARE(declaration::supply::numeroRecordImportazione(qint64(1900) * (qint64(1) << 31)),
                 std::nullopt);
    }

private:
    // Owned by the fixture; tests may replace m_folder, after which inProva must be repointed.
    std::unique_ptr<testing::ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;

    // The file of these bytes imported into a new empty archive; the messages' texts.
    QStringList importaInNuovo(const QByteArray &contenuto, EsitoImportazione &esito,
                               CelleVuote celle)
    {
        // The folder being replaced is destroyed here, so inProva is repointed before importaBytes
        // uses it.
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        inProva = &m_folder->archivio();
        return importaBytes(m_folder->file("import.txt"), contenuto, &esito, celle);
    }
};

TELVARO_TEST_GUILESS(TestImportazione)
#include "tst_importazione.moc"

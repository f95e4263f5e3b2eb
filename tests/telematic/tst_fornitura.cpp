/*
 * Tests the writer of the 770 telematic supply file end to end, against a small archive built
 * before every test. They check which records it emits and in what order, that every field and
 * slot reads back as written, and that the bytes do not depend on the machine's locale. Each test
 * runs on a fresh program folder opened in init and dropped in cleanup, so no archive or file
 * state carries from one test to the next. A refusal either comes as an ErroreTelematico that
 * stops the run, leaving no file and the front pages as they were, or as an entry of
 * StatoFornitura::rifiutate while the other declarations are still filed. Expected bytes come from
 * recordDichiarazione run on one declaration alone, or from a fixed SHA-256 of a generated
 * archive's supply.
 */
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "core/globals.h"
#include "lib/fornitura_generata.h"
#include "lib/synthetic_archive.h"
#include "support/discopieno.h"
#include "support/testregistry.h"
#include "telematictest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTest>

#include <clocale>
#include <limits>
#include <memory>
#include <optional>

using namespace declaration::supply;
using namespace telematictest;

namespace {

// The declarant codes of the company (11 digits) and the person (16 characters), and the sender's
// code used by most runs; the software code is 11 digits, padded to 16 wherever the file or
// setting holds it.
const QString CfAlfa = QStringLiteral("01234567890");
const QString CfRossi = QStringLiteral("RSSMRA80A01H501U");
const QString CfCaf = QStringLiteral("CAFCAF60A01F205Z");
const QString Software = QStringLiteral("09876543210");

// Gives an empty array both for a missing file and for an empty one, so a test that expects
// content sees a missing file as a mismatch.
QByteArray leggi(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A value written into every field of a layout, by the field's type, and what the reader gives
// back for it.
std::pair<QVariant, QString> valorePerTipo(const Campo &campo)
{
    const QString &tipo = campo.tipoCampo;
    // Numeric fields read back zero-padded to the field's length: for a length of 4, 7 comes back
    // as "0007".
    if (tipo == QLatin1String("NU") || tipo == QLatin1String("CN"))
        return {7, QString("7").rightJustified(campo.lunghezzaCampo, '0')};
    // Boxes are written as 1 and read back as the single digit "1".
    if (tipo == QLatin1String("CB") || tipo == QLatin1String("N1"))
        return {1, "1"};
    // Dates go in as dd/MM/yyyy and come back as the eight digits the record holds.
    if (tipo == QLatin1String("DT"))
        return {"15/03/1960", "15031960"};
    if (tipo == QLatin1String("CF"))
        return {CfRossi, CfRossi};
    // Text fields get an accented letter followed by the field's position, cut to the field's
    // length, so neighbouring fields hold different values and a wrong offset shows as a mismatch;
    // the È also checks the single-byte round trip. Position 123 in a field of 2 gives "È1".
    const QString testo =
        QStringLiteral("È%1").arg(campo.posizioneCampo).left(campo.lunghezzaCampo);
    return {testo, testo};
}

} // namespace

// Qt Test class: every private slot is a test, init and cleanup run around each one, and each
// _data slot supplies the rows of the test of the same name.
class TestFornitura : public QObject
{
    Q_OBJECT

private slots:
    // Builds the fixture that later tests count on: declaration 1 is a company ("S") with a
    // signer, declaration 2 a person ("P") with a birth date, and supplier row 1 carries the
    // sender's code.
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // Only a path: nothing is created here, so tests that assert the file's absence start from
        // no file.
        m_path = m_folder->file("770S17.text");
        testing::inserisciDichiarazione(1, 0, CfAlfa, "S", "ALFA SRL");
        testing::impostaTesta(1, "rapLegaCodFisc", "RPPLGL70A01H501X");
        testing::impostaTesta(1, "ProgrModulo", 1);
        testing::inserisciDichiarazione(2, 0, CfRossi, "P", " ", "ROSSI", "MARIO");
        testing::impostaTesta(2, "DataNasc", "01011980");
        // The supplier row holds the same code that most runs pass as the sender, so archive and
        // run agree.
        core::db::exec(core::connection(archivio()),
                       "INSERT INTO [770forn] ([IdeForn], [TipForn], [CodFiscIncaricato], "
                       "[FirmaIncaricato], [Numiscrizcaf]) VALUES (1, 'C', ?, 'CAF NORD', '123')",
                       {CfCaf});
        // Declaration 1: two SX modules and one ST Erario module; declaration 2: one SY module.
        testing::inserisciModuli("770SX", 1, {1, 3});
        // An amount with cents and a negative one; slotsReadBack expects them back with a decimal
        // comma, "1500,5" and "-12,25".
        cella(archivio(), "770SX", 1, 1, "SX004006", 1500.5);
        cella(archivio(), "770SX", 1, 3, "SX033001", -12.25);
        cella(archivio(), "770SX", 1, 3, "SX031001", "NOTA");
        testing::inserisciModuli("770STerario", 1, {2});
        cella(archivio(), "770STerario", 1, 2, "ST001002", 1);
        cella(archivio(), "770STerario", 1, 2, "ST002001", "012016");
        cella(archivio(), "770STerario", 1, 2, "ST002002", 1234.5);
        cella(archivio(), "770STerario", 1, 2, "ST002011", "1001");
        cella(archivio(), "770STerario", 1, 2, "ST002014", "16022016");
        testing::inserisciModuli("770SY", 2, {1});
        cella(archivio(), "770SY", 2, 1, "SY016001", "VRDLGU70A01H501Y");
        cella(archivio(), "770SY", 2, 1, "SY016010", 250.0);
    }
    // Dropping the folder closes its archive before init opens a new one.
    void cleanup() { m_folder.reset(); }

    void supplyOfTwoDeclarations()
    {
        // The sender is type "10" with the CAF's code and a date; Software becomes the software
        // code of the B and D records.
        const StatoFornitura stato = scriviFileTelematico(
            archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
        QCOMPARE(stato.numRecordB, 2);
        QCOMPARE(stato.numRecordD, 3);
        QCOMPARE(stato.numRecordI, 1);
        const QByteArray bytes = leggi(m_path);
        // Eight records (A, B, D, D, D, B, I, Z), each of the fixed length, with nothing between
        // or after them.
        QCOMPARE(bytes.size(), 8 * declaration::supply::LunghezzaRecord);
        const QStringList file = records(bytes);
        QString tipi;
        for (const QString &r : file) {
            tipi += r.at(0);
            // Every record closes with "A" followed by CR LF.
            QVERIFY(r.endsWith("A\r\n"));
        }
        QCOMPARE(tipi, QStringLiteral("ABDDDBIZ"));
        // The D records of one declaration count their modules in one run, SX first.
        QCOMPARE(file.at(2).mid(17, 8), QStringLiteral("00000001"));
        QCOMPARE(file.at(3).mid(17, 8), QStringLiteral("00000002"));
        QCOMPARE(file.at(4).mid(17, 8), QStringLiteral("00000003"));
        QCOMPARE(file.at(6).mid(17, 8), QStringLiteral("00000001"));
        // The code field is 16 wide, so the company's 11 digits are followed by five blanks.
        QCOMPARE(file.at(2).mid(1, 16), CfAlfa.leftJustified(16));
        QCOMPARE(file.at(6).mid(1, 16), CfRossi);
        QCOMPARE(file.at(7).left(60), "Z" + QString(14, ' ') +
                                          "000000002000000003000000000"
                                          "000000001000000000");
        QCOMPARE(declaration::supply::leggiCampo770("A", "TipoFornitore", file.at(0)),
                 QStringLiteral("10"));
        QCOMPARE(declaration::supply::leggiCampo770("A", "CodFiscFornitore", file.at(0)), CfCaf);
        QCOMPARE(declaration::supply::leggiCampo770("B", "CodFiscSoftware", file.at(1)), Software);
        QCOMPARE(declaration::supply::leggiCampo770("D", "IdSoftware", file.at(2)), Software);
        // Declaration 2's B record carries the sender's code and, since it has an SY module, its
        // SY box set.
        QCOMPARE(declaration::supply::leggiCampo770("B", "codFiscInca", file.at(5)), CfCaf);
        QCOMPARE(declaration::supply::leggiCampo770("B", "CasellaProspettoSY", file.at(5)),
                 QStringLiteral("1"));
        // The run writes to the archive's front pages: declaration 1's ST box, which follows from
        // its ST module, reads "1" in the archive afterwards.
        QCOMPARE(testa(archivio(), 1, "CasellaProspettoST").toString(),
                 QStringLiteral("1")); // kept
    }

    // What the writer puts into any field of records A, B and D, the reader gives back.
    void everyFieldReadsBack_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::newRow("A") << "A";
        QTest::newRow("B") << "B";
        QTest::newRow("D") << "D";
    }
    void everyFieldReadsBack()
    {
        QFETCH(QString, tipo);
        // Assumes a layout exists for each of A, B and D.
        const Tracciato &tracciato = *tracciatoDi(tipo);
        // FillerFinale and Tiporecord are skipped below, so their bytes stay as recordVuoto lays
        // them down.
        QByteArray record = declaration::supply::recordVuoto(tipo.at(0).toLatin1());
        for (const Campo &campo : tracciato)
            if (campo.nomeCampo != QLatin1String("FillerFinale") &&
                campo.nomeCampo != QLatin1String("Tiporecord"))
                ScriviCampo770AA(tipo, campo.nomeCampo, valorePerTipo(campo).first, record,
                                 "prova");
        // Writing every field must neither grow nor shrink the record.
        QCOMPARE(record.size(), declaration::supply::LunghezzaRecord);
        // Decoded from Windows-1252 before reading, so the È of each text field compares as one
        // character.
        const QString riga = platform::cp1252::decode(record);
        for (const Campo &campo : tracciato) {
            if (campo.nomeCampo == QLatin1String("FillerFinale") ||
                campo.nomeCampo == QLatin1String("Tiporecord"))
                continue;
            QCOMPARE(leggiCampo770(tipo, campo.nomeCampo, riga), valorePerTipo(campo).second);
        }
    }

    // Every slot of the file gives back the cell it came from.
    void slotsReadBack()
    {
        declaration::supply::scriviFileTelematico(archivio(), m_path, {1, 2},
                                                  {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
        const QStringList file = records(leggi(m_path));
        QHash<QString, QString> letti;
        for (const QString &r : file)
            if (r.at(0) == 'D' || r.at(0) == 'I')
                for (const Slot &s : slotDi(r))
                    letti.insert(r.mid(1, 16).trimmed() + "/" + s.codice, s.valore.trimmed());
        // Amounts come back with a decimal comma and no trailing zeros: 1500.5 as "1500,5", 250.0
        // as "250".
        QCOMPARE(letti.value(CfAlfa + "/SX004006"), QStringLiteral("1500,5"));
        QCOMPARE(letti.value(CfAlfa + "/SX033001"), QStringLiteral("-12,25"));
        QCOMPARE(letti.value(CfAlfa + "/SX031001"), QStringLiteral("NOTA"));
        // A 1 in a two-digit slot is filed as "01".
        QCOMPARE(letti.value(CfAlfa + "/ST001002"), QStringLiteral("01"));
        QCOMPARE(letti.value(CfAlfa + "/ST002001"), QStringLiteral("012016"));
        QCOMPARE(letti.value(CfAlfa + "/ST002002"), QStringLiteral("1234,5"));
        QCOMPARE(letti.value(CfAlfa + "/ST002011"), QStringLiteral("1001"));
        QCOMPARE(letti.value(CfAlfa + "/ST002014"), QStringLiteral("16022016"));
        QCOMPARE(letti.value(CfRossi + "/SY016001"), QStringLiteral("VRDLGU70A01H501Y"));
        QCOMPARE(letti.value(CfRossi + "/SY016010"), QStringLiteral("250"));
        // Exactly the ten cells set in init: no slot is filed for a cell left empty.
        QCOMPARE(letti.size(), 10);
    }

    // The bytes of the file are the same under any locale of the machine.
    void localeDoesNotChangeTheBytes()
    {
        // The same sender for both runs, so only the locale differs between them.
        const Mittente mittente{"10", 0, CfCaf, QDate(2017, 6, 30)};
        declaration::supply::scriviFileTelematico(archivio(), m_path, {1, 2}, mittente, Software);
        const QByteArray inC = leggi(m_path);

        // The Qt default and the C library locale are saved here and restored before the
        // comparison, so a failure does not leave the rest of the tests running in Italian.
        const QLocale before;
        const QByteArray cBefore = std::setlocale(LC_ALL, nullptr);
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        // Either name may be installed; when neither is, only Qt's default locale changes, and the
        // test still compares the bytes before it skips.
        const bool systemLocale = std::setlocale(LC_ALL, "it_IT.UTF-8") != nullptr ||
                                  std::setlocale(LC_ALL, "it_IT") != nullptr;
        declaration::supply::scriviFileTelematico(archivio(), m_path, {1, 2}, mittente, Software);
        const QByteArray inItalian = leggi(m_path);
        std::setlocale(LC_ALL, cBefore.constData());
        QLocale::setDefault(before);

        // Under an Italian locale, any locale-dependent formatting of amounts or dates would
        // change the bytes.
        QCOMPARE(inItalian, inC);
        if (!systemLocale)
            QSKIP("it_IT is not installed: only Qt's default locale was Italian");
    }

    void noFileAfterAnError()
    {
        // An earlier file with known content, so the test can show the failed run neither replaces
        // nor truncates it.
        QFile old(m_path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous supply");
        old.close();
        // SY016002 is a 16-character slot, so 19 characters refuse declaration 2.
        cella(archivio(), "770SY", 2, 1, "SY016002", "LOMBARDI ALESSANDRO"); // 19 characters
        // A box of "X" and an 11-character signer code that is not digits both refuse declaration
        // 1, leaving nothing to file.
        testing::impostaTesta(1, "CasellaProspettoSV", "X");
        testing::impostaTesta(1, "rapLegaCodFisc", "RPPLGL70A01"); // 11 characters, not digits
        // Both declarations left out: the run, which had brought their front pages up to date,
        // has nothing to file.
        try {
            declaration::supply::scriviFileTelematico(
                archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
            QFAIL("the supply was written");
        } catch (const ErroreTelematico &e) {
            // The refusal names the declaration with its code and the slot.
            QVERIFY2(e.description().contains("Dichiarazione 2 (" + CfRossi + ")"),
                     qPrintable(e.description()));
            QVERIFY2(e.description().contains("SY016002"), qPrintable(e.description()));
        }
        // The earlier file keeps its content.
        QCOMPARE(leggi(m_path), QByteArray("previous supply"));
        // A single entry matches the pattern: no temporary file of the failed run is left beside
        // the earlier one.
        QCOMPARE(QDir(m_folder->path()).entryList({"770S17.text*"}, QDir::Files).size(), 1);
        // The front pages are as they were before the run.
        QCOMPARE(testa(archivio(), 1, "CasellaProspettoSV").toString(), QStringLiteral("X"));
        // codFiscInca, which a run fills with the sender's code, is still empty: the front page
        // updates were undone with the run.
        QCOMPARE(testa(archivio(), 1, "codFiscInca").toString(), QString());
    }

    // A full disk: the file is told not written in the words and number that a full disk has
    // everywhere, and the file of an earlier supply under its name stays as it was, whether the
    // disk fills in the middle of the file or with its last bytes, at the commit.
    void aFullDiskIsToldAsEverywhere_data()
    {
        QTest::addColumn<bool>("generata");
        QTest::newRow("the last bytes") << false;
        // The generated archive yields a supply large enough that the disk fills while records are
        // still being written.
        QTest::newRow("in the middle (a generated archive's supply)") << true;
    }
    void aFullDiskIsToldAsEverywhere()
    {
        QFETCH(bool, generata);
        if (generata) {
            // The fixture's folder is closed before a new one replaces it.
            m_folder.reset();
            m_folder = std::make_unique<testing::ProgramFolder>();
            // Removes any existing database so generaArchivio builds the archive from nothing.
            QFile::remove(m_folder->databasePath());
            synthetic::generaArchivio(m_folder->databasePath(), 40, 3);
            testing::preparaFornitura(m_folder->databasePath());
            m_folder->open();
        }
        const QString cartella = m_folder->file("770S17");
        QVERIFY(QDir().mkpath(cartella));
        const QString path = cartella + "/770S17.text";
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("previous supply");
        old.close();
        // Mounts a small file system (64 << 10 bytes, that is 64 KiB) over the folder; the test
        // skips where that is not possible.
        testing::DiscoPieno disco(cartella, 64 << 10);
        if (!disco.montato())
            QSKIP("no small file system can be mounted here");
        // Filled up, so the supply's next write fails with a full disk.
        disco.riempi();
        try {
            if (generata)
                testing::scriviFornituraCompleta(path);
            else
                declaration::supply::scriviFileTelematico(
                    archivio(), path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
            QFAIL("the supply was written");
        } catch (const core::errors::AppError &e) {
            // The message carries error number 3043, the full path and the full-disk wording.
            QCOMPARE(core::errors::testoErrore(e),
                     "Errore nr. 3043 Impossibile scrivere il file telematico " + path +
                         ": Errore del disco o disco pieno.");
        }
        // The earlier supply under the same name is untouched in both rows.
        QCOMPARE(leggi(path), QByteArray("previous supply"));
    }

    // The supply file holds personal data: its owner's only. It appears under its name only
    // once confirmed, after what it belongs to is committed: a run that ends before leaves none.
    void fileOwnerOnlyOnceConfirmed()
    {
        {
            // A supply written through a FileFornitura that goes out of scope without being
            // confirmed.
            FileFornitura file(m_path);
            scriviFileTelematico(archivio(), file, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)},
                                 Software);
            // Nothing appears under the final name while the file is still unconfirmed.
            QVERIFY(!QFile::exists(m_path));
        }
        // After destruction no file, hidden ones included, matches *.text*: the unconfirmed data
        // is not left anywhere in the folder.
        QCOMPARE(QDir(m_folder->path()).entryList({"*.text*"}, QDir::Files | QDir::Hidden),
                 QStringList{});
        scriviFileTelematico(archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)},
                             Software);
        // Masking all nine permission bits must leave exactly owner read and write.
        QCOMPARE(QFile::permissions(m_path) &
                     (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void refusedRuns_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<qint32>>("keys");
        QTest::addColumn<QString>("software");
        // Rows: type "01" with two declarations, an empty key list, a 17-character software code
        // (one more than the 16 it is padded to), and a key the archive lacks.
        QTest::newRow("01 is for one declaration") << "01" << QList<qint32>{1, 2} << Software;
        QTest::newRow("no declaration") << "10" << QList<qint32>{} << Software;
        QTest::newRow("software code of 17 characters")
            << "10" << QList<qint32>{1} << "01234567890123456";
        QTest::newRow("missing declaration") << "10" << QList<qint32>{1, 99} << Software;
    }
    void refusedRuns()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<qint32>, keys);
        QFETCH(QString, software);
        // The date is left empty here; each row is refused for its own reason and the call must
        // throw.
        QVERIFY_THROWS_EXCEPTION(ErroreTelematico,
                                 declaration::supply::scriviFileTelematico(
                                     archivio(), m_path, keys, {tipo, 0, CfCaf, {}}, software));
        // A refused run makes no file at all.
        QVERIFY(!QFile::exists(m_path));
    }

    // A code of the declarant, its signer or its sender that cannot be a fiscal code (16 letters
    // and digits, or 11 digits) keeps the declaration out of the supply, or stops it, naming the
    // declaration and the field: a supply of that declaration alone is not written.
    void invalidCodesAreRefused_data()
    {
        QTest::addColumn<qint32>("key");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("cfIntermediario");
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("atteso");
        // The quoted code has its blanks removed: "VRDGPP 70A01 F20" becomes "VRDGPP70A01F20", 14
        // characters, neither 16 nor 11.
        QTest::newRow("person's code with blanks, cut")
            << 2 << "CodFiscDichiarante"
            << "VRDGPP 70A01 F20" << CfCaf << Software
            << "Dichiarazione 2 (VRDGPP 70A01 F20), casella 9 (CodFiscDichiarante): codice fiscale "
               "\"VRDGPP70A01F20\" non valido (16 lettere maiuscole e cifre, o 11 cifre).";
        QTest::newRow("company's code with a letter")
            << 1 << "CodFiscDichiarante"
            << "0123456789A" << CfCaf << Software
            << "Dichiarazione 1 (0123456789A), casella 9 (CodFiscDichiarante)";
        // A blank code is reported as missing, and the heading then carries no code in
        // parentheses.
        QTest::newRow("blank declarant's code")
            << 1 << "CodFiscDichiarante"
            << "  " << CfCaf << Software
            << "Dichiarazione 1, casella 9 (CodFiscDichiarante): codice fiscale mancante.";
        QTest::newRow("signer of 15 characters")
            << 1 << "rapLegaCodFisc"
            << "RPPLGL70A01H501" << CfCaf << Software
            << "Dichiarazione 1 (01234567890), casella 17 (rapLegaCodFisc)";
        // An empty column leaves the front pages alone: here the bad code is the sender's,
        // reported against record A.
        QTest::newRow("intermediary with a dash")
            << 1 << ""
            << ""
            << "CAF-AF60A01F205Z" << Software << "Record A, campo CodFiscFornitore";
        // Ten digits: one short of the 11 a numeric code needs.
        QTest::newRow("software code of 10 digits") << 1 << ""
                                                    << "" << CfCaf << "0987654321"
                                                    << "Fornitura, campo CodFiscSoftware";
    }
    void invalidCodesAreRefused()
    {
        QFETCH(qint32, key);
        QFETCH(QString, colonna);
        QFETCH(QString, codice);
        QFETCH(QString, cfIntermediario);
        QFETCH(QString, software);
        QFETCH(QString, atteso);
        if (!colonna.isEmpty())
            testing::impostaTesta(key, colonna, codice);
        // A second supplier row carries the bad sender code, so the archive holds the same code
        // the run passes.
        if (cfIntermediario != CfCaf)
            fornitore(archivio(), 2, "C", cfIntermediario, "CAF SUD", "124");
        try {
            // With a front page altered, only that declaration is filed, so its refusal stops the
            // run; otherwise both are filed, since the fault then lies in the sender or software
            // code.
            scriviFileTelematico(archivio(), m_path,
                                 colonna.isEmpty() ? QList<qint32>{1, 2} : QList<qint32>{key},
                                 {"10", 0, cfIntermediario, QDate(2017, 6, 30)}, software);
            QFAIL("the supply was written");
        } catch (const ErroreTelematico &e) {
            // Most rows give only the start of the message, so only a prefix is compared.
            QVERIFY2(e.description().startsWith(atteso), qPrintable(e.description()));
        }
        QVERIFY(!QFile::exists(m_path));
    }

    // A box is filed as 0 or 1 and a code as a whole number from 0: anything else keeps the
    // declaration out of the supply, naming it and the field, as an amount that cannot be written
    // does, rather than being filed rounded (3.7 as "4"). No message quotes a value whole.
    void flagsAndCodesOutsideTheirValuesAreRefused_data()
    {
        QTest::addColumn<QString>("impostazione"); // the SET of the UPDATE of declaration 1
        QTest::addColumn<QString>("atteso");
        // Every expected first line starts with the declaration's number and code.
        const QString chi = "Dichiarazione 1 (01234567890), ";
        const QString casella = " non è ammesso (una casella vale 0 o 1).";
        // 3.7 is quoted with a decimal comma, not rounded to 4.
        QTest::newRow("a box of 3.7")
            << "[Conferma] = 3.7" << chi + "campo Conferma: il valore \"3,7\"" + casella;
        // A 2 in a crossed box is refused, which allows only X or nothing.
        QTest::newRow("a box of 2")
            << "[DichiarCorrett] = 2"
            << chi + "casella 0 (DichiarCorrett): casella barrata \"2\" non valida (X o nulla).";
        QTest::newRow("a box of -1 as text")
            << "[firmaDichiarante] = '-1'"
            << chi + "campo firmaDichiarante: casella barrata \"-1\" non valida (X o nulla).";
        // The code's value is quoted with a point, as the run reports it.
        QTest::newRow("a code of 1.5")
            << "[EventiEccez] = 1.5"
            << chi + "casella 2 (EventiEccez): \"1.5\" non è un numero intero senza segno.";
        QTest::newRow("a negative code")
            << "[NaturaGiuridica] = -3"
            << chi + "casella 14 (NaturaGiuridica): \"-3\" non è un numero intero senza segno.";
        // The SQL expression builds a text of 1000000 X's; the message quotes its first 40
        // characters and its length, not the whole value.
        QTest::newRow("a name of a megabyte")
            << "[Denominazione] = printf('%.*c', 1000000, 'X')"
            << chi + "casella 3 (Denominazione): \"" + QString(40, 'X') +
                   "… (1000000 caratteri)\" supera i 60 caratteri della casella.";
    }
    void flagsAndCodesOutsideTheirValuesAreRefused()
    {
        QFETCH(QString, impostazione);
        QFETCH(QString, atteso);
        // The row's setting goes straight into the SET clause, so it is evaluated by the database.
        core::exec(archivio(), "UPDATE [770Testa] SET " + impostazione + " WHERE [Key770] = 1");
        try {
            scriviFileTelematico(archivio(), m_path, {1}, {"10", 0, CfCaf, QDate(2017, 6, 30)},
                                 Software);
            QFAIL("the supply was written");
        } catch (const ErroreTelematico &e) {
            // Only the first line of the description is compared.
            QCOMPARE(e.description().section('\n', 0, 0), atteso);
        }
        QVERIFY(!QFile::exists(m_path));
    }

    // Boxes of 0 and 1, and "X", are filed as they are.
    void flagsWithinTheirValuesAreFiled()
    {
        // 1 and 0 stay as they are, 'X' is filed as "1", and the code 7 as "07", padded to two
        // digits.
        core::exec(archivio(), "UPDATE [770Testa] SET [Conferma] = 1, [DichiarCorrett] = 0, "
                               "[CertifLavDip] = 'X', [EventiEccez] = 7 WHERE [Key770] = 1");
        scriviFileTelematico(archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)},
                             Software);
        const QStringList file = records(leggi(m_path));
        QCOMPARE(leggiCampo770("B", "Conferma", file.at(1)), QStringLiteral("1"));
        QCOMPARE(leggiCampo770("B", "DichiarCorrett", file.at(1)), QStringLiteral("0"));
        QCOMPARE(leggiCampo770("B", "CertifLavDip", file.at(1)), QStringLiteral("1"));
        QCOMPARE(leggiCampo770("B", "EventiEccez", file.at(1)), QStringLiteral("07"));
    }

    // Values an earlier version stored in another form than their page keeps (lower case, blanks
    // the page drops) are filed as the page keeps them, as the import stores them; the archive
    // keeps what it holds.
    void otherFormsAreFiledAsThePageKeepsThem()
    {
        // Lower case and stray blanks set in both front pages and module cells.
        testing::impostaTesta(2, "CodFiscDichiarante", "rssmra80a01h501u");
        testing::impostaTesta(2, "ComuneNasc", "roma");
        testing::impostaTesta(1, "rapLegaComEstero", "roma");
        testing::impostaTesta(1, "CodAttivita", "12 34");
        testing::impostaTesta(1, "rapLegaProvNasc", "rm ");
        cella(archivio(), "770STerario", 1, 2, "ST002011", "1001 ");
        cella(archivio(), "770SY", 2, 1, "SY016001", "vrdlgu70a01h501y");
        const StatoFornitura stato = scriviFileTelematico(
            archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
        // None of these forms refuses a declaration.
        QVERIFY(stato.rifiutate.isEmpty());
        QCOMPARE(stato.scritte, (QList<qint32>{1, 2}));
        const QStringList file = records(leggi(m_path));
        // Upper-cased, inner blanks dropped ("12 34" to "1234") and trailing ones trimmed ("rm "
        // to "RM").
        QCOMPARE(leggiCampo770("B", "rapLegaComEstero", file.at(1)), QStringLiteral("ROMA"));
        QCOMPARE(leggiCampo770("B", "CodAttivita", file.at(1)), QStringLiteral("1234"));
        QCOMPARE(leggiCampo770("B", "rapLegaProvNasc", file.at(1)), QStringLiteral("RM"));
        // The slot value is trimmed and then left-justified to 16 after the slot's code.
        QVERIFY2(file.at(4).contains("ST002011" + QStringLiteral("1001").leftJustified(16)),
                 qPrintable(file.at(4)));
        // Record 5 is declaration 2's B record; its declarant code is filed in upper case.
        QCOMPARE(leggiCampo770("B", "CodFiscDichiarante", file.at(5)), CfRossi);
        QCOMPARE(leggiCampo770("B", "ComuneNasc", file.at(5)), QStringLiteral("ROMA"));
        QCOMPARE(file.at(6).mid(1, 16), CfRossi); // the SY record's header
        QVERIFY(file.at(6).contains("SY016001VRDLGU70A01H501Y"));
        // The archive itself still holds the lower-case values.
        QCOMPARE(testa(archivio(), 1, "rapLegaComEstero").toString(), QStringLiteral("roma"));
        QCOMPARE(testa(archivio(), 2, "CodFiscDichiarante").toString(),
                 QStringLiteral("rssmra80a01h501u"));
    }

    // A declaration left out says every box that keeps it out, its front page's and its modules',
    // each named as its page names it: a clerk mends them all in one round.
    void aRefusalSaysEveryBox()
    {
        // Ł has no Windows-1252 form, so the name cannot be filed.
        testing::impostaTesta(1, "Denominazione", "ŁUKASZEWICZ SRL");
        // A signer code of 13 characters, neither 16 nor 11.
        testing::impostaTesta(1, "rapLegaCodFisc", "RPPLGL70A01H5");
        cella(archivio(), "770SX", 1, 1, "SX004006", 12.3456);
        cella(archivio(), "770SX", 1, 3, "SX033001", "abc");
        cella(archivio(), "770STerario", 1, 2, "ST002002", 1.005);
        const StatoFornitura stato = scriviFileTelematico(
            archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
        // Declaration 1 is left out while declaration 2 is still filed.
        QCOMPARE(stato.scritte, QList<qint32>{2});
        QCOMPARE(stato.rifiutate.size(), 1);
        // One line per box: the front page's first, then the modules', in module order.
        const QStringList righe = stato.rifiutate.first().motivo.split('\n');
        const QStringList attese{
            "Dichiarazione 1 (01234567890), casella 3 (Denominazione): il carattere \"Ł\"",
            "Dichiarazione 1 (01234567890), casella 17 (rapLegaCodFisc): codice fiscale",
            "Dichiarazione 1 (01234567890), prospetto SX, modulo 1, rigo SX4 colonna 6 "
            "(SX004006): importo \"12,3456\" con più di due decimali.",
            "Dichiarazione 1 (01234567890), prospetto SX, modulo 3, rigo SX33 colonna 1 "
            "(SX033001): il testo \"abc\" non è un importo.",
            "Dichiarazione 1 (01234567890), prospetto ST Erario, modulo 2, rigo ST2 colonna 2 "
            "(ST002002): importo \"1,005\" con più di due decimali."};
        QCOMPARE(righe.size(), attese.size());
        for (qsizetype i = 0; i < attese.size(); ++i)
            QVERIFY2(righe.at(i).startsWith(attese.at(i)), qPrintable(righe.at(i)));
        // Only declaration 2's records remain between A and Z.
        QCOMPARE(records(leggi(m_path)).size(), 4); // A, B and I of declaration 2, Z
    }

    void selfSendingFirm()
    {
        // Type "01" with no sender code and no date: the A record's supplier code comes from the
        // only declaration, declaration 2.
        declaration::supply::scriviFileTelematico(archivio(), m_path, {2}, {"01", 0, {}, {}},
                                                  Software);
        const QStringList file = records(leggi(m_path));
        QCOMPARE(declaration::supply::leggiCampo770("A", "TipoFornitore", file.first()),
                 QStringLiteral("01"));
        QCOMPARE(declaration::supply::leggiCampo770("A", "CodFiscFornitore", file.first()),
                 CfRossi);
    }

    // Every byte of the supply of a generated archive (modules in every prospetto, record
    // continuations, amounts with cents, blank and accented texts) stays as it was: the writer's
    // fast paths must give what the general one gave.
    void generatedSupplyKeepsItsBytes()
    {
        // The fixture's folder is dropped; a local folder over a generated archive replaces it for
        // this test.
        m_folder.reset();
        testing::ProgramFolder folder;
        QFile::remove(folder.databasePath());
        synthetic::generaArchivio(folder.databasePath(), 40, 3);
        testing::preparaFornitura(folder.databasePath());
        folder.open();
        const auto imposta = [&folder](const QString &sql) { core::exec(folder.archivio(), sql); };
        // Accented names go into the first company, the first person and the first SY row, so the
        // hash covers them too.
        imposta("UPDATE [770Testa] SET [Denominazione] = 'CAFFÈ ÀLFA SRL' WHERE [Key770] = "
                "(SELECT MIN([Key770]) FROM [770Testa] WHERE [Tipodit] = 'S')");
        imposta("UPDATE [770Testa] SET [Cognome] = 'NICOLÒ' WHERE [Key770] = "
                "(SELECT MIN([Key770]) FROM [770Testa] WHERE [Tipodit] = 'P')");
        imposta("UPDATE [770SY] SET [SY016001] = 'PERÒ' WHERE [Key770] = "
                "(SELECT MIN([Key770]) FROM [770SY])");
        const QByteArray bytes = testing::scriviFornituraCompleta(folder.file("generata.text"));
        // The single-byte forms of the three names set above must appear in the file.
        for (const char *accentato : {"CAFF\xC8 \xC0LFA SRL", "NICOL\xD2", "PER\xD2"})
            QVERIFY2(bytes.contains(accentato), accentato);
        // 105 records, each of the fixed length.
        QCOMPARE(bytes.size(), 105 * LunghezzaRecord);
        // A fixed hash of the whole file: any change to any byte fails the test.
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
                 QByteArray("83b638a74b70087b308d791ab1939ad80cd59e856a8ecbcfa933fb39d4c6ec4f"));
    }

    // The front pages that a supply or its update brings up to date are told to the archive's
    // listeners after the commit when the run is a transaction of its own; inside a caller's
    // transaction the caller tells them once it commits.
    void frontPagesAnnounced_data()
    {
        QTest::addColumn<bool>("file");
        QTest::addColumn<bool>("inTransazione");
        QTest::newRow("supply on its own") << true << false;
        QTest::newRow("supply in a transaction") << true << true;
        QTest::newRow("front page on its own") << false << false;
        QTest::newRow("front page in a transaction") << false << true;
    }
    void frontPagesAnnounced()
    {
        QFETCH(bool, file);
        QFETCH(bool, inTransazione);
        // The listener is attached before the run, so it sees every announcement made during it.
        const telematictest::Ascolto ascolto(archivio());
        // When set, the transaction is opened on the archive's connection before the call, so the
        // run works inside the caller's transaction.
        std::optional<core::db::Transaction> transazione;
        if (inTransazione)
            transazione.emplace(core::connection(archivio()));
        // Either a full supply or preparaTestataTelematico of declaration 1 alone; both update
        // front pages.
        if (file)
            scriviFileTelematico(archivio(), m_path, {1, 2}, {"10", 0, CfCaf, QDate(2017, 6, 30)},
                                 Software);
        else
            preparaTestataTelematico(archivio(), 1, CfCaf, QDate(2017, 6, 30));
        // No announcement came before a commit.
        QVERIFY(ascolto.tuttiDopoIlCommit());
        // On its own the run makes a single announcement naming the Testa table; inside a caller's
        // transaction it makes none.
        QCOMPARE(ascolto.annunci.size(), size_t(inTransazione ? 0 : 1));
        if (!inTransazione)
            QCOMPARE(ascolto.annunci.front().tabelle, QStringList{core::columns::Testa});
        // The caller's commit keeps the front page update that the final check reads.
        if (transazione)
            transazione->commit();
        QCOMPARE(testa(archivio(), 1, "codFiscInca").toString(), CfCaf);
    }

    // Each module table is read once for the whole run, following the run's order (not the
    // keys'), a declaration filed twice included, and by declaration where a table lacks its
    // index: every declaration gets the records that its builders give it alone.
    void modulesFollowTheRunsOrder_data()
    {
        QTest::addColumn<QList<qint32>>("keys");
        QTest::addColumn<bool>("senzaIndice");
        QTest::newRow("keys descending") << QList<qint32>{2, 1} << false;
        QTest::newRow("a declaration twice") << QList<qint32>{1, 2, 1} << false;
        QTest::newRow("tables without their index") << QList<qint32>{2, 1} << true;
    }
    void modulesFollowTheRunsOrder()
    {
        QFETCH(QList<qint32>, keys);
        QFETCH(bool, senzaIndice);
        // Declaration 2 gets ST Erario modules 1 and 4, module 4 holding a line, so both
        // declarations have ST modules and a wrong split between them would show.
        testing::inserisciModuli("770STerario", 2, {1, 4});
        cella(archivio(), "770STerario", 2, 4, "ST002001", "022016");
        cella(archivio(), "770STerario", 2, 4, "ST002002", 10.0);
        // Without these indexes the writer reads the module tables by declaration.
        if (senzaIndice)
            for (const char *indice : {"ix770SXModulo", "ix770STerarioModulo", "ix770SYModulo"})
                core::db::exec(core::connection(archivio()),
                               QStringLiteral("DROP INDEX [%1]").arg(indice));
        const Mittente mittente{"10", 0, CfCaf, QDate(2017, 6, 30)};
        scriviFileTelematico(archivio(), m_path, keys, mittente, Software);
        const QByteArray bytes = leggi(m_path);
        // Gathers the records each declaration gives when built on its own; idSoftware is padded
        // to 16 as the run pads it.
        StatoFornitura daSola;
        daSola.idSoftware = Software.leftJustified(16);
        QByteArray attesi;
        // Expected bytes are each declaration's records in the run's order, repeated for a key
        // listed twice.
        for (qint32 key : keys)
            attesi += recordDichiarazione(archivio(), key, mittente, daSola);
        // The A record is skipped and the expected records are compared in order.
        QCOMPARE(records(bytes.mid(LunghezzaRecord, attesi.size())), records(attesi));
        // The file is the expected records plus one A and one Z record.
        QCOMPARE(bytes.size(), attesi.size() + 2 * LunghezzaRecord);
    }

    // A declaration holding a value that its page refuses is left out of the file, named with
    // its box, value and rule; the others are filed as they would be alone.
    void declarationsThePagesRefuseAreLeftOut_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<QVariant>("dato");
        QTest::addColumn<QString>("atteso"); // what the refusal says, after the declaration
        QTest::newRow("a period of 2017")
            << "770STerario"
            << "ST002001" << QVariant("012017") << "(ST002001): periodo \"012017\" fuori";
        QTest::newRow("a period of 2015")
            << "770STerario"
            << "ST002001" << QVariant("122015") << "(ST002001): periodo \"122015\" fuori";
        // Emptying the payment date leaves the amount paid in ST002007, set by the test, without a
        // date; the refusal names ST002007.
        QTest::newRow("an amount paid without its payment date")
            << "770STerario"
            << "ST002014" << QVariant("") << "(ST002007): Trovato un importo versato senza data";
        // An amount on line ST3 with no period in ST003001.
        QTest::newRow("a line without its period")
            << "770STerario"
            << "ST003002" << QVariant(99.0)
            << "(ST003001): Manca il periodo di riferimento nel rigo ST3!";
        QTest::newRow("a payment date AB")
            << "770STerario"
            << "ST002014" << QVariant("AB") << "(ST002014): data \"AB\" inesistente";
        QTest::newRow("an amount of three decimals")
            << "770STerario"
            << "ST002002" << QVariant(1.005)
            << "rigo ST2 colonna 2 (ST002002): importo \"1,005\" con più di due decimali";
        QTest::newRow("an amount of four decimals")
            << "770STerario"
            << "ST002002" << QVariant(12.3456)
            << "rigo ST2 colonna 2 (ST002002): importo \"12,3456\" con più di due decimali";
        // Even where signs are filed, a negative thousandth is refused for its decimals rather
        // than rounded to zero.
        QTest::newRow("a thousandth below zero in SX, which files signs")
            << "770SX"
            << "SX033001" << QVariant(-0.001)
            << "rigo SX33 colonna 1 (SX033001): importo \"-0,001\" con più di due decimali";
        QTest::newRow("an amount of 1e15")
            << "770STerario"
            << "ST002002" << QVariant(1e15)
            << "rigo ST2 colonna 2 (ST002002): l'importo \"1000000000000000\" supera quanto la "
               "fornitura telematica può riportare";
        // Sixteen nines cannot be held exactly by a double and become 10000000000000000, which is
        // what the message quotes.
        QTest::newRow("sixteen nines")
            << "770STerario"
            << "ST002002" << QVariant(9999999999999999.0)
            << "rigo ST2 colonna 2 (ST002002): l'importo \"10000000000000000\" supera";
        QTest::newRow("an infinite amount")
            << "770STerario"
            << "ST002002" << QVariant(std::numeric_limits<double>::infinity())
            << "rigo ST2 colonna 2 (ST002002): l'importo \"inf\" supera";
        QTest::newRow("a blob in an amount")
            << "770STerario"
            << "ST002002" << QVariant(QByteArray("\x01\x02", 2))
            << "rigo ST2 colonna 2 (ST002002): il dato binario non è un importo";
        QTest::newRow("a text in an amount")
            << "770STerario"
            << "ST002002" << QVariant("abc")
            << "rigo ST2 colonna 2 (ST002002): il testo \"abc\" non è un importo";
        // A thousands point in a text amount is refused, not parsed.
        QTest::newRow("an amount with its thousands point, as text")
            << "770STerario"
            << "ST002002" << QVariant("1.234,56")
            << "rigo ST2 colonna 2 (ST002002): il testo \"1.234,56\" non è un importo";
        QTest::newRow("a letter Windows-1252 lacks")
            << "770Testa"
            << "Denominazione" << QVariant("ŁUKASZEWICZ SRL")
            << "casella 3 (Denominazione): il carattere \"Ł\"";
        // 17 characters against a slot of 16.
        QTest::newRow("a note longer than its slot, in SY")
            << "770SY"
            << "SY016002" << QVariant(QString(17, 'N'))
            << "rigo SY16 colonna 2 (SY016002): \"NNNNNNNNNNNNNNNNN\" supera i 16 caratteri";
        // A region code must lie from 0 to 21.
        QTest::newRow("a region code of 25")
            << "770STregioni"
            << "ST014013" << QVariant(25) << "(ST014013): \"25\" non è un numero da 0 a 21";
    }
    void declarationsThePagesRefuseAreLeftOut()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, colonna);
        QFETCH(QVariant, dato);
        QFETCH(QString, atteso);
        // Valid values the rows build on: the amount paid that the missing-date row needs, and an
        // ST Regioni module whose region code one row replaces.
        cella(archivio(), "770STerario", 1, 2, "ST002007", 1234.5);
        testing::inserisciModuli("770STregioni", 1, {1});
        cella(archivio(), "770STregioni", 1, 1, "ST014001", "052016");
        cella(archivio(), "770STregioni", 1, 1, "ST014002", 10.0);
        cella(archivio(), "770STregioni", 1, 1, "ST014013", 5);
        const Mittente mittente{"10", 0, CfCaf, QDate(2017, 6, 30)};
        // What the second declaration files on its own.
        StatoFornitura daSola;
        daSola.idSoftware = Software.leftJustified(16);
        // Built before declaration 1 is altered, from declaration 2 alone.
        const QByteArray seconda = recordDichiarazione(archivio(), 2, mittente, daSola);
        // The SY row needs an SY module in declaration 1 to hold its cell.
        if (tabella == "770SY")
            testing::inserisciModuli("770SY", 1, {1});
        if (tabella == "770Testa")
            testing::impostaTesta(1, colonna, dato);
        else
            cella(archivio(), tabella, 1, tabella == "770STerario" ? 2 : 1, colonna, dato);
        const StatoFornitura stato =
            scriviFileTelematico(archivio(), m_path, {1, 2}, mittente, Software);
        QCOMPARE(stato.scritte, QList<qint32>{2});
        QCOMPARE(stato.rifiutate.size(), 1);
        QCOMPARE(stato.rifiutate.first().key770, 1);
        const QString &motivo = stato.rifiutate.first().motivo;
        QVERIFY2(motivo.startsWith("Dichiarazione 1 (01234567890)") && motivo.contains(atteso),
                 qPrintable(motivo));
        const QByteArray bytes = leggi(m_path);
        QCOMPARE(bytes.size(), seconda.size() + 2 * LunghezzaRecord);
        QCOMPARE(records(bytes.mid(LunghezzaRecord, seconda.size())), records(seconda));
        QCOMPARE(stato.numRecordB, 1);
        QCOMPARE(stato.numRecordD, 0);
        QCOMPARE(stato.numRecordI, 1);
        // The refusal names the box as its page does, never as a bare "campo".
        QVERIFY2(!motivo.contains("campo " + colonna), qPrintable(motivo));

        // Left alone, nothing is filed and no file is made.
        QFile::remove(m_path);
        try {
            scriviFileTelematico(archivio(), m_path, {1}, mittente, Software);
            QFAIL("the supply was written");
        } catch (const ErroreTelematico &e) {
            // Alone, the same refusal stops the run and starts its message.
            QVERIFY2(e.description().startsWith(motivo), qPrintable(e.description()));
        }
        QVERIFY(!QFile::exists(m_path));
    }

    // A declaration of the run that the archive lacks is named, and the front pages that the
    // run brought up to date before it are left as they were.
    void missingDeclarationInTheRun()
    {
        const QVariant prima = testa(archivio(), 1, "CasellaProspettoST");
        try {
            // Key 99 sits after 1, so declaration 1's front page is brought up to date before the
            // missing key is met.
            scriviFileTelematico(archivio(), m_path, {1, 99, 2},
                                 {"10", 0, CfCaf, QDate(2017, 6, 30)}, Software);
            QFAIL("the supply was written");
        } catch (const ErroreTelematico &e) {
            // The whole message is compared.
            QCOMPARE(e.description(), QStringLiteral("Errore nella lettura dell'archivio DITTE !!\n"
                                                     "Dichiarazione 99 non trovata."));
        }
        QVERIFY(!QFile::exists(m_path));
        QCOMPARE(testa(archivio(), 1, "CasellaProspettoST"), prima);
        // codFiscInca, which the run would fill, is still blank.
        QCOMPARE(testa(archivio(), 1, "codFiscInca").toString().trimmed(), QString());
    }

    void softwareCodeSetting()
    {
        // With no setting the code is 16 blanks.
        QCOMPARE(declaration::supply::codFiscSoftware(), QString(16, ' '));
        {
            // Closing the QSettings at the end of the scope writes the value before the read
            // below.
            QSettings settings(core::fileImpostazioni(), QSettings::IniFormat);
            settings.setValue("telematico/CodFiscSoftware", Software);
        }
        QCOMPARE(declaration::supply::codFiscSoftware(), Software.leftJustified(16));
        {
            QSettings settings(core::fileImpostazioni(), QSettings::IniFormat);
            settings.setValue("telematico/CodFiscSoftware", "01234567890123456");
        }
        // A 17-character setting cannot be padded to 16 and throws.
        QVERIFY_THROWS_EXCEPTION(ErroreTelematico, declaration::supply::codFiscSoftware());
    }

private:
    // Replaced in every init and reset in every cleanup.
    std::unique_ptr<testing::ProgramFolder> m_folder;

    // Valid only between init and cleanup, while a folder is open.
    core::Archivio &archivio() const { return m_folder->archivio(); }
    QString m_path;
};

TELVARO_TEST_GUILESS(TestFornitura)
#include "tst_fornitura.moc"

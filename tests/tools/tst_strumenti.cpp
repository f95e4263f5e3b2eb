#include "core/archivio_sql.h"
#include "core/sql.h"
#include "lib/fixture_archive.h"
#include "lib/programfolder.h"
#include "support/archivioprova.h"
#include "support/giornaliprova.h"
#include "support/testregistry.h"
#include "telematic/importatest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

struct Esito
{
    int codice = -1;
    QString errori;
    QString uscita;
};

// Runs a tool of the build with its temporary files in `temporanei`, `ingresso` on its standard
// input, from the folder `cartella` (when given).
Esito esegui(const QString &strumento, const QStringList &argomenti, const QString &temporanei,
             const QByteArray &ingresso = {}, const QString &cartella = {})
{
    QProcess processo;
    processo.setWorkingDirectory(cartella);
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert("TMPDIR", temporanei);
    processo.setProcessEnvironment(ambiente);
    processo.start(QStringLiteral(TELVARO_BINARY_DIR "/") + strumento, argomenti);
    processo.write(ingresso);
    processo.closeWriteChannel();
    processo.waitForFinished(120000);
    Esito esito;
    if (processo.exitStatus() == QProcess::NormalExit)
        esito.codice = processo.exitCode();
    esito.errori = QString::fromUtf8(processo.readAllStandardError());
    esito.uscita = QString::fromUtf8(processo.readAllStandardOutput());
    return esito;
}

QByteArray contenuto(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// SQLite's own verdict on an archive after a tool has run on it: "ok" when whole.
QString integrita(const QString &archivio)
{
    QString verdetto;
    core::db::withFile(archivio, [&](core::db::Connection &db) {
        verdetto = core::db::scalar(db, "PRAGMA integrity_check").toString();
    });
    return verdetto;
}

void scrivi(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// Every file of a folder with its bytes: what a run must leave as it was.
QMap<QString, QByteArray> fotografia(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::System | QDir::Hidden))
        files.insert(name, contenuto(dir.filePath(name)));
    return files;
}

} // namespace

// Who sends the supplies that a test makes again on the same archive: an intermediary leaves
// the firm's commitment to e-filing as it is, which a firm sending itself takes away.
const QStringList PerIntermediario{"--intermediario", "RPPLGL70A01H501X"};

// The tools `importa` and `fornitura` on archives they cannot use as asked.
class TestStrumenti : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;
    QTemporaryDir m_temporanei;

    // The supply `fornitura` of the folder's archive, and a copy of that archive as `archivio`,
    // which no instance of the program has open.
    void fornituraECopia(const QString &fornitura, const QString &archivio)
    {
        QCOMPARE(esegui("fornitura",
                        QStringList{m_folder->databasePath(), fornitura} + PerIntermediario,
                        m_temporanei.path())
                     .codice,
                 0);
        m_folder->close();
        QVERIFY(QFile::copy(m_folder->databasePath(), archivio));
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        testing::inserisciDichiarazione(1, 0, "01234567890", "S", "ALFA SRL");
        testing::impostaTesta(1, "rapLegaCodFisc", "RPPLGL70A01H501X");
        testing::impostaTesta(1, "impegnotrasm", "1");
        core::exec(testing::archivio(), "INSERT INTO [770forn] ([IdeForn], [TipForn], "
                                        "[CodFiscIncaricato]) VALUES (1, 'C', 'RPPLGL70A01H501X')");
    }
    void cleanup() { m_folder.reset(); }

    // The tool files what "Elabora" files: a declaration without a valid commitment to e-filing,
    // or whose corrective mark disagrees with its sending, is left out with the words "Elabora"
    // has for it, the others are filed, and the tool exits with 3; with none left, it files
    // nothing and exits with 1.
    void fornituraDecideComeElabora()
    {
        testing::inserisciDichiarazione(2, 0, "RSSMRA80A01H501U", "P", " ", "ROSSI", "MARIO");
        testing::impostaTesta(2, "impegnotrasm", " ");
        testing::inserisciDichiarazione(3, 1, "02345678901", "S", "BETA SRL");
        testing::impostaTesta(3, "rapLegaCodFisc", "RPPLGL70A01H501X");
        testing::impostaTesta(3, "impegnotrasm", "2");
        m_folder->close();
        const QString uscita = m_folder->file("prova.text");
        Esito esito =
            esegui("fornitura", {m_folder->databasePath(), uscita, "--software", "01234567890"},
                   m_temporanei.path());
        QVERIFY2(esito.codice == 3, qPrintable(esito.errori));
        QVERIFY2(esito.errori.contains("non inserita nella fornitura: Dichiarazione 2: Le ditta "
                                       "ROSSI MARIO selezionata ha impegno a trasmettere non "
                                       "valido. Elaborazione impossibile!"),
                 qPrintable(esito.errori));
        QVERIFY2(esito.errori.contains("Dichiarazione 3: Per la ditta BETA SRL bisogna indicare "
                                       "nel frontespizio il tipo di trasmissione"),
                 qPrintable(esito.errori));
        QVERIFY2(esito.uscita.contains("fornitura: 1 dichiarazione, record: 1 B,"),
                 qPrintable(esito.uscita));
        QCOMPARE(contenuto(uscita).size(), 3 * 1900);

        QFile::remove(uscita);
        esito =
            esegui("fornitura",
                   {m_folder->databasePath(), uscita, "--keys", "2", "--software", "01234567890"},
                   m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("Nessuna dichiarazione da inserire nel file telematico."),
                 qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));
    }

    // An archive that the tools must not use is refused by both at their opening, and left as
    // it is: a damaged one (a page that no supply or import reads overwritten, as by a failing
    // disk or another archive's journal) with what SQLite's check found; one holding a trigger
    // or a view that the program does not ship (a trigger that would empty ST Erario as the
    // tools write) naming them.
    void archivioNonUsabileRifiutato_data()
    {
        QTest::addColumn<QString>("sql"); // empty: a damaged page
        QTest::addColumn<QString>("attesa");
        QTest::newRow("a damaged page") << QString() << "Archivio danneggiato: ";
        QTest::newRow("a trigger")
            << "CREATE TRIGGER [svuota] AFTER UPDATE ON [770Testa] BEGIN DELETE FROM "
               "[770STerario]; END"
            << "L'archivio contiene oggetti che il programma non prevede (trigger 'svuota')";
        QTest::newRow("a view")
            << "CREATE VIEW [elenco] AS SELECT [Key770] FROM [770Testa]"
            << "L'archivio contiene oggetti che il programma non prevede (vista 'elenco')";
        QTest::newRow("a module's cell of ten megabytes")
            << "INSERT INTO [770STerario] ([Key770], [Modulo], [ST002010]) "
               "VALUES (1, 1, printf('%.*c', 10000000, 'X'))"
            << "L'archivio contiene nella tabella 770STerario (Key770 = 1, Modulo = 1) un valore "
               "di 10000000 caratteri nella colonna ST002010, che ne contiene al massimo 16.";
        QTest::newRow("a name of A, NUL, then ten megabytes")
            << "UPDATE [770Testa] SET [Denominazione] = 'A' || char(0) || printf('%.*c', "
               "10000000, 'X') WHERE [Key770] = 1"
            << "L'archivio contiene nella tabella 770Testa (Key770 = 1) un testo con un "
               "carattere nullo (NUL) in posizione 2 nella colonna Denominazione.";
        QTest::newRow("a module's cell holding a blob of ten megabytes")
            << "INSERT INTO [770STerario] ([Key770], [Modulo], [ST002010]) "
               "VALUES (1, 1, zeroblob(10000000))"
            << "L'archivio contiene nella tabella 770STerario (Key770 = 1, Modulo = 1) un valore "
               "binario (BLOB) di 10000000 byte nella colonna ST002010, che contiene testi.";
    }
    void archivioNonUsabileRifiutato()
    {
        QFETCH(QString, sql);
        QFETCH(QString, attesa);
        const QString fornitura = m_folder->file("fornitura.text");
        QCOMPARE(
            esegui("fornitura", {m_folder->databasePath(), fornitura}, m_temporanei.path()).codice,
            0);
        if (!sql.isEmpty())
            core::exec(testing::archivio(), sql);
        m_folder->close();
        if (sql.isEmpty())
            testing::danneggiaTabella(m_folder->databasePath(), "MsgCircolari");
        QFile archivio(m_folder->databasePath());
        QVERIFY(archivio.open(QIODevice::ReadOnly));
        const QByteArray prima = archivio.readAll();
        archivio.close();

        const QList<std::pair<QString, QStringList>> strumenti{
            {"fornitura", {m_folder->databasePath(), m_folder->file("altra.text")}},
            {"importa", {m_folder->databasePath(), fornitura}}};
        for (const auto &[strumento, argomenti] : strumenti) {
            const Esito esito = esegui(strumento, argomenti, m_temporanei.path());
            QVERIFY2(esito.codice != 0, qPrintable(strumento));
            QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
            QVERIFY(archivio.open(QIODevice::ReadOnly));
            QVERIFY2(archivio.readAll() == prima, qPrintable(strumento));
            archivio.close();
        }
        QVERIFY(!QFile::exists(m_folder->file("altra.text")));
    }

    // A failed supply leaves every file as it was; a supply over the archive itself (by its
    // name or through a link) is refused before anything is written.
    void fornituraNonDistruggeFile_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("attesa");
        const auto row = [](const char *name, const QString &caso, const QString &attesa) {
            QTest::newRow(name) << caso << attesa;
        };
        row("the two paths swapped", "scambiati", "");
        row("an unknown key over an earlier supply", "chiave", "non trovata");
        row("a key over another file", "altro", "non trovata");
        row("OUT is the archive", "archivio", "è l'archivio stesso");
        row("OUT is a symbolic link to it", "simbolico", "è l'archivio stesso");
        row("OUT is a hard link to it", "fisico", "è l'archivio stesso");
    }
    void fornituraNonDistruggeFile()
    {
        QFETCH(QString, caso);
        QFETCH(QString, attesa);
        m_folder->close();
        const QString archivio = m_folder->databasePath();
        const QString cartella = m_folder->dataFolder();
        const QString fornitura = cartella + "/prova.text";
        scrivi(fornitura, QByteArray(1900, 'A'));
        scrivi(cartella + "/notes.txt", "appunti\n");
        QString uscita = fornitura;
        QStringList argomenti;
        if (caso == "scambiati") {
            argomenti = {fornitura, archivio, "--keys", "1"};
        } else if (caso == "chiave") {
            argomenti = {archivio, fornitura, "--keys", "99999"};
        } else if (caso == "altro") {
            argomenti = {archivio, cartella + "/notes.txt", "--keys", "99999"};
        } else if (caso == "archivio") {
            argomenti = {archivio, archivio, "--keys", "1"};
        } else {
            uscita = cartella + "/collegamento.text";
            QVERIFY(caso == "simbolico" ? QFile::link(archivio, uscita)
                                        : ::link(QFile::encodeName(archivio).constData(),
                                                 QFile::encodeName(uscita).constData()) == 0);
            argomenti = {archivio, uscita, "--keys", "1"};
        }
        const QMap<QString, QByteArray> prima = fotografia(cartella);
        const Esito esito = esegui("fornitura", argomenti, m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        QCOMPARE(fotografia(cartella).keys(), prima.keys());
        QVERIFY(fotografia(cartella) == prima);
        QVERIFY(QFileInfo(uscita).isSymLink() == (caso == "simbolico"));
    }

    // An earlier supply is replaced by a whole new one only, and the tool says so on standard
    // error: the closing line stays the last of standard output, for a script that reads it.
    void fornituraSostituisceSoloQuandoRiesce()
    {
        const QString uscita = m_folder->file("prova.text");
        scrivi(uscita, "una fornitura di prima");
        m_folder->close();
        const Esito esito =
            esegui("fornitura",
                   {m_folder->databasePath(), uscita, "--keys", "1", "--software", "01234567890"},
                   m_temporanei.path());
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        const QStringList righe = esito.uscita.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(righe.size(), 1);
        QVERIFY2(righe.last().startsWith("fornitura: 1 dichiarazione, record: 1 B,"),
                 qPrintable(esito.uscita));
        QVERIFY2(esito.errori.contains("il file " + uscita + " di prima è stato sostituito"),
                 qPrintable(esito.errori));
        const QByteArray fatta = contenuto(uscita);
        QCOMPARE(fatta.size() % 1900, 0);
        QVERIFY(fatta.startsWith('A'));
        QVERIFY(fatta.contains("01234567890"));
    }

    // The producer's code comes from the settings of the program folder whose config.dat names
    // the archive, wherever the tool is started; the tool says which file it read, and a blank
    // code is never filed without a word.
    void fornituraLeggeLeImpostazioniDellArchivio_data()
    {
        QTest::addColumn<QString>("archivio"); // "proprio": the program folder's own
        QTest::addColumn<QString>("da");       // the folder the tool starts from
        QTest::addColumn<QString>("indicate"); // --impostazioni, when given
        QTest::addColumn<QString>("codice");   // the code in record B
        QTest::addColumn<QString>("detto");
        const auto row = [](const char *name, const char *archivio, const char *da,
                            const char *indicate, const char *codice, const QString &detto) {
            QTest::newRow(name) << archivio << da << indicate << codice << detto;
        };
        const QString letta = "impostazioni lette da CARTELLA/impostazioni.ini";
        row("from another folder", "proprio", "altra", "", "98765432109", letta);
        row("from inside the program folder", "proprio", "CARTELLA", "", "98765432109", letta);
        row("from its data folder", "proprio", "CARTELLA/TelvaroDAT", "", "98765432109", letta);
        row("a copy under another name in its data folder", "altronome", "altra", "", "98765432109",
            letta);
        row("a copy that no program folder names", "copia", "CARTELLA", "", "",
            "nessuna impostazione letta");
        row("a copy, with the settings named", "copia", "altra", "CARTELLA/impostazioni.ini",
            "98765432109", letta);
    }
    void fornituraLeggeLeImpostazioniDellArchivio()
    {
        QFETCH(QString, archivio);
        QFETCH(QString, da);
        QFETCH(QString, indicate);
        QFETCH(QString, codice);
        QFETCH(QString, detto);
        m_folder->setSetting("telematico/CodFiscSoftware", "98765432109");
        m_folder->close();
        // Another program folder, in which the tool may be started: its settings are not these.
        QTemporaryDir altra;
        scrivi(altra.filePath("config.dat"), "  /nessuna/cartella\r\n");
        scrivi(altra.filePath("impostazioni.ini"), "[telematico]\nCodFiscSoftware=11111111111\n");
        // The supply and the copy lie in a folder of their own, under no program folder.
        QTemporaryDir propria;
        QString percorso = m_folder->databasePath();
        if (archivio == "copia") {
            percorso = propria.filePath("copia.mdb");
            QVERIFY(QFile::copy(m_folder->databasePath(), percorso));
        } else if (archivio == "altronome") {
            percorso = m_folder->dataFolder() + "/altro.mdb";
            QVERIFY(QFile::copy(m_folder->databasePath(), percorso));
        }
        const auto cartella = [&](QString testo) {
            return testo.replace("CARTELLA", m_folder->path()).replace("altra", altra.path());
        };
        QStringList argomenti{percorso, propria.filePath("b.text"), "--keys", "1"};
        if (!indicate.isEmpty())
            argomenti << "--impostazioni" << cartella(indicate);
        const Esito esito = esegui("fornitura", argomenti, m_temporanei.path(), {}, cartella(da));
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        QVERIFY2(esito.errori.contains(cartella(detto)), qPrintable(esito.errori));
        QCOMPARE(esito.errori.contains("nessun codice fiscale del produttore"), codice.isEmpty());
        const QByteArray fornitura = contenuto(propria.filePath("b.text"));
        QCOMPARE(fornitura.mid(1900, 1), QByteArray("B"));
        QCOMPARE(fornitura.mid(1900 + 73, 16), codice.leftJustified(16, ' ').toLatin1());
    }

    // Settings named on the command line that are not there stop the tool before it writes.
    void fornituraRifiutaImpostazioniMancanti()
    {
        m_folder->close();
        const QString uscita = m_folder->file("mai.text");
        const Esito esito = esegui(
            "fornitura",
            {m_folder->databasePath(), uscita, "--impostazioni", m_folder->file("impostazioni.in")},
            m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("--impostazioni " + m_folder->file("impostazioni.in") +
                                       ": il file non esiste"),
                 qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));
    }

    // Arguments that cannot make a right supply are refused up front, each with its reason.
    void fornituraRifiutaArgomenti_data()
    {
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("a software code of letters")
            << QStringList{"--software", "XYZ"} << "--software è un codice fiscale";
        QTest::newRow("a software code of 10 digits")
            << QStringList{"--software", "0123456789"} << "--software è un codice fiscale";
        QTest::newRow("a software code of 15 characters")
            << QStringList{"--software", "RSSMRA80A01H501"} << "--software è un codice fiscale";
        QTest::newRow("a key that is no number") << QStringList{"--keys", "uno"} << "--keys";
        QTest::newRow("a key given twice")
            << QStringList{"--keys", "1,2,1"} << "--keys indica due volte la chiave 1";
        QTest::newRow("an unknown option") << QStringList{"--chiavi", "1"} << "opzione sconosciuta";
        QTest::newRow("an option without value") << QStringList{"--keys"} << "vuole un valore";
    }
    void fornituraRifiutaArgomenti()
    {
        QFETCH(QStringList, argomenti);
        QFETCH(QString, attesa);
        const QString uscita = m_folder->file("prova.text");
        const Esito esito =
            esegui("fornitura", QStringList{m_folder->databasePath(), uscita} + argomenti,
                   m_temporanei.path());
        QCOMPARE(esito.codice, 2);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));
    }

    // What cannot be an archive or a supply file is said in the program's words, not in the
    // system's or SQLite's English.
    void fornituraParlaItaliano_data()
    {
        QTest::addColumn<QString>("archivio"); // relative to the program folder
        QTest::addColumn<QString>("uscita");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("a text file as the archive") << "note.txt"
                                                    << "a.text"
                                                    << "note.txt: il file non è un archivio.";
        QTest::newRow("a missing archive") << "manca.mdb"
                                           << "a.text"
                                           << "Impossibile trovare il file '";
        QTest::newRow("OUT in a missing folder") << ""
                                                 << "manca/a.text"
                                                 << "Impossibile creare il file telematico ";
    }
    void fornituraParlaItaliano()
    {
        QFETCH(QString, archivio);
        QFETCH(QString, uscita);
        QFETCH(QString, attesa);
        scrivi(m_folder->file("note.txt"), QByteArray(4096, 'x'));
        m_folder->close();
        const Esito esito =
            esegui("fornitura",
                   {archivio.isEmpty() ? m_folder->databasePath() : m_folder->file(archivio),
                    m_folder->file(uscita), "--software", "01234567890"},
                   m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        for (const char *inglese : {"No such file", "not a database", "directory", "file is"})
            QVERIFY2(!esito.errori.contains(inglese), qPrintable(esito.errori));
        QVERIFY(!QFile::exists(m_folder->file(uscita)));
    }

    // A supply file named in place of the archive, or the archive named as the file, is refused.
    void importaNonLeggeLArchivioComeFornitura()
    {
        m_folder->close();
        const QString archivio = m_folder->databasePath();
        const QByteArray prima = contenuto(archivio);
        const Esito esito = esegui("importa", {archivio, archivio}, m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("è l'archivio stesso"), qPrintable(esito.errori));
        QVERIFY(contenuto(archivio) == prima);
    }

    // A WAL that another database left beside the archive is never applied by the tools: each
    // moves it aside under a name that says so, and says which file went where; `fornitura`
    // leaves the archive byte for byte as it was, `importa` works on it as it was. (The archive is
    // a copy that no instance of the program has open: this process holds its own's mark.)
    void walEstraneoMaiApplicato()
    {
        const QString fornitura = m_folder->file("fornitura.text");
        QTemporaryDir dati;
        const QString archivio = dati.filePath("TelvaroDB.mdb");
        fornituraECopia(fornitura, archivio);
        QTemporaryDir altrove;
        const QByteArray wal = testing::walDiUnAltroDatabase(altrove.filePath("altro.mdb"));
        const QByteArray prima = contenuto(archivio);
        int spostati = 0;
        for (const QString strumento : {"fornitura", "importa"}) {
            scrivi(archivio + "-wal", wal);
            const Esito esito =
                esegui(strumento,
                       strumento == "fornitura"
                           ? QStringList{archivio, m_folder->file("altra.text")} + PerIntermediario
                           : QStringList{archivio, fornitura},
                       m_temporanei.path());
            QVERIFY2(esito.errori.contains("Il file " + archivio +
                                           "-wal accanto all'archivio non è il suo giornale"),
                     qPrintable(esito.errori));
            QVERIFY(!QFileInfo::exists(archivio + "-wal"));
            const QStringList accanto =
                QDir(dati.path()).entryList({"TelvaroDB.mdb-wal.estraneo-*"});
            QCOMPARE(accanto.size(), ++spostati);
            for (const QString &nome : accanto)
                QVERIFY(contenuto(dati.filePath(nome)) == wal);
            if (strumento == "fornitura") {
                QCOMPARE(esito.codice, 0);
                QVERIFY(contenuto(archivio) == prima);
            }
            QCOMPARE(integrita(archivio), "ok");
        }
    }

    // A pipe in the place of a journal, or a second name of the archive there, is never opened
    // by the tools: none waits on the pipe, none writes through the name; each is moved aside and
    // named, and `fornitura` leaves the archive byte for byte as it was.
    void giornaliCheNonSonoFileMaiAperti()
    {
        const QString fornitura = m_folder->file("fornitura.text");
        QTemporaryDir dati;
        const QString archivio = dati.filePath("TelvaroDB.mdb");
        fornituraECopia(fornitura, archivio);
        const QByteArray prima = contenuto(archivio);
        for (const QString strumento : {"fornitura", "importa"})
            for (const QString suffisso : {"-journal", "-wal"}) {
                const QByteArray nome = QFile::encodeName(archivio + suffisso);
                if (suffisso == "-journal")
                    QCOMPARE(::mkfifo(nome.constData(), 0600), 0);
                else
                    QCOMPARE(::link(QFile::encodeName(archivio).constData(), nome.constData()), 0);
                const Esito esito = esegui(
                    strumento,
                    strumento == "fornitura"
                        ? QStringList{archivio, m_folder->file("altra.text")} + PerIntermediario
                        : QStringList{archivio, fornitura},
                    m_temporanei.path());
                QVERIFY2(esito.errori.contains("Il file " + archivio + suffisso +
                                               " accanto all'archivio non è un file regolare"),
                         qPrintable(strumento + ": " + esito.errori));
                QVERIFY(!QFileInfo::exists(archivio + suffisso));
                if (strumento == "fornitura") {
                    QCOMPARE(esito.codice, 0);
                    QVERIFY(contenuto(archivio) == prima);
                }
                QCOMPARE(integrita(archivio), "ok");
            }
    }

    // `importa` on an archive that is a link to a file that is no archive refuses it and makes
    // nothing beside that file.
    void importaNonSegnaUnFileCheNonEArchivio()
    {
        const QString fornitura = m_folder->file("fornitura.text");
        QCOMPARE(
            esegui("fornitura", {m_folder->databasePath(), fornitura}, m_temporanei.path()).codice,
            0);
        QTemporaryDir altrove;
        const QString testo = altrove.filePath("note.txt");
        scrivi(testo, "SECRET-LINE-1\n");
        const QString collegamento = m_folder->file("collegamento.mdb");
        QVERIFY(QFile::link(testo, collegamento));
        const Esito esito = esegui("importa", {collegamento, fornitura}, m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("il file non è un archivio"), qPrintable(esito.errori));
        QCOMPARE(
            QDir(altrove.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{"note.txt"});
        QCOMPARE(contenuto(testo), QByteArray("SECRET-LINE-1\n"));
    }

    // The access code goes only into a settings file that is there, and the tool says which; it
    // is changed only when the whole file is written, never through a link, and a failure leaves
    // the file as it was.
    void codiceAccessoSoloInImpostazioniEsistenti_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("preparazione");
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("parole");
        QTest::newRow("a mistyped file name") << "impostazioni.in"
                                              << "" << 1 << "";
        QTest::newRow("a folder that is not there") << "nonexist/impostazioni.ini"
                                                    << "" << 1 << "";
        QTest::newRow("a folder") << "TelvaroDAT"
                                  << "" << 1 << "";
        QTest::newRow("a named pipe") << "pipe.ini"
                                      << "fifo" << 1 << "";
        QTest::newRow("a link to another file") << "link.ini"
                                                << "link" << 1 << "non è un file regolare";
        QTest::newRow("a line that is not a setting")
            << "strano.ini"
            << "strano" << 1 << "righe che non sono impostazioni";
        QTest::newRow("the settings file") << "impostazioni.ini"
                                           << "" << 0 << "";
    }
    void codiceAccessoSoloInImpostazioniEsistenti()
    {
        QFETCH(QString, nome);
        QFETCH(QString, preparazione);
        QFETCH(int, codice);
        QFETCH(QString, parole);
        const QString file = m_folder->file(nome);
        const QString altro = m_folder->file("altro.ini");
        const QByteArray righeAltro = "[a]\nb=1\n";
        if (preparazione == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        if (preparazione == "link") {
            scrivi(altro, righeAltro);
            QVERIFY(QFile::link(altro, file));
        }
        if (preparazione == "strano")
            scrivi(file, "this line is not ini\n[accesso]\ncodice=vecchio\n");
        const bool cera = QFileInfo::exists(file);
        const QByteArray prima = preparazione == "fifo" ? QByteArray() : contenuto(file);
        const Esito esito = esegui("codiceaccesso", {file}, m_temporanei.path(), "12345678\n");
        QCOMPARE(esito.codice, codice);
        QCOMPARE(QFileInfo::exists(file), cera);
        if (codice != 0) {
            QVERIFY2(esito.errori.contains(file), qPrintable(esito.errori));
            QVERIFY2(esito.errori.contains(parole), qPrintable(esito.errori));
            if (preparazione != "fifo")
                QVERIFY(contenuto(file) == prima);
            if (preparazione == "link") {
                QVERIFY(QFileInfo(file).isSymLink());
                QCOMPARE(contenuto(altro), righeAltro);
            }
        } else {
            QVERIFY2(esito.uscita.contains("il nuovo codice di accesso è in " + file),
                     qPrintable(esito.uscita));
            const QByteArray dopo = contenuto(file);
            QVERIFY(dopo != prima);
            // The file's other lines stay: the database password above all.
            QVERIFY2(dopo.contains("password="), dopo.constData());
            QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                     QFileDevice::Permissions());
        }
    }

    // A large archive says how far it is; with the intermediary a supply of all can be sent.
    void genarchivioDiceAChePuntoE()
    {
        m_folder->close();
        const QString archivio = m_folder->file("generato.mdb");
        const Esito esito =
            esegui("genarchivio", {archivio, "1000", "--con-intermediario"}, m_temporanei.path());
        QVERIFY2(esito.codice == 0, qPrintable(esito.errori));
        QCOMPARE(esito.uscita.count(" dichiarazioni su 1000"), 9);
        QVERIFY2(esito.uscita.contains("genarchivio: scritte 100 dichiarazioni su 1000"),
                 qPrintable(esito.uscita));
        QVERIFY2(esito.uscita.contains("genarchivio: 1000 dichiarazioni"),
                 qPrintable(esito.uscita));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(archivio).constData(), &db, SQLITE_OPEN_READONLY,
                                 nullptr),
                 SQLITE_OK);
        sqlite3_stmt *query = nullptr;
        sqlite3_prepare_v2(db, "SELECT [CodFiscIncaricato] FROM [770forn]", -1, &query, nullptr);
        QCOMPARE(sqlite3_step(query), SQLITE_ROW);
        const QByteArray intermediario(
            reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        sqlite3_close(db);
        const Esito fornitura =
            esegui("fornitura",
                   {archivio, m_folder->file("tre.text"), "--keys", "1,2,3", "--intermediario",
                    QString::fromLatin1(intermediario), "--software", "01234567890"},
                   m_temporanei.path());
        QVERIFY2(fornitura.codice == 0, qPrintable(fornitura.errori));
    }

    // A path that is no supply file is refused before the archive is opened, with its reason.
    void importaRifiutaNonFile_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("missing") << "manca.txt"
                                 << "non esiste";
        QTest::newRow("a directory") << "cartella"
                                     << "è una cartella";
        QTest::newRow("a FIFO") << "fifo"
                                << "non è un file regolare";
        QTest::newRow("a size of 1901 bytes") << "corto.txt"
                                              << "la sua dimensione, 1901 byte, non è";
    }
    void importaRifiutaNonFile()
    {
        QFETCH(QString, nome);
        QFETCH(QString, motivo);
        QVERIFY(QDir(m_folder->file("cartella")).mkpath("."));
        QVERIFY(::mkfifo(QFile::encodeName(m_folder->file("fifo")).constData(), 0600) == 0);
        QFile corto(m_folder->file("corto.txt"));
        QVERIFY(corto.open(QIODevice::WriteOnly) && corto.write(QByteArray(1901, 'A')) == 1901);
        corto.close();
        m_folder->close();
        const QByteArray prima = contenuto(m_folder->databasePath());
        const Esito esito = esegui("importa", {m_folder->databasePath(), m_folder->file(nome)},
                                   m_temporanei.path());
        QCOMPARE(esito.codice, 3); // the file refused
        QVERIFY2(esito.errori.contains("non è un file telematico: " + motivo),
                 qPrintable(esito.errori));
        QVERIFY(contenuto(m_folder->databasePath()) == prima);
    }

    // The tool keeps the file's choice of a refund in SX, and says what the import screen's
    // summary says: the records read, the firms imported and refused, the records not imported
    // (every record of a refused firm, every record of a refused file), the firms held more than
    // once, and the SX that the computation changed; its exit status tells a whole import (0)
    // from one without some firms (4) and from a file refused whole (3), which keeps nothing.
    void importaComeLaSchermata_data()
    {
        QTest::addColumn<bool>("conRossi");
        QTest::addColumn<bool>("conZ");
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("riga");
        QTest::newRow("whole") << false << true << 0
                               << "importa: 4 record letti da FILE; 1 ditta importata, 0 "
                                  "rifiutate; 0 record non importati; 0 ditte presenti più "
                                  "volte; SX cambiato dal calcolo per 0 ditte; ";
        QTest::newRow("a firm refused")
            << true << true << 4
            << "importa: 7 record letti da FILE; 1 ditta importata, 1 rifiutata; 3 record non "
               "importati; 0 ditte presenti più volte; SX cambiato dal calcolo per 0 ditte; ";
        QTest::newRow("the file refused")
            << true << false << 3
            << "importa: 6 record letti da FILE; 0 ditte importate, 2 rifiutate; 6 record non "
               "importati; 0 ditte presenti più volte; SX cambiato dal calcolo per 0 ditte; "
               "rifiutato: Manca il record Z finale: il file è incompleto: nulla è importato; ";
    }
    void importaComeLaSchermata()
    {
        QFETCH(bool, conRossi);
        QFETCH(bool, conZ);
        QFETCH(int, codice);
        QFETCH(QString, riga);
        using namespace importatest;
        const QString alfa = QStringLiteral("01234567890");
        const QString rossi = QStringLiteral("RSSMRA80A01H501U");
        const QString file = m_folder->file("rimborso.txt");
        const int prima =
            core::scalar(testing::archivio(), "SELECT count(*) FROM [770Testa]").toInt();
        scrivi(file, conConteggi(
                         recordA() + recordB(alfa, {{"Denominazione", "ALFA SRL"}}) +
                         recordD(alfa, "00000001",
                                 {{"SX001001", "100"}, {"SX004003", "100"}, {"SX004007", "100"}}) +
                         (conRossi ? recordB(rossi, {{"Cognome", "ROSSI"}}) +
                                         recordD(rossi, "00000001", {{"SX004006", "5,5"}}) +
                                         recordD(rossi, "00000002", {{"ST002001", "122015"}})
                                   : QByteArray()) +
                         (conZ ? recordZ() : QByteArray())));
        m_folder->close();
        const Esito esito =
            esegui("importa", {m_folder->databasePath(), file}, m_temporanei.path());
        QCOMPARE(esito.codice, codice);
        // The counts alone on stdout, on one line; the messages on stderr.
        QCOMPARE(esito.uscita.count('\n'), 1);
        QVERIFY2(esito.uscita.startsWith(riga.replace("FILE", file)), qPrintable(esito.uscita));
        m_folder->open();
        if (codice == 3) {
            QVERIFY2(!esito.errori.contains("importato come"), qPrintable(esito.errori));
            QCOMPARE(core::scalar(testing::archivio(), "SELECT count(*) FROM [770Testa]").toInt(),
                     prima);
            return;
        }
        QCOMPARE(
            core::scalar(testing::archivio(), "SELECT [SX004006] || '/' || [SX004007] FROM [770SX]")
                .toString(),
            "0.0/100.0");
        if (!conRossi)
            return;
        QVERIFY2(esito.errori.contains("Attenzione! 3 record non sono stati importati: 2 di ditte "
                                       "non importate (record num. 4, 5) 1 con casella ST002001: "
                                       "periodo \"122015\" fuori dal periodo di riferimento"),
                 qPrintable(esito.errori));
        QVERIFY2(esito.errori.contains("Ditte non importate (1): RSSMRA80A01H501U"),
                 qPrintable(esito.errori));
    }

    // An archive that cannot be opened leaves nothing in the temporary folder.

    void importaSenzaArchivioNonLasciaNulla()
    {
        const QString archivio = m_folder->file("rotto.mdb");
        QFile rotto(archivio);
        QVERIFY(rotto.open(QIODevice::WriteOnly));
        rotto.write(QByteArray(4096, 'x'));
        rotto.close();
        const QString file = m_folder->file("vuoto.txt");
        QFile vuoto(file);
        QVERIFY(vuoto.open(QIODevice::WriteOnly));
        vuoto.close();
        const Esito esito = esegui("importa", {archivio, file}, m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QCOMPARE(QDir(m_temporanei.path())
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{});
    }

    // The temporary folders that killed runs of `importa` left are removed by the next run: only
    // those named as a run names them, of a process that is gone, holding only what a run puts
    // there; the link to the archive goes, never the archive.
    void importaRimuoveCartelleOrfane()
    {
        QProcess finito;
        finito.start("sh", {"-c", "echo $$"});
        QVERIFY(finito.waitForFinished());
        const QString morto = QString::fromLatin1(finito.readAllStandardOutput()).trimmed();
        QVERIFY(!morto.isEmpty());
        const QDir temporanei(m_temporanei.path());
        const QString vero = temporanei.filePath("vero.mdb");
        QFile archivio(vero);
        QVERIFY(archivio.open(QIODevice::WriteOnly));
        archivio.write("archivio");
        archivio.close();
        const auto cartella = [&](const QString &nome, const QStringList &altri = {}) {
            QDir d(temporanei.filePath(nome));
            QVERIFY(d.mkpath("TelvaroDAT"));
            for (const QString &file :
                 QStringList{"config.dat", "TelvaroDAT/TelvaroDB.mdb-uso"} + altri) {
                QFile f(d.filePath(file));
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
            QVERIFY(QFile::link(vero, d.filePath("TelvaroDAT/TelvaroDB.mdb")));
        };
        const QString orfana = "importa-" + morto + "-abc123";
        const QString viva =
            "importa-" + QString::number(QCoreApplication::applicationPid()) + "-abc123";
        const QString conAltro = "importa-" + morto + "-def456";
        const QString altroNome = "importa-ghi789";
        cartella(orfana);
        cartella(viva);
        cartella(conAltro, {"TelvaroDAT/TelvaroDB.mdb-journal"});
        cartella(altroNome);

        const QString file = m_folder->file("vuoto.txt");
        QFile vuoto(file);
        QVERIFY(vuoto.open(QIODevice::WriteOnly));
        vuoto.close();
        // An empty file is refused, after the folders have gone.
        const Esito esito = esegui("importa", {m_folder->databasePath(), file}, temporanei.path());
        QCOMPARE(esito.codice, 3);
        QVERIFY2(esito.errori.contains("Il file è vuoto"), qPrintable(esito.errori));
        QStringList rimaste = temporanei.entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        rimaste.sort();
        QStringList attese{conAltro, altroNome, viva, "vero.mdb"};
        attese.sort();
        QCOMPARE(rimaste, attese);
        QVERIFY(archivio.open(QIODevice::ReadOnly));
        QCOMPARE(archivio.readAll(), QByteArray("archivio"));
    }

    // Another workstation writing on the archive when a tool comes to write: the tool waits for
    // it, as the program does, and writes once it has committed (not "Errore nr. 3186").
    void strumentiAttendonoUnAltraScrittura_data()
    {
        QTest::addColumn<QString>("strumento");
        QTest::newRow("fornitura") << "fornitura";
        QTest::newRow("importa") << "importa";
    }
    void strumentiAttendonoUnAltraScrittura()
    {
        QFETCH(QString, strumento);
        const QString fornitura = m_folder->file("fornitura.text");
        QCOMPARE(esegui("fornitura",
                        QStringList{m_folder->databasePath(), fornitura} + PerIntermediario,
                        m_temporanei.path())
                     .codice,
                 0);
        m_folder->close();
        sqlite3 *altra = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_folder->databasePath()).constData(), &altra),
                 SQLITE_OK);
        sqlite3_busy_timeout(altra, 60000);
        QCOMPARE(sqlite3_exec(altra,
                              "BEGIN IMMEDIATE; UPDATE [770Testa] SET [Telefono] = '0612345678'",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("TMPDIR", m_temporanei.path());
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(TELVARO_BINARY_DIR "/") + strumento,
                       strumento == "fornitura"
                           ? QStringList{m_folder->databasePath(), m_folder->file("altra.text")} +
                                 PerIntermediario
                           : QStringList{m_folder->databasePath(), fornitura});
        QVERIFY(processo.waitForStarted());
        // Held while the tool starts and comes to its write, then committed.
        processo.waitForFinished(1500);
        QCOMPARE(sqlite3_exec(altra, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(altra);
        QVERIFY(processo.waitForFinished(120000));
        const QString errori = QString::fromUtf8(processo.readAllStandardError());
        QVERIFY2(processo.exitCode() == 0, qPrintable(errori));
        QVERIFY2(!errori.contains("3186"), qPrintable(errori));
        m_folder->open();
        QCOMPARE(core::scalar(testing::archivio(),
                              "SELECT count(*) FROM [770Testa] WHERE [Telefono] = "
                              "'0612345678'")
                     .toInt(),
                 strumento == "fornitura" ? 1 : 0); // the import replaced the declaration
    }

    // Asked for nothing to do, a tool does nothing: the unpacker started by hand outside a
    // program folder leaves no note there, and an archive of no declarations is refused as the
    // set-up refuses it.
    void strumentiSenzaLavoroNonLascianoNulla_data()
    {
        QTest::addColumn<QString>("strumento");
        QTest::addColumn<QStringList>("argomenti");
        QTest::addColumn<int>("codice");
        QTest::addColumn<QString>("attesa");
        QTest::newRow("Gonfia770RAR without arguments")
            << "Gonfia770RAR" << QStringList{} << 2 << "non è la cartella di un programma";
        QTest::newRow("genarchivio of 0 declarations")
            << "genarchivio" << QStringList{"vuoto.mdb", "0"} << 2
            << "N è un numero di dichiarazioni da 1 a 32767, non 0";
    }
    void strumentiSenzaLavoroNonLascianoNulla()
    {
        QFETCH(QString, strumento);
        QFETCH(QStringList, argomenti);
        QFETCH(int, codice);
        QFETCH(QString, attesa);
        QTemporaryDir cartella;
        const Esito esito = esegui(strumento, argomenti, m_temporanei.path(), {}, cartella.path());
        QCOMPARE(esito.codice, codice);
        QVERIFY2(esito.errori.contains(attesa), qPrintable(esito.errori));
        QCOMPARE(
            QDir(cartella.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{});
    }

    // A key that names no declaration is said so; a key beyond 32 bits is refused, not cut
    // down to another declaration's.
    void fornituraDiChiaviSbagliate()
    {
        const QString uscita = m_folder->file("uscita.text");
        Esito esito = esegui("fornitura", {m_folder->databasePath(), uscita, "--keys", "77"},
                             m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("Dichiarazione 77 non trovata"), qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));

        // 2^32 + 1 read as 32 bits is 1.
        testing::inserisciDichiarazione(2, 0, "09999999999", "S", "GRANDE SRL");
        core::exec(testing::archivio(),
                   "UPDATE [770Testa] SET [Key770] = 4294967297 WHERE [Key770] = 2");
        esito = esegui("fornitura",
                       {m_folder->databasePath(), uscita, "--intermediario", "RPPLGL70A01H501X"},
                       m_temporanei.path());
        QCOMPARE(esito.codice, 1);
        QVERIFY2(esito.errori.contains("La chiave 4294967297 della tabella 770Testa non è un "
                                       "numero di 32 bit."),
                 qPrintable(esito.errori));
        QVERIFY(!QFile::exists(uscita));
    }

    // A declaration holding a value that its page refuses is left out with its reason, the
    // others are filed, and the tool says so by its exit status.
    void fornituraLasciaFuoriIValoriRifiutati()
    {
        testing::inserisciDichiarazione(2, 0, "09999999999", "S", "BETA SRL");
        testing::impostaTesta(2, "impegnotrasm", "1");
        testing::impostaTesta(2, "rapLegaCodFisc", "rpplgl70a01h50");
        const QString uscita = m_folder->file("uscita.text");
        const Esito esito = esegui(
            "fornitura", {m_folder->databasePath(), uscita, "--intermediario", "RPPLGL70A01H501X"},
            m_temporanei.path());
        QCOMPARE(esito.codice, 3);
        QVERIFY2(esito.errori.contains("dichiarazione non inserita nella fornitura: "
                                       "Dichiarazione 2 (09999999999)") &&
                     esito.errori.contains("\"RPPLGL70A01H50\""),
                 qPrintable(esito.errori));
        const QByteArray bytes = contenuto(uscita);
        QCOMPARE(bytes.size(), 3 * 1900);
        QCOMPARE(bytes.mid(1900 + 1, 11), QByteArray("01234567890"));
    }
};

TELVARO_TEST(TestStrumenti)
#include "tst_strumenti.moc"

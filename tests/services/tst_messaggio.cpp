/*
 * Tests how the circular message is fetched, stored and shown. scaricaMessaggio reads a message
 * file from the site when one is configured, or else MESSAGGIO.txt in the program folder. The
 * file's lines are a number, a count of showings and the text, and they are stored in the
 * MsgCircolari row only when valid and newer. mostraMessaggio shows the stored text and counts
 * each showing in nrVisto. Each test starts from a fresh folder and nuovoAvvio, and helpers write
 * the local file, set the row directly and read it back as one string.
 */
#include "sitoprova.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/database.h"
#include "core/sql.h"
#include "lib/programfolder.h"
#include "platform/qt_ui.h"
#include "services/messaggio.h"
#include "services/servizi.h"
#include "services/sito.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using testing::ScriptedUi;

class tst_messaggio : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ProgramFolder> m_folder;

    // Writes the raw bytes; the file is closed when it leaves scope.
    void fileLocale(const QByteArray &content)
    {
        QFile file(m_folder->file("MESSAGGIO.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    void memorizzato(const QVariant &id, const QVariant &nrVedi, const QVariant &nrVisto,
                     const QVariant &testo)
    {
        // Sets the stored message directly, bypassing the file parsing; a null QVariant stores a
        // Null text.
        core::exec(
            m_folder->archivio(),
            "UPDATE [MsgCircolari] SET [idMsg] = ?, [nrVedi] = ?, [nrVisto] = ?, [Testo] = ? "
            "WHERE [myKey] = 1",
            {id, nrVedi, nrVisto, testo});
    }

    QString riga()
    {
        const services::Messaggio m = services::leggiMessaggio(m_folder->archivio());
        // One string of the fields joined by "|", so each case compares the whole stored row at
        // once.
        return QStringLiteral("%1|%2|%3|%4").arg(m.id).arg(m.nrVedi).arg(m.nrVisto).arg(m.testo);
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // Each test begins as a new program start, which mostraMessaggio uses to show a message at
        // most once per start.
        services::nuovoAvvio();
    }

    void cleanup() { m_folder.reset(); }

    void newMessageFromTheSiteIsShownAsOftenAsAsked()
    {
        SitoDiProva sito;
        QVERIFY(sito.running());
        sito.configura(*m_folder);
        // The text line is trimmed, and lines after the third are ignored.
        sito.pubblica(sito.fileWeb("UPLOAD/770_MC/MESSAGGIO.txt"),
                      "12\r\n3\r\n  Scadenza invio 31 ottobre  \r\nriga in più\r\n");
        services::scaricaMessaggio(m_folder->archivio());
        // A newly downloaded message starts with no showings counted.
        QCOMPARE(riga(), QStringLiteral("12|3|0|Scadenza invio 31 ottobre"));
        ScriptedUi ui;
        // Four starts with nrVedi 3: the message is shown at the first three and not at the
        // fourth. Downloading the same number again does not reset nrVisto.
        for (int start = 1; start <= 4; ++start) {
            services::nuovoAvvio();
            if (start <= 3)
                ui.expectMessage("Scadenza invio 31 ottobre");
            services::scaricaMessaggio(
                m_folder->archivio()); // the same number again changes nothing
            services::mostraMessaggio(m_folder->archivio());
        }
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), 3);
        QCOMPARE(ui.messages.first().style, 64);
        QCOMPARE(riga(), QStringLiteral("12|3|3|Scadenza invio 31 ottobre"));
    }

    // A message file of megabytes is read only up to 64 KB and its text cut there with a word;
    // the box that shows it stays within the screen, its button on it.
    void longMessageIsCutAndItsBoxFitsTheScreen_data()
    {
        QTest::addColumn<QByteArray>("testo");
        // 300000 copies of a 7-byte word make 2,100,000 bytes; the second row has no space at
        // which to cut.
        QTest::newRow("2 MB of words") << QByteArray("parola ").repeated(300000);
        QTest::newRow("one word of 2 MB") << QByteArray(2 * 1024 * 1024, 'x');
    }
    void longMessageIsCutAndItsBoxFitsTheScreen()
    {
        QFETCH(QByteArray, testo);
        fileLocale("7\r\n1\r\n" + testo + "\r\n");
        services::scaricaMessaggio(m_folder->archivio());
        const services::Messaggio stored = services::leggiMessaggio(m_folder->archivio());
        QCOMPARE(stored.id, 7);
        // The 100 extra bytes leave room for the truncation notice appended to the text.
        QVERIFY(stored.testo.size() <= 64 * 1024 + 100);
        QVERIFY2(stored.testo.endsWith("Messaggio troncato: supera 64 KB."),
                 qPrintable(stored.testo.right(80)));

        ScriptedUi ui;
        ui.expectMessage("Messaggio troncato");
        services::mostraMessaggio(m_folder->archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // Builds the box the program would show for the stored text, to check its size on the
        // screen.
        const platform::MessageBox box =
            platform::creaMessageBox(ui.messages.first().text, ui.messages.first().style, {});
        QVERIFY(
            box.box->text().endsWith("(Testo troppo lungo per lo schermo: mostrato in parte.)"));
        box.box->show();
        // availableGeometry leaves out the areas the desktop reserves, such as panels.
        const QRect schermo = box.box->screen()->availableGeometry();
        QVERIFY2(schermo.contains(box.box->frameGeometry()),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4")
                                .arg(box.box->frameGeometry().width())
                                .arg(box.box->frameGeometry().height())
                                .arg(schermo.width())
                                .arg(schermo.height())));
        // The button's top-left corner has to lie on the screen, so it can be reached.
        QVERIFY(schermo.contains(box.buttons.first()->mapToGlobal(QPoint(0, 0))));
        box.box->hide();
    }

    void messageFiles_data()
    {
        // Stored before: message 5, to be shown twice, not shown yet.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("stored");
        const QString unchanged = "5|2|0|vecchio";
        // A new file replaces the stored row only with a greater number and valid values. Every
        // other row leaves 5|2|0|vecchio in place.
        QTest::newRow("same number, other text") << QByteArray("5\n9\nnuovo\n") << unchanged;
        QTest::newRow("smaller number") << QByteArray("4\n1\nnuovo\n") << unchanged;
        QTest::newRow("greater number") << QByteArray("6\n1\nnuovo\n") << "6|1|0|nuovo";
        // A greater number with 0 showings is still stored, and then it is never shown.
        QTest::newRow("to be shown 0 times") << QByteArray("6\n0\nnuovo\n") << "6|0|0|nuovo";
        QTest::newRow("number out of range") << QByteArray("40000\n1\nnuovo\n") << unchanged;
        QTest::newRow("times out of range") << QByteArray("6\n99999\nnuovo\n") << unchanged;
        QTest::newRow("negative times") << QByteArray("6\n-1\nnuovo\n") << unchanged;
        QTest::newRow("text line missing") << QByteArray("6\n1\n") << unchanged;
        QTest::newRow("empty file") << QByteArray() << unchanged;
        QTest::newRow("not a number") << QByteArray("sei\n1\nnuovo\n") << unchanged;
    }
    void messageFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, stored);
        memorizzato(5, 2, 0, "vecchio");
        fileLocale(file);
        services::scaricaMessaggio(m_folder->archivio()); // no site: the local file is read
        QCOMPARE(riga(), stored);
    }

    void showings_data()
    {
        QTest::addColumn<QVariant>("nrVedi");
        QTest::addColumn<QVariant>("nrVisto");
        QTest::addColumn<QVariant>("testo");
        QTest::addColumn<bool>("shown");
        // Shown once out of two, so one more showing is due.
        QTest::newRow("due") << QVariant(2) << QVariant(1) << QVariant("avviso") << true;
        QTest::newRow("shown enough") << QVariant(2) << QVariant(2) << QVariant("avviso") << false;
        QTest::newRow("0 times") << QVariant(0) << QVariant(0) << QVariant("avviso") << false;
        // A Null text is still shown, as an empty box.
        QTest::newRow("text Null: an empty box")
            << QVariant(1) << QVariant(0) << QVariant() << true;
    }
    void showings()
    {
        QFETCH(QVariant, nrVedi);
        QFETCH(QVariant, nrVisto);
        QFETCH(QVariant, testo);
        QFETCH(bool, shown);
        memorizzato(3, nrVedi, nrVisto, testo);
        ScriptedUi ui;
        if (shown)
            ui.expectMessage(testo.toString());
        services::mostraMessaggio(m_folder->archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        QCOMPARE(ui.messages.size(), shown ? 1 : 0);
        if (shown)
            QCOMPARE(ui.messages.first().text, testo.toString());
    }

    void aCircularIsShownAsPlainText()
    {
        const QString testo = "Leggi <a href=\"http://altrove.example/\">qui</a> <b>subito</b>";
        memorizzato(4, 1, 0, testo);
        ScriptedUi ui;
        ui.expectMessage(testo);
        services::mostraMessaggio(m_folder->archivio());
        QVERIFY2(ui.allConsumed(), qPrintable(ui.pendingDescription()));
        // The box that the program shows for it: the tags are text, nothing to click.
        const platform::MessageBox box = platform::creaMessageBox(
            ui.messages.first().text, ui.messages.first().style, ui.messages.first().title);
        // qt_msgbox_label is the object name QMessageBox gives to its text label.
        const auto *label = box.box->findChild<QLabel *>("qt_msgbox_label");
        QVERIFY(label);
        QCOMPARE(label->text(), testo);
        // Plain text format keeps the tags as characters, so no link can be clicked.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void missingRowShowsAndStoresNothing()
    {
        // With no MsgCircolari row, a valid local file is neither stored nor shown.
        core::exec(m_folder->archivio(), "DELETE FROM [MsgCircolari]");
        fileLocale("9\n1\nnuovo\n");
        ScriptedUi ui;
        services::scaricaMessaggio(m_folder->archivio());
        services::mostraMessaggio(m_folder->archivio());
        QVERIFY(!services::leggiMessaggio(m_folder->archivio()).presente);
        QVERIFY(ui.messages.isEmpty());
    }
};

TELVARO_TEST(tst_messaggio)
#include "tst_messaggio.moc"

/*
 * Checks the password prompt, the extended input box it is built on, the stored access code and
 * two behaviours of the Qt dialogs. init gives every test a fresh scripted interface and program
 * folder and points the program at that folder. cleanup removes the folder and fails the test if a
 * scripted input or message was left unused. Tests queue expectInput and expectMessage before
 * calling the code, then read back what the scripted interface recorded, such as the options of
 * each input box.
 */
#include "core/codiceaccesso.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/inputboxesteso.h"
#include "lib/programfolder.h"
#include "platform/qt_ui.h"
#include "support/scripted_ui.h"
#include "support/testregistry.h"

#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using testing::ScriptedUi;

class tst_inputbox : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedUi>();
        m_folder = std::make_unique<testing::ProgramFolder>();
        // Points the program's folder at the temporary one for the rest of the test.
        core::setPercorsoProgramma(m_folder->path());
    }

    void cleanup()
    {
        // The folder goes first and the scripted expectations are checked after it. A test that
        // leaves an input or message unused fails here even if its own checks passed.
        m_folder.reset();
        QVERIFY2(m_ui->allConsumed(), qPrintable(m_ui->pendingDescription()));
        m_ui.reset();
    }

    void digitsOfACode_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<QString>("cifre"); // "-" for no number
        QTest::newRow("plain") << "52790638"
                               << "52790638";
        // Blanks around the digits and leading zeros are dropped, and 000 keeps a single zero. Any
        // other character gives no number, including a blank between digits, a point or a minus
        // sign.
        QTest::newRow("leading zeros and blanks") << "  0052790638 "
                                                  << "52790638";
        QTest::newRow("zero") << "000"
                              << "0";
        QTest::newRow("empty") << ""
                               << "-";
        QTest::newRow("the default text") << "password"
                                          << "-";
        QTest::newRow("blank inside") << "5279 0638"
                                      << "-";
        QTest::newRow("decimal") << "52790638.0"
                                 << "-";
        QTest::newRow("sign") << "-52790638"
                              << "-";
    }
    void digitsOfACode()
    {
        QFETCH(QString, digitato);
        QFETCH(QString, cifre);
        const std::optional<QString> lette = core::cifreCodice(digitato);
        QCOMPARE(lette.value_or(QStringLiteral("-")), cifre);
    }

    void chiediPassword_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<bool>("ok"); // OK pressed
        QTest::addColumn<bool>("valido");
        QTest::newRow("the code") << "52790638" << true << true;
        // 052790638 with a trailing blank reads as the same digits as 52790638, so it is accepted.
        QTest::newRow("a leading zero and a trailing blank") << "052790638 " << true << true;
        QTest::newRow("the default text left") << "password" << true << false;
        QTest::newRow("another number") << "52790639" << true << false;
        QTest::newRow("nothing typed") << "" << true << false;
        QTest::newRow("cancel") << "52790638" << false << false;
    }
    void chiediPassword()
    {
        QFETCH(QString, digitato);
        QFETCH(bool, ok);
        QFETCH(bool, valido);
        m_ui->expectInput(digitato, ok);
        // Every refusal, Cancel included, expects this same message, shown with style 16.
        if (!valido)
            m_ui->expectMessage(QStringLiteral("Password non corretta! Impossibile procedere."));
        QCOMPARE(core::chiediPassword(), valido);
        if (!valido)
            QCOMPARE(m_ui->messages.last().style, 16);

        // Exactly one box is asked for, whatever was typed. Its options are fixed: prompt, title,
        // default text, masking with '*', font, and -1 for both left and top.
        QCOMPARE(m_ui->inputs.size(), 1);
        const platform::InputBoxOptions &box = m_ui->inputs.first();
        QCOMPARE(box.prompt, QStringLiteral("Inserisci la password"));
        QCOMPARE(box.title, QStringLiteral("In contruzione..."));
        QCOMPARE(box.defaultText, QStringLiteral("password"));
        QVERIFY(box.password);
        QCOMPARE(box.passwordCharacter, QChar(u'*'));
        QCOMPARE(box.fontName, QStringLiteral("Courier New"));
        QCOMPARE(box.fontSize, 10);
        QCOMPARE(box.left, -1);
        QCOMPARE(box.top, -1);
    }

    void settingsHoldOnlyASaltedHash()
    {
        QFile file(core::fileImpostazioni());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray testo = file.readAll();
        // The settings file never holds the code in clear, yet it keeps the other settings. It
        // also has no read bit for group or others.
        QVERIFY(!testo.contains(testing::ProgramFolder::codiceAccesso.toLatin1()));
        QVERIFY(testo.contains("password=test-password")); // the other settings stay
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        file.close();

        // The same code written twice is stored twice differently, and both match.
        const QString prima = QSettings(core::fileImpostazioni(), QSettings::IniFormat)
                                  .value("accesso/codice")
                                  .toString();
        // After 0052790638 is written, 52790638 is accepted, so leading zeros do not count. The
        // stored value also differs from the earlier one for the same code.
        core::scriviCodiceAccesso(core::fileImpostazioni(), "0052790638");
        const QString dopo = QSettings(core::fileImpostazioni(), QSettings::IniFormat)
                                 .value("accesso/codice")
                                 .toString();
        QVERIFY(prima != dopo);
        QVERIFY(core::codiceAccessoValido("52790638"));
        // A code with no digits raises an AppError and is not stored.
        QVERIFY_THROWS_EXCEPTION(core::errors::AppError,
                                 core::scriviCodiceAccesso(core::fileImpostazioni(), "abc"));
    }

    void noCodeInTheSettingsRefusesEverything()
    {
        // With the accesso group removed, no code matches. chiediPassword shows its message
        // without opening an input box.
        QSettings(core::fileImpostazioni(), QSettings::IniFormat).remove("accesso");
        QVERIFY(!core::codiceAccessoValido(testing::ProgramFolder::codiceAccesso));
        m_ui->expectMessage(QStringLiteral("Codice di accesso non impostato"));
        QVERIFY(!core::chiediPassword());
        QVERIFY(m_ui->inputs.isEmpty());
    }

    void inputBoxEstesoOptions()
    {
        const QPalette sistema = QGuiApplication::palette();
        // Colours of 0 keep the system's, a size of 0 and an empty font keep the defaults.
        m_ui->expectInput("x");
        // Left -1 and top 1500 are passed. Top comes back as 100, while left stays -1.
        QCOMPARE(core::inputBoxEsteso("P", "", "", -1, 1500, "", 0, 0, 0, "", 0, "", false),
                 QStringLiteral("x"));
        platform::InputBoxOptions box = m_ui->inputs.last();
        QCOMPARE(box.textColor, sistema.color(QPalette::ButtonText));
        QCOMPARE(box.backColor, sistema.color(QPalette::Button));
        QCOMPARE(box.fontName, QStringLiteral("MS Sans Serif"));
        QCOMPARE(box.fontSize, 8);
        QVERIFY(!box.password);
        QCOMPARE(box.left, -1);
        QCOMPARE(box.top, 100); // 1500 twips

        // Classic colours are 0x00BBGGRR.
        m_ui->expectInput("y");
        // 0x0000ff has 0xff in its lowest byte, which is red, giving (255, 0, 0). 0x80ff00 splits
        // into blue 0x80, green 0xff and red 0x00, giving (0, 255, 128).
        core::inputBoxEsteso("P", "T", "", 0, 0, "", 0, 0x0000ff, 0x80ff00, "Arial", 12, "#",
                             false);
        box = m_ui->inputs.last();
        QCOMPARE(box.textColor, QColor(255, 0, 0));
        QCOMPARE(box.backColor, QColor(0, 255, 128));
        QCOMPARE(box.passwordCharacter, QChar(u'#'));

        // Cancel gives "", or the user error when asked to raise it.
        m_ui->expectInput("typed", false);
        // With the last argument false, Cancel returns an empty string, though text was typed and
        // a default given. With true, the same Cancel throws instead.
        QCOMPARE(core::inputBoxEsteso("P", "", "d", -1, -1, "", 0, 0, 0, "", 0, "", false),
                 QString());
        m_ui->expectInput("typed", false);
        try {
            core::inputBoxEsteso("P", "", "d", -1, -1, "", 0, 0, 0, "", 0, "", true);
            QFAIL("no error on Cancel");
        } catch (const core::errors::AppError &error) {
            QCOMPARE(error.number(), int(0x80040001));
            QCOMPARE(error.description(), QStringLiteral("User Pressed \"Cancel\""));
        }
    }

    void theBoxIsCentredMaskedAndSelected()
    {
        platform::InputBoxOptions options;
        options.prompt = QStringLiteral("Inserisci la password");
        options.defaultText = QStringLiteral("password");
        options.password = true;
        options.passwordCharacter = u'*';
        // createInputBox builds a real dialog from the options, which this test shows and types
        // into. The unique_ptr deletes it at the end.
        std::unique_ptr<QDialog> box(platform::createInputBox(options));
        auto *testo = box->findChild<QLineEdit *>("testo");
        QVERIFY(testo);
        QCOMPARE(testo->echoMode(), QLineEdit::Password);
        QCOMPARE(testo->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, testo),
                 int(u'*'));
        // The default text starts fully selected, so the typing below replaces it instead of
        // adding to it.
        QCOMPARE(testo->selectedText(), QStringLiteral("password"));
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect schermo = box->screen()->geometry();
        // Centring is checked on the frame geometry, allowing two pixels each way.
        QVERIFY(qAbs(box->frameGeometry().center().x() - schermo.center().x()) <= 2);
        QVERIFY(qAbs(box->frameGeometry().center().y() - schermo.center().y()) <= 2);
        // Typing replaces the default text.
        QTest::keyClicks(testo, "52790638");
        QCOMPARE(testo->text(), QStringLiteral("52790638"));
    }

    void aFormWaitingHiddenStaysModal()
    {
        // The Qt interface: a form shown modally hides itself while it opens another form and
        // shows itself again; its modal show lasts until it is closed.
        m_ui.reset();
        // This test needs the real Qt interface. The scripted one was dropped just above and is
        // made again at the end, because cleanup dereferences m_ui.
        QWidget form;
        bool riaperto = false;
        // The zero-delay timer fires only once showModal's loop runs, so all of this happens while
        // the form is shown modally.
        QTimer::singleShot(0, &form, [&] {
            {
                // While nascosto is alive the form is hidden. Leaving the inner block shows it
                // again, which the later timer records in riaperto.
                platform::HiddenWhileWaiting nascosto(&form);
                QEventLoop altra; // the other modal form's loop
                QTimer::singleShot(10, &altra, &QEventLoop::quit);
                altra.exec();
                QVERIFY(!form.isVisible());
            }
            // The form is closed only after it is visible again, and that close is what ends
            // showModal.
            QTimer::singleShot(10, &form, [&] {
                riaperto = form.isVisible();
                form.close();
            });
        });
        platform::qtUserInterface().showModal(&form);
        QVERIFY(riaperto);
        m_ui = std::make_unique<ScriptedUi>();
    }

private:
    std::unique_ptr<ScriptedUi> m_ui;
    std::unique_ptr<testing::ProgramFolder> m_folder;
};

TELVARO_TEST(tst_inputbox)
#include "tst_inputbox.moc"

#include "platform/placement.h"
#include "platform/qt_ui.h"
#include "support/testregistry.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <memory>

// The Qt dialogs and window placement of the platform layer, as the program shows them.
class tst_qt_ui : public QObject
{
    Q_OBJECT
private slots:
    // Esc answers "Annulla" where the box has one; a box of one button it closes with that
    // one; a box without "Annulla" stays for an answer.
    void escAnswersAnnulla_data()
    {
        QTest::addColumn<int>("stile");
        QTest::addColumn<int>("risposta"); // -1: the box stays open
        QTest::newRow("Sì, No, Annulla") << int(platform::vbYesNoCancel) << int(platform::vbCancel);
        QTest::newRow("Sì, No, Annulla, No the default")
            << int(platform::vbYesNoCancel + platform::vbDefaultButton2) << int(platform::vbCancel);
        QTest::newRow("OK, Annulla") << int(platform::vbOKCancel) << int(platform::vbCancel);
        QTest::newRow("Riprova, Annulla") << 5 << int(platform::vbCancel);
        QTest::newRow("OK alone") << int(platform::vbOKOnly) << int(platform::vbOK);
        QTest::newRow("Sì, No") << int(platform::vbYesNo) << -1;
    }
    void escAnswersAnnulla()
    {
        QFETCH(int, stile);
        QFETCH(int, risposta);
        platform::MessageBox domanda =
            platform::creaMessageBox(QStringLiteral("Salvare le modifiche?"), stile, QString());
        domanda.box->show();
        QVERIFY(QTest::qWaitForWindowExposed(domanda.box.get()));
        QTest::keyClick(domanda.box.get(), Qt::Key_Escape);
        const qsizetype premuto =
            domanda.buttons.indexOf(qobject_cast<QPushButton *>(domanda.box->clickedButton()));
        QCOMPARE(premuto < 0 ? -1 : domanda.answers.at(premuto), risposta);
        QCOMPARE(domanda.box->isVisible(), risposta == -1);
    }

    // A text of several lines is shown with its lines as they are, whatever the length of the
    // first: a line that just fills the box's width gets no empty line after it.
    void linesAreShownAsTheyAre()
    {
        for (int lunghezza = 20; lunghezza <= 120; ++lunghezza) {
            QString prima;
            while (prima.size() < lunghezza)
                prima += QStringLiteral("parola ");
            prima = prima.left(lunghezza).trimmed() + '?';
            const QString testo = prima + QStringLiteral("\nPartita iva = 12345678901\n"
                                                         "Denominazione = NUOVA SRL");
            platform::MessageBox domanda =
                platform::creaMessageBox(testo, platform::vbYesNo, QString());
            QVERIFY2(!domanda.box->text().contains(QStringLiteral("\n\n")),
                     qPrintable(domanda.box->text()));
        }
    }

    // A window taller than the screen (a page editor on 1024 x 768) is fitted to it, frame
    // and title bar included: the whole window is on screen. (On a display whose window
    // manager frames a window only once it is shown, the title bar used to lie above it.)
    void aTallWindowIsWhollyOnScreen()
    {
        QWidget finestra;
        finestra.setFixedSize(900, 2000);
        platform::fitToScreen(&finestra);
        finestra.show();
        QVERIFY(QTest::qWaitForWindowExposed(&finestra));
        const QRect area = finestra.screen()->availableGeometry();
        QVERIFY(area.contains(finestra.frameGeometry()));
    }
};

TELVARO_TEST(tst_qt_ui)
#include "tst_qt_ui.moc"

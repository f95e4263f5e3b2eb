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

#include <cstring>
#include <memory>

namespace {

// X events as the server sends them (32 bytes), for the form "M" and the register "R" beneath it.
constexpr quint32 Modulo = 0x40001a, Registro = 0x400015, PresaFuoco = 300, Protocolli = 301;

QByteArray eventoX(quint8 tipo, quint8 dettaglio = 0)
{
    QByteArray evento(32, '\0');
    evento[0] = char(tipo);
    evento[1] = char(dettaglio);
    return evento;
}

void poni(QByteArray &evento, int da, quint32 valore)
{
    std::memcpy(evento.data() + da, &valore, sizeof valore);
}

// "unmap:M", "map:M", "focus:R:3" (in, its detail; mode normal), "via:M:3" (out), "presa:R"
// (WM_TAKE_FOCUS), "chiudi:R" (another WM_PROTOCOLS message), "tasto", "clic" (through the input
// extension).
QByteArray eventoDa(const QString &testo)
{
    const QStringList parti = testo.split(':');
    const quint32 finestra = parti.value(1) == QLatin1String("M") ? Modulo : Registro;
    QByteArray evento;
    if (parti.at(0) == QLatin1String("unmap") || parti.at(0) == QLatin1String("map")) {
        evento = eventoX(parti.at(0) == QLatin1String("unmap") ? 18 : 19);
        poni(evento, 4, finestra);
        poni(evento, 8, finestra);
    } else if (parti.at(0) == QLatin1String("focus") || parti.at(0) == QLatin1String("via")) {
        evento =
            eventoX(parti.at(0) == QLatin1String("focus") ? 9 : 10, quint8(parti.at(2).toInt()));
        poni(evento, 4, finestra);
    } else if (parti.at(0) == QLatin1String("presa") || parti.at(0) == QLatin1String("chiudi")) {
        evento = eventoX(33 | 0x80, 32);
        poni(evento, 4, finestra);
        poni(evento, 8, Protocolli);
        poni(evento, 12, parti.at(0) == QLatin1String("presa") ? PresaFuoco : PresaFuoco + 10);
    } else if (parti.at(0) == QLatin1String("tasto")) {
        evento = eventoX(2);
    } else {
        evento = eventoX(35);
        evento[8] = 4; // ButtonPress
    }
    return evento;
}

} // namespace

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

    // A minimised modal form is asked back by a press on any window of the program, and by the
    // window manager activating the register beneath it, not by the focus that the window
    // manager hands to the register as the form is minimised. The sequences are those that
    // openbox sends on "xdotool windowminimize" and "xdotool windowactivate".
    void whatAsksAMinimisedFormBack_data()
    {
        QTest::addColumn<QString>("eventi");
        QTest::addColumn<QString>("richiami"); // one mark for each event: "1" asks it back
        // The form holds the focus; minimised, it loses it to the register.
        const QString riduzione = "focus:M:3 unmap:M via:M:3 focus:R:5 focus:R:3 presa:R ";
        QTest::newRow("minimised: the focus handed to the register") << riduzione << "000000";
        QTest::newRow("the register activated, holding the focus") << riduzione + "presa:R"
                                                                   << "0000001";
        QTest::newRow("the register activated from another program")
            << riduzione + "via:R:3 focus:R:3 presa:R"
            << "000000011";
        QTest::newRow("a key, a click") << riduzione + "tasto clic"
                                        << "00000011";
        QTest::newRow("the pointer alone, another message, the form itself")
            << riduzione + "focus:R:5 chiudi:R focus:M:3 presa:M"
            << "0000000000";
        QTest::newRow("restored, then minimised again")
            << riduzione + "map:M " + riduzione + "presa:R"
            << "00000000000001";
        QTest::newRow("minimised while another program has the focus")
            << "focus:M:3 via:M:3 unmap:M focus:R:3 presa:R"
            << "00011";
        QTest::newRow("a manager that hands the focus by WM_TAKE_FOCUS alone")
            << "focus:M:3 unmap:M via:M:3 presa:R presa:R"
            << "00001";
    }
    void whatAsksAMinimisedFormBack()
    {
        QFETCH(QString, eventi);
        QFETCH(QString, richiami);
        platform::RichiamoDaRidotta richiamo(Modulo, PresaFuoco);
        QString avuti;
        for (const QString &evento : eventi.split(' ', Qt::SkipEmptyParts))
            avuti += richiamo.richiama(eventoDa(evento).constData()) ? '1' : '0';
        QCOMPARE(avuti, richiami);
        // Off X, or where the server has no such atom, a WM_TAKE_FOCUS is not told apart.
        platform::RichiamoDaRidotta senzaAtomo(Modulo, 0);
        QVERIFY(!senzaAtomo.richiama(eventoDa("presa:R").constData()));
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

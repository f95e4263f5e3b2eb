#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

// A clerk's hands on a screen: each helper reaches the program through the mouse and the
// keyboard, as a user does, so that a test sees what the user sees.
namespace testing::utente {

// Brings the window in front, where typed keys and a Tab reach it.
inline bool attiva(QWidget *finestra)
{
    finestra->activateWindow();
    return QTest::qWaitForWindowActive(finestra);
}

// Clicks (or double-clicks) a cell: scrolled into sight, then pressed on the view. A hidden
// column cannot be clicked.
inline void clicca(QAbstractItemView *vista, const QModelIndex &cella, bool doppio = false)
{
    vista->scrollTo(cella);
    const QRect posto = vista->visualRect(cella);
    QVERIFY2(
        posto.isValid() && vista->viewport()->rect().intersects(posto),
        qPrintable(QStringLiteral("cell %1,%2 not in sight").arg(cella.row()).arg(cella.column())));
    const QPoint punto = posto.center();
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, punto);
    if (doppio) {
        // The second press of a double-click comes as the double-click itself, then its release.
        QTest::mouseDClick(vista->viewport(), Qt::LeftButton, {}, punto);
        QTest::mouseRelease(vista->viewport(), Qt::LeftButton, {}, punto);
    }
}

// Picks an item from the opened list; picking the shown one acts again.
inline void scegli(QComboBox *combo, int indice)
{
    combo->showPopup();
    QAbstractItemView *voci = combo->view();
    const QModelIndex voce = voci->model()->index(indice, combo->modelColumn());
    QTest::mouseClick(voci->viewport(), Qt::LeftButton, {}, voci->visualRect(voce).center());
    QCOMPARE(combo->currentIndex(), indice);
}

// Clicks a check box or an option on its mark, at its left: a box wider than its text takes no
// click in the empty part.
inline void spunta(QAbstractButton *scelta)
{
    const int lato = scelta->height() / 2;
    QTest::mouseClick(scelta, Qt::LeftButton, {}, QPoint(lato, lato));
}

// Clicks into the box, types over what it holds and leaves it with Tab; an empty text is the
// box emptied by hand.
inline void scrivi(QLineEdit *box, const QString &testo)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, testo);
    QTest::keyClick(box, Qt::Key_Tab);
}

// Right-clicks the box and picks, with the mouse, the entry of the menu that opens whose text is
// `voce` without its accelerator ("Incolla" once the Italian translations are loaded, else
// "Paste"); false, with the menu closed, when it offers no such entry or only a disabled one.
inline bool dalMenu(QLineEdit *box, const QString &voce)
{
    bool scelta = false;
    const auto scegli = [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *azione : menu->actions()) {
            QString testo = azione->text().section(u'\t', 0, 0);
            testo.remove(u'&');
            if (testo == voce && azione->isEnabled()) {
                scelta = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(azione).center());
                return;
            }
        }
        menu->close();
    };
    QTimer nelMenu; // fires inside the menu's own loop, when the box runs one
    nelMenu.setSingleShot(true);
    QObject::connect(&nelMenu, &QTimer::timeout, box, scegli);
    nelMenu.start(0);
    // The press of the right button opens the menu, as the window system does.
    const QPoint punto = box->rect().center();
    QTest::mousePress(box, Qt::RightButton, {}, punto);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, punto, box->mapToGlobal(punto));
    QApplication::sendEvent(box, &menu);
    // A line edit of Qt's own pops its menu up and returns at once: the entry is picked now.
    if (nelMenu.isActive()) {
        nelMenu.stop();
        scegli();
    }
    // The window system gives the window back its activation once the menu is gone.
    box->window()->activateWindow();
    [[maybe_unused]] const bool attiva = QTest::qWaitForWindowActive(box->window());
    QTest::mouseRelease(box, Qt::RightButton, {}, punto);
    return scelta;
}

// The context menu's paste entry, as the line edit names it.
inline QString voceIncolla()
{
    QString voce = QLineEdit::tr("&Paste");
    return voce.remove(u'&');
}

// The ways a text goes into a box at once.
enum class Incollo {
    CtrlV,
    ShiftInsert,
    Trascina, // dropped from another program
    Menu,     // the context menu's paste
};

// Clicks into the box, empties it by hand and puts `testo` in at once: copied to the clipboard
// and pasted with Ctrl+V, Shift+Insert or the context menu, or dropped on the box; then leaves
// it with Tab.
inline void incolla(QLineEdit *box, const QString &testo, Incollo gesto)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    switch (gesto) {
    case Incollo::CtrlV:
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case Incollo::ShiftInsert:
        QApplication::clipboard()->setText(testo);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Incollo::Menu:
        QApplication::clipboard()->setText(testo);
        QVERIFY(dalMenu(box, voceIncolla()));
        break;
    case Incollo::Trascina: {
        QMimeData dati;
        dati.setText(testo);
        const QPointF punto = box->rect().center();
        QDragEnterEvent entra(punto.toPoint(), Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(box, &entra);
        QDropEvent lascia(punto, Qt::CopyAction, &dati, Qt::LeftButton, {});
        QApplication::sendEvent(box, &lascia);
        break;
    }
    }
    QTest::keyClick(box, Qt::Key_Tab);
}

// What the program says at a box without taking the focus (a refused key, a date that is no
// date), as long as it shows.
inline QString detto()
{
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace testing::utente

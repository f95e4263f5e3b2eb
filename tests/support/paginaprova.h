#pragma once

#include "pages/common/inputbox.h"
#include "pages/common/pageeditor.h"
#include "pages/common/routinepagina.h"
#include "support/utente.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

// A page editor as a test drives it: a box's value as the snapshot reads it, a value put into a
// box as a load would, and the clerk's hands on the page: a control brought into sight, clicked,
// typed into and left.
namespace testing::pagina {

inline QString text(pages::PageEditor *form, const QString &name)
{
    return pages::valoreControllo(form->controllo(name)).value_or(QString());
}

// As a load puts it: for the fixture, never for what the user types.
inline void setText(pages::PageEditor *form, const QString &name, const QString &value)
{
    pages::impostaValoreControllo(form->controllo(name), value);
}

// The control that takes the keys: a picker's date box, or the box itself.
inline QWidget *bersaglio(pages::PageEditor *form, const QString &name)
{
    QWidget *control = form->controllo(name);
    if (!control)
        control = form->findChild<QWidget *>(name);
    if (auto *picker = qobject_cast<pages::DatePicker *>(control))
        return picker->campoData();
    return control;
}

// Whether the middle of the control is on screen, not clipped away by the page's frame.
inline bool inVista(QWidget *control)
{
    return control->isVisible() && control->visibleRegion().contains(control->rect().center());
}

// Brings the control before the clerk's eyes as the clerk does: a click on its page's tab, then
// the scroll bar's arrow until it is in sight. A control the clerk cannot reach fails.
inline void mostra(pages::PageEditor *form, QWidget *control)
{
    if (auto *tabs = form->findChild<QTabWidget *>(QStringLiteral("SSTab1"))) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (i != tabs->currentIndex() && tabs->widget(i)->isAncestorOf(control)) {
                QTabBar *bar = tabs->tabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QCOMPARE(tabs->currentIndex(), i);
            }
        }
    }
    for (QScrollBar *bar : form->findChildren<QScrollBar *>()) {
        if (inVista(control) || !bar->isVisible())
            continue;
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        while (!inVista(control) && bar->value() < bar->maximum())
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    QApplication::processEvents();
    QVERIFY2(inVista(control), qPrintable(control->objectName() + " cannot be reached"));
}

// Clicks a button of the page, as the clerk does: in sight, with the mouse.
inline void click(pages::PageEditor *form, const QString &name)
{
    auto *button = form->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    mostra(form, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QApplication::processEvents();
}

// Ticks or clears a mark of the page with a click on it.
inline void spunta(pages::PageEditor *form, const QString &name)
{
    auto *mark = form->findChild<QAbstractButton *>(name);
    QVERIFY2(mark, qPrintable(name));
    mostra(form, mark);
    testing::utente::spunta(mark);
    QApplication::processEvents();
}

// Clicks into a box (a picker: into its date box); a click that enters selects the whole text.
inline void entra(pages::PageEditor *form, const QString &name)
{
    QWidget *box = bersaglio(form, name);
    QVERIFY2(box, qPrintable(name));
    mostra(form, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), box);
}

// Clicks into a box and types over what it holds; the focus stays in the box (a button or a
// close then leaves it). The whole text is taken with End and Shift+Home, since a number box
// drops Ctrl+A and a click into the box that has the focus only moves the cursor; it goes with
// Backspace, or with Delete in a cross box, which turns any other key into "X".
inline void digita(pages::PageEditor *form, const QString &name, const QString &keys)
{
    entra(form, name);
    QWidget *box = QApplication::focusWidget();
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClick(box, qobject_cast<pages::CrossBox *>(box) ? Qt::Key_Delete : Qt::Key_Backspace);
    QTest::keyClicks(box, keys);
}

// The same, then leaves the box with Tab.
inline void scrivi(pages::PageEditor *form, const QString &name, const QString &keys)
{
    digita(form, name, keys);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
}

} // namespace testing::pagina

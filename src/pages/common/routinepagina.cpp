/*
 * Walks a form's widget tree to find its input controls, then reads, writes, clears, formats or
 * compares them as text. controlliInput is the shared start: raccogli collects date pickers, line
 * edits and check boxes depth first, in child order. confrontaTag stores or compares the text form
 * of valoreControllo in each control's Tag property. It must first be called with imposta before a
 * comparison means anything.
 */
#include "pages/common/routinepagina.h"

#include "core/values.h"
#include "pages/common/inputbox.h"
#include "pages/common/testipagina.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVariant>

namespace pages {
namespace {

// Once a collected control is found, the walk does not descend into it; any other widget is
// searched through its own children.
void raccogli(QWidget *parent, QList<QWidget *> &found)
{
    for (QObject *child : parent->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget)
            continue;
        if (qobject_cast<DatePicker *>(widget) || qobject_cast<QLineEdit *>(widget) ||
            qobject_cast<QCheckBox *>(widget)) {
            found << widget;
            continue; // a picker's tick box and date box are parts of it
        }
        raccogli(widget, found);
    }
}

} // namespace

QList<QWidget *> controlliInput(QWidget *form)
{
    QList<QWidget *> found;
    raccogli(form, found);
    return found;
}

std::optional<QString> valoreControllo(const QWidget *control)
{
    // InputBox and DatePicker are tried before QLineEdit, so their own valore is used in place of
    // a plain text read.
    if (auto *box = qobject_cast<const InputBox *>(control))
        return box->valore();
    if (auto *picker = qobject_cast<const DatePicker *>(control))
        return picker->valore();
    if (auto *box = qobject_cast<const QLineEdit *>(control))
        return box->text();
    if (auto *check = qobject_cast<const QCheckBox *>(control)) {
        // The classic values: 0 clear, 1 ticked, 2 greyed.
        switch (check->checkState()) {
        case Qt::Checked:
            return QStringLiteral("1");
        case Qt::PartiallyChecked:
            return QStringLiteral("2");
        default:
            return QStringLiteral("0");
        }
    }
    return std::nullopt;
}

void impostaValoreControllo(QWidget *control, const QString &value)
{
    if (auto *box = qobject_cast<InputBox *>(control))
        box->setValore(value);
    else if (auto *picker = qobject_cast<DatePicker *>(control))
        picker->setValore(value);
    else if (auto *plain = qobject_cast<QLineEdit *>(control))
        plain->setText(value);
    else if (auto *check = qobject_cast<QCheckBox *>(control))
        check->setCheckState(value == QLatin1String("1")   ? Qt::Checked
                             : value == QLatin1String("2") ? Qt::PartiallyChecked
                                                           : Qt::Unchecked);
}

void formattaImporti(QWidget *form)
{
    for (QWidget *control : controlliInput(form)) {
        auto *box = qobject_cast<QLineEdit *>(control);
        // Only right-aligned line edits that are not period boxes are treated as amounts.
        if (!box || qobject_cast<PeriodBox *>(box) || !(box->alignment() & Qt::AlignRight))
            continue;
        // The load has just shown most amounts so: those are not laid out a second time.
        if (const QString formattato = testoImporto(box->text()); formattato != box->text())
            box->setText(formattato);
    }
}

void pulisciMaschera(QWidget *form)
{
    const QDate oggi = QDate::currentDate(); // read once: each reading reads the time zone again
    for (QWidget *control : controlliInput(form)) {
        if (qobject_cast<PeriodBox *>(control))
            continue;
        if (auto *box = qobject_cast<QLineEdit *>(control)) {
            box->clear();
        } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
            check->setChecked(false);
        } else if (auto *picker = qobject_cast<DatePicker *>(control)) {
            picker->setData(oggi);
        }
    }
}

// A control with no text value compares as empty text. With imposta, every control is stamped and
// the result is always true.
bool confrontaTag(QWidget *maschera, bool imposta)
{
    for (QWidget *control : controlliInput(maschera)) {
        const QString value = valoreControllo(control).value_or(QString());
        if (imposta)
            control->setProperty("Tag", value);
        else if (value != tagControllo(control))
            return false;
    }
    return true;
}

} // namespace pages

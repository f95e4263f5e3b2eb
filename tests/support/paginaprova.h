#pragma once

#include "pages/common/pageeditor.h"
#include "pages/common/routinepagina.h"

#include <QPushButton>

// A page editor as a test drives it: a box's value as the snapshot reads it, a value put into a
// box as a load would, and a button clicked.
namespace testing::pagina {

inline QString text(pages::PageEditor *form, const QString &name)
{
    return pages::valoreControllo(form->controllo(name)).value_or(QString());
}

inline void setText(pages::PageEditor *form, const QString &name, const QString &value)
{
    pages::impostaValoreControllo(form->controllo(name), value);
}

inline void click(pages::PageEditor *form, const QString &name)
{
    form->findChild<QPushButton *>(name)->click();
}

} // namespace testing::pagina

#pragma once

#include "pages/common/editorepagina.h"
#include "pages/common/routinepagina.h"

#include <QPushButton>

// A page editor as a test drives it: a box's value as the snapshot reads it, a value put into a
// box as a load would, and a button clicked.
namespace testing::pagina {

inline QString text(pagine::PageEditor *form, const QString &name)
{
    return pagine::valoreControllo(form->controllo(name)).value_or(QString());
}

inline void setText(pagine::PageEditor *form, const QString &name, const QString &value)
{
    pagine::impostaValoreControllo(form->controllo(name), value);
}

inline void click(pagine::PageEditor *form, const QString &name)
{
    form->findChild<QPushButton *>(name)->click();
}

} // namespace testing::pagina

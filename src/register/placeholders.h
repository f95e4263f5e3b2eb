#pragma once

#include <QString>
#include <QtGlobal>

class QComboBox;
class QLineEdit;

// Calls into the page-editor frame, which is not built yet. Each stands in for the routine of
// its name until the frame lands, and is then replaced by a call to the real one.
namespace registro {

// Stands in for apriPagina: opens nothing where the frame would open nothing (key 0; for a
// module page no selected module); otherwise says that the page is not available yet.
void apriPaginaPlaceholder(const QString &nome, const QString &codFisc, qint32 key,
                           const QString &editor, const QString &titolo, QComboBox *moduli,
                           int conteggio);
// Stands in for the silent Null repair of the whole archive: does nothing.
void ripristinaDatabasePlaceholder();
// Stands in for coloraFocus: the box turns green and selects its text while it has the focus.
void coloraFocusPlaceholder(QLineEdit *box);

} // namespace registro

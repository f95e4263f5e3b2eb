#pragma once

#include "support/utente.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace testing {

// Selects a declaration in the register as the clerk does: a click on its row, on the name.
// The key box it fills is hidden: a test cannot type a key where the clerk cannot.
inline void selezionaNelRegistro(QWidget *registro, qint32 key)
{
    auto *grid = registro->findChild<QTableView *>(QStringLiteral("grid770"));
    QVERIFY(grid);
    const QAbstractItemModel *elenco = grid->model();
    for (int row = 0; row < elenco->rowCount(); ++row) {
        if (elenco->index(row, 1).data().toString() == QString::number(key)) {
            utente::clicca(grid, elenco->index(row, 4));
            QCOMPARE(registro->findChild<QLineEdit *>(QStringLiteral("k770"))->text(),
                     QString::number(key));
            return;
        }
    }
    QFAIL("declaration not listed");
}

} // namespace testing

#pragma once

#include <QString>
#include <QVariant>

// A declaration with a value in every cell, for the print tests, the screenshots and the
// benchmark: each value tells its cell apart (module, line and column show in it), in the
// encoding its column stores.
namespace testing {

// Gives the declaration `moduli` modules (1..moduli) of every prospetto, each with every cell
// filled, and fills the front-page columns other than its identity (key, sending, fiscal code,
// type and names). Writes into the open main database (testing::archivio()), in one transaction.
void compilaDichiarazione(qint32 key, int moduli);

// The same declaration with the longest value of every text column: each fills the column's
// declared width with wide letters ("W", accented capitals) in words, and begins with its column's
// name in brackets (with the prospetto's index for prospetto cells), so that no value is part of
// another. Periods, dates, boxes and one-letter columns keep their values; so does Tipodit.
void compilaDichiarazioneLunga(qint32 key, int moduli);

// The value stored in a prospetto cell of a module, and in a front-page column.
QVariant valoreCella(const QString &cell, int modulo);
QVariant valoreTesta(const QString &colonna);

} // namespace testing

#pragma once

#include <QString>
#include <QVariant>

// What the printed page must show for a stored value, written here apart from the engine:
// amounts "1.234,50", periods "05/2016", dates "31/05/2016", marks and texts as stored.
namespace testing {

QString formaItaliana(const QString &cell, const QVariant &valore);

} // namespace testing

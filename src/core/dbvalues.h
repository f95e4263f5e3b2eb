#pragma once

#include <QString>
#include <QVariant>

// The values read from the archive, as the design's readers read a Null: what a page or a
// printout needs to show a stored value, without the statements that read it.
namespace core::db {

QString text(const QVariant &value);  // Null -> ""
double number(const QVariant &value); // Null or not a number -> 0

} // namespace core::db

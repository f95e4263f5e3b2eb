#pragma once

#include <QVariantMap>
#include <QtGlobal>

// Modules of prospetto SY for tests, pictures and benchmarks.
namespace testing {

// Every cell of an SY row as the Null repair leaves a new module (texts empty but not Null,
// numbers 0),
// with `celle` (column -> value) laid over it.
QVariantMap rigaSY(const QVariantMap &celle = {});
// Inserts module `modulo` of the declaration with rigaSY(celle).
void inserisciModuloSY(qint32 key, int modulo, const QVariantMap &celle = {});
// A module with something in every section of both pages.
QVariantMap moduloSYCompilato();

} // namespace testing

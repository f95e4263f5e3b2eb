#pragma once

#include <QStringList>

namespace testing {

// True when the arguments ask for help (-h or --help): the tool's usage is then printed on
// standard output, and the tool ends with 0 doing nothing else.
bool aiutoChiesto(const QStringList &arguments, const QString &usage);

// Says on standard error what is wrong with the arguments (`strumento: motivo`), then the usage;
// returns 2, the exit status of every tool for wrong arguments.
int argomentiErrati(const QString &strumento, const QString &motivo, const QString &usage);

// For a tool whose arguments are files and folders: what is wrong with the first argument that
// begins with "-" (no option of the tool, and not taken for a file), empty when none does.
QString opzioneSconosciuta(const QStringList &arguments);

// What is wrong with the count of the arguments `given` that are no option, against the
// `names` of those the tool takes in their order: the ones missing, or the first too many;
// empty when they are as many.
QString argomentiMancanti(const QStringList &given, const QStringList &names);

} // namespace testing

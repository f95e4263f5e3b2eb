#pragma once

#include "declaration/supply/fornitura.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Supply files of generated archives: the input of the import's round trip, its benchmark and
// its fuzzing corpus.
namespace testing {

class ProgramFolder;
struct BenchArguments;

// The sender of these supplies: an intermediary whose row prepareFornitura adds.
declaration::supply::Mittente mittenteGenerato();

// Makes the archive at `path` (closed) fit for a supply: the sender's intermediary row.
void preparaFornitura(const QString &path);

// The keys of every declaration of the open archive (testing::archivio()), in order.
QList<qint32> tutteLeChiavi();

// Writes the supply of every declaration of the open archive (testing::archivio()), in key order,
// to `out`; returns its bytes.
QByteArray scriviFornituraCompleta(const QString &out);

// Generates an archive of `dichiarazioni` declarations as the folder's archive, fit for a supply,
// and writes the supply of all of them to `out` (the archive is closed after); returns its bytes.
QByteArray fornituraGenerata(ProgramFolder &folder, const QString &out, int dichiarazioni,
                             quint32 seed);

// Makes the open archive (testing::archivio()) fit for the telematic screen's processing of every
// declaration: an intermediary, each front page committed to e-filing, a later sending marked
// as a correction.
void preparaElaborazione();

// Generates the folder's archive as `arguments` ask, made fit for the processing, keeps a copy of
// it in the folder and opens that copy as the folder's archive; returns the copy's path, which
// ripristinaArchivio puts back before each run that changes the archive.
QString archivioDaElaborare(ProgramFolder &folder, const BenchArguments &arguments);

// Two intermediaries (a CAF and a person), for the screens that list them.
void creaFornitoriDiProva();

} // namespace testing

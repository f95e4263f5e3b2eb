#pragma once

#include <QString>
#include <QStringList>

// The tables and columns of both databases, written once. SQL takes table and column names only
// from here (always in brackets: "[" + name + "]"); the schemas in resources/ create them.
namespace core::columns {

// Table names as the schemas spell them (SQLite compares them without regard to case, so the
// upper-case entries of core::TabelleDB() name the same tables).
inline const QString STErario = QStringLiteral("770STerario");
inline const QString STRegioni = QStringLiteral("770STregioni");
inline const QString SVComuni = QStringLiteral("770SVcomuni");
inline const QString SX = QStringLiteral("770SX");
inline const QString SY = QStringLiteral("770SY");
inline const QString Testa = QStringLiteral("770Testa");
inline const QString Forn = QStringLiteral("770forn");
inline const QString Comuni = QStringLiteral("comuni");
inline const QString TelematicoTestata = QStringLiteral("TelematicoTestata");
inline const QString TelematicoDettaglio = QStringLiteral("TelematicoDettaglio");
inline const QString Ditte = QStringLiteral("ditte");
inline const QString Accesso = QStringLiteral("Accesso");
inline const QString MyParametri = QStringLiteral("MyParametri");
inline const QString MsgCircolari = QStringLiteral("MsgCircolari");
// Report database only.
inline const QString Versame = QStringLiteral("Versame");
inline const QString SeqErario = QStringLiteral("SeqErario");
inline const QString SeqRegioni = QStringLiteral("SeqRegioni");
inline const QString SeqComuni = QStringLiteral("SeqComuni");

// The prospetto index of core::TabelleDB() (0 ST Erario .. 4 SY, 5 front page).
enum Prospetto {
    ProspettoSTErario,
    ProspettoSTRegioni,
    ProspettoSV,
    ProspettoSX,
    ProspettoSY,
    Frontespizio
};

// The six declaration tables in TabelleDB order, and one of them by prospetto index.
const QStringList &declarationTables();
QString declarationTable(int prospetto);

// The audit pair that all six declaration tables carry: Creaz, dataVariaz.
const QStringList &audit();

// 770Testa: the 82 columns in the front-page editor's reading order, the 74 it writes back
// (all but Key770, NumInvio, ProgrModulo, SpazioUtente, SpazioUtenteIdentDichia,
// CodFiscSoftware, Conferma, Tipodit), and every column of the table (the 82, then the audit pair).
const QStringList &testaRead();

// A prospetto cell: letters, line in three digits, column in three digits ("ST002001").
QString cell(const QString &letters, int line, int column);

// Payment lines of the ST Erario, ST Regioni and SV prospetti.
QString letters(int prospetto); // "ST", "ST", "SV", "SX", "SY"
int firstLine(int prospetto);   // 2, 14, 2
int lastLine(int prospetto);    // 13, 25, 13
// The line columns that the prospetto's editor loads and saves: ST Erario 001, 002, 006-011,
// 014; ST Regioni the same and 013; SV 001, 002, 004-011, 014.
const QList<int> &editedLineColumns(int prospetto);
// Every column a payment line has in the table: 001-012 and 014 (ST Erario), 001-014 (others).
const QList<int> &storedLineColumns(int prospetto);
// The cells of one payment line that the editor loads and saves (line 2..13 or 14..25).
// The header cells of a module row: ST001001 and ST001002 (both ST tables), SV001001 and
// SV001002, SY001001 and SY001002; none on SX.
QStringList headerCells(int prospetto);
// What an editor loads and saves for one module: ST Erario and ST Regioni write ST001001 and
// their lines; SV writes both header cells and its lines; SX its 18 cells; SY its 159 cells.
QStringList moduleCells(int prospetto);

// 770SX: the 18 cells that the editor keeps; every cell of the table; its amounts (all but the
// text line SX031).
const QStringList &sxCells();
const QStringList &sxStoredCells();
const QStringList &sxAmountCells();
// 770SY: the 159 cells, line by line.
const QStringList &syCells();

// How a prospetto cell's value is encoded (by its letters, line and column).
enum class Kind {
    Text,    // as typed (fiscal codes, notes, tax codes, SY texts)
    Amount,  // double
    Integer, // whole number: header codes, region codes, SY column 008
    Period,  // "mmyyyy"
    Date,    // "ddmmyyyy"
    Mark,    // "X" or empty: ravvedimento, treasury box
};
Kind kindOf(const QString &cellName);
// A text cell that holds a fiscal code: the header's ST001001, SV001001, SY001001; SY column 001
// of lines 002 to 015 and column 002 of lines 007 to 011.
bool fiscalCodeCell(const QString &cellName);

// Other tables, in schema order.
const QStringList &forn();
const QStringList &comuni();
const QStringList &versame();

} // namespace core::columns

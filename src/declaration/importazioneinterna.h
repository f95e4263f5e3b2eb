#pragma once

// What the readers of a supply share among the files of the import: the archive's columns as
// the reader keeps them, the rows it collects, and the checks of the values it reads.

#include "core/columns.h"
#include "core/values.h"
#include "declaration/campi.h"
#include "declaration/fornitura.h"
#include "declaration/importazione.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace declaration::supply {

// Where each payment line of a prospetto table keeps its cells, worked out once: positions by
// line, column 001 first, and the table's other columns beside key, module, audit and header.
// Not `ordinabili` when a line column or a Null repair value for it is missing.
struct LineeModulo
{
    bool fatte = false;
    bool ordinabili = false;
    QList<QList<int>> posizioni;
    QList<int> altre;
};

// What a slot's cell code tells, worked out once per code and table.
struct LettoreImportazione::Cella
{
    int colonna = -1;     // -1: no such cell (not of the prospetto's form, or not in the table)
    bool scritta = false; // the writer files it for the prospetto
    bool codiceFiscale = false;
    core::columns::Kind kind = core::columns::Kind::Text;
    bool cifre = false; // a text cell that takes digits only
};

// A table's columns as the archive has them, and the one INSERT of all of them.
struct LettoreImportazione::Colonne
{
    QStringList nomi;
    QHash<QString, int> indice; // upper-case name -> position
    QList<bool> numerica;
    QList<bool> affinitaNumerica; // SQLite turns a text of digits into a number there
    QList<int> larghezza;         // n of a TEXT(n) column; -1 for any other
    // The whole numbers that a SMALLINT or INTEGER column holds; nothing for any other.
    QList<std::optional<std::pair<qint64, qint64>>> intervallo;
    QString insert;
    QVariantList ripristino;     // what the Null repair puts in each column; invalid: nothing
    QHash<QString, Cella> celle; // by the trimmed code of a slot
    mutable QHash<QString, int> trovate; // posizione() by the name as asked

    LineeModulo lineeCalcolate;

    const LineeModulo &linee(int prospetto)
    {
        if (lineeCalcolate.fatte)
            return lineeCalcolate;
        lineeCalcolate.fatte = true;
        QSet<int> note;
        for (const QString &nome : QStringList{"Key770", "Modulo", "Creaz", "dataVariaz"} +
                                       core::columns::headerCells(prospetto))
            note.insert(posizione(nome));
        bool complete = true;
        for (int linea = core::columns::firstLine(prospetto);
             linea <= core::columns::lastLine(prospetto); ++linea) {
            QList<int> dellaLinea;
            for (const int colonna : core::columns::storedLineColumns(prospetto)) {
                const int i = posizione(
                    core::columns::cell(core::columns::letters(prospetto), linea, colonna));
                complete = complete && i >= 0 && ripristino.at(i).isValid();
                dellaLinea << i;
                note.insert(i);
            }
            lineeCalcolate.posizioni << dellaLinea;
        }
        for (int i = 0; i < nomi.size(); ++i)
            if (!note.contains(i))
                lineeCalcolate.altre << i;
        lineeCalcolate.ordinabili = complete && !note.contains(-1);
        return lineeCalcolate;
    }

    // A text as the column is given it: plain digits go as the number that SQLite would make
    // of them in a column of numeric affinity, without its conversion. A field that holds
    // nothing is stored as an empty text, not as Null.
    QVariant comeLegato(int colonna, const QString &testo) const
    {
        if (affinitaNumerica.at(colonna))
            if (const std::optional<qint64> cifre = core::values::digitsValue(testo))
                return *cifre;
        return testo.isNull() ? QStringLiteral("") : testo;
    }

    // Why the value read from the file cannot be stored in the column as it stands: longer
    // than a TEXT(n), or not a whole number that a SMALLINT or INTEGER holds. Empty when it can.
    QString nonContenuto(int colonna, const QString &valore) const
    {
        if (larghezza.at(colonna) >= 0 && valore.size() > larghezza.at(colonna))
            return QStringLiteral("\"%1\" più lungo di %2 caratteri")
                .arg(valore)
                .arg(larghezza.at(colonna));
        const auto &limiti = intervallo.at(colonna);
        if (!limiti || QStringView(valore).trimmed().isEmpty())
            return {};
        const std::optional<double> numero = numeroDaTesto(valore);
        if (!numero || *numero != std::trunc(*numero))
            return QStringLiteral("\"%1\" non è un numero intero").arg(valore);
        if (*numero < double(limiti->first) || *numero > double(limiti->second))
            return QStringLiteral("\"%1\" fuori dai limiti (da %2 a %3)")
                .arg(valore)
                .arg(limiti->first)
                .arg(limiti->second);
        return {};
    }

    int posizione(const QString &nome) const
    {
        auto trovata = trovate.constFind(nome);
        if (trovata == trovate.cend())
            trovata = trovate.insert(nome, indice.value(nome.toUpper(), -1));
        return *trovata;
    }
};

// A module row of the firm being read: its values by column, Null where no slot filled one.
struct LettoreImportazione::RigaModulo
{
    QString tabella;
    QString lettore;
    int modulo = 0;
    QVariantList valori;
    // By column: where the slot that filled it stands (record * 4096 + byte), 0 when none did.
    std::vector<qint64> origine;
};

inline qint64 luogo(qint32 record, int byte)
{
    return qint64(record) * 4096 + byte;
}
inline qint32 recordDi(qint64 luogo)
{
    return qint32(luogo / 4096);
}
inline int byteDi(qint64 luogo)
{
    return int(luogo % 4096);
}
// ", al byte N", as the summary places a fault within its record.
inline QString alByte(int byte)
{
    return QStringLiteral(", al byte %1").arg(byte);
}

// What the field loop of record B does with one layout row that has a column.
struct LettoreImportazione::CampoB
{
    int riga = 0;
    const Campo *campo = nullptr; // where the reader finds it
    QString colonna;
    int posizione = -1; // of the column in 770Testa
    std::optional<QString> fisso;
    QString predefinito;
    bool codiceFiscale = false;
    bool data = false;
    bool marca = false;
};

// Lines skipped for one reason: how many, and the numbers of the first few.
struct LettoreImportazione::Scarto
{
    QString motivo;
    qint32 quanti = 0;
    QList<qint32> numeri;
};

constexpr int InizioCorpo = LunghezzaTestataD; // 0-based start of the slots

// A control character (NUL, CR, LF, TAB ...): no field of a record may hold one.
bool haControllo(QStringView testo);
// Where the first one stands; -1 when none does.
qsizetype indiceControllo(QStringView testo);
// Whether a text has the form of a cell code: two capitals and six digits.
bool codiceCella(QStringView codice);

QString motivoControllo(const QString &campo);

// A byte that the code page lacks decodes as U+FFFD. A line written in UTF-8 decodes with each
// character beyond ASCII as two or more wrong ones ("À" as "Ã€"): its bytes are marked the same
// way. A line is taken for UTF-8 only when every byte beyond ASCII belongs to a sequence of
// UTF-8 and one of them at least is a character that the code page has: text of the code page
// ("CAFFÈ–BAR", "É’") is read as such, since È followed by – is, in UTF-8, no character of it.
QString decodifica(const QByteArray &bytes);

bool haEstraneo(QStringView testo);

QString motivoCodifica(const QString &campo);

// Why a slot's value cannot be filed as its cell's kind; empty when it can. `numero` is the
// value read as a number, when it reads as one.
QString valoreNonAmmesso(QStringView codice, core::columns::Kind kind, bool cifre,
                         const QString &valore, const std::optional<double> &numero);

// The module number of a D or I record: digits between blanks (blanks alone read as 0), at
// most what a module number holds. Nothing for anything else.
std::optional<int> numeroModulo(QStringView testo);

// The corrective and supplementary marks of a record B, each 0 or 1.
std::pair<int, int> marcheInvio(const QString &riga);

} // namespace declaration::supply

#pragma once

// What the parts of the import share about the archive's tables: the columns of each table as
// the import writes them, the cells that a slot's code names, and the module rows of the firm
// being read.

#include "core/columns.h"
#include "core/values.h"
#include "declaration/checks/regolecaselle.h"
#include "declaration/import/rigavalori_p.h"
#include "declaration/supply/campi.h"
#include "declaration/supply/tracciati.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace core {
class Archivio;
}

namespace declaration::supply {

constexpr int LunghezzaRiga = LunghezzaRecord - 2; // a record without its CR LF
constexpr int InizioCorpo = LunghezzaTestataD;     // 0-based start of the slots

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
struct CellaTabella
{
    int colonna = -1;     // -1: no such cell (not of the prospetto's form, or not in the table)
    bool scritta = false; // the writer files it for the prospetto
    bool codiceFiscale = false;
    core::columns::Kind kind = core::columns::Kind::Text;
    const regole::Casella *casella = nullptr; // whose rule judges the value
};

// A table's columns as the archive has them, and the one INSERT of all of them.
struct Colonne
{
    QStringList nomi;
    QHash<QString, int> indice; // upper-case name -> position
    QList<bool> numerica;
    QList<bool> affinitaNumerica; // SQLite turns a text of digits into a number there
    QList<int> larghezza;         // n of a TEXT(n) column; -1 for any other
    // The whole numbers that a SMALLINT or INTEGER column holds; nothing for any other.
    QList<std::optional<std::pair<qint64, qint64>>> intervallo;
    QString insert;
    RigaValori ripristino;              // what the Null repair puts in each column; Null: nothing
    QHash<QString, CellaTabella> celle; // by the trimmed code of a slot
    // The same for a code of the prospetto's form whose line and column are below 100, by
    // line * 100 + column: found from its digits, without hashing the code.
    std::vector<std::optional<CellaTabella>> perNumero;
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
                complete = complete && i >= 0 && !ripristino.isNull(i);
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
    Valore comeLegato(int colonna, QString testo) const
    {
        if (affinitaNumerica.at(colonna))
            if (const std::optional<qint64> cifre = core::values::digitsValue(testo))
                return Valore::diIntero(*cifre);
        return Valore::diTesto(testo.isNull() ? QStringLiteral("") : std::move(testo));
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
struct RigaModulo
{
    QString tabella;
    QString lettore;
    int modulo = 0;
    RigaValori valori;
    // By column: where the slot that filled it stands (record * 4096 + byte), 0 when none did.
    std::vector<qint64> origine;
};

// The run's knowledge of the tables it writes: each table's columns, read once per run, and what
// each slot's code names in them.
class TabelleImportazione
{
public:
    // Reads `archivio`, which must outlive it.
    explicit TabelleImportazione(const core::Archivio &archivio)
        : m_archivio(archivio)
    {
    }

    Colonne &colonne(const QString &tabella);
    // What a slot's code tells in `tabella`, the table of the prospetto of `prefisso`: worked
    // out once per run.
    const CellaTabella &cella(Colonne &colonne, const QString &prefisso, const QString &tabella,
                              QStringView codice);

private:
    // The same, looked up by the code's text.
    const CellaTabella &cellaPerCodice(Colonne &colonne, const QString &prefisso,
                                       const QString &tabella, QStringView codice);

    const core::Archivio &m_archivio;
    std::map<QString, Colonne> m_colonne;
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

} // namespace declaration::supply

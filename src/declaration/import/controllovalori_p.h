#pragma once

// The checks of the values that the import reads: a record's bytes, a slot's value against its
// cell and column, a field of record B against its column, and the payment lines of a firm's
// modules against the editor's rules.

#include "core/columns.h"
#include "declaration/import/tabelleimportazione_p.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <vector>

namespace declaration::supply {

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

// The module number of a D or I record: digits between blanks (blanks alone read as 0), at
// most what a module number holds. Nothing for anything else.
std::optional<int> numeroModulo(QStringView testo);

// A slot's value as its cell stores it, or why it cannot be stored.
struct ValoreCella
{
    Valore dato;
    QString motivo;        // empty when the value can be stored
    bool alCodice = false; // the fault is the code's (no such cell, or one that is never filed)
};

// A firm refused for one fault: why, and the record where it stands.
struct DifettoDitta
{
    QString motivo;
    qint32 record = 0;
};

class ControlloValori
{
public:
    // Checks against the columns that `tabelle` knows, which must outlive it.
    explicit ControlloValori(TabelleImportazione &tabelle)
        : m_tabelle(tabelle)
    {
    }

    // The slot's value `grezzo` (as the line holds it) for the cell of code `codice` in
    // `colonne`, the columns of `tabella`.
    static ValoreCella valoreSlot(const Colonne &colonne, const CellaTabella &cella,
                                  QStringView codice, QStringView grezzo, const QString &tabella);
    // Why the value of a field of record B (a mark or a date when so) cannot be stored in column
    // `colonna` of 770Testa; empty when it can. A mark "X" becomes "1" in a numeric column.
    static QString valoreCampoB(const Colonne &testa, int colonna, bool marca, bool data,
                                QString &valore);
    // The editor's rules of each payment line of the firm's modules: the first fault found.
    std::optional<DifettoDitta> controllaLinee(const std::vector<RigaModulo> &moduli);

private:
    TabelleImportazione &m_tabelle;
};

} // namespace declaration::supply

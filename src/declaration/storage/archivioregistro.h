#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {
class Archivio;
}

// What the register of declarations reads and writes: the list for a search, the module numbers
// of a declaration, and the writes of its commands (a new declaration, a copy, a new module).
namespace declaration {

// Where a text's UTF-8 bytes stand in the buffer of its list.
struct Pezzo
{
    quint32 inizio = 0;
    quint32 byte = 0;
};

struct Dichiarazione
{
    qint32 key = 0;
    int numInvio = 0;
    Pezzo codFisc; // CodFiscDichiarante as stored
    // The name the list shows: Denominazione as stored, or Cognome, a blank and Nome when
    // Denominazione is blank.
    Pezzo nome;
    Pezzo tipodit;
};

// The text at `pezzo` of a list's buffer.
inline QByteArrayView utf8(const std::string &testi, Pezzo pezzo)
{
    return QByteArrayView(testi.data() + pezzo.inizio, pezzo.byte);
}
inline QString testo(const std::string &testi, Pezzo pezzo)
{
    return QString::fromUtf8(utf8(testi, pezzo));
}

// The declarations of one search. Their texts stay the archive's UTF-8, one after the other in
// one buffer: a long list makes a string only of the few texts that are shown.
struct Dichiarazioni
{
    std::vector<Dichiarazione> righe;
    std::string testi;

    QByteArrayView utf8(Pezzo pezzo) const { return declaration::utf8(testi, pezzo); }
    QString testo(Pezzo pezzo) const { return declaration::testo(testi, pezzo); }
};

// Empty text: every declaration with a key above 0. Otherwise the declarations whose
// Denominazione contains the text, any letter case; only when none does, those whose Cognome or
// Nome contains it. What the user typed is matched literally ('%', '_', quotes included).
// In key order, into `elenco`. A row whose Key770 or NumInvio is out of its range is left out and
// described in `scartate` (name, fiscal code, key, field and error), and the others are read.
// Database errors reach the caller, with the rows read before the failing one left in `elenco`.
void dichiarazioniPerRicerca(const core::Archivio &archivio, const QString &ricerca,
                             Dichiarazioni &elenco, QStringList &scartate);

// The module numbers of the declaration `key` in one prospetto table (a name of TabelleDB, any
// letter case), in module order; throws TableNotFound for a table that is no prospetto table.
QList<int> moduliDichiarazione(const core::Archivio &archivio, const QString &tabella, qint32 key);

// The 770Testa row of a new declaration: `colonne` and `valori` (Key770 aside) under the next
// free key. The fiscal code `codFisc` must be in no declaration yet, read as the row is written:
// 0 and nothing written when it is. Returns the new key.
qint32 inserisciDichiarazione(core::Archivio &archivio, const QString &codFisc,
                              const QStringList &colonne, const QVariantList &valori);

// Copies the declaration `key` under the next free key: its 770Testa row and every module row,
// every column as in the source but NumInvio, which is the firm's highest sending number plus 1.
// That number is `ultimoNumInvio`, asked inside the copy's transaction: nullopt refuses the
// copy, and the answer is 0 with nothing written. Returns the new key.
qint32 copiaDichiarazione(core::Archivio &archivio, qint32 key,
                          const std::function<std::optional<qint32>()> &ultimoNumInvio);

// Adds to the prospetto table `tabella` (its schema name) of the declaration `key` a module
// numbered after the highest one, carrying `codFisc` in its first box (none on SX, whose first
// box is an amount). The declaration must exist; false, with nothing added, when its supply is
// found sent.
bool inserisciModulo(core::Archivio &archivio, qint32 key, const QString &tabella,
                     const QString &codFisc);

} // namespace declaration

#pragma once

#include "core/connection.h"
#include <QList>
#include <QString>

#include <optional>

namespace core {
class Archivio;
}

// The master data in the main archive: the Italian municipalities (table comuni). Every function
// throws core::errors::DbError (or core::errors::AppError) when the archive fails. Texts compare
// without regard to letter case.
namespace declaration {

struct Comune
{
    QString codcomu; // program code, four digits ("0001")
    QString descomu; // name
    QString codprov; // province abbreviation
    QString codavpo; // postal code
    QString codcomx; // fiscal-code place code
    QString codista; // statistical code
    bool operator==(const Comune &) const = default;
};

// The name as the official upper-case lists write it: capitals, an accented vowel at the end of a
// word as the plain vowel and an apostrophe ("Forlì" -> "FORLI'"), other accents dropped
// ("Châtillon" -> "CHATILLON").
QString nomeUfficiale(const QString &nome);

namespace tabellaComuni {

// The municipalities whose name begins with `iniziali`, as typed or as the official list writes
// it ("FORLÌ" finds "FORLI'"), in order of name.
QList<Comune> perIniziali(const core::Archivio &archivio, const QString &iniziali);
// The municipalities of one province abbreviation, in order of name.
QList<Comune> perProvincia(const core::Archivio &archivio, const QString &sigla);
// The municipalities with one fiscal-code place code, in order of name.
QList<Comune> perCodiceCF(const core::Archivio &archivio, const QString &codice);
// "ROMA (RM)": the first municipality by code with the fiscal-code place code; none when no
// municipality has it.
std::optional<QString> luogoPerCodiceCF(const core::Archivio &archivio, const QString &codice);

// Adds the municipality with the next code (one above the highest four-digit code) and returns
// that code as stored ("0124"). `codcomu` of the argument is ignored. Refuses
// (core::errors::AppError 6) a code beyond 9999.
QString inserisci(core::Archivio &archivio, const Comune &comune);
// Rewrites the municipality whose code is `codcomu`, unless it is gone or differs from `caricato`
// (as the screen loaded it: another workstation changed it), both read under the write's lock.
enum class Modifica { Fatta, Cambiata, Mancante };
Modifica modifica(core::Archivio &archivio, const Comune &comune, const Comune &caricato);

// A municipality of a whole list as the table keeps it.
struct Voce
{
    QString descomu;
    QString codprov;
    QString codavpo;
    QString codcomx;
    QString codista;
    QString codregi;
};

// Replaces every row of comuni of `database` (an archive being made, or the main one) by
// `voci`, coded "0001", "0002", ... in their order, in one transaction: the table is either
// fully loaded or left as it was.
void sostituisci(const core::db::Connection &database, const QList<Voce> &voci);

} // namespace tabellaComuni
} // namespace declaration

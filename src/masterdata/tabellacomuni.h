#pragma once

#include <QList>
#include <QString>

// The Italian municipalities: table comuni. Every function works on cnArchivio and throws
// core::errors::DbError (or core::errors::AppError) when the database fails. Texts compare without
// regard to letter case.
namespace masterdata {

struct Comune
{
    QString codcomu; // program code, four digits ("0001")
    QString descomu; // name
    QString codprov; // province abbreviation
    QString codavpo; // postal code
    QString codcomx; // fiscal-code place code
    QString codista; // statistical code
};

namespace tabellaComuni {

// The municipalities whose name begins with `iniziali`, as typed or as the official list writes
// it ("FORLÌ" finds "FORLI'"), in order of name.
QList<Comune> perIniziali(const QString &iniziali);
// The municipalities of one province abbreviation, in order of name.
QList<Comune> perProvincia(const QString &sigla);
// The municipalities with one fiscal-code place code, in order of name.
QList<Comune> perCodiceCF(const QString &codice);

// The region code of the province: that of its first municipality by code; "00" when the
// province has none.
QString codiceRegione(const QString &provincia);

// Adds the municipality with the next code (one above the highest four-digit code) and returns
// that code as stored ("0124"). `codcomu` of the argument is ignored. Refuses
// (core::errors::AppError 6) a code beyond 9999.
QString inserisci(const Comune &comune);
// Rewrites the municipality whose code is `codcomu`; False when there is none.
bool modifica(const Comune &comune);

} // namespace tabellaComuni
} // namespace masterdata

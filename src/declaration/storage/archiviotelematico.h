#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace core {
class Archivio;
}

// What the telematic screen reads of the main archive beyond its list of firms.
namespace declaration::supply {

struct Intermediario
{
    QString codiceFiscale; // CodFiscIncaricato
    QString firma;         // FirmaIncaricato
};

// The intermediaries who may file a supply, in order of IdeForn. Throws core::errors::DbError.
QList<Intermediario> intermediariFornitura(const core::Archivio &archivio);

// The tables whose rows the list of firms (caricaditte) shows, as the schema spells them: a
// commit that changes one of them changes the list.
const QStringList &tabelleElencoDitte();

} // namespace declaration::supply

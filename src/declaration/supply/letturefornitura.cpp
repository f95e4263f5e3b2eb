#include "declaration/supply/letturefornitura.h"

#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/sql.h"
#include "core/errors.h"
#include "core/reader.h"
#include "core/values.h"
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/supply/fornitura.h"

#include <QHashFunctions>

#include <sqlite3.h>

#include <charconv>

namespace declaration::supply {

bool RigheDellaCorsa::riga(qsizetype posizione)
{
    for (;;) {
        if (!m_inRiga && !m_finita) {
            m_inRiga = righe.next();
            m_finita = !m_inRiga;
        }
        if (!m_inRiga)
            return false;
        const qint64 della = righe.integer(0);
        if (della < posizione && m_rifiutate && m_rifiutate->contains(della)) {
            m_inRiga = false;
            continue;
        }
        if (della < posizione)
            throw ErroreTelematico(core::errors::Unspecified,
                                   QStringLiteral("Lettura dell'archivio fuori ordine."));
        return della == posizione;
    }
}

namespace {

// Enough for the values of every box that repeats in a run of any size.
constexpr std::size_t GiudiziRicordati = 8192;

QString motivoRicordato(const regole::Regola &regola, QByteArrayView testo,
                        GiudiziDellaCorsa *giudizi, QString *tenuto)
{
    // A blank is taken by every rule. Names and fiscal codes are each of their own declaration:
    // not remembered.
    if (core::values::blankText(testo))
        return {};
    const bool breve = giudizi && testo.size() <= GiudiziDellaCorsa::Lunghezza &&
                       regola.genere != regole::Genere::Testo &&
                       regola.genere != regole::Genere::CodiceFiscale;
    if (breve && giudizi->preso(regola, testo))
        return {};
    QString tenutoQui;
    QString perche = regole::motivoTenuto(regola, testo, &tenutoQui);
    // Only a value kept as it stands is remembered: one the page keeps in another form is said
    // so each time.
    if (breve && perche.isEmpty() && tenutoQui.isNull())
        giudizi->prendi(regola, testo);
    if (tenuto && !tenutoQui.isNull())
        *tenuto = tenutoQui;
    return perche;
}

// An amount cell, by the catalogue's amount rule: a number as it is, a text by the number it is
// in the regional form, anything else no amount.
QString motivoImporto(const regole::Regola &regola, const core::db::StoredValue &letta,
                      const core::db::Row &riga, int colonna)
{
    switch (letta.type) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return regole::motivoImportoArchiviato(regola, double(letta.integer));
    case SQLITE_FLOAT:
        return regole::motivoImportoArchiviato(regola, letta.real);
    case SQLITE_TEXT:
        if (core::values::blankText(letta.text))
            return {};
        return regole::motivoImportoArchiviato(regola, riga.text(colonna));
    default:
        return QStringLiteral("il dato binario non è un importo");
    }
}

} // namespace

GiudiziDellaCorsa::Chiave GiudiziDellaCorsa::chiave(const regole::Regola &regola,
                                                    QByteArrayView testo)
{
    Chiave chiave;
    chiave.regola = &regola;
    chiave.lunghezza = testo.size();
    std::copy(testo.begin(), testo.end(), chiave.testo.begin());
    return chiave;
}

std::size_t GiudiziDellaCorsa::Hash::operator()(const Chiave &chiave) const
{
    return qHashBits(chiave.testo.data(), std::size_t(chiave.lunghezza),
                     std::size_t(chiave.regola));
}

bool GiudiziDellaCorsa::preso(const regole::Regola &regola, QByteArrayView testo) const
{
    return m_presi.count(chiave(regola, testo)) > 0;
}

void GiudiziDellaCorsa::prendi(const regole::Regola &regola, QByteArrayView testo)
{
    if (m_presi.size() < GiudiziRicordati)
        m_presi.insert(chiave(regola, testo));
}

QString motivoCella(const regole::Regola &regola, const core::db::StoredValue &letta,
                    const core::db::Row &riga, int colonna, GiudiziDellaCorsa *giudizi,
                    QString *tenuto)
{
    if (regola.genere == regole::Genere::Importo)
        return motivoImporto(regola, letta, riga, colonna);
    switch (letta.type) {
    case SQLITE_NULL:
        return {}; // no value, as a blank
    case SQLITE_TEXT:
        return motivoRicordato(regola, letta.text, giudizi, tenuto);
    case SQLITE_INTEGER: {
        char cifre[24];
        const auto fine = std::to_chars(cifre, cifre + sizeof cifre, letta.integer).ptr;
        // A number is filed as its digits: what the page keeps of them is no text to file.
        return motivoRicordato(regola, QByteArrayView(cifre, fine - cifre), giudizi, nullptr);
    }
    default:
        return regole::motivoTenuto(regola, riga.text(colonna), tenuto);
    }
}

LettureDellaCorsa *lettureDellaCorsa(qint32 key770, StatoFornitura &stato)
{
    if (stato.posizione < 0 || stato.posizione >= stato.chiavi.size() ||
        stato.chiavi.at(stato.posizione) != key770)
        return nullptr;
    if (!stato.corsa) {
        stato.corsa = std::make_shared<LettureDellaCorsa>();
        stato.corsa->chiavi = core::db::jsonArray(stato.chiavi);
    }
    return stato.corsa.get();
}

const core::db::Statements &letture(const core::Archivio &archivio, StatoFornitura &stato)
{
    if (!stato.letture)
        stato.letture = std::make_shared<core::db::Statements>(archivio);
    return *stato.letture;
}

} // namespace declaration::supply

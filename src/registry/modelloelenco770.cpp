/*
 * A table model that serves the register's list by computing each cell when the view asks, from
 * one of two lists. m_nuovo is the list being filled; after svuota, m_vecchio is the list the view
 * still sees until mostra. Text comes from the row's declaration, the list's shared UTF-8 texts
 * and its supplies' texts, and background colours mark a later sending and a blocked supply. A
 * fill calls svuota, then prepara, then aggiungi for each row, with mostra whenever the view
 * should catch up. mostra turns the switch between lists into the view's remove, change and insert
 * steps.
 */
#include "registry/modelloelenco770.h"

#include <QBrush>
#include <QColor>

namespace registry {
namespace {

// clang-format off
const char *const titoli[ModelloElenco770::NumeroColonne] = {
    "Nr.", "Key770", "Vers.", "CF/PI", "Denomin", "P/S", "KeyTestata",
    "Descrizione file telematico", "Data Elab.", "Data Invio", "Bl.",
};
// clang-format on

const QColor giallo(255, 255, 128); // a later sending
const QColor rosso(255, 128, 128);  // a supply already sent

} // namespace

int ModelloElenco770::rowCount(const QModelIndex &parent) const
{
    // There is always at least one row, so an empty list still shows the blank row, whose cells
    // stay empty.
    return parent.isValid() ? 0 : qMax(visto().mostrate, 1);
}

int ModelloElenco770::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColonne;
}

QString ModelloElenco770::testo(int row, int col) const
{
    const Elenco &elenco = visto();
    // Rows past mostrate read as empty, and that includes the blank row of an empty list.
    if (row < 0 || row >= elenco.mostrate)
        return QString();
    const Riga &riga = elenco.righe[size_t(row)];
    const declaration::Dichiarazione &d = riga.dichiarazione;
    switch (col) {
    case ColNr:
        return QString::number(row + 1);
    case ColKey770:
        return QString::number(d.key);
    case ColVers:
        return QString::number(d.numInvio);
    case ColCodFisc:
        return declaration::testo(elenco.testi, d.codFisc);
    case ColDenomin:
        return declaration::testo(elenco.testi, d.nome);
    case ColTipo:
        return declaration::testo(elenco.testi, d.tipodit);
    case ColKeyTestata:
    case ColDescrizione:
    case ColDataElab:
    case ColDataInvio:
        // The four supply columns read the supply's texts in order: ColKeyTestata (6) gives
        // value(0) and ColDataInvio (9) gives value(3). QStringList::value gives an empty text
        // past its end.
        return riga.fornitura >= 0 ? elenco.forniture.at(riga.fornitura).value(col - ColKeyTestata)
                                   : QString();
    case ColBloccato:
        return riga.bloccato ? QStringLiteral("*") : QString();
    default:
        return QString();
    }
}

QVariant ModelloElenco770::data(const QModelIndex &index, int role) const
{
    const Elenco &elenco = visto();
    if (!index.isValid() || index.row() >= elenco.mostrate)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return testo(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // The version on the right; the other columns keep the view's own alignment.
        if (index.column() == ColVers)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    case Qt::BackgroundRole: {
        const Riga &riga = elenco.righe[size_t(index.row())];
        // Yellow on the name and version of a later sending (numInvio > 0); red on the description
        // when the supply is blocked.
        if ((index.column() == ColDenomin || index.column() == ColVers) &&
            riga.dichiarazione.numInvio > 0)
            return QBrush(giallo);
        if (index.column() == ColDescrizione && riga.bloccato)
            return QBrush(rosso);
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant ModelloElenco770::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < NumeroColonne)
        return QString::fromUtf8(titoli[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ModelloElenco770::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int ModelloElenco770::rigaDi(qint32 key) const
{
    const Elenco &elenco = visto();
    // Only the rows the view shows are searched, and the first match wins.
    for (int row = 0; row < elenco.mostrate; ++row)
        if (elenco.righe[size_t(row)].dichiarazione.key == key)
            return row;
    return -1;
}

void ModelloElenco770::svuota()
{
    // Only the first svuota after a mostra keeps the list the view shows. Later calls only drop
    // the rows added since then.
    if (!m_vecchio)
        m_vecchio = std::make_unique<Elenco>(std::move(m_nuovo));
    m_nuovo = Elenco();
}

void ModelloElenco770::prepara(std::string testi, QList<QStringList> forniture, int righe)
{
    m_nuovo.testi = std::move(testi);
    m_nuovo.forniture = std::move(forniture);
    m_nuovo.righe.reserve(size_t(righe));
}

void ModelloElenco770::aggiungi(Riga riga)
{
    m_nuovo.righe.push_back(std::move(riga));
}

bool ModelloElenco770::mostra()
{
    const int tutte = int(m_nuovo.righe.size());
    const bool cambio = m_vecchio != nullptr;
    if (cambio) {
        // From the list before to this one (either may be the blank row), in the view's own
        // steps: the rows only the list before has go, the rows both have change, and the rows
        // only this one has come below.
        const int prima = qMax(m_vecchio->mostrate, 1);
        const int dopo = qMax(tutte, 1);
        if (dopo < prima) {
            beginRemoveRows(QModelIndex(), dopo, prima - 1);
            // Set between begin and end because rowCount still reads m_vecchio when endRemoveRows
            // runs.
            m_vecchio->mostrate = dopo;
            endRemoveRows();
        }
        m_vecchio.reset();
        // Capped at what the view has, so rowCount stays as it was until the insert below.
        m_nuovo.mostrate = qMin(tutte, prima);
        emit dataChanged(index(0, 0), index(qMin(prima, dopo) - 1, NumeroColonne - 1));
    }
    // If nothing was shown, the view already has the blank row, so the first row added replaces it
    // as a change rather than an insert.
    if (tutte > m_nuovo.mostrate && m_nuovo.mostrate == 0) {
        // The blank row becomes the first row.
        m_nuovo.mostrate = 1;
        emit dataChanged(index(0, 0), index(0, NumeroColonne - 1));
    }
    if (tutte > m_nuovo.mostrate) {
        beginInsertRows(QModelIndex(), m_nuovo.mostrate, tutte - 1);
        m_nuovo.mostrate = tutte;
        endInsertRows();
    }
    return cambio;
}

} // namespace registry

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
    return parent.isValid() ? 0 : qMax(m_mostrate, 1);
}

int ModelloElenco770::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColonne;
}

QString ModelloElenco770::testo(int row, int col) const
{
    if (row < 0 || row >= m_mostrate)
        return QString();
    const Riga &riga = m_righe[size_t(row)];
    const Dichiarazione &d = riga.dichiarazione;
    switch (col) {
    case ColNr:
        return QString::number(row + 1);
    case ColKey770:
        return QString::number(d.key);
    case ColVers:
        return QString::number(d.numInvio);
    case ColCodFisc:
        return registry::testo(m_testi, d.codFisc);
    case ColDenomin:
        return registry::testo(m_testi, d.nome);
    case ColTipo:
        return registry::testo(m_testi, d.tipodit);
    case ColKeyTestata:
    case ColDescrizione:
    case ColDataElab:
    case ColDataInvio:
        return riga.stato.value(col - ColKeyTestata);
    case ColBloccato:
        return riga.bloccato ? QStringLiteral("*") : QString();
    default:
        return QString();
    }
}

QVariant ModelloElenco770::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_mostrate)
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
        const Riga &riga = m_righe[size_t(index.row())];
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

void ModelloElenco770::svuota()
{
    beginResetModel();
    m_righe.clear();
    m_testi.clear();
    m_mostrate = 0;
    endResetModel();
}

void ModelloElenco770::prepara(QByteArray testi, int righe)
{
    m_testi = std::move(testi);
    m_righe.reserve(size_t(righe));
}

void ModelloElenco770::aggiungi(Riga riga)
{
    m_righe.push_back(std::move(riga));
}

void ModelloElenco770::mostra()
{
    const int tutte = int(m_righe.size());
    if (tutte <= m_mostrate)
        return;
    if (m_mostrate == 0) {
        // The blank row becomes the first row.
        m_mostrate = 1;
        emit dataChanged(index(0, 0), index(0, NumeroColonne - 1));
    }
    if (tutte > m_mostrate) {
        beginInsertRows(QModelIndex(), m_mostrate, tutte - 1);
        m_mostrate = tutte;
        endInsertRows();
    }
}

} // namespace registry

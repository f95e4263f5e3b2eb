/*
 * A table model for the firms list. m_righe holds the data rows and m_segni holds one selection
 * mark per shown row. The row count follows m_segni, so an empty list still shows one blank row.
 * testo serves both data() and the screen's own lookups of cells. imposta replaces the rows with
 * remove, change and insert notifications, so the view keeps its current cell.
 */
#include "telematic/modelloditte.h"

namespace telematic {

using declaration::supply::ColSelezione;
using declaration::supply::NumeroColonneDitte;

int ModelloDitte::rowCount(const QModelIndex &parent) const
{
    // The count comes from the marks, not the data: with no data rows m_segni still holds one
    // entry, which is the blank row.
    return parent.isValid() ? 0 : int(m_segni.size());
}

int ModelloDitte::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : NumeroColonneDitte;
}

QString ModelloDitte::testo(int row, int column) const
{
    // The Sel. column shows the mark ("X"), not any text from the row.
    if (column == ColSelezione)
        return segnata(row) ? QStringLiteral("X") : QString();
    if (row < 0 || row >= m_righe.size())
        return QString();
    return m_righe.at(row).testo(column);
}

bool ModelloDitte::segnata(int row) const
{
    return row >= 0 && size_t(row) < m_segni.size() && m_segni[size_t(row)];
}

void ModelloDitte::segna(int row, bool segno)
{
    if (row < 0 || size_t(row) >= m_segni.size() || m_segni[size_t(row)] == segno)
        return;
    m_segni[size_t(row)] = segno;
    emit dataChanged(index(row, ColSelezione), index(row, ColSelezione));
}

QVariant ModelloDitte::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const QString cella = testo(index.row(), index.column());
    // A cell never written holds nothing, as an empty grid's.
    return cella.isEmpty() && index.row() >= m_righe.size() ? QVariant() : QVariant(cella);
}

QVariant ModelloDitte::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_intestazioni.size())
        return m_intestazioni.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ModelloDitte::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                 int role)
{
    // Only horizontal headers set with EditRole are kept. The list of headings grows to the full
    // column count on the first call.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 ||
        section >= NumeroColonneDitte)
        return false;
    if (m_intestazioni.size() < NumeroColonneDitte)
        m_intestazioni.resize(NumeroColonneDitte);
    m_intestazioni[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags ModelloDitte::flags(const QModelIndex &index) const
{
    // Cells are never editable: marks change only through segna.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void ModelloDitte::svuota()
{
    imposta({}, false);
}

// For example, with 5 rows shown and 3 new rows, rows 1 to 4 are removed, row 0 is kept and
// reported as changed, and rows 1 and 2 are inserted. With no new rows, one row remains, which is
// the blank row.
void ModelloDitte::imposta(QList<declaration::supply::RigaDitte> righe, bool numera)
{
    const int prima = int(m_segni.size());
    const int dopo = std::max<int>(1, int(righe.size()));
    if (prima > 1) {
        beginRemoveRows(QModelIndex(), 1, prima - 1);
        m_segni.resize(1);
        if (m_righe.size() > 1)
            m_righe.resize(1);
        endRemoveRows();
    }
    if (numera)
        for (qsizetype r = 0; r < righe.size(); ++r)
            righe[r].numero = qint32(r + 1);
    m_righe = std::move(righe);
    // Row 0 stays in the view if it was there, and its mark is cleared; on the first call there is
    // no row yet, so none is kept.
    m_segni.assign(size_t(std::min(prima, 1)), false);
    if (prima > 0)
        emit dataChanged(index(0, 0), index(0, NumeroColonneDitte - 1));
    if (dopo > int(m_segni.size())) {
        beginInsertRows(QModelIndex(), int(m_segni.size()), dopo - 1);
        m_segni.assign(size_t(dopo), false);
        endInsertRows();
    }
}

} // namespace telematic

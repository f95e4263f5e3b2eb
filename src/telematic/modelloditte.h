#pragma once

#include "declaration/supply/elencoditte.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

#include <vector>

// The rows of the telematic screen's list (gridDitte) as the view reads them when it draws: a
// long list makes no object per cell. Without rows the list shows one blank row, as an emptied
// grid does. The selection mark ("Sel.") is the screen's own, kept here by row.
namespace telematic {

class ModelloDitte : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The blank row alone, unmarked.
    void svuota();
    // The list becomes `righe`, unmarked; `numera` numbers them from 1 in their new order.
    // As an emptied grid that grows again: the rows after the first go, the first changes, and
    // the others come below it, so that the view keeps its current cell where a grid kept it.
    void imposta(QList<declaration::supply::RigaDitte> righe, bool numera);

    // The text of a cell as the list shows it; empty beyond the rows.
    QString testo(int row, int column) const;
    bool segnata(int row) const;
    void segna(int row, bool segno);

private:
    QList<declaration::supply::RigaDitte> m_righe;
    std::vector<bool> m_segni; // one per row shown, the blank row too
    QStringList m_intestazioni;
};

} // namespace telematic

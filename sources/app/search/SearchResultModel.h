#pragma once

#include "api/SearchTypes.h"

#include <QAbstractTableModel>

#include <vector>

// The hits of a search as a table: zone, name, type, data, TTL, and whether the record is out of service or missing.
// Cells are made when the view asks for them, so that ten thousand hits are taken over in one reset.
class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ZoneColumn, NameColumn, TypeColumn, DataColumn, TtlColumn, StateColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setHits(std::vector<api::SearchHit> hits);
    const std::vector<api::SearchHit>& hits() const { return m_hits; }
    const api::SearchHit& hit(int row) const { return m_hits[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString text(const api::SearchHit& hit, int column) const;

    std::vector<api::SearchHit> m_hits;
};

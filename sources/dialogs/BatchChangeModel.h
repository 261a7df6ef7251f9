#pragma once

#include "api/BatchTypes.h"

#include <QAbstractTableModel>

// The RRsets a change of many records changes, one row each, in the words of the import's preview: what changes,
// the name and type, and the TTL and records before and after (records out of service marked so).
class BatchChangeModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ChangeColumn, NameColumn, TypeColumn, BeforeColumn, AfterColumn, ColumnCount };

    explicit BatchChangeModel(QObject* parent = nullptr);

    void setPreview(const api::BatchPreview& preview);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A side of a change as one line: "TTL: record | record (disabled)".
    static QString sideText(qint32 ttl, const std::vector<api::BatchRecord>& records);

private:
    static QString cellText(const api::BatchChange& change, int column);

    std::vector<api::BatchChange> m_changes;
};

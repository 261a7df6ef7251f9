#pragma once

#include "api/ApiTypes.h"

#include <QAbstractTableModel>

// The RRsets a zone-file import changes, one row each: what changes, the name and type, and the TTL and records on
// the server beside those in the file. The removals come last and are listed only while they are to be made.
class ImportChangeModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { ChangeColumn, NameColumn, TypeColumn, OnServerColumn, InFileColumn, ColumnCount };

    explicit ImportChangeModel(QObject* parent = nullptr);

    void setPreview(const api::ImportPreview& preview);
    void setRemovalsShown(bool shown);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A side of a change as one line: "TTL: record | record".
    static QString sideText(qint32 ttl, const QStringList& records);

private:
    QString cellText(const api::ImportChange& change, int column) const;

    std::vector<api::ImportChange> m_changes;
    int m_withoutRemovals = 0;
    bool m_removalsShown = false;
};

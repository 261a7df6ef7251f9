#pragma once

#include "worker/IMainView.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the record list: name, type and joined data of each record, with the record's address kept only as
// the row's identity. Filling replaces all rows in one reset, so a view redraws once however many rows there are.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, DataColumn, ColumnCount };

    explicit RecordListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setRows(const QList<IMainView::RecordRow>& rows);
    void clear();
    // Removes the row that stands for record; false when no row does.
    bool removeRecord(const TDnsRecord* record);
    // Replaces the cells of the rows that stand for the records of rows; a record without a row is skipped.
    void updateRecords(const QList<IMainView::RecordRow>& rows);
    int rowOf(const TDnsRecord* record) const;
    const IMainView::RecordRow& row(int index) const { return m_rows.at(index); }

private:
    QList<IMainView::RecordRow> m_rows;
};

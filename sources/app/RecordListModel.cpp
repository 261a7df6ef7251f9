/*
 * Serves the record list's rows to Qt's views from one flat list, where a row's number is its
 * position and its record pointer its identity. Filling and clearing go through a model reset,
 * while removing and updating look the row up with rowOf() and announce just that row.
 */
#include "RecordListModel.h"

using namespace Qt::StringLiterals;

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    // A table's rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    // Turns away indexes that are out of range or belong to another model before at() uses the
    // row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const IMainView::RecordRow& record = m_rows.at(index.row());
    switch (index.column()) {
        case NameColumn:
            return record.name;
        case TypeColumn:
            return record.type;
        case DataColumn:
            return record.data;
        default:
            return {};
    }
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case NameColumn:
            return u"Name"_s;
        case TypeColumn:
            return u"Type"_s;
        case DataColumn:
            return u"Data"_s;
        default:
            return {};
    }
}

void RecordListModel::setRows(const QList<IMainView::RecordRow>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void RecordListModel::clear() {
    if (m_rows.isEmpty()) {
        return;
    }
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

bool RecordListModel::removeRecord(const TDnsRecord* record) {
    const int index = rowOf(record);
    if (index < 0) {
        return false;
    }
    // First and last row are both inclusive, so the same number twice means one row. The change
    // has to lie between the two calls, by which views move their indexes.
    beginRemoveRows({}, index, index);
    m_rows.removeAt(index);
    endRemoveRows();
    return true;
}

void RecordListModel::updateRecords(const QList<IMainView::RecordRow>& rows) {
    for (const IMainView::RecordRow& updated : rows) {
        const int index = rowOf(updated.record);
        if (index < 0) {
            continue;
        }
        m_rows[index] = updated;
        emit dataChanged(this->index(index, NameColumn), this->index(index, DataColumn));
    }
}

// A linear search that compares pointers and does not follow them. Null gives -1 at once, even if
// a row carries a null record.
int RecordListModel::rowOf(const TDnsRecord* record) const {
    if (record == nullptr) {
        return -1;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).record == record) {
            return i;
        }
    }
    return -1;
}

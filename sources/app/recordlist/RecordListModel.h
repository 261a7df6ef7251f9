#pragma once

#include "app/recordlist/RecordTextFilter.h"
#include "worker/IMainView.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

#include <vector>

// The rows of the record list: name, type and joined data of each record, with the record's id as the row's
// identity. The model holds every row in the server's order and shows those that pass the filter text,
// in the order of the sort column. Rows, indexes and rowOf() speak of shown rows. Filling replaces all rows in one
// reset, so a view redraws once however many rows there are; a filter or sort change is one layout change that
// moves the view's selection and current index with their records.
class RecordListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { NameColumn, TypeColumn, DataColumn, ColumnCount };

    explicit RecordListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The same as sortBy(), for views that sort by a header click.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Replaces all rows; the filter text, the pinned record and the sort apply to the new rows.
    void setRows(const IMainView::RecordRowList& rows);
    // Drops all rows; the filter text, the pinned record and the sort stay for the next rows.
    void clear();
    // Removes the row that stands for record, shown or not; false when no row does.
    bool removeRecord(RecordId record);
    // Replaces the cells of the rows that stand for the records of rows; a record without a row is skipped. The rows
    // stay where they are, shown, until the filter or the sort changes.
    void updateRecords(const QList<IMainView::RecordRow>& rows);
    // The shown row that stands for record; -1 when none does.
    int rowOf(RecordId record) const;
    // Every row, shown or not.
    int totalCount() const { return static_cast<int>(m_rows.size()); }
    const IMainView::RecordRow& row(int index) const { return m_rows.at(m_visible.at(static_cast<size_t>(index))); }

    // Shows only the rows whose name, type or data holds text, without regard to case; an empty text shows all.
    void setFilterText(const QString& text);
    QString filterText() const { return m_filter.text(); }
    // The row of record stays shown whatever the filter text; no record pins no row. Removing the record's row unpins.
    void setPinnedRecord(RecordId record);
    RecordId pinnedRecord() const { return m_pinned; }
    // Orders the shown rows by column (a Column); -1 returns to the server's order. Rows that tie stay in the
    // server's order, in both directions.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // How a record out of service is marked: a muted row, this icon beside its name and this text in its tip.
    static QString outOfServiceText();
    static QIcon outOfServiceIcon();

private:
    int sourceOf(RecordId record) const;
    std::vector<int> sortedRows() const;
    void resortIfStale();
    template <typename Keep>
    std::vector<int> rowsInOrder(Keep keep) const;
    std::vector<int> filteredRows(const RecordTextFilter& filter) const;
    std::vector<int> narrowedRows(const RecordTextFilter& filter) const;
    void indexVisibleRows();
    void showRows(std::vector<int> visible, LayoutChangeHint hint);
    void forgetRow(int source);

    QList<IMainView::RecordRow> m_rows;  // every row, in the server's order
    // Indices into m_rows; four bytes a record each, as zones run to a million records.
    QList<int> m_byRecord;            // the rows that stand for a record, by the record's id (shared)
    std::vector<int> m_sorted;        // all rows in the sort order; empty while in the server's order
    std::vector<int> m_visible;       // the shown rows, in order
    std::vector<int> m_visibleRowOf;  // for each row, its shown row; -1 when hidden

    RecordTextFilter m_filter;
    RecordId m_pinned;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sortStale = false;         // a row's sorted cell changed after the sort
    bool m_hiddenRowsEdited = false;  // a hidden row may pass the filter now: narrowing must look at all rows
};

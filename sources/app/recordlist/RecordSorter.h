#pragma once

#include "worker/IMainView.h"

#include <QList>
#include <Qt>

#include <vector>

// Orders the rows of the record list by one column. Each row's key is built once per sort and dropped with the
// sorter, so that sorting a large zone leaves no memory behind.
class RecordSorter {
public:
    RecordSorter(int column, Qt::SortOrder order);

    // The indices of rows in the column's order; rows that tie keep their order in rows, in both directions.
    std::vector<int> sortedRows(const QList<IMainView::RecordRow>& rows);

private:
    void buildKeys(const QList<IMainView::RecordRow>& rows);
    bool precedes(int left, int right) const;

    int m_column;
    Qt::SortOrder m_order;
    std::string m_keys;             // all rows' keys, one after the other
    std::vector<size_t> m_keyEnds;  // where each row's key ends in m_keys
};

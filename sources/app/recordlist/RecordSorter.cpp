/*
 * Sorts row indices rather than the rows: every row's key is written into one shared byte string,
 * and a stable sort then compares slices of it. The keys must be built before the first comparison
 * and from the same list, because comparisons see only row numbers and the recorded key ends. Both
 * buffers are emptied once the order is known.
 */
#include "app/recordlist/RecordSorter.h"

#include "app/recordlist/RecordListModel.h"
#include "app/recordlist/SortKeyBuilder.h"

#include <algorithm>
#include <numeric>
#include <string_view>

RecordSorter::RecordSorter(int column, Qt::SortOrder order) : m_column(column), m_order(order) {}

std::vector<int> RecordSorter::sortedRows(const QList<IMainView::RecordRow>& rows) {
    buildKeys(rows);
    std::vector<int> order(static_cast<size_t>(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int left, int right) { return precedes(left, right); });
    m_keys = {};
    m_keyEnds = {};
    return order;
}

void RecordSorter::buildKeys(const QList<IMainView::RecordRow>& rows) {
    SortKeyBuilder builder;
    m_keys.clear();
    m_keyEnds.clear();
    m_keyEnds.reserve(static_cast<size_t>(rows.size()));
    for (const IMainView::RecordRow& row : rows) {
        switch (m_column) {
            case RecordListModel::NameColumn:
                builder.appendDnsName(row.name, m_keys);
                break;
            case RecordListModel::TypeColumn:
                builder.appendText(row.type, m_keys);
                break;
            default:
                builder.appendText(row.data, m_keys);
                break;
        }
        m_keyEnds.push_back(m_keys.size());
    }
}

// A key starts where the previous row's ends: with ends 5 and 9, row 0 is bytes 0 to 4 and row 1
// is bytes 5 to 8. Descending swaps the operands instead of negating the result, so equal keys
// still give false, as the sort requires.
bool RecordSorter::precedes(int left, int right) const {
    const auto key = [this](int row) {
        const size_t start = row == 0 ? 0 : m_keyEnds[static_cast<size_t>(row) - 1];
        return std::string_view(m_keys).substr(start, m_keyEnds[static_cast<size_t>(row)] - start);
    };
    // std::string_view compares bytes as unsigned, which the keys are built for.
    return m_order == Qt::AscendingOrder ? key(left) < key(right) : key(right) < key(left);
}

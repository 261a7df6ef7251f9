#include "app/recordlist/RecordListModel.h"

#include "app/recordlist/RecordSorter.h"
#include "worker/RecordIdIndex.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString& cell(const IMainView::RecordRow& row, int column) {
    switch (column) {
        case RecordListModel::NameColumn:
            return row.name;
        case RecordListModel::TypeColumn:
            return row.type;
        default:
            return row.data;
    }
}

// Removes the one entry value from indices and closes the gap that it leaves in the numbering.
template <typename Indices>
void dropIndex(Indices& indices, int value) {
    indices.erase(std::find(indices.begin(), indices.end(), value));
    for (int& index : indices) {
        if (index > value) {
            --index;
        }
    }
}

}  // namespace

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_visible.size());
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const IMainView::RecordRow& shown = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return cell(shown, index.column());
        case Qt::ToolTipRole:
            return shown.disabled ? cell(shown, index.column()) + u'\n' + outOfServiceText()
                                  : cell(shown, index.column());
        case Qt::AccessibleTextRole:
            return shown.disabled && index.column() == NameColumn ? shown.name + u' ' + outOfServiceText()
                                                                  : cell(shown, index.column());
        case Qt::ForegroundRole:
            if (shown.disabled) {
                return QGuiApplication::palette().brush(QPalette::Disabled, QPalette::Text);
            }
            return {};
        case Qt::DecorationRole:
            if (shown.disabled && index.column() == NameColumn) {
                return outOfServiceIcon();
            }
            return {};
        default:
            return {};
    }
}

QString RecordListModel::outOfServiceText() {
    return tr("(disabled: kept on the server, not served)");
}

// A grey circle crossed by a bar: the record is there, but nothing passes.
QIcon RecordListModel::outOfServiceIcon() {
    static const QIcon icon = [] {
        constexpr int Size = 16;
        QPixmap pixmap(Size, Size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor mark(150, 40, 40);
        painter.setPen(QPen(mark, 1.6));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2, 2, Size - 4, Size - 4));
        painter.setPen(QPen(mark, 2.2));
        painter.drawLine(QPointF(4.5, Size / 2.0), QPointF(Size - 4.5, Size / 2.0));
        return QIcon(pixmap);
    }();
    return icon;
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

void RecordListModel::sort(int column, Qt::SortOrder order) {
    sortBy(column, order);
}

void RecordListModel::setRows(const IMainView::RecordRowList& rows) {
    beginResetModel();
    // Both shared, not copied: the filler built them, the index included.
    m_rows = rows.rows();
    m_byRecord = rows.byRecord();
    m_sorted = sortedRows();
    m_sortStale = false;
    m_visible = filteredRows(m_filter);
    indexVisibleRows();
    m_hiddenRowsEdited = false;
    endResetModel();
}

void RecordListModel::clear() {
    if (m_rows.isEmpty()) {
        return;
    }
    beginResetModel();
    // Assigned rather than cleared, so that the memory of a large zone goes back.
    m_rows = {};
    m_byRecord = {};
    m_sorted = {};
    m_visible = {};
    m_visibleRowOf = {};
    m_sortStale = false;
    m_hiddenRowsEdited = false;
    endResetModel();
}

bool RecordListModel::removeRecord(RecordId record) {
    const int source = sourceOf(record);
    if (source < 0) {
        return false;
    }
    const int row = m_visibleRowOf[source];
    if (row >= 0) {
        beginRemoveRows({}, row, row);
    }
    forgetRow(source);
    if (row >= 0) {
        endRemoveRows();
    }
    if (record == m_pinned) {
        m_pinned = {};  // the record is gone from the list
    }
    return true;
}

void RecordListModel::updateRecords(const QList<IMainView::RecordRow>& rows) {
    for (const IMainView::RecordRow& updated : rows) {
        const int source = sourceOf(updated.record);
        if (source < 0) {
            continue;
        }
        IMainView::RecordRow& current = m_rows[source];
        m_sortStale = m_sortStale || (m_sortColumn >= 0 && cell(current, m_sortColumn) != cell(updated, m_sortColumn));
        current = updated;
        const int row = m_visibleRowOf[source];
        if (row < 0) {
            m_hiddenRowsEdited = true;
            continue;
        }
        emit dataChanged(index(row, NameColumn), index(row, DataColumn));
    }
}

int RecordListModel::rowOf(RecordId record) const {
    const int source = sourceOf(record);
    return source < 0 ? -1 : m_visibleRowOf[source];
}

void RecordListModel::setFilterText(const QString& text) {
    if (text == m_filter.text()) {
        return;
    }
    RecordTextFilter filter(text);
    // A text that holds the last one can only hide rows: only the shown rows need a look.
    const bool narrowing = filter.narrows(m_filter) && !m_hiddenRowsEdited;
    resortIfStale();
    std::vector<int> visible = narrowing ? narrowedRows(filter) : filteredRows(filter);
    m_filter = std::move(filter);
    m_hiddenRowsEdited = false;
    showRows(std::move(visible), NoLayoutChangeHint);
}

void RecordListModel::setPinnedRecord(RecordId record) {
    if (record == m_pinned) {
        return;
    }
    const int unpinned = sourceOf(m_pinned);
    const int pinned = sourceOf(record);
    m_pinned = record;
    const bool hideUnpinned = unpinned >= 0 && m_visibleRowOf[unpinned] >= 0 && !m_filter.matches(m_rows.at(unpinned));
    const bool showPinned = pinned >= 0 && m_visibleRowOf[pinned] < 0;
    if (!hideUnpinned && !showPinned) {
        return;
    }
    showRows(rowsInOrder([this, pinned, unpinned, hideUnpinned](int source) {
                 return source == pinned || (m_visibleRowOf[source] >= 0 && !(hideUnpinned && source == unpinned));
             }),
             NoLayoutChangeHint);
}

void RecordListModel::sortBy(int column, Qt::SortOrder order) {
    m_sortColumn = column >= 0 && column < ColumnCount ? column : -1;
    m_sortOrder = order;
    m_sorted = sortedRows();
    m_sortStale = false;
    showRows(rowsInOrder([this](int source) { return m_visibleRowOf[source] >= 0; }), VerticalSortHint);
}

int RecordListModel::sourceOf(RecordId record) const {
    return RecordIdIndex::find(m_byRecord, m_rows, record);
}

std::vector<int> RecordListModel::sortedRows() const {
    if (m_sortColumn < 0) {
        return {};
    }
    return RecordSorter(m_sortColumn, m_sortOrder).sortedRows(m_rows);
}

// Rows edited after the sort stay in place until the filter or the sort changes.
void RecordListModel::resortIfStale() {
    if (m_sortStale) {
        m_sorted = sortedRows();
        m_sortStale = false;
    }
}

template <typename Keep>
std::vector<int> RecordListModel::rowsInOrder(Keep keep) const {
    // Room for every row at once: grown step by step, a million rows would be copied and their memory taken
    // afresh some twenty times on the main thread. Room left unused in a large list is never written, so it takes
    // address space only.
    std::vector<int> rows;
    rows.reserve(static_cast<size_t>(m_rows.size()));
    if (m_sorted.empty()) {
        for (int source = 0; source < m_rows.size(); ++source) {
            if (keep(source)) {
                rows.push_back(source);
            }
        }
    } else {
        std::copy_if(m_sorted.begin(), m_sorted.end(), std::back_inserter(rows), keep);
    }
    if (rows.size() < rows.capacity() / 2) {
        rows.shrink_to_fit();  // a narrow filter keeps a short list
    }
    return rows;
}

// Every row that filter lets through, and the pinned one, in the sort order.
std::vector<int> RecordListModel::filteredRows(const RecordTextFilter& filter) const {
    if (filter.isEmpty()) {
        return rowsInOrder([](int) { return true; });
    }
    const int pinned = sourceOf(m_pinned);
    return rowsInOrder(
        [this, &filter, pinned](int source) { return source == pinned || filter.matches(m_rows.at(source)); });
}

// The shown rows that filter lets through, and the pinned one, in the sort order.
std::vector<int> RecordListModel::narrowedRows(const RecordTextFilter& filter) const {
    const int pinned = sourceOf(m_pinned);
    return rowsInOrder([this, &filter, pinned](int source) {
        return m_visibleRowOf[source] >= 0 && (source == pinned || filter.matches(m_rows.at(source)));
    });
}

void RecordListModel::indexVisibleRows() {
    m_visibleRowOf.assign(static_cast<size_t>(m_rows.size()), -1);
    for (size_t row = 0; row < m_visible.size(); ++row) {
        m_visibleRowOf[static_cast<size_t>(m_visible[row])] = static_cast<int>(row);
    }
}

// The view's persistent indexes (selection, current row) follow their records; those of hidden rows become invalid.
void RecordListModel::showRows(std::vector<int> visible, LayoutChangeHint hint) {
    if (visible == m_visible) {
        return;
    }
    emit layoutAboutToBeChanged({}, hint);
    const QModelIndexList from = persistentIndexList();
    for (int source : m_visible) {
        m_visibleRowOf[static_cast<size_t>(source)] = -1;
    }
    for (size_t row = 0; row < visible.size(); ++row) {
        m_visibleRowOf[static_cast<size_t>(visible[row])] = static_cast<int>(row);
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const int row = m_visibleRowOf[static_cast<size_t>(m_visible[static_cast<size_t>(index.row())])];
        to.append(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    changePersistentIndexList(from, to);
    m_visible = std::move(visible);
    emit layoutChanged({}, hint);
}

// Takes the row out of every order; the rows after it move up one place in each.
void RecordListModel::forgetRow(int source) {
    const int row = m_visibleRowOf[static_cast<size_t>(source)];
    m_rows.removeAt(source);
    dropIndex(m_byRecord, source);
    if (!m_sorted.empty()) {
        dropIndex(m_sorted, source);
    }
    m_visibleRowOf.erase(m_visibleRowOf.begin() + source);
    if (row < 0) {
        for (int& shown : m_visible) {
            shown -= shown > source ? 1 : 0;
        }
        return;
    }
    dropIndex(m_visible, source);
    for (int& shownRow : m_visibleRowOf) {
        shownRow -= shownRow > row ? 1 : 0;
    }
}

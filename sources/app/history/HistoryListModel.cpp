/*
 * Keeps the entries read so far in one vector, newest first, and reads older ones from the journal
 * on demand. Setting the filter or reloading replaces the vector within a model reset, while
 * fetchMore appends to it. m_complete carries the end of the data between them: a read that
 * returns fewer entries than it asked for has reached the last match.
 */
#include "app/history/HistoryListModel.h"

#include "journal/ChangeJournal.h"

#include <algorithm>

using namespace Qt::StringLiterals;

HistoryListModel::HistoryListModel(ChangeJournal& journal, QObject* parent)
    : QAbstractTableModel(parent), m_journal(journal) {}

void HistoryListModel::setFilterText(const QString& text) {
    m_filter.text = text;
    readFromNewest(PageSize);
}

void HistoryListModel::reload() {
    // With 450 entries listed it asks for 450 again; with 30 it asks for a full page of 200.
    readFromNewest(std::max(PageSize, static_cast<int>(m_entries.size())));
}

void HistoryListModel::readFromNewest(int atLeast) {
    // Read before the reset begins, so the views keep the old rows until the new ones are at hand.
    std::vector<JournalEntry> entries = m_journal.page(m_filter, 0, atLeast);
    beginResetModel();
    m_complete = static_cast<int>(entries.size()) < atLeast;
    m_entries = std::move(entries);
    endResetModel();
}

// Binary search, which relies on the descending ids. With ids 9, 7, 4, looking for 7 gives row 1;
// looking for 5 stops at 4, which differs, and gives -1.
int HistoryListModel::rowOf(qint64 id) const {
    // Newest first: the ids fall along the rows.
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                        [](const JournalEntry& entry, qint64 wanted) { return entry.id > wanted; });
    return found != m_entries.end() && found->id == id ? static_cast<int>(found - m_entries.begin()) : -1;
}

QString HistoryListModel::stateText(JournalEntry::State state) {
    switch (state) {
        case JournalEntry::State::Applied:
            return tr("Applied");
        case JournalEntry::State::Undone:
            return tr("Undone");
        case JournalEntry::State::Overwritten:
            return tr("Overwritten");
    }
    return {};
}

int HistoryListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int HistoryListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    if (role == Qt::TextAlignmentRole && index.column() == RRsetsColumn) {
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The tooltip repeats the cell text, so that text cut off by a narrow column can still be
    // read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    return cellText(entry(index.row()), index.column());
}

QString HistoryListModel::cellText(const JournalEntry& entry, int column) const {
    switch (column) {
        case TimeColumn:
            return entry.change.when.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        case ServerColumn:
            return entry.server + u':' + QString::number(entry.port);
        case ZoneColumn:
            return entry.change.zone;
        case WordsColumn:
            return entry.words;
        case RRsetsColumn:
            // Counts RRsets only; an entry that changed nothing but settings shows 0.
            return QString::number(entry.change.rrsets.size());
        case StateColumn:
            return stateText(entry.state);
        default:
            return {};
    }
}

QVariant HistoryListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
        case TimeColumn:
            return tr("Time");
        case ServerColumn:
            return tr("Server");
        case ZoneColumn:
            return tr("Zone");
        case WordsColumn:
            return tr("What was done");
        case RRsetsColumn:
            return tr("RRsets");
        case StateColumn:
            return tr("State");
        default:
            return {};
    }
}

bool HistoryListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_complete;
}

void HistoryListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) {
        return;
    }
    // The last row holds the lowest id, from which the next page continues; 0 starts at the newest
    // entry, as in readFromNewest.
    const qint64 oldest = m_entries.empty() ? 0 : m_entries.back().id;
    std::vector<JournalEntry> page = m_journal.page(m_filter, oldest, PageSize);
    // Set before the early return, so that an empty page also ends the fetching. When exactly 200
    // entries match, the first read leaves this false and one further, empty read settles it.
    m_complete = static_cast<int>(page.size()) < PageSize;
    if (page.empty()) {
        return;
    }
    const int first = rowCount();
    // The last row is inclusive: 200 rows and a page of 50 announce rows 200 to 249. An empty page
    // would give a last row before the first, hence the return above.
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    std::move(page.begin(), page.end(), std::back_inserter(m_entries));
    endInsertRows();
}

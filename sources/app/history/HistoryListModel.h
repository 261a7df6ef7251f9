#pragma once

#include "journal/JournalEntry.h"
#include "journal/JournalFilter.h"

#include <QAbstractTableModel>

#include <vector>

class ChangeJournal;

// The journal's entries that the filter lets through, newest first, read a page at a time: the first page when the
// filter is set, the next ones as the view scrolls near the end (canFetchMore/fetchMore), so that a journal of many
// thousand entries opens as fast as one of ten.
class HistoryListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TimeColumn, ServerColumn, ZoneColumn, WordsColumn, RRsetsColumn, StateColumn, ColumnCount };
    static constexpr int PageSize = 200;

    // The journal is the window's own connection and outlives the model.
    explicit HistoryListModel(ChangeJournal& journal, QObject* parent = nullptr);

    // Lists from the newest entry again with this text looked for (zone, names, types, words).
    void setFilterText(const QString& text);
    QString filterText() const { return m_filter.text; }
    // Reads the journal again from the newest entry, at least as many entries as are listed now, so that what the
    // user scrolled to stays listed.
    void reload();

    const JournalEntry& entry(int row) const { return m_entries[static_cast<size_t>(row)]; }
    // The row of an entry, or -1 where it is not listed.
    int rowOf(qint64 id) const;
    static QString stateText(JournalEntry::State state);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QString cellText(const JournalEntry& entry, int column) const;
    void readFromNewest(int atLeast);

    ChangeJournal& m_journal;
    JournalFilter m_filter;
    std::vector<JournalEntry> m_entries;
    bool m_complete = true;  // no older entry passes the filter
};

#pragma once

#include <QTableView>

class QHeaderView;

// The record list: a report-style list of rows with a clickable column header. A table view rather than a tree
// view, because a tree view lays out an item for every row when it is filled, which for a zone of a million
// records holds the main thread for a tenth of a second; a table view of rows of one height lays out nothing.
class RecordListView : public QTableView {
    Q_OBJECT

public:
    explicit RecordListView(QWidget* parent = nullptr);

    // The column header.
    QHeaderView* header() const;

protected:
    void changeEvent(QEvent* event) override;
    // Home and End go to the first and last row, as in any list, not along the row.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

private:
    void fitRowHeightToFont();
};

#pragma once

#include <QTableWidget>

// The key/value grid of the add dialog: captions on the left, values on the right. Tab and Shift+Tab walk the value
// cells in row order, each opening for typing, and leave the grid after the last (or before the first), so the
// keyboard reaches every field without the mouse. Captions wrap rather than being cut off.
class RecordDataGrid : public QTableWidget {
    Q_OBJECT

public:
    static constexpr int KeyColumn = 0;
    static constexpr int ValueColumn = 1;

    explicit RecordDataGrid(QWidget* parent = nullptr);

    // Rows grow to show their whole caption; called after the rows changed.
    void fitRowsToCaptions();

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The value cell of the row after (or before) the current one; invalid past the last (or first) row.
    QModelIndex neighbourValue(bool next) const;
    void editValueAt(const QModelIndex& index);
};

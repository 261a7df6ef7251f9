/*
 * Makes Tab go from value to value in a two-column grid. Three overrides share the work:
 * focusInEvent opens the first or last value when focus enters by Tab, closeEditor moves on when
 * Tab ends an edit, and moveCursor serves Tab while no editor is open. The last two get their
 * target from neighbourValue.
 */
#include "dialogs/RecordDataGrid.h"

#include <QFocusEvent>
#include <QHeaderView>

RecordDataGrid::RecordDataGrid(QWidget* parent) : QTableWidget(0, 2, parent) {
    setTabKeyNavigation(true);
    setWordWrap(true);
}

void RecordDataGrid::fitRowsToCaptions() {
    resizeRowsToContents();
    // Never lower than the compact height the grid was given for one line.
    const int least = verticalHeader()->defaultSectionSize();
    for (int row = 0; row < rowCount(); ++row) {
        if (rowHeight(row) < least) {
            setRowHeight(row, least);
        }
    }
}

QModelIndex RecordDataGrid::neighbourValue(bool next) const {
    // Without a current cell the walk starts just outside the rows: with 4 rows, next goes from -1
    // to 0 and previous from 4 to 3.
    const int current = currentIndex().isValid() ? currentIndex().row() : (next ? -1 : rowCount());
    const int row = next ? current + 1 : current - 1;
    if (row < 0 || row >= rowCount()) {
        return {};
    }
    return model()->index(row, ValueColumn);
}

QModelIndex RecordDataGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (cursorAction == MoveNext || cursorAction == MovePrevious) {
        return neighbourValue(cursorAction == MoveNext);
    }
    return QTableWidget::moveCursor(cursorAction, modifiers);
}

void RecordDataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableWidget::closeEditor(editor, hint);
        return;
    }
    const bool next = hint == QAbstractItemDelegate::EditNextItem;
    const QModelIndex target = neighbourValue(next);
    // NoHint keeps the base class from moving on and opening an editor by itself as well.
    QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Without a target, the scroll area's focusNextPrevChild is named outright, because the item
    // view's own version would turn the step into a Tab key press inside the grid.
    if (target.isValid()) {
        editValueAt(target);
    } else {
        // Past the last field: on to the next control of the dialog, as Tab does everywhere else.
        QAbstractScrollArea::focusNextPrevChild(next);
    }
}

void RecordDataGrid::focusInEvent(QFocusEvent* event) {
    QTableWidget::focusInEvent(event);
    if (rowCount() == 0) {
        return;
    }
    if (event->reason() == Qt::TabFocusReason) {
        editValueAt(model()->index(0, ValueColumn));
    } else if (event->reason() == Qt::BacktabFocusReason) {
        editValueAt(model()->index(rowCount() - 1, ValueColumn));
    }
}

void RecordDataGrid::editValueAt(const QModelIndex& index) {
    setCurrentIndex(index);
    // Making a cell current may already have opened its editor, depending on the edit triggers.
    if (state() != EditingState) {
        edit(index);
    }
}

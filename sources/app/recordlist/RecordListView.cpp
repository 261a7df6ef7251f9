#include "app/recordlist/RecordListView.h"

#include <QEvent>
#include <QHeaderView>

RecordListView::RecordListView(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    // Rows of one height, so that nothing is measured or kept per row.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fitRowHeightToFont();
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);  // Tab leaves the list, as from any other list
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void RecordListView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        fitRowHeightToFont();
    }
}

// As tight as the lines of a list.
void RecordListView::fitRowHeightToFont() {
    const int height = fontMetrics().height() + 1;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

QHeaderView* RecordListView::header() const {
    return horizontalHeader();
}

QModelIndex RecordListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    if (cursorAction == MoveHome || cursorAction == MoveEnd) {
        return QTableView::moveCursor(cursorAction, modifiers | Qt::ControlModifier);
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

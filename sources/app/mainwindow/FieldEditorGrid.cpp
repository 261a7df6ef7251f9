#include "app/mainwindow/FieldEditorGrid.h"

#include <QApplication>

FieldEditorGrid::FieldEditorGrid(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent) {}

void FieldEditorGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    // The grid sets no index widgets: the one open child of the viewport is the cell editor.
    QWidget* editor = QApplication::focusWidget();
    if (editor == nullptr || editor->parentWidget() != viewport()) {
        editor = nullptr;
        for (QWidget* child : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                editor = child;
                break;
            }
        }
    }
    if (editor == nullptr) {
        return;
    }
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

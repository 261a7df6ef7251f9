#pragma once

#include <QTableWidget>

// The record's field editor: captions on the left, values on the right. A value typed into a cell's editor
// reaches the cell only when the editor closes; a key that saves or moves away must not lose it.
class FieldEditorGrid : public QTableWidget {
    Q_OBJECT

public:
    FieldEditorGrid(int rows, int columns, QWidget* parent = nullptr);

    // Writes the text of an open cell editor into its cell and closes the editor; nothing when none is open.
    void commitOpenEditor();
};

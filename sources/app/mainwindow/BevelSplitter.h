#pragma once

#include <QSplitter>

// A splitter with a bevelled bar of a fixed thickness. The first or last pane can be kept at its size when the
// splitter grows or shrinks, so that only the other pane takes up the change.
class BevelSplitter : public QSplitter {
    Q_OBJECT

public:
    BevelSplitter(Qt::Orientation orientation, int handleThickness, QWidget* parent = nullptr);

protected:
    QSplitterHandle* createHandle() override;
};

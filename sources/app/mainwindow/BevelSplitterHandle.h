#pragma once

#include <QSplitterHandle>

// A splitter bar drawn as a raised bevel, so that it reads as a grip between panes.
class BevelSplitterHandle : public QSplitterHandle {
    Q_OBJECT

public:
    BevelSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

/*
 * Draws just a one-pixel shaded edge around the bar in its palette's colours; the inside keeps the
 * widget's background.
 */
#include "app/mainwindow/BevelSplitterHandle.h"

#include <qdrawutil.h>
#include <QPainter>

BevelSplitterHandle::BevelSplitterHandle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent) {}

void BevelSplitterHandle::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), false, 1);
}

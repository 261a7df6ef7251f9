/*
 * Sets up a splitter whose panes cannot be dragged shut; QSplitter calls createHandle for each
 * pane added, and the splitter owns the handle.
 */
#include "app/mainwindow/BevelSplitter.h"

#include "app/mainwindow/BevelSplitterHandle.h"

BevelSplitter::BevelSplitter(Qt::Orientation orientation, int handleThickness, QWidget* parent)
    : QSplitter(orientation, parent) {
    setHandleWidth(handleThickness);
    setChildrenCollapsible(false);
}

QSplitterHandle* BevelSplitter::createHandle() {
    return new BevelSplitterHandle(orientation(), this);
}

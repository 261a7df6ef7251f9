#include "app/mainwindow/ViewMoveTracker.h"

#include <QAbstractItemView>
#include <QMouseEvent>

bool ViewMoveTracker::movedWithoutClick(const QAbstractItemView& view) const {
    return !m_filling && m_pressedViewport != view.viewport();
}

void ViewMoveTracker::trackMouseButton(const QObject* viewport, const QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease) {
        return;
    }
    // Only the left button clicks; a row that another button highlights is loaded at once, as by a key, so that a
    // context menu acts on what the panes show.
    if (static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton) {
        return;
    }
    m_pressedViewport = type == QEvent::MouseButtonRelease ? nullptr : viewport;
}

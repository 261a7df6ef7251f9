#pragma once

#include <QScopedValueRollback>

class QAbstractItemView;
class QEvent;
class QObject;

// Tells a move of a view's highlight that the user made by key from one that the worker's fill made and from one
// that a mouse click is about to report: only the first raises the request itself.
class ViewMoveTracker {
public:
    // While the returned value lives, the worker (or the window on its behalf) changes the views.
    [[nodiscard]] QScopedValueRollback<bool> whileFilling() { return QScopedValueRollback<bool>(m_filling, true); }
    bool filling() const { return m_filling; }

    bool movedWithoutClick(const QAbstractItemView& view) const;
    // Sees the mouse buttons on a view's viewport.
    void trackMouseButton(const QObject* viewport, const QEvent* event);

private:
    bool m_filling = false;                      // no move of the user's
    const QObject* m_pressedViewport = nullptr;  // the view's viewport under a held mouse button, if any
};

#pragma once

#include <QAbstractItemView>
#include <QHash>
#include <QObject>
#include <QSet>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QWidget;

// The read-only window's side of the promise that nothing is written (the connection refuses writes on its own as
// well): the controls that would write (found by their object names, also in the window's dialogs) are disabled and
// stay so whatever would enable them (writable again, they get the state their owners last asked for), their edit boxes
// take no typing, a try at one (a click on it or on its menu item, its key) says why, and the status bar says
// "read-only".
class ReadOnlyGuard : public QObject {
    Q_OBJECT

public:
    // refuse tells the user why a write was not done (the log and the message bar).
    ReadOnlyGuard(QWidget& window, QLabel& statusLabel, std::function<void(const QString&)> refuse);

    void setReadOnly(bool readOnly);
    bool readOnly() const { return m_readOnly; }
    // A writing control was asked for while disabled (by a key): says why when the window is read-only.
    void tried(const QObject* control);

    // The object names of the controls that write to the server, in the window and its dialogs.
    static const QSet<QString>& writingControls();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guardAll(QObject& root);
    void guardWidget(QWidget* widget);
    void guardAction(QAction* action);
    static bool ownerEnables(const QObject* control);
    // Sets the control's state as the guard (not its owner) wants it.
    void hold(QObject* control, bool enabled);
    void setEditable(bool editable);
    bool triedInMenu(QMenu& menu, const QEvent& event);
    bool guarded(const QObject* control) const;
    void refuse();

    QWidget& m_window;
    QLabel& m_statusLabel;
    std::function<void(const QString&)> m_refuse;
    bool m_readOnly = false;
    // Guarded controls, each with the state its owner last asked for (given back when writable again); each takes
    // itself out when it goes.
    QHash<const QObject*, bool> m_wanted;
    bool m_holding = false;                          // the guard itself is changing a control's state
    QSet<const QMenu*> m_menus;                      // menus whose writing items say why when tried
    QAbstractItemView::EditTriggers m_gridTriggers;  // of the record data grid, while writable
};

/*
 * Keeps the named controls disabled while the window is read-only and explains attempts to use
 * them. guardAll finds them by object name and notes in m_wanted what their owners asked for;
 * setReadOnly walks that map on a switch. Between switches, enabledChanged of actions and
 * EnabledChange events of widgets reveal when someone enables a held control, and hold disables it
 * again. m_holding marks the guard's own changes, so that they are not taken for an owner's wish.
 * Clicks arrive through eventFilter and keys through tried; both end in refuse.
 */
#include "app/mainwindow/ReadOnlyGuard.h"

#include "api/ReadOnlyConnection.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QChildEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace {

// Edit boxes of what a save would write: they take no typing, so that no edit waits for a save that cannot be.
const QStringList& editBoxes() {
    // Looked up as object names in setEditable, which skips a name that it does not find.
    static const QStringList names{u"edtZoneDefTTL"_s, u"edtZoneMinTTL"_s, u"edtZoneComments"_s, u"edtRecTTL"_s,
                                   u"edtRecComments"_s};
    return names;
}

}  // namespace

ReadOnlyGuard::ReadOnlyGuard(QWidget& window, QLabel& statusLabel, std::function<void(const QString&)> refuse)
    : QObject(&window), m_window(window), m_statusLabel(statusLabel), m_refuse(std::move(refuse)) {
    m_statusLabel.setText(tr("read-only"));
    m_statusLabel.hide();
    // Dialogs made later (DNSSEC, History) are guarded when they are first polished, before they show.
    m_window.installEventFilter(this);
    // Done while still writable, so that the states noted here are the owners' and not the
    // guard's.
    guardAll(m_window);
    if (const auto* grid = m_window.findChild<QAbstractItemView*>(u"vleRecData"_s)) {
        m_gridTriggers = grid->editTriggers();
    }
}

const QSet<QString>& ReadOnlyGuard::writingControls() {
    // A new control that writes has to be listed here under its exact object name, or guardAll
    // passes it by.
    static const QSet<QString> names{
        // main window: zones, records, several records, files, DNSSEC, undo
        u"btnZoneCreate"_s, u"btnZoneRemove"_s, u"btnZoneSave"_s, u"btnRecordAdd"_s, u"btnRecordSave"_s,
        u"btnRecordRemove"_s, u"chkRecDisabled"_s, u"actRecordSave"_s, u"actRecordRemove"_s, u"actRecordDuplicate"_s,
        u"actRecordsSetTtl"_s, u"actRecordsDisable"_s, u"actRecordsEnable"_s, u"actZoneImport"_s, u"actZoneSign"_s,
        u"actZoneUnsign"_s, u"actZoneRollover"_s, u"actUndo"_s, u"actRedo"_s,
        // the DNSSEC window
        u"btnDnssecActivate"_s, u"btnDnssecDeactivate"_s, u"btnDnssecPublish"_s, u"btnDnssecUnpublish"_s,
        u"btnDnssecRemove"_s, u"btnDnssecAddKey"_s, u"btnDnssecImportKey"_s, u"btnDnssecSwitchNsec"_s,
        u"btnDnssecRectify"_s,
        // the History window
        u"btnHistoryRevert"_s, u"btnHistoryReapply"_s};
    return names;
}

void ReadOnlyGuard::setReadOnly(bool readOnly) {
    // With an unchanged value the map is left alone: reading the controls again while they are
    // held would note the guard's own disabling as the owners' wish.
    if (readOnly != m_readOnly) {
        m_readOnly = readOnly;
        for (auto control = m_wanted.begin(); control != m_wanted.end(); ++control) {
            if (readOnly) {
                control.value() = ownerEnables(control.key());
            }
            // An enabled button is noted as true, gets false when the window turns read-only and
            // true again afterwards. One that its owner had disabled is noted as false and stays
            // disabled both ways.
            hold(const_cast<QObject*>(control.key()), !readOnly && control.value());
        }
    }
    m_statusLabel.setVisible(readOnly);
    // Picks up controls made since the last look; m_readOnly already has its new value, so they
    // are held at once if need be.
    guardAll(m_window);
    setEditable(!readOnly);
}

void ReadOnlyGuard::tried(const QObject* control) {
    if (m_readOnly && guarded(control)) {
        refuse();
    }
}

// May be called repeatedly on the same tree, since known controls and menus are skipped. It
// searches the descendants of root, not root itself.
void ReadOnlyGuard::guardAll(QObject& root) {
    const auto names = writingControls();
    for (QAction* action : root.findChildren<QAction*>()) {
        if (names.contains(action->objectName())) {
            guardAction(action);
        }
    }
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (names.contains(widget->objectName())) {
            guardWidget(widget);
        }
    }
    for (QMenu* menu : root.findChildren<QMenu*>()) {
        if (!m_menus.contains(menu)) {
            m_menus.insert(menu);
            menu->installEventFilter(this);
            // The entry must go with the menu: a later object at the same address would otherwise
            // pass for a known one.
            connect(menu, &QObject::destroyed, this, [this, menu] { m_menus.remove(menu); });
        }
    }
}

void ReadOnlyGuard::guardWidget(QWidget* widget) {
    if (m_wanted.contains(widget)) {
        return;
    }
    // Noted before hold below disables the widget; afterwards the owner's state could no longer be
    // read from it.
    m_wanted.insert(widget, ownerEnables(widget));
    connect(widget, &QObject::destroyed, this, [this, widget] { m_wanted.remove(widget); });
    // Sees the enabling that others do, and the clicks that a disabled control does not take.
    widget->installEventFilter(this);
    if (m_readOnly) {
        hold(widget, false);
    }
}

void ReadOnlyGuard::guardAction(QAction* action) {
    if (m_wanted.contains(action)) {
        return;
    }
    m_wanted.insert(action, ownerEnables(action));
    connect(action, &QObject::destroyed, this, [this, action] { m_wanted.remove(action); });
    connect(action, &QAction::enabledChanged, this, [this, action](bool enabled) {
        if (m_holding) {
            return;
        }
        m_wanted[action] = enabled;
        if (enabled && m_readOnly) {
            // This sends enabledChanged again from inside the slot; m_holding makes that inner
            // call return at once.
            hold(action, false);
        }
    });
    if (m_readOnly) {
        hold(action, false);
    }
}

// What the control's owner last asked for, while the guard has not disabled it.
bool ReadOnlyGuard::ownerEnables(const QObject* control) {
    if (const auto* action = qobject_cast<const QAction*>(control)) {
        return action->isEnabled();
    }
    // isEnabled() would be false as well for a button in a disabled panel. This attribute tells
    // whether the widget itself was disabled, so a button in a disabled body still counts as
    // wanted.
    return !static_cast<const QWidget*>(control)->testAttribute(Qt::WA_ForceDisabled);
}

void ReadOnlyGuard::hold(QObject* control, bool enabled) {
    // Qt reports the change during the setEnabled call, so the flag has to span just that call.
    m_holding = true;
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setEnabled(enabled);
    } else {
        static_cast<QWidget*>(control)->setEnabled(enabled);
    }
    m_holding = false;
}

void ReadOnlyGuard::setEditable(bool editable) {
    for (const QString& name : editBoxes()) {
        if (auto* edit = m_window.findChild<QLineEdit*>(name)) {
            edit->setReadOnly(!editable);
        }
    }
    if (auto* grid = m_window.findChild<QAbstractItemView*>(u"vleRecData"_s)) {
        // On a second call with false the grid already has no triggers; storing those would leave
        // it without editing once the window is writable again.
        if (!editable && grid->editTriggers() != QAbstractItemView::NoEditTriggers) {
            m_gridTriggers = grid->editTriggers();
        }
        grid->setEditTriggers(editable ? m_gridTriggers : QAbstractItemView::NoEditTriggers);
    }
}

bool ReadOnlyGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && event->type() == QEvent::ChildPolished) {
        // The polished child is a widget such as a dialog; its own descendants are what gets
        // searched.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != nullptr && child->isWidgetType()) {
            guardAll(*child);
        }
        return false;
    }
    if (!m_readOnly) {
        return false;
    }
    if (event->type() == QEvent::EnabledChange && m_wanted.contains(watched) && !m_holding) {
        auto* widget = static_cast<QWidget*>(watched);
        // Just enabling matters here: the owner's wish is noted as true and the widget goes back
        // to disabled.
        if (widget->isEnabled()) {
            m_wanted[widget] = true;
            hold(widget, false);
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (auto* menu = qobject_cast<QMenu*>(watched); menu != nullptr && m_menus.contains(menu)) {
            // The result true ends the event here, while the other paths let it go on to the
            // object.
            return triedInMenu(*menu, *event);
        }
        if (m_wanted.contains(watched) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            refuse();
        }
    }
    return false;
}

// A disabled item does not close its menu by itself, so the menu is closed here before the reason
// is shown. Items that are not guarded return false and work as usual.
bool ReadOnlyGuard::triedInMenu(QMenu& menu, const QEvent& event) {
    const QAction* action = menu.actionAt(static_cast<const QMouseEvent&>(event).position().toPoint());
    if (action == nullptr || !guarded(action)) {
        return false;
    }
    menu.close();
    refuse();
    return true;
}

bool ReadOnlyGuard::guarded(const QObject* control) const {
    return control != nullptr && m_wanted.contains(control);
}

void ReadOnlyGuard::refuse() {
    m_refuse(api::ReadOnlyConnection::refusalText());
}

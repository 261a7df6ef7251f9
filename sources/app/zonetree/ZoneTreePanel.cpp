/*
 * Keeps a flat tree of zones, its filter and its highlight in step, and asks for a zone to be
 * loaded when the highlight moves. Changes the code makes itself run under m_moves.whileFilling(),
 * which selectionChanged() ignores; moveTo() therefore asks for its load on its own. A move made
 * while record edits wait is undone at once and handed to the edit guard as a zone name, to be
 * repeated by moveTo(). Each zone is a top-level item, and its row is the index that selectNode()
 * and removeNode() take.
 */
#include "app/zonetree/ZoneTreePanel.h"

#include "app/mainwindow/UnsavedEditGuard.h"
#include "app/mainwindow/ViewMoveTracker.h"
#include "app/mainwindow/ZoneImages.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include <utility>

ZoneTreePanel::ZoneTreePanel(QTreeWidget& tree, QLineEdit& findBox, const QList<QIcon>& images,
                             UnsavedEditGuard& editGuard, ViewMoveTracker& moves, Hooks hooks)
    : m_tree(tree),
      m_findBox(findBox),
      m_images(images),
      m_editGuard(editGuard),
      m_moves(moves),
      m_hooks(std::move(hooks)) {
    // The marked icons stand at the same positions as the plain ones, so one image index serves
    // both lists. They are made only here: an icon added to m_images later would have no marked
    // copy.
    for (const QIcon& image : m_images) {
        m_signedImages.append(ZoneImages::withSignedMark(image));
    }
    m_findBox.installEventFilter(this);
    // Mouse events of an item view arrive at its viewport, not at the tree itself.
    m_tree.viewport()->installEventFilter(this);
    connect(&m_findBox, &QLineEdit::textChanged, this, [this] { m_hooks.run([this] { filter(); }); });
    // Arrow keys, Home/End, page keys and type-ahead all end in a selection change.
    connect(m_tree.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection&, const QItemSelection& deselected) {
                m_hooks.run([this, &deselected] { selectionChanged(deselected); });
            });
}

// The item has no parent yet; it belongs to the caller until the tree takes it.
QTreeWidgetItem* ZoneTreePanel::newItem(const IMainView::ZoneNode& node) const {
    auto* item = new QTreeWidgetItem(QStringList{node.name});
    const int image = node.secondary ? ZoneImages::SecondaryZone : ZoneImages::PrimaryZone;
    item->setData(0, ImageIndexRole, image);
    // Must follow the image index, which showSigned() reads back from the item to choose the icon.
    showSigned(*item, node.dnssec);
    return item;
}

void ZoneTreePanel::showSigned(QTreeWidgetItem& item, bool isSigned) const {
    const int image = item.data(0, ImageIndexRole).toInt();
    // value() gives an empty icon for an index outside the list instead of failing.
    item.setIcon(0, isSigned ? m_signedImages.value(image) : m_images.value(image));
    item.setData(0, SignedRole, isSigned);
    item.setToolTip(0, isSigned ? tr("DNSSEC: signed") : QString());
}

void ZoneTreePanel::setSigned(const QString& name, bool isSigned) {
    for (QTreeWidgetItem* item : m_tree.findItems(name, Qt::MatchFixedString)) {
        if (item->data(0, SignedRole).toBool() != isSigned) {
            showSigned(*item, isSigned);
        }
    }
}

bool ZoneTreePanel::selectedSecondary() const {
    // Without a highlight selectedNode() is -1, for which topLevelItem() gives null.
    const QTreeWidgetItem* item = m_tree.topLevelItem(selectedNode());
    return item != nullptr && item->data(0, ImageIndexRole).toInt() == ZoneImages::SecondaryZone;
}

bool ZoneTreePanel::selectedSigned() const {
    const QTreeWidgetItem* item = m_tree.topLevelItem(selectedNode());
    return item != nullptr && item->data(0, SignedRole).toBool();
}

void ZoneTreePanel::setNodes(const QList<IMainView::ZoneNode>& nodes) {
    const auto filling = m_moves.whileFilling();
    m_tree.setUpdatesEnabled(false);
    m_tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(nodes.size());
    for (const IMainView::ZoneNode& node : nodes) {
        items.append(newItem(node));
    }
    m_tree.addTopLevelItems(items);
    m_tree.setUpdatesEnabled(true);
    // New items start out shown, so the text already in the find box has to be applied to them.
    filter();
}

void ZoneTreePanel::appendNode(const IMainView::ZoneNode& node) {
    const auto filling = m_moves.whileFilling();
    m_tree.addTopLevelItem(newItem(node));
    if (filterHides(node.name, m_findBox.text().trimmed())) {
        m_tree.setRowHidden(m_tree.topLevelItemCount() - 1, {}, true);
    }
}

// Moves the highlight without asking for a load. An index that has no node, such as -1, clears it.
void ZoneTreePanel::selectNode(int index) {
    const auto filling = m_moves.whileFilling();
    QTreeWidgetItem* item = m_tree.topLevelItem(index);
    if (item == nullptr) {
        m_tree.selectionModel()->clear();
        return;
    }
    m_tree.setCurrentItem(item);
    item->setSelected(true);
}

void ZoneTreePanel::removeNode(int index) {
    const auto filling = m_moves.whileFilling();
    // Taking the item out of the tree passes its ownership here. For an index without a node this
    // deletes null, which does nothing; the highlight is cleared in either case.
    delete m_tree.takeTopLevelItem(index);
    // The view hands the highlight to a neighbour; that zone was never chosen.
    m_tree.selectionModel()->clear();
}

int ZoneTreePanel::nodeCount() const {
    return m_tree.topLevelItemCount();
}

int ZoneTreePanel::selectedNode() const {
    const QModelIndexList selected = m_tree.selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.first().row();
}

QString ZoneTreePanel::selectedName() const {
    const QModelIndexList selected = m_tree.selectionModel()->selectedRows();
    return selected.isEmpty() ? QString() : selected.first().data().toString();
}

QString ZoneTreePanel::shownSecondaryZone() const {
    // The view's selection, unlike the selection model's, skips hidden rows, so a highlighted zone
    // that the find box filters out gives an empty name.
    const QList<QTreeWidgetItem*> selected = m_tree.selectedItems();
    if (selected.isEmpty() || selected.first()->data(0, ImageIndexRole).toInt() != ZoneImages::SecondaryZone) {
        return {};
    }
    return selected.first()->text(0);
}

void ZoneTreePanel::selectionChanged(const QItemSelection& deselected) {
    if (m_moves.filling()) {
        return;
    }
    // Moving from a.example to b.example with edits waiting puts the highlight back on a.example,
    // and the guard receives a move to b.example.
    if (m_editGuard.editsWait()) {
        // Read before the highlight goes back, when selectedName() would give the old zone. A name
        // still finds its node if rows shift before the move is carried out.
        const QString target = selectedName();
        restoreHighlight(deselected);
        m_editGuard.leave([this, target] { moveTo(target); });
        return;
    }
    // A mouse click asks for its load in clicked(), when the button is released; asking here too
    // would load twice.
    if (m_moves.movedWithoutClick(m_tree)) {
        m_hooks.requestLoad();
    }
}

void ZoneTreePanel::clicked() {
    if (m_editGuard.moveWaits()) {
        return;  // a move waits for the question or the save; the highlight was put back
    }
    // Does not depend on a selection change, so a click on the zone already highlighted asks for
    // it again.
    m_editGuard.leave([this] { m_hooks.requestLoad(); });
}

bool ZoneTreePanel::holdsZone(const QString& name) const {
    return !name.isEmpty() && !m_tree.findItems(name, Qt::MatchFixedString).isEmpty();
}

void ZoneTreePanel::showZone(const QString& name) {
    const QList<QTreeWidgetItem*> found = m_tree.findItems(name, Qt::MatchFixedString);
    if (found.isEmpty()) {
        return;
    }
    if (found.first()->isHidden()) {
        m_findBox.clear();
    }
    // The search above ignores letter case but moveTo() does not, so it gets the node's own
    // spelling: "Example.ORG" is passed on as "example.org".
    moveTo(found.first()->text(0));
}

void ZoneTreePanel::moveTo(const QString& name) {
    const auto filling = m_moves.whileFilling();
    const QList<QTreeWidgetItem*> found = m_tree.findItems(name, Qt::MatchExactly);
    // The name is empty when the postponed move had cleared the highlight, and the node may have
    // gone in the meantime. Neither case asks for a load.
    if (name.isEmpty() || found.isEmpty()) {
        m_tree.selectionModel()->clear();
        return;
    }
    m_tree.setCurrentItem(found.first());
    found.first()->setSelected(true);
    // Needed because selectionChanged() returns early during this move.
    m_hooks.requestLoad();
}

void ZoneTreePanel::restoreHighlight(const QItemSelection& deselected) {
    const auto filling = m_moves.whileFilling();
    const QModelIndexList before = deselected.indexes();
    // Nothing was deselected if no zone was highlighted before the move.
    if (before.isEmpty()) {
        m_tree.selectionModel()->clear();
    } else {
        m_tree.selectionModel()->setCurrentIndex(before.first(), QItemSelectionModel::ClearAndSelect);
    }
}

bool ZoneTreePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_findBox && event->type() == QEvent::KeyPress) {
        return findBoxKey(static_cast<QKeyEvent*>(event)->key());
    }
    if (watched == m_tree.viewport()) {
        // Only watches: mouse events still go on to the tree.
        m_moves.trackMouseButton(watched, event);
        // A disabled control takes no clicks, but its event filters still see them.
        if (event->type() == QEvent::MouseButtonRelease && m_tree.viewport()->isEnabled() &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_hooks.run([this] { clicked(); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ZoneTreePanel::filter() {
    const QString text = m_findBox.text().trimmed();
    const int count = m_tree.topLevelItemCount();
    m_tree.setUpdatesEnabled(false);
    // By row: an item's own calls look its row up, once per item, which for thousands of zones adds up.
    for (int row = 0; row < count; ++row) {
        const bool hide = filterHides(m_tree.topLevelItem(row)->text(0), text);
        // Only rows whose state differs are touched. Hiding a row leaves its highlight in the
        // selection model.
        if (m_tree.isRowHidden(row, {}) != hide) {
            m_tree.setRowHidden(row, {}, hide);
        }
    }
    m_tree.setUpdatesEnabled(true);
}

// Expects text already trimmed. "ORG" keeps "example.org" and hides "example.net"; an empty text
// hides nothing.
bool ZoneTreePanel::filterHides(const QString& zone, const QString& text) {
    return !text.isEmpty() && !zone.contains(text, Qt::CaseInsensitive);
}

bool ZoneTreePanel::findBoxKey(int key) {
    // With an empty box Escape is not consumed and stays available to others.
    if (key == Qt::Key_Escape && !m_findBox.text().isEmpty()) {
        m_findBox.clear();
        return true;
    }
    if (key != Qt::Key_Down) {
        return false;
    }
    const int first = firstShownRow();
    if (first < 0) {
        return true;
    }
    m_tree.setFocus(Qt::TabFocusReason);
    const int highlighted = selectedNode();
    // A highlight that is still shown is kept, so Down then only moves the focus and loads
    // nothing. The row needs its own check because selectedNode() also reports hidden ones.
    if (highlighted < 0 || m_tree.isRowHidden(highlighted, {})) {
        // A move like a key in the tree: the zone is loaded, under the rules for unsaved record edits.
        m_tree.selectionModel()->setCurrentIndex(m_tree.model()->index(first, 0), QItemSelectionModel::ClearAndSelect);
    }
    return true;
}

int ZoneTreePanel::firstShownRow() const {
    const int count = m_tree.topLevelItemCount();
    for (int row = 0; row < count; ++row) {
        if (!m_tree.isRowHidden(row, {})) {
            return row;
        }
    }
    return -1;
}

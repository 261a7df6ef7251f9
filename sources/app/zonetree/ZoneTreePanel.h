#pragma once

#include "worker/IMainView.h"

#include <QIcon>
#include <QList>
#include <QObject>

#include <functional>

class QItemSelection;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class UnsavedEditGuard;
class ViewMoveTracker;

// The zone tree and its find box: the nodes the worker gives, the zones the find box leaves out hidden, the find
// box's keys, and the moves of the highlight, each of which loads the zone highlighted, under the rules for unsaved
// record edits. Rows are hidden, never rebuilt, so that thousands of zones stay quick to filter.
class ZoneTreePanel : public QObject {
    Q_OBJECT

public:
    // Item data role of a zone node that holds its image index.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // Item data role of a zone node: true when the server signs the zone (DNSSEC).
    static constexpr int SignedRole = Qt::UserRole + 2;
    struct Hooks {
        std::function<void(const std::function<void()>&)> run;  // runs a handler as the window runs its own
        std::function<void()> requestLoad;                      // asks for the highlighted zone, as a click does
    };

    ZoneTreePanel(QTreeWidget& tree, QLineEdit& findBox, const QList<QIcon>& images, UnsavedEditGuard& editGuard,
                  ViewMoveTracker& moves, Hooks hooks);

    void setNodes(const QList<IMainView::ZoneNode>& nodes);
    void appendNode(const IMainView::ZoneNode& node);
    void selectNode(int index);
    void removeNode(int index);
    int nodeCount() const;
    int selectedNode() const;
    // From the selection model: the view's own selection leaves out a node that the find box hides.
    QString selectedName() const;
    // The highlighted zone when it is a secondary one and shown; empty otherwise.
    QString shownSecondaryZone() const;
    // Whether the highlighted zone is a secondary one, and whether it is signed; false without a highlight.
    bool selectedSecondary() const;
    bool selectedSigned() const;
    // Whether the tree has a node for the zone (letter case ignored).
    bool holdsZone(const QString& name) const;
    // Highlights the zone's node and loads it, as a click does; the find box is cleared when it hides the node.
    void showZone(const QString& name);
    // The zone's node shows whether the server signs it.
    void setSigned(const QString& name, bool isSigned);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void selectionChanged(const QItemSelection& deselected);
    void clicked();
    // Puts the highlight back where a move took it from.
    void restoreHighlight(const QItemSelection& deselected);
    // Highlights the zone's node and loads it; no node is highlighted when there is none.
    void moveTo(const QString& name);

    // A zone's node: its name, and the image of a primary or secondary zone, also kept as the node's data.
    QTreeWidgetItem* newItem(const IMainView::ZoneNode& node) const;
    void showSigned(QTreeWidgetItem& item, bool isSigned) const;
    void filter();
    static bool filterHides(const QString& zone, const QString& text);
    bool findBoxKey(int key);
    int firstShownRow() const;

    QTreeWidget& m_tree;
    QLineEdit& m_findBox;
    const QList<QIcon>& m_images;
    QList<QIcon> m_signedImages;  // the same with the signed mark
    UnsavedEditGuard& m_editGuard;
    ViewMoveTracker& m_moves;
    Hooks m_hooks;
};

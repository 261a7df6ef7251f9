#pragma once

#include "worker/IMainView.h"

#include <QList>
#include <QString>

class RecordEditor;
class TDnsObj;
class TDnsZone;

// What the window shows of the connection and its zone list: the connected look, the zone tree and the zone count,
// and the panes of a zone, emptied whenever the zone they showed may be gone. Main thread only, while the worker
// waits.
class ZoneListPanes {
public:
    ZoneListPanes(IMainView& view, RecordEditor& editor) : m_view(view), m_editor(editor) {}

    // One node per zone of the list, in its order: node i stands for zone i.
    static QList<IMainView::ZoneNode> nodesOf(const TDnsObj& dns);
    // What the settings strip shows of zone.
    static IMainView::ZoneSettings settingsOf(const TDnsZone& zone);
    // "DNSSEC: signed, NSEC3", "DNSSEC: signed, NSEC" or "DNSSEC: not signed".
    static QString dnssecCaption(bool isSigned, const QString& nsec3param);

    void showConnected(int zoneCount);
    // Also empties the tree, the record list and the field editor.
    void showDisconnected();
    // A fresh tree without a selected node; no pane shows a zone.
    void fill(const QList<IMainView::ZoneNode>& nodes);
    // A zone made at the end of the list: its node, selected and clicked, so that the zone is shown.
    void appendZone(const QString& zoneName);
    // The zone of the node at position is gone; no pane shows a zone.
    void removeZone(int position);

private:
    void showNoZone();
    void showZoneCount();

    IMainView& m_view;
    RecordEditor& m_editor;
};

/*
 * Turns the zone model into the plain rows and captions the window shows, and moves the window
 * between connected, disconnected and no zone shown. The static functions only convert, while the
 * others push values into the view and reset the record editor along with the panes. The zone
 * count on the status bar is read back from the view's tree after the tree has changed, except on
 * connecting, where the caller passes it.
 */
#include "worker/ZoneListPanes.h"

#include "model/TDnsObj.h"
#include "model/TDnsZone.h"
#include "worker/RecordEditor.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

QList<IMainView::ZoneNode> ZoneListPanes::nodesOf(const TDnsObj& dns) {
    QList<IMainView::ZoneNode> nodes;
    nodes.reserve(dns.Zones.count());
    for (const auto& entry : dns.Zones) {
        nodes.append(IMainView::ZoneNode{entry.object->ZoneName, entry.object->Secondary, entry.object->Dnssec});
    }
    return nodes;
}

IMainView::ZoneSettings ZoneListPanes::settingsOf(const TDnsZone& zone) {
    return IMainView::ZoneSettings{QString::number(zone.DefaultTtl),
                                   QString::number(zone.MinimumTtl),
                                   zone.Comments,
                                   zone.PrimaryIp,
                                   zone.Secondary ? u" YES "_s : u"no"_s,
                                   dnssecCaption(zone.Dnssec, zone.Nsec3Param)};
}

QString ZoneListPanes::dnssecCaption(bool isSigned, const QString& nsec3param) {
    // The NSEC3 parameters decide the caption of a signed zone only; for an unsigned one they are
    // ignored, even when filled.
    if (!isSigned) {
        return QCoreApplication::translate("ZoneListPanes", "DNSSEC: not signed");
    }
    return nsec3param.isEmpty() ? QCoreApplication::translate("ZoneListPanes", "DNSSEC: signed, NSEC")
                                : QCoreApplication::translate("ZoneListPanes", "DNSSEC: signed, NSEC3");
}

void ZoneListPanes::showConnected(int zoneCount) {
    m_view.setBodyEnabled(true);
    m_view.setConnectionButtons(false, true);
    m_view.setStatusConnectCaption(u"   Connected   "_s);
    m_view.setStatusZonesCaption(u"   "_s + QString::number(zoneCount) + u"   "_s);
}

void ZoneListPanes::showDisconnected() {
    m_view.setBodyEnabled(false);
    m_view.setConnectionButtons(true, false);
    m_view.setStatusConnectCaption(u"   Disconnected   "_s);
    m_view.setStatusZonesCaption(u"   0   "_s);
    m_view.setFieldRows({});
    m_editor.forget();
    m_view.setRecordRows({});
    m_view.setZoneNodes({});
}

void ZoneListPanes::fill(const QList<IMainView::ZoneNode>& nodes) {
    m_view.setZoneNodes(nodes);
    m_view.setRecordRows({});
    m_editor.showNone(QString());
    showNoZone();
    // Counts the nodes in the view, so it has to follow setZoneNodes.
    showZoneCount();
}

void ZoneListPanes::appendZone(const QString& zoneName) {
    m_view.appendZoneNode(IMainView::ZoneNode{zoneName, false});
    showZoneCount();
    // The new node is the last one: with three zones before, the count is now 4 and node 3 is
    // selected.
    m_view.selectZoneNode(m_view.zoneNodeCount() - 1);
    m_view.tvZonesClick();
}

void ZoneListPanes::removeZone(int position) {
    // A position outside the tree removes no node, but the panes are emptied all the same.
    if (position >= 0 && position < m_view.zoneNodeCount()) {
        m_view.removeZoneNode(position);
    }
    m_view.setRecordRows({});
    m_editor.showNone(QString());
    showNoZone();
    m_view.setStatusZonesCaption(QString::number(m_view.zoneNodeCount()));
}

void ZoneListPanes::showNoZone() {
    m_view.showZoneSettings(IMainView::ZoneSettings{QString(), QString(), QString(), QString(), u"..."_s});
}

void ZoneListPanes::showZoneCount() {
    m_view.setStatusZonesCaption(u"   "_s + QString::number(m_view.zoneNodeCount()) + u"   "_s);
}

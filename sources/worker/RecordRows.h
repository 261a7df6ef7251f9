#pragma once

#include "worker/IMainView.h"

#include <QList>

class TDnsRecord;
class TDnsZone;

// What the record list shows of records: built on the worker while it owns them, so that the main thread only hands
// the copies to the list.
class RecordRows {
public:
    static IMainView::RecordRow of(const TDnsRecord& record);
    static QList<IMainView::RecordRow> of(const QList<const TDnsRecord*>& records);
    // Every record of zone in the zone's order, with the index by which the list finds a record's row.
    static IMainView::RecordRowList ofZone(const TDnsZone& zone);
};

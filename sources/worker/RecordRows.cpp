#include "worker/RecordRows.h"

#include "model/TDnsRecord.h"
#include "model/TDnsZone.h"

#include <utility>

namespace {

// The "Data" cell: the type's fields joined with "," and nothing else. Built for every record of a zone, so a
// single field is handed on as the record holds it (shared, not copied) and several are joined in one buffer.
QString joinedData(const TDnsRecord& record) {
    if (record.FieldCount == 1) {
        return record.GetValue(0);
    }
    QString joined;
    for (qint32 i = 0; i < record.FieldCount; ++i) {
        if (i > 0) {
            joined += u',';
        }
        joined += record.GetValue(i);
    }
    return joined;
}

}  // namespace

IMainView::RecordRow RecordRows::of(const TDnsRecord& record) {
    return IMainView::RecordRow{record.Id(), record.RecordName, record.RecordType, joinedData(record), record.Disabled};
}

QList<IMainView::RecordRow> RecordRows::of(const QList<const TDnsRecord*>& records) {
    QList<IMainView::RecordRow> rows;
    rows.reserve(records.size());
    for (const TDnsRecord* record : records) {
        rows.append(of(*record));
    }
    return rows;
}

IMainView::RecordRowList RecordRows::ofZone(const TDnsZone& zone) {
    QList<IMainView::RecordRow> rows;
    rows.reserve(zone.Records.count());
    for (const auto& entry : zone.Records) {
        rows.append(of(*entry.object));
    }
    return IMainView::RecordRowList(std::move(rows));
}

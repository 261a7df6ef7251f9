#pragma once

#include "api/ApiTypes.h"

#include <QString>

#include <vector>

namespace api {

// A record of a zone as the client lists it: name, type and data texts, as _RecordList::Find takes them.
struct RecordRef {
    QString name;  // absolute, without the final dot
    QString type;
    AllSevenValues values;

    bool operator==(const RecordRef&) const = default;
};

// One change made to many records of one zone at once. The SOA is never part of a batch.
struct RecordBatch {
    enum class Action { SetTtl, Remove, Disable, Enable };
    Action action = Action::SetTtl;
    qint32 ttl = 0;  // for SetTtl
    std::vector<RecordRef> records;
};

// A record of an RRset in a batch's preview, in the server's text form.
struct BatchRecord {
    QString content;
    bool disabled = false;

    bool operator==(const BatchRecord&) const = default;
};

// One RRset a batch changes: as the server held it when the preview was worked out, and as the batch leaves it
// (no records: the RRset goes).
struct BatchChange {
    QString name;  // absolute, without the final dot
    QString type;
    qint32 ttlBefore = 0;
    std::vector<BatchRecord> before;
    qint32 ttlAfter = 0;
    std::vector<BatchRecord> after;

    bool operator==(const BatchChange&) const = default;
};

// What a batch would change, RRset by RRset, worked out against the zone as the server held it.
struct BatchPreview {
    QString zone;
    RecordBatch batch;
    std::vector<BatchChange> changes;
};

}  // namespace api

#pragma once

#include "api/BatchTypes.h"
#include "model/RecordId.h"

#include <QList>

// One change of many records of the zone shown, as the window asks for it: the action, and the records highlighted.
struct RecordBatchRequest {
    api::RecordBatch::Action action = api::RecordBatch::Action::SetTtl;
    qint32 ttl = 0;  // for SetTtl
    QList<RecordId> records;
};

#pragma once

#include "api/BatchTypes.h"
#include "api/SearchTypes.h"

#include <QStringList>

// A hit's data as the record list shows a record: the server's text form read as master-file fields (blank
// separated, quoted strings as one field without their quotes, names without their final dot). Exact for the
// address, name and number types; for others it is the best guess the list is matched with.
class HitFields {
public:
    static QStringList fieldsOf(const QString& content);
    // The record list's data text of the hit: its fields joined with ",".
    static QString rowData(const api::SearchHit& hit);
    // The record as the bulk actions take it.
    static api::RecordRef recordRef(const api::SearchHit& hit);
};

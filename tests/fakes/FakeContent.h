#pragma once

#include "api/DnssecTypes.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <vector>

// What the fake server holds for one record: up to nine data texts (more than a client reads).
struct FakeRecordContent {
    QString name;
    QString type;
    qint32 ttl = 3600;
    QString comment;
    QStringList values;
    bool disabled = false;

    bool operator==(const FakeRecordContent&) const = default;
};

// What the fake server holds for one zone. Records keep the order they were stored in; a zone object lists them in
// the component's order (FakeServerRules).
struct FakeZoneContent {
    QString name;
    qint32 group = 0;
    bool secondary = false;
    QString primaryIp;
    QString nameServer;
    QString hostmaster;
    QString comments;
    qint32 defaultTtl = 3600;
    bool defaultTtlStored = false;  // held as a setting of its own (else it stands as the server's default)
    qint32 minimumTtl = 3600;
    std::vector<FakeRecordContent> records;
    // Its DNSSEC: keys by id (roles and DS as the server tells them: FakeDnssecRules), NSEC3 settings.
    std::vector<api::CryptoKey> keys;
    QString nsec3param;
    bool nsec3narrow = false;
    bool presigned = false;
};

// A zone object handed to a client: a private copy whose changes UpdateZone writes to the server.
// Like a server transaction, a removal keeps the positions of the other records as read until the commit, which
// closes the gaps: a client may address records by position after removing an earlier one.
struct FakeZoneSnapshot {
    FakeZoneContent content;
    bool isNew = false;                  // made by NewZone and not yet committed
    std::vector<size_t> removedIndexes;  // records removed in this snapshot, still in place until UpdateZone
    // Each record as last read from or written to the server, by position; none for one added since. A save
    // writes only what differs from these, so that what others changed meanwhile stays.
    std::vector<std::optional<FakeRecordContent>> asRead;
    FakeZoneContent settingsAsRead;  // without records
    qint32 writeAttempts = 0;        // of the last UpdateZone: 0 when it sent nothing

    bool isRemoved(size_t index) const;
    // The content as UpdateZone stores it: removed records gone.
    FakeZoneContent committed() const;
};

inline bool FakeZoneSnapshot::isRemoved(size_t index) const {
    return std::find(removedIndexes.begin(), removedIndexes.end(), index) != removedIndexes.end();
}

inline FakeZoneContent FakeZoneSnapshot::committed() const {
    FakeZoneContent result = content;
    result.records.clear();
    for (size_t i = 0; i < content.records.size(); ++i) {
        if (!isRemoved(i)) {
            result.records.push_back(content.records[i]);
        }
    }
    return result;
}

#pragma once

#include "FakeContent.h"
#include "api/BatchTypes.h"

// A change of many records over the fake's stored zone, by the component's rules: the preview lists each RRset
// it changes before and after (content: the data texts joined by blanks); applying it writes nothing unless every
// RRset is still as the preview found it, and raises the serial.
class FakeBatchRules {
public:
    // Throws api::ApiError: Refused for the SOA, Conflict for a record the zone does not hold.
    static api::BatchPreview preview(const FakeZoneContent& zone, const api::RecordBatch& batch);
    // Throws api::ApiError (Conflict) naming every RRset ("name type") that differs from the preview's before state.
    static void apply(FakeZoneContent& zone, const api::BatchPreview& preview);

private:
    static std::vector<size_t> rrsetOf(const FakeZoneContent& zone, const QString& name, const QString& type);
    static std::vector<api::BatchRecord> recordsOf(const FakeZoneContent& zone, const std::vector<size_t>& rrset);
};

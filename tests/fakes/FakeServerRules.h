#pragma once

#include "FakeContent.h"

#include <QString>

// What the fake does the way the real component on its server does it, so that tests written against the fake meet
// the client's real partner: names as the component takes them, the order it lists records in, and a save that
// writes only what the client changed, onto the zone as the server holds it at that moment.
class FakeServerRules {
public:
    // A zone name as typed: blanks and a final dot dropped.
    static QString zoneName(const QString& typed);
    // A record name as given to Add or Remove: blanks and a final dot dropped.
    static QString recordName(const QString& given);
    static bool isApexSoa(const FakeRecordContent& record, const QString& zone);

    // A zone's records in the order the component lists them: the apex SOA first, then by name from the top label
    // down (a parent before its children), by type, and within an RRset by data.
    static void sortForListing(FakeZoneContent& zone);
    // A zone object's snapshot of the zone as the server holds it, listed in that order.
    static FakeZoneSnapshot snapshotOf(const FakeZoneContent& zone);

    // Applies the client's changes in snapshot to stored: the settings and records it changed, nothing else. A
    // record changed or removed on the server since it was read throws api::ApiError (Conflict) and writes nothing;
    // a record outside the zone is refused (Refused). Raises the SOA serial of a zone it changes. True when
    // anything was written.
    static bool applySave(FakeZoneSnapshot& snapshot, FakeZoneContent& stored);
    // Takes what a saved snapshot holds as read from the server now.
    static void markSaved(FakeZoneSnapshot& snapshot, const FakeZoneContent& stored);
    // Throws as the server does when a record of the snapshot that it would write lies outside the zone.
    static void checkNamesInZone(const FakeZoneSnapshot& snapshot);

private:
    static bool applySettings(const FakeZoneSnapshot& snapshot, FakeZoneContent& result);
    static bool applyRecord(const FakeZoneSnapshot& snapshot, size_t index, FakeZoneContent& result);
    static qsizetype findAsRead(const FakeZoneContent& zone, const FakeRecordContent& asRead);
    static void raiseSerial(FakeZoneContent& zone);
};

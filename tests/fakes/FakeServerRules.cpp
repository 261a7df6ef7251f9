/*
 * Models reading a zone into a snapshot and saving it back as a three-way merge. A snapshot holds
 * the client's content beside what was read, paired by index; a save compares the two and carries
 * just the differences over to the stored zone. The save leaves the snapshot as it was, so
 * markSaved has to follow a successful one: otherwise the next save would find the same
 * differences again and, for example, add a new record twice.
 */
#include "FakeServerRules.h"

#include "api/ApiError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype SoaSerialField = 2;

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool sameRRset(const FakeRecordContent& a, const FakeRecordContent& b) {
    return sameName(a.name, b.name) && a.type == b.type;
}

bool inZone(const QString& name, const QString& zone) {
    return sameName(name, zone) || name.endsWith(u'.' + zone, Qt::CaseInsensitive);
}

// The name's labels from the top down, relative to the apex, each ended by \1 so that a parent sorts right before
// its children.
QString sortKey(const QString& name, const QString& zone) {
    QString relative = name.toLower();
    if (inZone(name, zone)) {
        relative.chop(zone.size());
        if (relative.endsWith(u'.')) {
            relative.chop(1);
        }
    }
    QStringList labels = relative.isEmpty() ? QStringList() : relative.split(u'.');
    std::reverse(labels.begin(), labels.end());
    QString key;
    for (const QString& label : labels) {
        key += label + QChar(1);
    }
    // The apex has no labels left; the lone \1 puts it before names that start with a printable
    // character.
    return key.isEmpty() ? QString(QChar(1)) : key;
}

}  // namespace

QString FakeServerRules::zoneName(const QString& typed) {
    return recordName(typed);
}

QString FakeServerRules::recordName(const QString& given) {
    const QString name = given.trimmed();
    return name.size() > 1 && name.endsWith(u'.') ? name.chopped(1) : name;
}

bool FakeServerRules::isApexSoa(const FakeRecordContent& record, const QString& zone) {
    return record.type == u"SOA"_s && sameName(record.name, zone);
}

void FakeServerRules::sortForListing(FakeZoneContent& zone) {
    std::stable_sort(zone.records.begin(), zone.records.end(),
                     [&zone](const FakeRecordContent& a, const FakeRecordContent& b) {
                         const bool aSoa = isApexSoa(a, zone.name);
                         if (aSoa != isApexSoa(b, zone.name)) {
                             return aSoa;
                         }
                         // The keys are in lower case, so spellings that differ in letter case
                         // stay together and are told apart further down, after the type.
                         const QString aKey = sortKey(a.name, zone.name);
                         const QString bKey = sortKey(b.name, zone.name);
                         if (aKey != bKey) {
                             return aKey < bKey;
                         }
                         if (a.type != b.type) {
                             return a.type < b.type;
                         }
                         if (a.name != b.name) {
                             return a.name < b.name;
                         }
                         // Data compares as text, so "10 a" comes before "9 a".
                         return a.values.join(u' ') < b.values.join(u' ');
                     });
}

FakeZoneSnapshot FakeServerRules::snapshotOf(const FakeZoneContent& zone) {
    FakeZoneSnapshot snapshot;
    snapshot.content = zone;
    sortForListing(snapshot.content);
    // Has to come after the sorting, since asRead pairs with the records by index.
    markSaved(snapshot, zone);
    return snapshot;
}

void FakeServerRules::checkNamesInZone(const FakeZoneSnapshot& snapshot) {
    for (size_t i = 0; i < snapshot.content.records.size(); ++i) {
        const FakeRecordContent& record = snapshot.content.records[i];
        // Counts as written: a record added since the read, or one that differs from what was
        // read. An untouched record outside the zone does not block a save, nor does removing one.
        const bool written = !snapshot.isRemoved(i) && (i >= snapshot.asRead.size() || snapshot.asRead[i] != record);
        if (written && !inZone(record.name, snapshot.content.name)) {
            throw api::ApiError(
                u"The server refused the request: RRset %1. IN %2: Name is out of zone"_s.arg(record.name, record.type),
                api::ApiError::Outcome::Refused);
        }
    }
}

bool FakeServerRules::applySave(FakeZoneSnapshot& snapshot, FakeZoneContent& stored) {
    checkNamesInZone(snapshot);
    // Changes go to a copy, so a conflict thrown at a later record leaves stored as it was.
    FakeZoneContent result = stored;
    bool changed = applySettings(snapshot, result);
    for (size_t i = 0; i < snapshot.content.records.size(); ++i) {
        // applyRecord stands before the ||; the other way round, the first change would keep the
        // remaining records from being applied.
        changed = applyRecord(snapshot, i, result) || changed;
    }
    if (!changed) {
        return false;
    }
    raiseSerial(result);
    stored = std::move(result);
    return true;
}

void FakeServerRules::markSaved(FakeZoneSnapshot& snapshot, const FakeZoneContent& stored) {
    FakeZoneContent& content = snapshot.content;
    // The object shows the serial that the save left on the server.
    const auto storedSoa = std::find_if(stored.records.begin(), stored.records.end(),
                                        [&stored](const FakeRecordContent& r) { return isApexSoa(r, stored.name); });
    for (FakeRecordContent& record : content.records) {
        if (storedSoa != stored.records.end() && isApexSoa(record, content.name)) {
            record.values = storedSoa->values;
        }
    }
    snapshot.asRead.resize(content.records.size());
    for (size_t i = 0; i < content.records.size(); ++i) {
        // A removed record keeps its place, so the indexes of the others stay valid. Without an
        // as-read value, a later save takes it for one added and removed again and does nothing.
        snapshot.asRead[i] = snapshot.isRemoved(i) ? std::nullopt : std::optional(content.records[i]);
    }
    snapshot.settingsAsRead = content;
    snapshot.settingsAsRead.records.clear();
}

bool FakeServerRules::applySettings(const FakeZoneSnapshot& snapshot, FakeZoneContent& result) {
    const FakeZoneContent& now = snapshot.content;
    const FakeZoneContent& was = snapshot.settingsAsRead;
    bool changed = false;
    // Compares with the value read, not with the stored one, so a setting that the client left
    // alone keeps what others stored meanwhile. If both sides changed it, the client's value wins
    // without a conflict, unlike a record's data.
    auto apply = [&changed](const auto& nowValue, const auto& wasValue, auto& target) {
        if (nowValue != wasValue) {
            target = nowValue;
            changed = true;
        }
    };
    apply(now.nameServer, was.nameServer, result.nameServer);
    apply(now.hostmaster, was.hostmaster, result.hostmaster);
    apply(now.comments, was.comments, result.comments);
    if (now.defaultTtl != was.defaultTtl) {
        result.defaultTtlStored = true;
    }
    apply(now.defaultTtl, was.defaultTtl, result.defaultTtl);
    apply(now.minimumTtl, was.minimumTtl, result.minimumTtl);
    return changed;
}

bool FakeServerRules::applyRecord(const FakeZoneSnapshot& snapshot, size_t index, FakeZoneContent& result) {
    const FakeRecordContent& now = snapshot.content.records[index];
    const std::optional<FakeRecordContent>& was =
        index < snapshot.asRead.size() ? snapshot.asRead[index] : std::optional<FakeRecordContent>();
    const bool removed = snapshot.isRemoved(index);
    if (!was) {
        if (removed) {
            return false;  // added and removed again in the same snapshot
        }
        result.records.push_back(now);
        return true;
    }
    const qsizetype found = findAsRead(result, *was);
    if (removed) {
        if (found >= 0) {
            result.records.erase(result.records.begin() + found);
        }
        return found >= 0;  // already gone: what the client wants holds
    }
    // Checked before the conflict below: a record that the client did not touch may have changed
    // or vanished on the server without failing the save.
    if (now == *was) {
        return false;
    }
    if (found < 0) {
        throw api::ApiError(
            u"The record %1 (%2) has been changed or removed on the server since the zone was read. "
            "Open the zone again, then make the change anew."_s.arg(now.name, now.type),
            api::ApiError::Outcome::Conflict);
    }
    FakeRecordContent& target = result.records[static_cast<size_t>(found)];
    if (isApexSoa(now, snapshot.content.name)) {
        // One SOA per zone, whose serial others move: only the fields the client changed are written.
        for (qsizetype field = 0; field < now.values.size() && field < target.values.size(); ++field) {
            // If the client changed field 0 and someone else field 3, both changes survive. The
            // serial is left to raiseSerial.
            if (field != SoaSerialField && now.values[field] != was->values.value(field)) {
                target.values[field] = now.values[field];
            }
        }
    } else {
        target.values = now.values;
    }
    target.disabled = now.disabled;
    // TTL and comment belong to the RRset.
    for (FakeRecordContent& member : result.records) {
        if (sameRRset(member, now)) {
            // Changing one member's TTL from 3600 to 300 sets it for the whole RRset in the stored
            // zone. A value that the client did not change stays as the server has it.
            member.ttl = now.ttl != was->ttl ? now.ttl : member.ttl;
            member.comment = now.comment != was->comment ? now.comment : member.comment;
        }
    }
    return true;
}

qsizetype FakeServerRules::findAsRead(const FakeZoneContent& zone, const FakeRecordContent& asRead) {
    const bool soa = isApexSoa(asRead, zone.name);
    for (size_t i = 0; i < zone.records.size(); ++i) {
        const FakeRecordContent& record = zone.records[i];
        // The apex SOA is found without comparing its data, since each save that changes the zone
        // moves the serial. For other records, name, type and data decide; a different TTL,
        // comment or disabled flag on the server is no conflict.
        if (sameRRset(record, asRead) && (soa || record.values == asRead.values)) {
            return static_cast<qsizetype>(i);
        }
    }
    return -1;
}

void FakeServerRules::raiseSerial(FakeZoneContent& zone) {
    for (FakeRecordContent& record : zone.records) {
        // An SOA with too few fields is left alone. A serial that is not a number reads as 0 and
        // becomes 1.
        if (isApexSoa(record, zone.name) && record.values.size() > SoaSerialField) {
            record.values[SoaSerialField] = QString::number(record.values[SoaSerialField].toLongLong() + 1);
        }
    }
}

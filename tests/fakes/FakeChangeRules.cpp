/*
 * Works out what differs between two states of a zone and writes wanted RRset states into one,
 * refusing the whole write when something is not as expected. The flat record list of a zone is
 * grouped into RRset states by stateOf and rrsetsOf, and both the comparisons and the conflict
 * checks work on those states. keep, create and remove first look for conflicts, then alter the
 * zone, and report the outcome through changeOf. No state is held between calls: the caller passes
 * in the stored zones, which are changed in place, so it must guard them itself.
 */
#include "FakeChangeRules.h"

#include "FakeServerRules.h"
#include "api/ApiError.h"

#include <QMap>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Zero-based place of the serial among the SOA's blank-separated values, after the name server and
// the hostmaster.
constexpr qsizetype SoaSerialField = 2;

// One key per RRset, whatever the case of name or type: types "a" and "A" at the same name meet in
// one key. Compare RRsets through this key and not by the raw fields, or differently spelled
// records fall apart into separate sets.
QString keyOf(const QString& name, const QString& type) {
    return FakeServerRules::recordName(name).toLower() + u' ' + type.toUpper();
}

bool isRRset(const FakeRecordContent& record, const QString& name, const QString& type) {
    return keyOf(record.name, record.type) == keyOf(name, type);
}

bool isSoa(const QString& type) {
    return type.compare(u"SOA"_s, Qt::CaseInsensitive) == 0;
}

// Content with fewer than three values has no serial and comes back unchanged. With serial 9, "ns1
// admin 4 10800" becomes "ns1 admin 9 10800".
QString withSerial(const QString& content, const QString& serial) {
    QStringList values = content.split(u' ');
    if (values.size() > SoaSerialField) {
        values[SoaSerialField] = serial;
    }
    return values.join(u' ');
}

}  // namespace

// Gathers the records of one RRset in zone order. TTL and comment belong to the whole set here, so
// they are taken from the first matching record and those of later ones are not looked at. With no
// match, the state stays as made, with exists unset.
api::RRsetState FakeChangeRules::stateOf(const FakeZoneContent& zone, const QString& name, const QString& type) {
    api::RRsetState state;
    for (const FakeRecordContent& record : zone.records) {
        if (!isRRset(record, name, type)) {
            continue;
        }
        if (!state.exists) {
            state.exists = true;
            state.ttl = record.ttl;
            state.comment = record.comment;
        }
        state.records.push_back({record.values.join(u' '), record.disabled});
    }
    return state;
}

// Lists each RRset once, at the place of its first record. The state goes into the after side and
// before stays empty, whichever side the caller wants it for; changeOf and remove rely on that.
std::vector<api::RRsetChange> FakeChangeRules::rrsetsOf(const FakeZoneContent& zone) {
    std::vector<api::RRsetChange> rrsets;
    QStringList seen;
    for (const FakeRecordContent& record : zone.records) {
        const QString key = keyOf(record.name, record.type);
        if (seen.contains(key)) {
            continue;
        }
        seen << key;
        rrsets.push_back({FakeServerRules::recordName(record.name),
                          record.type.toUpper(),
                          {},
                          stateOf(zone, record.name, record.type)});
    }
    return rrsets;
}

// For two single-record SOA states, the serial of a is put into a copy of b before comparing, so
// serials 5 and 9 count as equal while a changed minimum TTL still counts as a difference. Other
// types, and an SOA missing on one side, are compared as they are.
bool FakeChangeRules::sameApartFromSerial(const QString& type, const api::RRsetState& a, const api::RRsetState& b) {
    if (!isSoa(type) || a.records.size() != 1 || b.records.size() != 1) {
        return a.sameAs(b);
    }
    api::RRsetState other = b;
    other.records.front().content =
        withSerial(b.records.front().content, a.records.front().content.section(u' ', SoaSerialField, SoaSerialField));
    return a.sameAs(other);
}

// At least one pointer must be set, since the zone name is read from it. The two must also point
// to different objects: the side to fill is chosen by comparing pointers, so passing the same zone
// twice would fill before alone and make every RRset look deleted.
std::optional<api::AppliedChange> FakeChangeRules::changeOf(const FakeZoneContent* before,
                                                            const FakeZoneContent* after) {
    api::AppliedChange change;
    change.zone = (after ? after : before)->name;
    change.when = QDateTime::currentDateTimeUtc();
    change.kind = !before ? api::AppliedChange::Kind::ZoneCreated
                          : (!after ? api::AppliedChange::Kind::ZoneDeleted : api::AppliedChange::Kind::Records);
    QMap<QString, api::RRsetChange> byKey;
    // The map sorts by key, so the order of first appearance is kept apart: RRsets of the old
    // state first, then those found only in the new one.
    QStringList order;
    for (const FakeZoneContent* zone : {before, after}) {
        if (!zone) {
            continue;
        }
        // An RRset present on one side only keeps an empty state on the other, which is how an
        // added or a removed set shows up.
        for (const api::RRsetChange& rrset : rrsetsOf(*zone)) {
            const QString key = keyOf(rrset.name, rrset.type);
            if (!byKey.contains(key)) {
                order << key;
                byKey.insert(key, {rrset.name, rrset.type, {}, {}});
            }
            (zone == before ? byKey[key].before : byKey[key].after) = rrset.after;
        }
    }
    for (const QString& key : order) {
        const api::RRsetChange& rrset = byKey[key];
        if (!sameApartFromSerial(rrset.type, rrset.before, rrset.after)) {
            change.rrsets.push_back(rrset);
        }
    }
    // The component's own settings of the zone; a zone made or deleted has none on the other side.
    for (const QString& kind : {CommentKind, DefaultTtlKind}) {
        const QString was = before ? settingOf(*before, kind) : QString();
        const QString now = after ? settingOf(*after, kind) : QString();
        if (was != now) {
            change.settings.push_back({kind, was, now});
        }
    }
    // A zone without RRsets or settings yields nothing even when it was made or deleted, so
    // callers must be ready for an empty result.
    if (change.rrsets.empty() && change.settings.empty()) {
        return std::nullopt;
    }
    return change;
}

// Gives one state per requested pair, in the order asked; an RRset the zone lacks yields a state
// that does not exist, so positions still match the request.
std::vector<api::RRsetState> FakeChangeRules::read(const FakeZoneContent& zone,
                                                   const std::vector<std::pair<QString, QString>>& nameAndType) {
    std::vector<api::RRsetState> states;
    for (const auto& [name, type] : nameAndType) {
        states.push_back(stateOf(zone, name, type));
    }
    return states;
}

// Checks every write against the zone and collects all conflicts instead of stopping at the first.
// A write marked overwrite is never in conflict, and an SOA whose serial alone moved on is still
// as expected.
std::vector<api::RRsetConflict> FakeChangeRules::conflictsOf(const FakeZoneContent& zone,
                                                             const std::vector<api::RRsetWrite>& writes) {
    std::vector<api::RRsetConflict> conflicts;
    for (const api::RRsetWrite& write : writes) {
        const api::RRsetState found = stateOf(zone, write.name, write.type);
        if (!write.overwrite && !sameApartFromSerial(write.type, write.expected, found)) {
            conflicts.push_back({FakeServerRules::recordName(write.name), write.type.toUpper(), write.expected, found});
        }
    }
    return conflicts;
}

// Drops all records of the RRset and builds them anew from the wanted state, at the end of the
// list; a wanted state that does not exist is therefore a deletion. It neither checks for
// conflicts nor raises the serial, which is left to the callers.
void FakeChangeRules::replace(FakeZoneContent& zone, const QString& name, const QString& type,
                              const api::RRsetState& wanted) {
    std::erase_if(zone.records, [&](const FakeRecordContent& record) { return isRRset(record, name, type); });
    if (!wanted.exists) {
        return;
    }
    for (const api::RRsetState::Record& record : wanted.records) {
        // The state holds one TTL and one comment, so each record of the set gets the same ones.
        FakeRecordContent stored{FakeServerRules::recordName(name), type.toUpper(), wanted.ttl, wanted.comment,
                                 record.content.split(u' '),        record.disabled};
        // The zone keeps name server, hostmaster and minimum TTL beside its records too, so they
        // must follow the SOA. Value 6, the minimum TTL, is the highest index read, hence the size
        // check.
        if (FakeServerRules::isApexSoa(stored, zone.name) && stored.values.size() > 6) {
            zone.nameServer = stored.values[0];
            zone.hostmaster = stored.values[1];
            zone.minimumTtl = stored.values[6].toInt();
        }
        zone.records.push_back(std::move(stored));
    }
}

// Only the apex SOA is touched: serial 7 becomes 8, and text that is no number counts as 0 and
// becomes 1.
void FakeChangeRules::raiseSerial(FakeZoneContent& zone) {
    for (FakeRecordContent& record : zone.records) {
        if (FakeServerRules::isApexSoa(record, zone.name) && record.values.size() > SoaSerialField) {
            record.values[SoaSerialField] = QString::number(record.values[SoaSerialField].toLongLong() + 1);
        }
    }
}

// Empty text means not set. A default TTL shows up only if it was stored for the zone, so a stored
// 0 reads as "0" while a TTL that merely comes from the default reads as empty.
QString FakeChangeRules::settingOf(const FakeZoneContent& zone, const QString& kind) {
    if (kind == CommentKind) {
        return zone.comments;
    }
    return kind == DefaultTtlKind && zone.defaultTtlStored ? QString::number(zone.defaultTtl) : QString();
}

// The counterpart of settingOf: an empty default TTL takes the stored mark away and puts back the
// value a newly made zone has.
void FakeChangeRules::setSetting(FakeZoneContent& zone, const QString& kind, const QString& value) {
    if (kind == CommentKind) {
        zone.comments = value;
    } else if (kind == DefaultTtlKind) {
        zone.defaultTtl = value.isEmpty() ? FakeZoneContent().defaultTtl : value.toInt();
        zone.defaultTtlStored = !value.isEmpty();
    }
}

// All conflicts, of RRsets and of settings, are collected before the first change, so a refused
// write leaves the zone as it was.
api::RRsetWriteResult FakeChangeRules::keep(FakeZoneContent& zone, const std::vector<api::RRsetWrite>& writes,
                                            const std::vector<api::SettingWrite>& settings) {
    api::RRsetWriteResult result;
    result.conflicts = conflictsOf(zone, writes);
    for (const api::SettingWrite& setting : settings) {
        const QString found = settingOf(zone, setting.kind);
        if (!setting.overwrite && found != setting.expected) {
            result.settingConflicts.push_back({setting.kind, setting.expected, found});
        }
    }
    if (!result.conflicts.empty() || !result.settingConflicts.empty()) {
        return result;
    }
    // The zone is changed in place, so changeOf needs this copy as its old side.
    const FakeZoneContent before = zone;
    // Read before any write, because replacing the SOA would lose it. Without an SOA it is empty,
    // and raiseSerial then turns the empty value into 1.
    const QString serial = stateOf(zone, zone.name, u"SOA"_s).records.empty()
                               ? QString()
                               : stateOf(zone, zone.name, u"SOA"_s).records.front().content.section(u' ', 2, 2);
    bool changed = false;
    for (const api::RRsetWrite& write : writes) {
        // A set already as wanted is skipped, so a write that alters nothing does not raise the
        // serial.
        if (sameApartFromSerial(write.type, write.wanted, stateOf(zone, write.name, write.type))) {
            continue;
        }
        api::RRsetState wanted = write.wanted;
        // The stored serial wins over the wanted one: with 7 stored and 3 wanted, the SOA is
        // written with 7 and raised to 8 below, so the serial never runs backwards.
        if (isSoa(write.type) && !wanted.records.empty()) {
            wanted.records.front().content = withSerial(wanted.records.front().content, serial);  // never written back
        }
        replace(zone, write.name, write.type, wanted);
        changed = true;
    }
    for (const api::SettingWrite& setting : settings) {
        if (settingOf(zone, setting.kind) != setting.wanted) {
            setSetting(zone, setting.kind, setting.wanted);
            changed = true;
        }
    }
    // Raised once for the whole call, however many RRsets and settings changed.
    if (changed) {
        raiseSerial(zone);
        FakeServerRules::sortForListing(zone);
    }
    // Also set when there was nothing to change; applied then stays empty, which is how the caller
    // can tell the two apart.
    result.written = true;
    if (const auto applied = changeOf(&before, &zone)) {
        result.applied = *applied;
    }
    return result;
}

api::RRsetWriteResult FakeChangeRules::create(std::vector<FakeZoneContent>& zones, const QString& zoneName,
                                              qint32 group, const std::vector<api::RRsetWrite>& writes,
                                              const std::vector<api::SettingWrite>& settings) {
    api::RRsetWriteResult result;
    const auto existing = std::find_if(zones.begin(), zones.end(), [&](const FakeZoneContent& zone) {
        return zone.name.compare(zoneName, Qt::CaseInsensitive) == 0;
    });
    // A zone of that name refuses the whole creation. Each write is reported with what the
    // existing zone holds for it, and the overwrite marks are not consulted.
    if (existing != zones.end()) {
        for (const api::RRsetWrite& write : writes) {
            result.conflicts.push_back({FakeServerRules::recordName(write.name), write.type.toUpper(), write.expected,
                                        stateOf(*existing, write.name, write.type)});
        }
        return result;
    }
    FakeZoneContent zone;
    zone.name = zoneName;
    zone.group = group;
    for (const api::RRsetWrite& write : writes) {
        replace(zone, write.name, write.type, write.wanted);
    }
    for (const api::SettingWrite& setting : settings) {
        setSetting(zone, setting.kind, setting.wanted);
    }
    // A zone made again must read newer than it was.
    raiseSerial(zone);
    // The zone is built and sorted as a local and joins the list only when complete.
    FakeServerRules::sortForListing(zone);
    zones.push_back(zone);
    result.written = true;
    result.applied = *changeOf(nullptr, &zone);
    return result;
}

// Deletes only if the writes account for the whole zone: each named RRset must be as expected, and
// no other may be there. A missing zone is thrown as an error, not returned as a conflict.
api::RRsetWriteResult FakeChangeRules::remove(std::vector<FakeZoneContent>& zones, const QString& zoneName,
                                              const std::vector<api::RRsetWrite>& writes) {
    api::RRsetWriteResult result;
    const auto zone = std::find_if(zones.begin(), zones.end(), [&](const FakeZoneContent& stored) {
        return stored.name.compare(zoneName, Qt::CaseInsensitive) == 0;
    });
    if (zone == zones.end()) {
        throw api::ApiError(u"The zone " + zoneName + u" does not exist on the server.");
    }
    result.conflicts = conflictsOf(*zone, writes);
    QStringList named;
    for (const api::RRsetWrite& write : writes) {
        named << keyOf(write.name, write.type);
    }
    // Catches what was added since the caller looked: a zone now holding an extra TXT set the
    // writes do not name gets a conflict with an empty expected state, and is not deleted. The SOA
    // has to be named as well.
    for (const api::RRsetChange& rrset : rrsetsOf(*zone)) {
        if (!named.contains(keyOf(rrset.name, rrset.type))) {
            result.conflicts.push_back({rrset.name, rrset.type, {}, rrset.after});
        }
    }
    if (!result.conflicts.empty()) {
        return result;
    }
    // The change must be taken before the erase, which destroys the zone the iterator points to.
    result.applied = *changeOf(&*zone, nullptr);
    zones.erase(zone);
    result.written = true;
    return result;
}

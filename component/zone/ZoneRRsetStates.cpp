/*
 * Turns zone snapshots into lists of RRset changes and compares them with the SOA serial set
 * aside. One pass over a snapshot fills either the before or the after side of each change. The
 * comparison of two snapshots takes a before list and an after list, pairs them by name and type,
 * and keeps the pairs that differ in a way worth recording. No state is held between calls.
 */
#include "component/zone/ZoneRRsetStates.h"

#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/ZoneSnapshot.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace component {

namespace {

QString keyOf(const api::RRsetChange& change) {
    return change.name.toLower() + u' ' + change.type;
}

}  // namespace

std::vector<api::RRsetChange> ZoneRRsetStates::created(const ZoneSnapshot& zone) {
    return states(zone, true);
}

std::vector<api::RRsetChange> ZoneRRsetStates::deleted(const ZoneSnapshot& zone) {
    return states(zone, false);
}

// The list starts with one entry per RRset, so that a record's rrset number indexes it directly.
// Entries without a live record are erased only at the end, since erasing earlier would shift
// those numbers. An RRset whose two records are both removed is thus left out.
std::vector<api::RRsetChange> ZoneRRsetStates::states(const ZoneSnapshot& zone, bool asAfter) {
    std::vector<api::RRsetChange> changes(zone.rrsetCount());
    for (size_t i = 0; i < zone.rrsetCount(); ++i) {
        const ZoneSnapshot::RRset& rrset = zone.rrsetAt(i);
        changes[i].name = zone.nameOf(rrset);
        changes[i].type = zone.mnemonicOf(rrset);
        api::RRsetState& state = asAfter ? changes[i].after : changes[i].before;
        state.ttl = rrset.ttl;
        state.comment = zone.commentOf(rrset);
    }
    for (size_t i = 0; i < static_cast<size_t>(zone.recordCount()); ++i) {
        const ZoneSnapshot::Record& record = zone.recordAt(i);
        if (record.removed || record.gone) {
            continue;
        }
        api::RRsetChange& change = changes[static_cast<size_t>(record.rrset)];
        api::RRsetState& state = asAfter ? change.after : change.before;
        state.exists = true;
        state.records.push_back({zone.contentOf(record), record.disabled});
    }
    std::erase_if(changes, [asAfter](const api::RRsetChange& change) {
        return !(asAfter ? change.after : change.before).exists;
    });
    return changes;
}

std::vector<api::RRsetChange> ZoneRRsetStates::differences(const ZoneSnapshot& before, const ZoneSnapshot& after) {
    const std::vector<api::RRsetChange> was = states(before, false);
    std::vector<api::RRsetChange> now = states(after, true);
    QHash<QString, size_t> wasByKey;
    wasByKey.reserve(static_cast<qsizetype>(was.size()));
    for (size_t i = 0; i < was.size(); ++i) {
        wasByKey.insert(keyOf(was[i]), i);
    }
    std::vector<bool> matched(was.size(), false);
    std::vector<api::RRsetChange> changes;
    for (api::RRsetChange& change : now) {
        const auto found = wasByKey.constFind(keyOf(change));
        if (found != wasByKey.constEnd()) {
            matched[found.value()] = true;
            // An RRset without a match keeps its empty before side and so reads as new.
            change.before = was[found.value()].before;
        }
        if (!change.before.sameAs(change.after) && worthRecording(change)) {
            changes.push_back(std::move(change));
        }
    }
    for (size_t i = 0; i < was.size(); ++i) {
        // What no RRset of the later read matched is gone; its after side is still empty, as
        // states left it.
        if (!matched[i]) {
            changes.push_back(was[i]);
        }
    }
    return changes;
}

// With serial 7 in a and 9 in b, a copy of b gets 7 before the comparison, so only other
// differences count. Anything but a pair of single-record SOAs is compared whole.
bool ZoneRRsetStates::sameApartFromSerial(const QString& type, const api::RRsetState& a, const api::RRsetState& b) {
    if (type.compare(u"SOA"_s, Qt::CaseInsensitive) != 0 || a.records.size() != 1 || b.records.size() != 1) {
        return a.sameAs(b);
    }
    api::RRsetState withoutSerial = b;
    withoutSerial.records.front().content =
        soaWithSerial(b.records.front().content, soaSerial(a.records.front().content));
    return a.sameAs(withoutSerial);
}

bool ZoneRRsetStates::worthRecording(const api::RRsetChange& change) {
    return change.type.compare(u"SOA"_s, Qt::CaseInsensitive) != 0 ||
           !sameApartFromSerial(change.type, change.before, change.after);
}

QString ZoneRRsetStates::soaWithSerial(const QString& soaContent, quint32 serial) {
    QStringList fields = soaContent.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() <= PowerDnsNaming::SoaSerial) {
        return soaContent;
    }
    fields[PowerDnsNaming::SoaSerial] = QString::number(serial);
    return fields.join(u' ');
}

quint32 ZoneRRsetStates::soaSerial(const QString& soaContent) {
    const QStringList fields = soaContent.split(u' ', Qt::SkipEmptyParts);
    // A missing or non-numeric serial reads as 0.
    return fields.size() > PowerDnsNaming::SoaSerial ? fields[PowerDnsNaming::SoaSerial].toUInt() : 0;
}

}  // namespace component

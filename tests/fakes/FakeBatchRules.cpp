/*
 * Works out and carries out changes to many records of a zone held in memory, in two steps.
 * preview() groups the chosen records by RRset and returns the content before and after, leaving
 * the zone as it is. apply() compares the zone with the "before" side and either writes the whole
 * preview or throws with nothing changed. Both find records by position through rrsetOf(), so
 * positions must be looked up again once records have been erased.
 */
#include "FakeBatchRules.h"

#include "FakeServerRules.h"
#include "api/ApiError.h"

#include <QStringList>

#include <algorithm>

namespace {

using Action = api::RecordBatch::Action;

// Preview and apply match records by this text, so both have to build it here. Values "10" and
// "mail.test." give "10 mail.test.".
QString contentOf(const FakeRecordContent& record) {
    return record.values.join(u' ');
}

// Compares only as many values as the reference has. A value the record lacks counts as empty, and
// a reference without values fits any record, so the caller must have matched name and type
// already.
bool isRef(const FakeRecordContent& record, const api::RecordRef& ref) {
    for (qsizetype i = 0; i < qsizetype(ref.values.size()); ++i) {
        if (record.values.value(i) != ref.values[static_cast<size_t>(i)]) {
            return false;
        }
    }
    return true;
}

// Compares regardless of order but with duplicates counted. The vectors are copies, so sorting
// leaves the caller's order alone.
bool sameRecords(std::vector<api::BatchRecord> a, std::vector<api::BatchRecord> b) {
    const auto order = [](const api::BatchRecord& x, const api::BatchRecord& y) {
        return x.content != y.content ? x.content < y.content : x.disabled < y.disabled;
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    return a == b;
}

}  // namespace

std::vector<size_t> FakeBatchRules::rrsetOf(const FakeZoneContent& zone, const QString& name, const QString& type) {
    std::vector<size_t> found;
    for (size_t i = 0; i < zone.records.size(); ++i) {
        const FakeRecordContent& record = zone.records[i];
        if (record.name.compare(name, Qt::CaseInsensitive) == 0 &&
            record.type.compare(type, Qt::CaseInsensitive) == 0) {
            found.push_back(i);
        }
    }
    return found;
}

std::vector<api::BatchRecord> FakeBatchRules::recordsOf(const FakeZoneContent& zone, const std::vector<size_t>& rrset) {
    std::vector<api::BatchRecord> records;
    for (size_t i : rrset) {
        records.push_back({contentOf(zone.records[i]), zone.records[i].disabled});
    }
    return records;
}

api::BatchPreview FakeBatchRules::preview(const FakeZoneContent& zone, const api::RecordBatch& batch) {
    api::BatchPreview preview;
    preview.zone = zone.name;
    preview.batch = batch;
    // RRsets in the order the batch first names them, each with the positions its records were found at.
    std::vector<std::pair<std::vector<size_t>, std::vector<size_t>>> touched;
    for (const api::RecordRef& ref : batch.records) {
        const QString name = FakeServerRules::recordName(ref.name);
        const QString type = ref.type.trimmed().toUpper();
        if (type == u"SOA") {
            throw api::ApiError(u"The SOA record of " + zone.name + u" cannot be part of a change of many records.",
                                api::ApiError::Outcome::Refused);
        }
        const std::vector<size_t> rrset = rrsetOf(zone, name, type);
        // Two references belong to the same RRset when they find the same positions. A name that
        // is not in the zone finds none and is turned down below, so the groups that remain are
        // never empty.
        auto group = std::find_if(touched.begin(), touched.end(), [&rrset](const auto& t) { return t.first == rrset; });
        if (group == touched.end()) {
            touched.emplace_back(rrset, std::vector<size_t>());
            group = touched.end() - 1;
        }
        // Skips records already taken, so two references with equal values pick two equal records.
        // If the zone has only one such record, the second reference is a conflict.
        const auto chosen = std::find_if(rrset.begin(), rrset.end(), [&](size_t i) {
            return std::find(group->second.begin(), group->second.end(), i) == group->second.end() &&
                   isRef(zone.records[i], ref);
        });
        if (chosen == rrset.end()) {
            throw api::ApiError(u"The zone " + zone.name + u" no longer holds the record " + name + u' ' + type,
                                api::ApiError::Outcome::Conflict);
        }
        group->second.push_back(*chosen);
    }
    for (const auto& [rrset, chosen] : touched) {
        const FakeRecordContent& first = zone.records[rrset.front()];
        api::BatchChange change{first.name, first.type, first.ttl, recordsOf(zone, rrset), first.ttl, {}};
        // The TTL belongs to the whole RRset: choosing one of three records changes it for all
        // three.
        if (batch.action == Action::SetTtl) {
            change.ttlAfter = batch.ttl;
        }
        for (size_t i : rrset) {
            const bool selected = std::find(chosen.begin(), chosen.end(), i) != chosen.end();
            if (selected && batch.action == Action::Remove) {
                continue;
            }
            const bool disabled = selected && (batch.action == Action::Disable || batch.action == Action::Enable)
                                      ? batch.action == Action::Disable
                                      : zone.records[i].disabled;
            change.after.push_back({contentOf(zone.records[i]), disabled});
        }
        // An RRset that loses its last record has no TTL any more, shown as 0.
        if (change.after.empty()) {
            change.ttlAfter = 0;
        }
        // Changes without effect are left out, such as disabling a record that is disabled
        // already. The list can therefore be empty.
        if (change.after != change.before || change.ttlAfter != change.ttlBefore) {
            preview.changes.push_back(std::move(change));
        }
    }
    return preview;
}

void FakeBatchRules::apply(FakeZoneContent& zone, const api::BatchPreview& preview) {
    QStringList changed;
    // Every RRset is checked before any is written, and all that differ are collected so the error
    // can name them together.
    for (const api::BatchChange& change : preview.changes) {
        const std::vector<size_t> rrset = rrsetOf(zone, change.name, change.type);
        const bool same = sameRecords(recordsOf(zone, rrset), change.before) &&
                          (rrset.empty() || zone.records[rrset.front()].ttl == change.ttlBefore);
        if (!same) {
            changed << change.name + u' ' + change.type;
        }
    }
    if (!changed.isEmpty()) {
        throw api::ApiError(u"Records of the zone " + zone.name +
                                u" were changed on the server after the preview; nothing was changed. Changed: " +
                                changed.join(u", ") + u". Preview again.",
                            api::ApiError::Outcome::Conflict);
    }
    // Returns before the serial is raised, since nothing changes.
    if (preview.changes.empty()) {
        return;
    }
    for (const api::BatchChange& change : preview.changes) {
        // Marks the entries already matched, so equal records pair off one to one.
        std::vector<bool> used(change.after.size(), false);
        std::vector<size_t> rrset = rrsetOf(zone, change.name, change.type);
        // Goes from the back because erasing shifts the positions behind it; those still to come
        // stay right.
        for (auto it = rrset.rbegin(); it != rrset.rend(); ++it) {
            FakeRecordContent& record = zone.records[*it];
            size_t kept = 0;
            // Matched by content alone, as the disabled flag may be the very thing to change. With
            // .1 and .2 in the zone and only .1 in "after", .2 finds no entry and is erased.
            while (kept < used.size() && (used[kept] || change.after[kept].content != contentOf(record))) {
                ++kept;
            }
            if (kept == used.size()) {
                zone.records.erase(zone.records.begin() + static_cast<qsizetype>(*it));
                continue;
            }
            used[kept] = true;
            record.ttl = change.ttlAfter;
            record.disabled = change.after[kept].disabled;
        }
    }
    for (FakeRecordContent& record : zone.records) {
        if (FakeServerRules::isApexSoa(record, zone.name) && record.values.size() > 2) {
            // The third SOA value is the serial. It goes up by one per batch, however many RRsets
            // changed: 1 becomes 2.
            record.values[2] = QString::number(record.values[2].toLongLong() + 1);
        }
    }
}

/*
 * Reduces a before/after pair of one RRset to the elements that differ, then tests those elements
 * against a later state or applies them to it. The constructor fills the delta; withoutElementsOf
 * trims it in place, so it has to run before heldBy or reappliedOnto if later changes are to
 * count. Record contents are compared through comparable, so a SOA whose serial alone moved counts
 * as unchanged. An RRset that does not exist is treated as having no records, whatever its record
 * list holds.
 */
#include "journal/ChangeDelta.h"

#include <QStringList>

#include <algorithm>

namespace {

using Record = api::RRsetState::Record;

// The disabled flag is part of the match, so switching a record off shows up as one record removed
// and one added with the same content.
bool holds(const std::vector<Record>& records, const Record& wanted, const QString& type) {
    const QString content = ChangeDelta::comparable(type, wanted.content);
    return std::any_of(records.begin(), records.end(), [&](const Record& record) {
        return record.disabled == wanted.disabled && ChangeDelta::comparable(type, record.content) == content;
    });
}

// The records of `from` that `other` lacks.
std::vector<Record> missingFrom(const std::vector<Record>& from, const std::vector<Record>& other,
                                const QString& type) {
    std::vector<Record> missing;
    for (const Record& record : from) {
        if (!holds(other, record, type)) {
            missing.push_back(record);
        }
    }
    return missing;
}

void eraseHeld(std::vector<Record>& records, const std::vector<Record>& held, const QString& type) {
    std::erase_if(records, [&](const Record& record) { return holds(held, record, type); });
}

}  // namespace

ChangeDelta::ChangeDelta(const api::RRsetChange& change) : m_type(change.type) {
    const std::vector<Record> before = change.before.exists ? change.before.records : std::vector<Record>{};
    const std::vector<Record> after = change.after.exists ? change.after.records : std::vector<Record>{};
    m_added = missingFrom(after, before, m_type);
    m_removed = missingFrom(before, after, m_type);
    m_dropsRRset = change.before.exists && !change.after.exists;
    // A new RRset records its TTL even without a difference to compare. Going from 300 to 3600
    // stores 3600; a removed RRset stores none.
    if (change.after.exists && (!change.before.exists || change.before.ttl != change.after.ttl)) {
        m_ttl = change.after.ttl;
    }
    if (change.after.exists && change.before.comment != change.after.comment) {
        m_comment = change.after.comment;
    }
}

// m_dropsRRset is not asked: the records that went with the RRset are already in m_removed.
bool ChangeDelta::empty() const {
    return m_added.empty() && m_removed.empty() && !m_ttl && !m_comment;
}

bool ChangeDelta::heldBy(const api::RRsetState& now) const {
    const std::vector<Record> records = now.exists ? now.records : std::vector<Record>{};
    for (const Record& record : m_added) {
        if (!holds(records, record, m_type)) {
            return false;
        }
    }
    for (const Record& record : m_removed) {
        if (holds(records, record, m_type)) {
            return false;
        }
    }
    // An absent RRset cannot show a TTL or comment, so a delta that set either is not held by it.
    if (m_ttl && (!now.exists || now.ttl != *m_ttl)) {
        return false;
    }
    return !m_comment || (now.exists && now.comment == *m_comment);
}

void ChangeDelta::withoutElementsOf(const ChangeDelta& later) {
    // A record we added that the later change removed, or one we removed that it added, is its element now.
    eraseHeld(m_added, later.m_removed, m_type);
    eraseHeld(m_removed, later.m_added, m_type);
    if (later.m_ttl) {
        m_ttl.reset();
    }
    if (later.m_comment) {
        m_comment.reset();
    }
    // Dropping the RRset takes over whatever we had put there, but our removals stay, since those
    // records are still gone.
    if (later.m_dropsRRset) {
        m_added.clear();
        m_ttl.reset();
        m_comment.reset();
    }
}

api::RRsetState ChangeDelta::reappliedOnto(const api::RRsetState& now) const {
    api::RRsetState wanted = now.exists ? now : api::RRsetState{};
    // Out of service or in service, a record is one record: its other form gives way to ours.
    const auto sameRecord = [this](const Record& a, const Record& b) {
        return comparable(m_type, a.content) == comparable(m_type, b.content);
    };
    // Removals come first. Both loops match by content without the disabled flag, so for a record
    // that was only switched off, the reverse order would erase the form just added.
    for (const Record& removed : m_removed) {
        std::erase_if(wanted.records, [&](const Record& record) { return sameRecord(record, removed); });
    }
    for (const Record& added : m_added) {
        std::erase_if(wanted.records, [&](const Record& record) { return sameRecord(record, added); });
        wanted.records.push_back(added);
    }
    if (m_ttl) {
        wanted.ttl = *m_ttl;
    }
    if (m_comment) {
        wanted.comment = *m_comment;
    }
    // Without records there is no RRset, so a TTL or comment set above is discarded with it.
    wanted.exists = !wanted.records.empty();
    if (!wanted.exists) {
        return api::RRsetState{};
    }
    return wanted;
}

QString ChangeDelta::comparable(const QString& type, const QString& content) {
    if (type.compare(QLatin1String("SOA"), Qt::CaseInsensitive) != 0) {
        return content;
    }
    QStringList fields = content.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    constexpr qsizetype SerialField = 2;
    if (fields.size() > SerialField) {
        // The field is blanked, not taken out, so the others keep their places: "a b 7 60" becomes
        // "a b", two spaces, "60", as it would with serial 8.
        fields[SerialField].clear();
    }
    return fields.join(QLatin1Char(' '));
}

/*
 * Groups two flat record lists into RRsets and matches them by key to find what the file adds,
 * replaces or lacks. rrsetsOf prepares both sides alike, dropping duplicates and sorting by
 * canonical data, so that two RRsets can be compared list against list. make checks the file by
 * itself first and compares it with the server only when no problem was found. The finished plan
 * keeps removals apart from the other changes, and changes() joins them on request.
 */
#include "component/zonefile/ZoneImportPlan.h"

#include "dnsname/DnsName.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

using Records = std::vector<MasterFileReader::Record>;
using RRset = ZoneImportPlan::RRset;
using Change = ZoneImportPlan::Change;

QString keyOf(const QString& name, const QString& type) {
    return ZoneImportPlan::rrsetKey(name, type);
}

// contents and canonical belong together index by index, so they are sorted as pairs: canonical
// {b, a} with contents {B, A} becomes {a, b} with {A, B}.
void sortByData(RRset& rrset) {
    std::vector<std::pair<QByteArray, QString>> records;
    for (qsizetype i = 0; i < rrset.contents.size(); ++i) {
        records.emplace_back(rrset.canonical[i], rrset.contents[i]);
    }
    std::sort(records.begin(), records.end());
    for (qsizetype i = 0; i < rrset.contents.size(); ++i) {
        rrset.canonical[i] = records[size_t(i)].first;
        rrset.contents[i] = records[size_t(i)].second;
    }
}

// The RRsets in the order their first records come. The server keeps one TTL per RRset: a file that gives its
// records several takes the first.
std::vector<RRset> rrsetsOf(const Records& records) {
    std::vector<RRset> rrsets;
    // Holds indexes rather than pointers, because the vector may move its elements as it grows.
    QHash<QString, size_t> positions;
    // A record whose canonical data its RRset already has is dropped: three lines, two of them
    // with the same data, leave two records.
    for (const MasterFileReader::Record& record : records) {
        const QString key = keyOf(record.name, record.type);
        const auto found = positions.constFind(key);
        if (found == positions.constEnd()) {
            positions.insert(key, rrsets.size());
            rrsets.push_back(RRset{record.name, record.type, record.ttl, {record.content}, {record.canonicalData}});
        } else if (!rrsets[*found].canonical.contains(record.canonicalData)) {
            rrsets[*found].contents.append(record.content);
            rrsets[*found].canonical.append(record.canonicalData);
        }
    }
    for (RRset& rrset : rrsets) {
        sortByData(rrset);
    }
    return rrsets;
}

// RFC 1982 serial number arithmetic: whether a is after b.
bool serialIsAfter(quint32 a, quint32 b) {
    // The unsigned difference wraps: 1 is after 4294967295, as the difference is 2, while 5 is not
    // after 7, as it is 4294967294. Of two serials exactly 0x80000000 apart, neither is after the
    // other.
    return a != b && static_cast<quint32>(a - b) < 0x80000000U;
}

// The serial is the third field of the SOA's text. A missing or unreadable one gives 0.
quint32 serialOf(const RRset& soa) {
    return soa.contents.value(0).section(u' ', 2, 2, QString::SectionSkipEmpty).toUInt();
}

// Two passes are needed because a CNAME may come before the other data of its name. Names are
// gathered in lower case, so WWW with a CNAME and www with an A give two types for one name and
// are refused.
QString problemOf(const QString& zone, const std::vector<RRset>& inFile) {
    QHash<QString, QStringList> typesByName;
    for (const RRset& rrset : inFile) {
        if (!DnsName::isPartOf(rrset.name, zone)) {
            return u"The name %1 is outside the zone %2"_s.arg(rrset.name, zone);
        }
        typesByName[rrset.name.toLower()].append(rrset.type);
    }
    for (const RRset& rrset : inFile) {
        const QStringList& types = typesByName[rrset.name.toLower()];
        if (rrset.type == u"CNAME"_s && types.size() > 1) {
            return u"%1 has a CNAME beside other data (%2): a CNAME must be the only record of its name"_s.arg(
                rrset.name, types.join(u", "_s));
        }
    }
    return {};
}

}  // namespace

QString ZoneImportPlan::rrsetKey(const QString& name, const QString& type) {
    return name.toLower() + u' ' + type;
}

ZoneImportPlan ZoneImportPlan::make(const QString& zone, const Records& onServer, const Records& inFile) {
    ZoneImportPlan plan;
    const std::vector<RRset> fileRRsets = rrsetsOf(inFile);
    // Counted before the check, so the number is there even for a plan with a problem.
    for (const RRset& rrset : fileRRsets) {
        plan.m_fileRecords += static_cast<qint32>(rrset.contents.size());
    }
    plan.m_problem = problemOf(zone, fileRRsets);
    // Both change lists stay empty here, just as when the server already holds the file, so
    // callers must look at problem() before changes().
    if (!plan.m_problem.isEmpty()) {
        return plan;
    }
    const std::vector<RRset> serverRRsets = rrsetsOf(onServer);
    QHash<QString, size_t> serverByKey;
    for (size_t i = 0; i < serverRRsets.size(); ++i) {
        serverByKey.insert(keyOf(serverRRsets[i].name, serverRRsets[i].type), i);
    }
    QSet<QString> inFileKeys;
    for (const RRset& rrset : fileRRsets) {
        const QString key = keyOf(rrset.name, rrset.type);
        inFileKeys.insert(key);
        const auto found = serverByKey.constFind(key);
        if (found == serverByKey.constEnd()) {
            plan.m_addsAndReplaces.push_back(Change{Change::Kind::Add, {}, rrset});
            continue;
        }
        const RRset& held = serverRRsets[*found];
        // Name spelling and record text do not count, but a TTL alone is enough for a Replace.
        const bool differs = held.ttl != rrset.ttl || held.canonical != rrset.canonical;
        // The zone's SOA serial only rises: an older or equal one in the file leaves the server's SOA as it is.
        const bool olderSoa = rrset.type == u"SOA"_s && !serialIsAfter(serialOf(rrset), serialOf(held));
        // With serial 12 on the server, a file's SOA with 10 or 12 is passed over even if its
        // other fields differ; one with 13 replaces it.
        if (differs && !olderSoa) {
            plan.m_addsAndReplaces.push_back(Change{Change::Kind::Replace, held, rrset});
        }
    }
    for (const RRset& held : serverRRsets) {
        // A file without a SOA must not take the zone's away, so the SOA is left out of the
        // removals.
        if (held.type != u"SOA"_s && !inFileKeys.contains(keyOf(held.name, held.type))) {
            plan.m_removals.push_back(Change{Change::Kind::Remove, held, {}});
        }
    }
    return plan;
}

std::vector<ZoneImportPlan::Change> ZoneImportPlan::changes(bool removeMissing) const {
    std::vector<Change> all = m_addsAndReplaces;
    if (removeMissing) {
        all.insert(all.end(), m_removals.begin(), m_removals.end());
    }
    return all;
}

}  // namespace component

/*
 * Reads a set of RRsets by one of two routes and gives both results the same shape: one entry per
 * distinct key, records sorted, plus the zone's SOA data. The number of keys picks the route. The
 * short route asks the server for each RRset and merges in its disabled records; the long one
 * loads the zone once and picks the wanted RRsets out of it. Both check the name of the loaded
 * zone before using its data.
 */
#include "component/zone/BatchRRsetReader.h"

#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "component/zone/RecordsOutOfService.h"
#include "component/zone/ZoneLoader.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Records in one order, whichever way they were read, so that two reads of the same RRset compare equal.
void sortRecords(ServerRRset& rrset) {
    std::sort(rrset.records.begin(), rrset.records.end(),
              [](const ServerRRset::Record& a, const ServerRRset::Record& b) {
                  // Content decides first; for equal content the enabled record comes before the
                  // disabled one, as false sorts before true.
                  return a.content != b.content ? a.content < b.content : a.disabled < b.disabled;
              });
}

void takeSoa(BatchRRsetReader::Read& read, const ZoneSnapshot& zone) {
    // Set before the check for an SOA, so it holds for a zone without one too; the TTL then stays
    // 0 and the content empty.
    read.serverRaisesSerial = zone.serverRaisesSerial();
    if (zone.soaIndex() < 0) {
        return;
    }
    const ZoneSnapshot::Record& soa = zone.recordAt(static_cast<size_t>(zone.soaIndex()));
    read.soaContent = zone.contentOf(soa);
    read.soaTtl = zone.rrsetAt(static_cast<size_t>(soa.rrset)).ttl;
}

}  // namespace

QString BatchRRsetReader::rrsetKey(const QString& name, const QString& serverType) {
    return PowerDnsNaming::withoutTrailingDot(name).toLower() + u' ' + serverType;
}

BatchRRsetReader::Read BatchRRsetReader::read(PowerDnsApi& server, const QString& zoneName,
                                              const std::vector<Key>& keys) {
    // Exactly 50 keys are still read alone; 51 take the whole zone.
    return keys.size() > MostReadAlone ? readWholeZone(server, zoneName, keys) : readAlone(server, zoneName, keys);
}

BatchRRsetReader::Read BatchRRsetReader::readAlone(PowerDnsApi& server, const QString& zoneName,
                                                   const std::vector<Key>& keys) {
    Read read;
    // The answer for the SOA alone carries the zone's settings, SOA-EDIT-API among them.
    const std::shared_ptr<ZoneSnapshot> soa =
        ZoneLoader::load(server.getRRsetsAnswer(zoneName, PowerDnsNaming::absoluteName(zoneName), u"SOA"_s));
    ZoneLoader::checkName(soa->name(), zoneName);
    takeSoa(read, *soa);
    // The requests run one after another, so the RRsets may stem from slightly different moments,
    // unlike in the whole-zone read. With 50 keys they come to 101: one for the SOA and two per
    // key.
    for (const Key& key : keys) {
        read.rrsets.insert(rrsetKey(key.name, key.serverType), readRRset(server, zoneName, key));
    }
    return read;
}

ServerRRset BatchRRsetReader::readRRset(PowerDnsApi& server, const QString& zoneName, const Key& key) {
    const QString name = PowerDnsNaming::absoluteName(key.name);
    ServerRRset rrset = ServerRRset::fromJson(server.getRRsets(zoneName, name, key.serverType), name, key.serverType);
    // Read apart: the server's answer for one RRset leaves them out.
    const RecordsOutOfService::Found disabled = RecordsOutOfService::read(server, zoneName, name, key.serverType);
    for (const QString& content : disabled.contents) {
        const ServerRRset::Record record{content, true};
        // A disabled record that the RRset's own answer already gave is not added twice.
        if (std::find(rrset.records.begin(), rrset.records.end(), record) != rrset.records.end()) {
            continue;
        }
        // An RRset whose records are all disabled is missing from the plain answer, so it becomes
        // found here and takes its TTL from the search. Otherwise the TTL of the plain answer
        // stands.
        if (!rrset.found) {
            rrset.found = true;
            rrset.ttl = disabled.ttl;
        }
        rrset.records.push_back(record);
    }
    sortRecords(rrset);
    return rrset;
}

BatchRRsetReader::Read BatchRRsetReader::readWholeZone(PowerDnsApi& server, const QString& zoneName,
                                                       const std::vector<Key>& keys) {
    const std::shared_ptr<ZoneSnapshot> zone = ZoneLoader::load(server.getZone(zoneName));
    ZoneLoader::checkName(zone->name(), zoneName);
    Read read;
    takeSoa(read, *zone);
    QHash<QString, ServerRRset> wanted;
    wanted.reserve(static_cast<qsizetype>(keys.size()));
    for (const Key& key : keys) {
        // Each key gets an entry up front, so one the zone lacks is still in the result, as not
        // found. Repeated keys share one entry.
        wanted.insert(rrsetKey(key.name, key.serverType), ServerRRset{});
    }
    // Only the texts of the wanted RRsets are decoded: a large zone holds many more.
    std::vector<ServerRRset*> byRRset(zone->rrsetCount(), nullptr);
    for (size_t i = 0; i < zone->rrsetCount(); ++i) {
        const ZoneSnapshot::RRset& rrset = zone->rrsetAt(i);
        const auto found = wanted.find(rrsetKey(zone->nameOf(rrset), zone->serverTypeOf(rrset)));
        if (found == wanted.end()) {
            continue;
        }
        // This pointer into the hash stays good only while nothing is inserted or removed, so the
        // hash must keep its entries until the records below are handed out.
        byRRset[i] = &found.value();
        found->found = true;
        found->ttl = rrset.ttl;
        found->comment = zone->commentOf(rrset);
    }
    // One pass over the records is enough: each knows the index of its RRset, and a null there
    // means it was not asked for.
    for (size_t i = 0; i < static_cast<size_t>(zone->recordCount()); ++i) {
        const ZoneSnapshot::Record& record = zone->recordAt(i);
        if (ServerRRset* rrset = byRRset[static_cast<size_t>(record.rrset)]) {
            rrset->records.push_back({zone->contentOf(record), record.disabled});
        }
    }
    for (auto it = wanted.begin(); it != wanted.end(); ++it) {
        // An RRset counts as found only if it has records, even when the loop over the RRsets
        // marked it.
        it->found = !it->records.empty();
        sortRecords(it.value());
    }
    read.rrsets = std::move(wanted);
    return read;
}

}  // namespace component

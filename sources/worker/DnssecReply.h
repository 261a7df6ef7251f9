#pragma once

#include "api/DnssecTypes.h"
#include "dnsquery/DnsAnswer.h"
#include "worker/DnssecRequest.h"

#include <QString>

// The worker's answer to a DnssecRequest: whether the action was done, and the zone's signing read again after it,
// so that the window always shows what the server holds. A query's reply carries what was served instead.
struct DnssecReply {
    DnssecRequest request;
    bool ok = false;
    QString message;         // why the action failed, in the component's words; empty when it was done
    bool stateRead = false;  // state and parentDs hold what the server holds after the action
    api::ZoneDnssec state;
    api::ParentDs parentDs;      // the DS records for the zone in its parent zone on the same server
    dnsquery::DnsAnswer served;  // QueryDnskey, QueryParentDs: what the name server or resolver answered
    qint32 largestTtl = -1;      // ReadLargestTtl: the largest TTL of the zone's records
};

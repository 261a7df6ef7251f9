#pragma once

#include "api/DnssecTypes.h"

#include <QString>

// One thing the window asks of a zone's DNSSEC, served by the worker (TDnsThread::QueueDnssec). The fields that an
// action does not name are left as they are. The queries a rollover checks with go over DNS, never on the main thread:
// QueryDnskey asks the name server at dnsAddress and dnsPort for the zone's DNSKEY set, QueryParentDs asks a resolver
// there (recursion asked for) for the zone's DS set, ReadLargestTtl reads the zone's records for their largest TTL.
struct DnssecRequest {
    enum class Action {
        Read,
        AddKey,
        SetKeyFlags,
        RemoveKey,
        Sign,
        Unsign,
        SetNsec,
        Rectify,
        QueryDnskey,
        QueryParentDs,
        ReadLargestTtl
    };
    // Why the window asked, so that it knows what to do with the reply.
    enum class Purpose { Show, CheckBeforeUnsign, Rollover };

    Action action = Action::Read;
    Purpose purpose = Purpose::Show;
    QString zone;
    quint64 serial = 0;        // given by QueueDnssec: tells the replies apart
    api::ZoneDnssec asSeen;    // Unsign, SetNsec: the zone's signing as the user saw it
    api::CryptoKey key;        // SetKeyFlags, RemoveKey: the key as the user saw it
    bool active = false;       // SetKeyFlags
    bool published = false;    // SetKeyFlags
    api::NewCryptoKey newKey;  // AddKey; its private key is never logged
    api::SigningPlan plan;     // Sign
    QString nsec3param;        // SetNsec: empty for NSEC
    bool nsec3narrow = false;  // SetNsec
    QString dnsAddress;        // QueryDnskey, QueryParentDs: an IPv4 or IPv6 address, never a name
    quint16 dnsPort = 53;      // QueryDnskey, QueryParentDs
};

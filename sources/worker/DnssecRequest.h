#pragma once

#include "api/DnssecTypes.h"

#include <QString>

// One thing the window asks of a zone's DNSSEC, served by the worker (TDnsThread::QueueDnssec). The fields that an
// action does not name are left as they are.
struct DnssecRequest {
    enum class Action { Read, AddKey, SetKeyFlags, RemoveKey, Sign, Unsign, SetNsec, Rectify };
    // Why the window asked, so that it knows what to do with the reply.
    enum class Purpose { Show, CheckBeforeUnsign };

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
};

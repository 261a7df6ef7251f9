#pragma once

#include "api/DnssecTypes.h"

#include <QString>

namespace dnssec {

// One change to a zone's keys that a rollover step asks for, as data the worker carries out through _ZoneDnssec:
// AddKey(newKey), SetKeyFlags(key, active, published) or RemoveKey(key), in the order the step lists them.
struct RolloverAction {
    enum class Kind { AddKey, SetKeyFlags, RemoveKey };

    Kind kind = Kind::AddKey;
    api::NewCryptoKey newKey;  // AddKey
    api::CryptoKey key;        // SetKeyFlags, RemoveKey: the key as the plan saw it
    bool active = false;       // SetKeyFlags
    bool published = false;    // SetKeyFlags
    QString text;              // what it does, in words
};

}  // namespace dnssec

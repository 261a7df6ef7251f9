#pragma once

#include "api/DnssecTypes.h"

namespace component {

class PowerDnsApi;

// The DS records a zone's parent serves for it, when the parent zone is on the same server: the closest enclosing
// zone found by walking up the labels, one request per label.
class ParentDsLookup {
public:
    static api::ParentDs find(PowerDnsApi& server, const QString& zone);
};

}  // namespace component

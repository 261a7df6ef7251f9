#pragma once

#include "api/ChangeTypes.h"

#include <QString>

// An RRset's state as one short text for a table cell: its records (those out of service marked), its TTL and its
// comment; "(none)" for an RRset the server does not hold.
class RRsetStateText {
public:
    static QString of(const api::RRsetState& state);
};

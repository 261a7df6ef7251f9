#pragma once

#include "api/ChangeTypes.h"

#include <QString>

#include <vector>

namespace component {

class ZoneSnapshot;

// The RRsets of a zone read whole, as the journal of applied changes holds them, and the rules by which the journal
// tells what a write changed. The SOA counts as changed only where more than its serial changed: every write moves
// the serial, and a change that named it each time would tell nothing.
class ZoneRRsetStates {
public:
    // Every RRset of the zone as it is "after" (a zone made) or "before" (a zone deleted); the other side absent.
    static std::vector<api::RRsetChange> created(const ZoneSnapshot& zone);
    static std::vector<api::RRsetChange> deleted(const ZoneSnapshot& zone);
    // The RRsets that differ between two reads of the whole zone, in the order of the later read (then those gone).
    static std::vector<api::RRsetChange> differences(const ZoneSnapshot& before, const ZoneSnapshot& after);

    // Equal as sameAs says, the serial of an SOA aside.
    static bool sameApartFromSerial(const QString& type, const api::RRsetState& a, const api::RRsetState& b);
    // Whether a change is worth a line of the journal: not an SOA whose serial alone moved.
    static bool worthRecording(const api::RRsetChange& change);
    // The SOA's text with another serial; the text unchanged when it has no serial field.
    static QString soaWithSerial(const QString& soaContent, quint32 serial);
    static quint32 soaSerial(const QString& soaContent);

private:
    static std::vector<api::RRsetChange> states(const ZoneSnapshot& zone, bool asAfter);
};

}  // namespace component

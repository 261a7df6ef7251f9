#pragma once

#include "api/ChangeTypes.h"

#include <optional>
#include <vector>

// What one change did to one RRset, element by element: the records it added and removed, the TTL and comment it
// set. Two writers to one RRset each change their own elements; an element of ours that the server no longer shows
// was overwritten, whatever else the RRset holds by now. The SOA's serial is no element: every write moves it.
class ChangeDelta {
public:
    explicit ChangeDelta(const api::RRsetChange& change);

    bool empty() const;
    // Whether `now` still shows every element of the change.
    bool heldBy(const api::RRsetState& now) const;
    // The elements of this change that a later change of the same RRset changed again (by the same user): the
    // elements left are those the later change did not touch.
    void withoutElementsOf(const ChangeDelta& later);
    // `now` with this change's elements applied again: its added records present, its removed ones absent, its
    // TTL and comment set; the rest as `now` holds it.
    api::RRsetState reappliedOnto(const api::RRsetState& now) const;

    // A record's content as compared here: for the SOA, without its serial.
    static QString comparable(const QString& type, const QString& content);

private:
    QString m_type;
    bool m_dropsRRset = false;  // the change removed the whole RRset
    std::vector<api::RRsetState::Record> m_added;
    std::vector<api::RRsetState::Record> m_removed;
    std::optional<qint32> m_ttl;
    std::optional<QString> m_comment;
};

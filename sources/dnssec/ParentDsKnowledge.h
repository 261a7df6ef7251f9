#pragma once

#include "api/DnssecTypes.h"

#include <QString>
#include <QStringList>

namespace dnssec {

// What the client knows of the DS records that the zone's parent holds for it. The parent on the same server is read
// through the API; one elsewhere only by asking a resolver, and until someone has, nothing is known.
struct ParentDsKnowledge {
    enum class Source { Unknown, SameServer, Resolver };

    Source source = Source::Unknown;
    QString parentZone;  // when on the same server; may be empty for a resolver's answer
    QStringList ds;      // DS data ("tag algorithm type digest"); meaningful only when known

    bool isKnown() const { return source != Source::Unknown; }

    static ParentDsKnowledge unknown() { return {}; }
    // From the API: known when the server holds an enclosing zone, unknown when the parent is elsewhere.
    static ParentDsKnowledge fromServer(const api::ParentDs& parent) {
        if (parent.parentZone.isEmpty()) {
            return unknown();
        }
        return {Source::SameServer, parent.parentZone, parent.ds};
    }
    static ParentDsKnowledge fromResolver(const QStringList& ds, const QString& parentZone = {}) {
        return {Source::Resolver, parentZone, ds};
    }
};

}  // namespace dnssec

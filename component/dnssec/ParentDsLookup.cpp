/*
 * Walks up from a zone's name to the closest enclosing zone the server has and collects the DS
 * records held there for the child. The walk ends at the first zone that answers, even if it holds
 * no DS, or after the root.
 */
#include "component/dnssec/ParentDsLookup.h"

#include "component/serverapi/PowerDnsApi.h"
#include "component/serverapi/PowerDnsNaming.h"
#include "dnsname/DnsName.h"

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The name one label up; the root above a top-level name, nothing above the root.
QString parentOf(const QString& name) {
    if (name == u"."_s) {
        return {};
    }
    const qsizetype end = DnsName::labelEnd(name, 0);
    // From "a.example" the walk goes to "example", then ".", then the empty name that ends the
    // loop.
    return end >= name.size() ? u"."_s : name.mid(end + 1);
}

}  // namespace

api::ParentDs ParentDsLookup::find(PowerDnsApi& server, const QString& zone) {
    const QString child = PowerDnsNaming::absoluteName(zone);
    for (QString parent = parentOf(zone); !parent.isEmpty(); parent = parentOf(parent)) {
        const std::optional<QJsonArray> rrsets = server.findRRsets(parent, child, u"DS"_s);
        if (!rrsets) {
            continue;
        }
        api::ParentDs found;
        found.parentZone = parent;
        for (const QJsonValue& rrset : *rrsets) {
            if (rrset[u"type"_s].toString() != u"DS"_s) {
                continue;
            }
            for (const QJsonValue& record : rrset[u"records"_s].toArray()) {
                if (!record[u"disabled"_s].toBool()) {
                    found.ds << record[u"content"_s].toString().simplified();
                }
            }
        }
        // Sorted, so the result does not depend on the order of the server's answer.
        found.ds.sort();
        return found;
    }
    return {};
}

}  // namespace component

/*
 * Turns the server's JSON array of zones into the sorted list of one group. The constructor does
 * all the work: it checks, filters and converts each entry, then sorts; the getters only read the
 * result.
 */
#include "component/PowerDnsZoneList.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsNaming.h"

#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

PowerDnsZoneList::PowerDnsZoneList(const QJsonArray& zones, qint32 groupId) {
    for (qsizetype i = 0; i < zones.size(); ++i) {
        const QJsonValue value = zones.at(i);
        // Anything else would make a nameless zone that no call could reach.
        if (!value.isObject() || !value.toObject().value(u"name"_s).isString() ||
            value.toObject().value(u"name"_s).toString().isEmpty()) {
            // One bad entry fails the whole list, even if it belongs to another group, since this
            // test runs before the group filter. The position is told counting from 1.
            throw api::ApiError(
                u"The server's zone list could not be read: its entry %1 is not a zone with a name."_s.arg(i + 1));
        }
        const QJsonObject zone = value.toObject();
        if (!PowerDnsNaming::accountInGroup(zone.value(u"account"_s).toString(), groupId)) {
            continue;
        }
        const QString name = PowerDnsNaming::withoutTrailingDot(zone.value(u"name"_s).toString());
        const bool secondary = PowerDnsNaming::isSecondaryKind(zone.value(u"kind"_s).toString());
        const QJsonArray masters = zone.value(u"masters"_s).toArray();
        // Only a secondary zone with at least one master gets a primary address, and of several
        // masters the first is used.
        const QString primary = secondary && !masters.isEmpty()
                                    ? PowerDnsNaming::addressWithoutPort(masters.first().toString())
                                    : QString();
        const bool dnssec = zone.value(u"dnssec"_s).toBool();
        m_items.push_back(std::make_shared<PowerDnsZoneListItem>(name, secondary, primary, dnssec));
    }
    // Names that differ only in case keep the order the server sent them in.
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
        return a->get_Name().compare(b->get_Name(), Qt::CaseInsensitive) < 0;
    });
}

qint32 PowerDnsZoneList::get_Count() {
    return static_cast<qint32>(m_items.size());
}

std::shared_ptr<api::_ZoneListItem> PowerDnsZoneList::get_Item(qint32 index) {
    // With 3 zones the positions 0 to 2 are valid, and 3 is refused.
    if (index < 0 || index >= get_Count()) {
        throw api::ApiError(u"There is no zone at position %1 of the list (it holds %2 zones)."_s.arg(
            QString::number(index), QString::number(get_Count())));
    }
    return m_items[static_cast<size_t>(index)];
}

}  // namespace component

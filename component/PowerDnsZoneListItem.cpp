/*
 * Stores the values of one zone list entry, which its getters later hand out.
 */
#include "component/PowerDnsZoneListItem.h"

namespace component {

PowerDnsZoneListItem::PowerDnsZoneListItem(QString name, bool secondary, QString primaryIp, bool dnssec)
    : m_name(std::move(name)), m_secondary(secondary), m_primaryIp(std::move(primaryIp)), m_dnssec(dnssec) {}

}  // namespace component

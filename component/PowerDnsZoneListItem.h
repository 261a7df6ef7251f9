#pragma once

#include "api/Interfaces.h"

namespace component {

class PowerDnsZoneListItem : public api::_ZoneListItem {
public:
    PowerDnsZoneListItem(QString name, bool secondary, QString primaryIp, bool dnssec);

    QString get_PrimaryIp() override { return m_primaryIp; }
    api::ComBool get_Secondary() override { return m_secondary ? 1 : 0; }
    QString get_Name() override { return m_name; }
    api::ComBool get_Dnssec() override { return m_dnssec ? 1 : 0; }

private:
    QString m_name;  // without the trailing dot
    bool m_secondary;
    QString m_primaryIp;
    bool m_dnssec;  // the server signs the zone, as the list said
};

}  // namespace component

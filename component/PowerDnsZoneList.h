#pragma once

#include "api/Interfaces.h"
#include "component/PowerDnsZoneListItem.h"

#include <QJsonArray>

#include <memory>
#include <vector>

namespace component {

// The zones of one group: a zone belongs to group G when its account is the decimal text of G; group 0 also
// holds the zones without an account. Sorted by name.
class PowerDnsZoneList : public api::_ZoneList {
public:
    PowerDnsZoneList(const QJsonArray& zones, qint32 groupId);

    qint32 get_Count() override;
    std::shared_ptr<api::_ZoneListItem> get_Item(qint32 index) override;

private:
    std::vector<std::shared_ptr<PowerDnsZoneListItem>> m_items;
};

}  // namespace component

#pragma once

#include "api/Interfaces.h"
#include "component/zone/ZoneSnapshot.h"

#include <memory>

namespace component {

// One record of a zone snapshot: a light handle onto its position. TTL and comment belong to the record's RRset.
class PowerDnsRecord : public api::_Record {
public:
    PowerDnsRecord(std::shared_ptr<ZoneSnapshot> zone, qint32 index);

    std::shared_ptr<api::_RecordData> get_Data() override;
    QString get_Comments() override;
    void put_Comments(const QString& comments) override;
    QString get_Name() override;
    qint32 get_Ttl() override;
    void put_Ttl(qint32 ttl) override;
    QString get_Type() override;
    api::ComBool get_Disabled() override;
    void put_Disabled(api::ComBool disabled) override;

private:
    std::shared_ptr<ZoneSnapshot> m_zone;
    qint32 m_index;
    std::shared_ptr<api::_RecordData> m_data;  // made on first use
};

}  // namespace component

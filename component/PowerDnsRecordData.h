#pragma once

#include "ZoneSnapshot.h"
#include "api/Interfaces.h"

#include <memory>

namespace component {

// The data fields of one record of a zone snapshot: a light handle, made per call.
class PowerDnsRecordData : public api::_RecordData {
public:
    PowerDnsRecordData(std::shared_ptr<ZoneSnapshot> zone, qint32 index);

    qint32 get_Count() override;
    QString get_Value(qint32 index) override;
    void SetValues(const api::AllSevenValues& values) override;

private:
    std::shared_ptr<ZoneSnapshot> m_zone;
    qint32 m_index;
};

}  // namespace component

#pragma once

#include "api/Interfaces.h"
#include "component/zone/ZoneSnapshot.h"

#include <memory>
#include <vector>

namespace component {

// The records of a zone snapshot. Add and Remove change the snapshot only; a removed record keeps its
// position until the zone is saved, so later records keep theirs.
class PowerDnsRecordList : public api::_RecordList {
public:
    explicit PowerDnsRecordList(std::shared_ptr<ZoneSnapshot> zone);

    std::shared_ptr<api::_Record> get_Item(qint32 index) override;
    std::shared_ptr<api::_Record> Add(const QString& name, const QString& type,
                                      const api::FirstSixValues& values) override;
    qint32 get_Count() override;
    void Remove(const QString& name, const QString& type, const api::FirstSixValues& values) override;
    std::shared_ptr<api::_Record> Find(const QString& name, const QString& type,
                                       const api::AllSevenValues& values) override;

private:
    std::shared_ptr<api::_Record> itemAt(qint32 index);

    std::shared_ptr<ZoneSnapshot> m_zone;
    // A record is read field by field, each read asking for it again: the handle last made serves them all.
    // One handle per position would cost two allocations per record of a large zone, kept until the zone goes.
    std::shared_ptr<api::_Record> m_lastItem;
    qint32 m_lastIndex = -1;
};

}  // namespace component

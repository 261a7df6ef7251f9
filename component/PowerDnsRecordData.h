#pragma once

#include "api/Interfaces.h"
#include "component/zone/ZoneSnapshot.h"

#include <memory>

namespace component {

// The data fields of one record of a zone snapshot: a light handle. It holds the fields it last decoded, since a
// record's fields are read one by one, each read asking for the handle again.
class PowerDnsRecordData : public api::_RecordData {
public:
    PowerDnsRecordData(std::shared_ptr<ZoneSnapshot> zone, qint32 index);

    qint32 get_Count() override;
    QString get_Value(qint32 index) override;
    void SetValues(const api::AllSevenValues& values) override;

private:
    const QStringList& fields();

    std::shared_ptr<ZoneSnapshot> m_zone;
    qint32 m_index;
    QStringList m_fields;
    quint64 m_fieldsGeneration = 0;
    bool m_fieldsRead = false;
};

}  // namespace component

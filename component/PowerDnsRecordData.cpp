#include "PowerDnsRecordData.h"

namespace component {

PowerDnsRecordData::PowerDnsRecordData(std::shared_ptr<ZoneSnapshot> zone, qint32 index)
    : m_zone(std::move(zone)), m_index(index) {}

qint32 PowerDnsRecordData::get_Count() { return static_cast<qint32>(m_zone->recordFields(m_index).size()); }

QString PowerDnsRecordData::get_Value(qint32 index) { return m_zone->recordFields(m_index).value(index); }

void PowerDnsRecordData::SetValues(const api::AllSevenValues& values) {
    m_zone->setRecordFields(m_index, QStringList(values.begin(), values.end()));
}

}  // namespace component

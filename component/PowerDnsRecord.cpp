/*
 * Reads and writes one record through its position in a shared snapshot. No values are copied
 * here, so getters follow changes made through other handles onto the same snapshot.
 */
#include "component/PowerDnsRecord.h"

#include "component/PowerDnsRecordData.h"

namespace component {

PowerDnsRecord::PowerDnsRecord(std::shared_ptr<ZoneSnapshot> zone, qint32 index)
    : m_zone(std::move(zone)), m_index(index) {}

std::shared_ptr<api::_RecordData> PowerDnsRecord::get_Data() {
    // Kept once made, so repeated calls return the same object and can reuse the fields it has
    // decoded.
    if (!m_data) {
        m_data = std::make_shared<PowerDnsRecordData>(m_zone, m_index);
    }
    return m_data;
}

QString PowerDnsRecord::get_Comments() {
    return m_zone->recordComment(m_index);
}

void PowerDnsRecord::put_Comments(const QString& comments) {
    // Writing back an unchanged comment does not reach the snapshot's setter.
    if (comments != m_zone->recordComment(m_index)) {
        m_zone->setRecordComment(m_index, comments);
    }
}

QString PowerDnsRecord::get_Name() {
    return m_zone->recordName(m_index);
}

qint32 PowerDnsRecord::get_Ttl() {
    return m_zone->recordTtl(m_index);
}

void PowerDnsRecord::put_Ttl(qint32 ttl) {
    if (ttl != m_zone->recordTtl(m_index)) {
        m_zone->setRecordTtl(m_index, ttl);
    }
}

QString PowerDnsRecord::get_Type() {
    return m_zone->recordType(m_index);
}

api::ComBool PowerDnsRecord::get_Disabled() {
    return m_zone->recordDisabled(m_index) ? 1 : 0;
}

void PowerDnsRecord::put_Disabled(api::ComBool disabled) {
    // Passed on without comparing first; any nonzero value, such as -1, disables the record.
    m_zone->setRecordDisabled(m_index, disabled != 0);
}

}  // namespace component

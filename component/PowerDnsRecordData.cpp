/*
 * Decodes a record's fields on demand and reuses them until the snapshot's generation changes.
 */
#include "component/PowerDnsRecordData.h"

namespace component {

PowerDnsRecordData::PowerDnsRecordData(std::shared_ptr<ZoneSnapshot> zone, qint32 index)
    : m_zone(std::move(zone)), m_index(index) {}

qint32 PowerDnsRecordData::get_Count() {
    return static_cast<qint32>(fields().size());
}

QString PowerDnsRecordData::get_Value(qint32 index) {
    // An index out of range gives an empty string, as QStringList::value does.
    return fields().value(index);
}

void PowerDnsRecordData::SetValues(const api::AllSevenValues& values) {
    m_zone->setRecordFields(m_index, QStringList(values.begin(), values.end()));
}

const QStringList& PowerDnsRecordData::fields() {
    // Without the flag, a snapshot at generation 0 would match the initial m_fieldsGeneration and
    // return fields never read.
    if (!m_fieldsRead || m_fieldsGeneration != m_zone->generation()) {
        m_fields = m_zone->readFields(m_index);
        m_fieldsGeneration = m_zone->generation();
        m_fieldsRead = true;
    }
    return m_fields;
}

}  // namespace component

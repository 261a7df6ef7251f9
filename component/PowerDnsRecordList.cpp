#include "PowerDnsRecordList.h"

#include "PowerDnsRecord.h"

namespace component {

PowerDnsRecordList::PowerDnsRecordList(std::shared_ptr<ZoneSnapshot> zone) : m_zone(std::move(zone)) {}

std::shared_ptr<api::_Record> PowerDnsRecordList::get_Item(qint32 index) {
    m_zone->checkIndex(index);
    return itemAt(index);
}

std::shared_ptr<api::_Record> PowerDnsRecordList::itemAt(qint32 index) {
    const auto position = static_cast<size_t>(index);
    if (position >= m_items.size()) {
        m_items.resize(static_cast<size_t>(m_zone->recordCount()));
    }
    std::shared_ptr<api::_Record>& item = m_items[position];
    if (!item) {
        item = std::make_shared<PowerDnsRecord>(m_zone, index);
    }
    return item;
}

std::shared_ptr<api::_Record> PowerDnsRecordList::Add(const QString& name, const QString& type,
                                                      const api::FirstSixValues& values) {
    const qint32 index = m_zone->addRecord(name, type, QStringList(values.begin(), values.end()));
    return itemAt(index);
}

qint32 PowerDnsRecordList::get_Count() {
    return m_zone->recordCount();
}

void PowerDnsRecordList::Remove(const QString& name, const QString& type, const api::FirstSixValues& values) {
    m_zone->removeRecord(name, type, QStringList(values.begin(), values.end()));
}

}  // namespace component

/*
 * Gives access to a snapshot's records through handles that refer to positions in it. Access by
 * index and counting first call readAll(), since a zone may have been opened with its SOA only;
 * adding, removing and finding go straight to the snapshot.
 */
#include "component/PowerDnsRecordList.h"

#include "component/PowerDnsRecord.h"

namespace component {

PowerDnsRecordList::PowerDnsRecordList(std::shared_ptr<ZoneSnapshot> zone) : m_zone(std::move(zone)) {}

std::shared_ptr<api::_Record> PowerDnsRecordList::get_Item(qint32 index) {
    m_zone->readAll();
    // Comes after readAll(): checked earlier, a valid position could lie beyond the records
    // present.
    m_zone->checkIndex(index);
    return itemAt(index);
}

std::shared_ptr<api::_Record> PowerDnsRecordList::itemAt(qint32 index) {
    // Asking for index 4 twice gives the same handle. Asking for 5 then replaces it here, while a
    // caller still holding 4 keeps that one alive.
    if (!m_lastItem || m_lastIndex != index) {
        m_lastItem = std::make_shared<PowerDnsRecord>(m_zone, index);
        m_lastIndex = index;
    }
    return m_lastItem;
}

std::shared_ptr<api::_Record> PowerDnsRecordList::Add(const QString& name, const QString& type,
                                                      const api::FirstSixValues& values) {
    const qint32 index = m_zone->addRecord(name, type, QStringList(values.begin(), values.end()));
    return itemAt(index);
}

qint32 PowerDnsRecordList::get_Count() {
    m_zone->readAll();
    return m_zone->recordCount();
}

void PowerDnsRecordList::Remove(const QString& name, const QString& type, const api::FirstSixValues& values) {
    m_zone->removeRecord(name, type, QStringList(values.begin(), values.end()));
}

}  // namespace component

namespace component {

std::shared_ptr<api::_Record> PowerDnsRecordList::Find(const QString& name, const QString& type,
                                                       const api::AllSevenValues& values) {
    // A negative index means no match and is returned as null.
    const qint32 index = m_zone->findRecord(name, type, QStringList(values.begin(), values.end()));
    // A handle of its own: the caller may hold several records of one save at once.
    return index < 0 ? nullptr : std::make_shared<PowerDnsRecord>(m_zone, index);
}

}  // namespace component

#include "TDnsZone.h"

#include "ControlTrim.h"
#include "api/ApiError.h"
#include "api/TConnection.h"
#include "platform/DisposalThread.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

api::FirstSixValues firstSix(const TDataValues& values) {
    api::FirstSixValues result;
    std::copy_n(values.begin(), result.size(), result.begin());
    return result;
}

api::AllSevenValues allSeven(const TDnsRecord& record) {
    api::AllSevenValues result;
    for (size_t i = 0; i < result.size(); ++i) {
        result[i] = record.GetValue(static_cast<qint32>(i));
    }
    return result;
}

}  // namespace

TDnsZone::~TDnsZone() {
    ClearRecords();
}

void TDnsZone::SetZoneName(const QString& name) {
    ZoneName = name;
    ZoneState = TZoneState::Modified;
}

void TDnsZone::SetDefaultTtl(qint32 ttl) {
    DefaultTtl = ttl;
    ZoneState = TZoneState::Modified;
}

void TDnsZone::SetMinimumTtl(qint32 ttl) {
    MinimumTtl = ttl;
    ZoneState = TZoneState::Modified;
}

void TDnsZone::SetComments(const QString& comments) {
    Comments = comments;
    ZoneState = TZoneState::Modified;
}

void TDnsZone::SetNameServer(const QString& nameServer) {
    NameServer = nameServer;
    ZoneState = TZoneState::Modified;
}

void TDnsZone::SetHostmaster(const QString& hostmaster) {
    Hostmaster = hostmaster;
    ZoneState = TZoneState::Modified;
}

void TDnsZone::SetPrimaryIp(const QString& primaryIp) {
    PrimaryIp = primaryIp;
}

void TDnsZone::SetSecondary(bool secondary) {
    Secondary = secondary;
    ZoneState = TZoneState::Modified;
}

api::TConnection& TDnsZone::connection() const {
    // A zone is always given its connection right after construction; without one, fail like the wrapper does
    // rather than dereference nothing.
    if (!Connection) {
        throw api::ApiError(api::TConnection::assertionMessage());
    }
    return *Connection;
}

bool TDnsZone::GetRecords() {
    ClearRecords();
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    DefaultTtl = zone->get_DefaultTtl();
    MinimumTtl = zone->get_MinimumTtl();
    Comments = zone->get_Comments();
    NameServer = zone->get_NameServer();
    Hostmaster = zone->get_Hostmaster();

    const qint32 count = zone->get_Records()->get_Count();
    for (qint32 k = 0; k < count; ++k) {
        auto record = loadRecord(*zone, k);
        const QString name = record->RecordName;
        Records.append(name, std::move(record));
    }
    return true;
}

std::unique_ptr<TDnsRecord> TDnsZone::loadRecord(api::_Zone& zone, qint32 index) {
    // Every read walks again from the zone object: nothing of the component is kept between reads.
    auto record = std::make_unique<TDnsRecord>();
    record->SetRecordName(zone.get_Records()->get_Item(index)->get_Name());
    record->SetRecordType(zone.get_Records()->get_Item(index)->get_Type());
    record->SetTtl(zone.get_Records()->get_Item(index)->get_Ttl());
    record->SetComments(zone.get_Records()->get_Item(index)->get_Comments());
    record->ServerIndex = index;
    // Loaded only now, after the setters; SetValue leaves the state alone.
    record->RecordState = TRecordState::Loaded;
    const qint32 valueCount = zone.get_Records()->get_Item(index)->get_Data()->get_Count();
    const qint32 kept = std::min(valueCount, qint32(std::tuple_size_v<TDataValues>));
    for (qint32 j = 0; j < kept; ++j) {
        record->SetValue(j, zone.get_Records()->get_Item(index)->get_Data()->get_Value(j));
    }
    record->ServerValuesHash = TDnsRecord::valuesHash(record->Values);
    return record;
}

bool TDnsZone::AddRecord(const QString& host, const QString& recordType, const TDataValues& values) {
    if (Secondary) {
        return false;
    }
    const QString fullName = host.isEmpty() ? ZoneName : host + u'.' + ZoneName;
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    zone->get_Records()->Add(fullName, recordType, firstSix(values));
    connection().UpdateZone(zone, api::UpdateAllChanges);
    GetRecords();
    return true;
}

bool TDnsZone::Save() {
    ZoneState = TZoneState::Modified;
    if (Secondary) {
        return false;
    }
    m_valuesSent.clear();
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    zone->put_NameServer(NameServer);
    zone->put_Hostmaster(Hostmaster);
    // Written whatever the server held before, so that a first comment on a zone is not silently dropped.
    zone->put_Comments(Comments);
    zone->put_DefaultTtl(DefaultTtl);
    zone->put_MinimumTtl(MinimumTtl);
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        if (record.RecordState == TRecordState::Modified || record.RecordState == TRecordState::Deleted) {
            ApplyRecordChange(zone, record);
        }
    }
    connection().UpdateZone(zone, api::UpdateAllChanges);
    // Only a committed save settles the records: after a failure the next save sends the same changes again.
    ZoneState = TZoneState::Saved;
    settleRecords();
    return true;
}

void TDnsZone::settleRecords() {
    shareWrittenRRsetSettings();
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        if (record.RecordState == TRecordState::Modified) {
            record.RecordState = TRecordState::Saved;
            // As the server holds it now: the same values in the server's own text form.
            const auto sent = std::find_if(m_valuesSent.begin(), m_valuesSent.end(),
                                           [&record](const auto& sentValues) { return sentValues.first == &record; });
            if (sent != m_valuesSent.end()) {
                record.ServerValuesHash = sent->second;
            }
        } else if (isKeptSoa(record)) {
            // The server still holds it at its position; dropping it would shift every later position.
            record.RecordState = TRecordState::Loaded;
        }
    }
    m_valuesSent.clear();
    Records.removeIf([](const TDnsRecord& record) { return record.RecordState == TRecordState::Deleted; });
    for (qint32 i = 0; i < Records.count(); ++i) {
        Records.at(i)->ServerIndex = i;
    }
}

void TDnsZone::shareWrittenRRsetSettings() {
    // Written in list order, so on the server the last record of a name and type sets them, here as well.
    QHash<std::pair<QString, QString>, std::pair<qint32, QString>> written;
    for (const auto& entry : Records) {
        const TDnsRecord& record = *entry.object;
        if (record.RecordState == TRecordState::Modified) {
            written.insert({record.RecordName, record.RecordType}, {record.Ttl, record.Comments});
        }
    }
    if (written.isEmpty()) {
        return;
    }
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        const auto settings = written.constFind({record.RecordName, record.RecordType});
        if (settings != written.cend()) {
            record.Ttl = settings->first;
            record.Comments = settings->second;
        }
    }
}

bool TDnsZone::isKeptSoa(const TDnsRecord& record) {
    return record.RecordType == u"SOA" && record.RecordState == TRecordState::Deleted;
}

void TDnsZone::ApplyRecordChange(const std::shared_ptr<api::_Zone>& zone, TDnsRecord& record) {
    if (isKeptSoa(record)) {
        return;
    }
    if (record.RecordState == TRecordState::Deleted) {
        // By the data the server holds: an edit that never reached the server must not keep the record there.
        zone->get_Records()->Remove(record.RecordName, record.RecordType, firstSix(removalValues(*zone, record)));
        return;
    }
    if (record.RecordState != TRecordState::Modified) {
        return;
    }
    // Name and type are never written. The comment is written at every position, the first included, so that
    // no edit is silently dropped.
    const qint32 position = positionOnServer(*zone, record);
    zone->get_Records()->get_Item(position)->put_Comments(record.Comments);
    zone->get_Records()->get_Item(position)->put_Ttl(record.Ttl);
    zone->get_Records()->get_Item(position)->get_Data()->SetValues(allSeven(record));
    m_valuesSent.emplace_back(&record, TDnsRecord::valuesHash(valuesAt(*zone, position)));
}

qint32 TDnsZone::positionOnServer(api::_Zone& zone, const TDnsRecord& record) {
    const qint32 position = findOnServer(zone, record);
    if (position < 0) {
        throw api::ApiError(
            u"The record %1 (%2) has been changed or removed on the server since the zone was read. Open the zone "
            "again, then make the change anew."_s.arg(record.RecordName, record.RecordType));
    }
    return position;
}

qint32 TDnsZone::findOnServer(api::_Zone& zone, const TDnsRecord& record) {
    // A zone changed elsewhere may be listed in another order: writing by position alone would then overwrite
    // another record.
    if (holdsRecord(zone, record.ServerIndex, record)) {
        return record.ServerIndex;
    }
    const qint32 count = zone.get_Records()->get_Count();
    for (qint32 i = 0; i < count; ++i) {
        if (i != record.ServerIndex && holdsRecord(zone, i, record)) {
            return i;
        }
    }
    return -1;
}

TDataValues TDnsZone::removalValues(api::_Zone& zone, const TDnsRecord& record) {
    if (TDnsRecord::valuesHash(record.Values) == record.ServerValuesHash) {
        return record.Values;
    }
    const qint32 position = findOnServer(zone, record);
    return position < 0 ? record.Values : valuesAt(zone, position);  // gone already: nothing to remove
}

bool TDnsZone::holdsRecord(api::_Zone& zone, qint32 index, const TDnsRecord& record) {
    if (index < 0 || index >= zone.get_Records()->get_Count()) {
        return false;
    }
    const std::shared_ptr<api::_Record> item = zone.get_Records()->get_Item(index);
    if (item->get_Name() != record.RecordName || item->get_Type() != record.RecordType) {
        return false;
    }
    // A zone has one SOA record, and its serial moves with every save.
    return record.RecordType == u"SOA" || TDnsRecord::valuesHash(valuesAt(zone, index)) == record.ServerValuesHash;
}

TDataValues TDnsZone::valuesAt(api::_Zone& zone, qint32 index) {
    const std::shared_ptr<api::_RecordData> data = zone.get_Records()->get_Item(index)->get_Data();
    TDataValues values;
    const qint32 count = std::min(data->get_Count(), qint32(std::tuple_size_v<TDataValues>));
    for (qint32 j = 0; j < count; ++j) {
        values[static_cast<size_t>(j)] = trimControlCharacters(data->get_Value(j));  // as a loaded record holds them
    }
    return values;
}

void TDnsZone::ClearRecords() {
    // Freed aside: a large zone's records take long to free, and a reload of the zone must not wait for that.
    if (!Records.isEmpty()) {
        platform::DisposalThread::dispose(std::move(Records));
        Records.clear();
    }
}

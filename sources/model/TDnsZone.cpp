#include "model/TDnsZone.h"

#include "api/ApiError.h"
#include "api/TConnection.h"
#include "model/RecordOwnerName.h"
#include "platform/ControlTrim.h"
#include "platform/DisposalThread.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

api::FirstSixValues firstSix(const TDataValues& values) {
    api::FirstSixValues result;
    std::copy_n(values.begin(), result.size(), result.begin());
    return result;
}

api::FirstSixValues firstSix(const RecordValues& values) {
    return firstSix(values.toArray());
}

api::AllSevenValues allSeven(const RecordValues& values) {
    api::AllSevenValues result;
    for (qsizetype i = 0; i < qsizetype(result.size()); ++i) {
        result[size_t(i)] = values[i];
    }
    return result;
}

QStringList dataTexts(const TDnsRecord& record) {
    QStringList texts;
    for (qint32 i = 0; i < record.FieldCount; ++i) {
        texts.append(record.GetValue(i));
    }
    return texts;
}

bool sameOwnerAndType(const QString& name, const QString& type, const QString& fullName, const QString& wantedType) {
    return type == wantedType && name.compare(fullName, Qt::CaseInsensitive) == 0;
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
    Dnssec = zone->get_Dnssec() != 0;
    Nsec3Param = zone->get_Nsec3Param();
    m_settingsOnServer = currentSettings();

    const qint32 count = zone->get_Records()->get_Count();
    Records.reserve(count);
    QString previousName;
    for (qint32 k = 0; k < count; ++k) {
        auto record = loadRecord(*zone, k);
        // The records of one name follow each other: they share one copy of it.
        if (record->RecordName == previousName) {
            record->RecordName = previousName;
        } else {
            previousName = record->RecordName;
        }
        Records.append(std::move(record));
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
    const qint32 valueCount = zone.get_Records()->get_Item(index)->get_Data()->get_Count();
    const qint32 kept = std::min(valueCount, qint32(RecordValues::Count));
    TDataValues values;
    for (qint32 j = 0; j < kept; ++j) {
        values[size_t(j)] = zone.get_Records()->get_Item(index)->get_Data()->get_Value(j);
    }
    record->SetValues(values);
    record->Disabled = zone.get_Records()->get_Item(index)->get_Disabled() != 0;
    // Loaded only now, after the setters, which mark a record modified.
    record->RecordState = TRecordState::Loaded;
    record->TakeAsServerState();
    return record;
}

api::MasterFile TDnsZone::ExportMasterFile() {
    return connection().GetZone(ZoneName)->ExportMasterFile();
}

api::ImportPreview TDnsZone::PreviewImport(const QByteArray& fileText) {
    return connection().GetZone(ZoneName)->PreviewImport(fileText);
}

void TDnsZone::ApplyImport(const api::ImportPreview& preview, bool removeMissing) {
    m_writeAttempts = 0;
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    zone->ApplyImport(preview, removeMissing ? 1 : 0);
    m_writeAttempts = zone->get_WriteAttempts();
}

api::RecordBatch TDnsZone::BatchOf(api::RecordBatch::Action action, qint32 ttl,
                                   const QList<const TDnsRecord*>& records) const {
    api::RecordBatch batch;
    batch.action = action;
    batch.ttl = ttl;
    batch.records.reserve(static_cast<size_t>(records.size()));
    for (const TDnsRecord* record : records) {
        if (record->RecordType != u"SOA") {
            // Found on the server by the data it holds there, as a save finds a record.
            batch.records.push_back(
                api::RecordRef{record->RecordName, record->RecordType, allSeven(record->ServerValues())});
        }
    }
    return batch;
}

api::BatchPreview TDnsZone::PreviewBatch(const api::RecordBatch& batch) {
    return connection().GetZone(ZoneName)->PreviewBatch(batch);
}

void TDnsZone::ApplyBatch(const api::BatchPreview& preview, const QList<const TDnsRecord*>& records) {
    m_writeAttempts = 0;
    m_writtenBySave.clear();
    m_droppedBySave.clear();
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    zone->ApplyBatch(preview);
    m_writeAttempts = zone->get_WriteAttempts();
    followBatch(preview, records);
    // The zone object above was read before the write: the SOA that the write moved is read afresh.
    try {
        followServerSoa(*connection().GetZone(ZoneName));
    } catch (const api::ApiError&) {
        // The change is done; the SOA shown stays as it was read.
    }
}

void TDnsZone::followBatch(const api::BatchPreview& preview, const QList<const TDnsRecord*>& records) {
    using Action = api::RecordBatch::Action;
    const auto keyOf = [](const QString& name, const QString& type) -> QString { return name.toLower() + u' ' + type; };
    QHash<QString, qint32> ttlAfter;
    for (const api::BatchChange& change : preview.changes) {
        ttlAfter.insert(keyOf(change.name, change.type), change.ttlAfter);
    }
    const QSet<const TDnsRecord*> chosen(records.cbegin(), records.cend());
    const Action action = preview.batch.action;
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        const auto changed = ttlAfter.constFind(keyOf(record.RecordName, record.RecordType));
        // A record with edits of its own keeps them; its next save finds what changed on the server.
        if (changed == ttlAfter.cend() || record.RecordState == TRecordState::Modified ||
            record.RecordState == TRecordState::Deleted) {
            continue;
        }
        const bool inBatch = chosen.contains(&record);
        if (inBatch && action == Action::Remove) {
            record.RecordState = TRecordState::Deleted;
            m_droppedBySave.append(&record);
            continue;
        }
        if (action == Action::SetTtl) {
            record.Ttl = changed.value();  // the server keeps one TTL per RRset
        } else if (inBatch) {
            record.Disabled = action == Action::Disable;
        } else {
            continue;
        }
        record.TakeAsServerState();
        m_writtenBySave.append(&record);
    }
    if (!m_droppedBySave.isEmpty()) {
        Records.removeIf([](const TDnsRecord& record) { return record.RecordState == TRecordState::Deleted; });
        for (qint32 i = 0; i < Records.count(); ++i) {
            Records.at(i)->ServerIndex = i;
        }
    }
}

void TDnsZone::updateOnServer(const std::shared_ptr<api::_Zone>& zone) {
    m_writeAttempts = 0;
    connection().UpdateZone(zone, api::UpdateAllChanges);
    m_writeAttempts = zone->get_WriteAttempts();
}

bool TDnsZone::AddRecord(const QString& host, const QString& recordType, const TDataValues& values) {
    if (Secondary) {
        return false;
    }
    m_addedRecord = nullptr;
    const QString fullName = RecordOwnerName::join(host, ZoneName);
    // The RRset as the zone was last loaded, the records the user saw: the one not among them after the reload is the
    // one added. Taken from the loaded records rather than read again: a listing of the whole zone would double the
    // cost of an add to a large zone.
    QList<QStringList> before = dataOfRRset(fullName, recordType);
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    zone->get_Records()->Add(fullName, recordType, firstSix(values));
    updateOnServer(zone);
    GetRecords();
    if (m_writeAttempts == 0) {
        return true;  // the server held the record already (its records of a name and type are a set): nothing sent
    }
    const TDnsRecord* firstOfRRset = nullptr;
    for (const auto& entry : Records) {
        const TDnsRecord& record = *entry.object;
        if (!sameOwnerAndType(record.RecordName, record.RecordType, fullName, recordType)) {
            continue;
        }
        firstOfRRset = firstOfRRset ? firstOfRRset : &record;
        if (!before.removeOne(dataTexts(record))) {
            m_addedRecord = &record;
            break;
        }
    }
    // Others changed the RRset since it was loaded here: the record sent is among it all the same.
    m_addedRecord = m_addedRecord ? m_addedRecord : firstOfRRset;
    return true;
}

QList<QStringList> TDnsZone::dataOfRRset(const QString& fullName, const QString& recordType) const {
    QList<QStringList> found;
    for (const auto& entry : Records) {
        if (sameOwnerAndType(entry.object->RecordName, entry.object->RecordType, fullName, recordType)) {
            found.append(dataTexts(*entry.object));
        }
    }
    return found;
}

TDnsZone::Settings TDnsZone::currentSettings() const {
    return Settings{DefaultTtl, MinimumTtl, Comments, NameServer, Hostmaster};
}

void TDnsZone::putChangedSettings(api::_Zone& zone) const {
    // Settings never read (the zone was not opened) are written as they stand.
    const Settings before = m_settingsOnServer.value_or(
        Settings{~DefaultTtl, ~MinimumTtl, Comments + u'x', NameServer + u'x', Hostmaster + u'x'});
    if (NameServer != before.nameServer) {
        zone.put_NameServer(NameServer);
    }
    if (Hostmaster != before.hostmaster) {
        zone.put_Hostmaster(Hostmaster);
    }
    if (Comments != before.comments) {
        zone.put_Comments(Comments);
    }
    if (DefaultTtl != before.defaultTtl) {
        zone.put_DefaultTtl(DefaultTtl);
    }
    if (MinimumTtl != before.minimumTtl) {
        zone.put_MinimumTtl(MinimumTtl);
    }
}

bool TDnsZone::Save() {
    ZoneState = TZoneState::Modified;
    if (Secondary) {
        return false;
    }
    m_written.clear();
    m_changedOnServer = nullptr;
    m_writtenBySave.clear();
    m_droppedBySave.clear();
    const std::shared_ptr<api::_Zone> zone = connection().GetZone(ZoneName);
    try {
        putChangedSettings(*zone);
        for (const auto& entry : Records) {
            TDnsRecord& record = *entry.object;
            if (record.RecordState == TRecordState::Modified || record.RecordState == TRecordState::Deleted) {
                ApplyRecordChange(zone, record);
            }
        }
        updateOnServer(zone);
    } catch (const api::ApiError& error) {
        settleFailedSave(error.outcome());
        throw;
    }
    // Only a committed save settles the records: after a failure the next save sends the same changes again.
    ZoneState = TZoneState::Saved;
    settleRecords();
    m_settingsOnServer = currentSettings();
    followServerSoa(*zone);
    return true;
}

void TDnsZone::followServerSoa(api::_Zone& zone) {
    const auto soa = std::find_if(Records.begin(), Records.end(), [this](const auto& entry) {
        return entry.object->RecordType == u"SOA" &&
               entry.object->RecordName.compare(ZoneName, Qt::CaseInsensitive) == 0;
    });
    if (soa == Records.end()) {
        return;
    }
    TDnsRecord& record = *soa->object;
    try {
        const std::shared_ptr<api::_Record> onServer =
            zone.get_Records()->Find(record.RecordName, record.RecordType, allSeven(record.ServerValues()));
        const RecordValues values = onServer ? valuesOf(*onServer) : record.Values;
        if (values == record.Values) {
            return;
        }
        record.Values = values;
        record.TakeAsServerState();
        if (!m_writtenBySave.contains(&record)) {
            m_writtenBySave.append(&record);
        }
    } catch (const api::ApiError&) {
        // The save is done; the SOA shown stays as it was read.
    }
}

void TDnsZone::settleRecords() {
    shareWrittenRRsetSettings();
    for (const auto& [record, written] : m_written) {
        // As the server holds it now: the same values in the server's own text form.
        record->Values = valuesOf(*written);
    }
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        if (record.RecordState == TRecordState::Modified) {
            record.RecordState = TRecordState::Saved;
            record.TakeAsServerState();
            m_writtenBySave.append(&record);
        } else if (isKeptSoa(record)) {
            // The server still holds it at its position; dropping it would shift every later position.
            record.RecordState = TRecordState::Loaded;
        } else if (record.RecordState == TRecordState::Deleted) {
            m_droppedBySave.append(&record);
        }
    }
    m_written.clear();
    Records.removeIf([](const TDnsRecord& record) { return record.RecordState == TRecordState::Deleted; });
    for (qint32 i = 0; i < Records.count(); ++i) {
        Records.at(i)->ServerIndex = i;
    }
}

void TDnsZone::settleFailedSave(api::ApiError::Outcome outcome) {
    m_written.clear();
    TDnsRecord* changedOnServer = std::exchange(m_changedOnServer, nullptr);
    const bool dropped = outcome == api::ApiError::Outcome::Refused || outcome == api::ApiError::Outcome::Conflict;
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        if (record.RecordState != TRecordState::Modified && record.RecordState != TRecordState::Deleted) {
            continue;
        }
        const bool drop = changedOnServer ? &record == changedOnServer : dropped && !record.ChangeMayBeOnServer;
        if (drop) {
            record.DiscardEdits();
            record.RecordState = TRecordState::Loaded;
            record.ChangeMayBeOnServer = false;
        } else if (outcome == api::ApiError::Outcome::Unconfirmed) {
            record.ChangeMayBeOnServer = true;
        }
    }
    if (dropped && !changedOnServer && m_settingsOnServer) {
        DefaultTtl = m_settingsOnServer->defaultTtl;
        MinimumTtl = m_settingsOnServer->minimumTtl;
        Comments = m_settingsOnServer->comments;
        NameServer = m_settingsOnServer->nameServer;
        Hostmaster = m_settingsOnServer->hostmaster;
    }
}

void TDnsZone::shareWrittenRRsetSettings() {
    // Written in list order, so on the server the last record of a name and type sets them, here as well. Only
    // what a save wrote is shared: a TTL or comment left alone is the server's already.
    QHash<std::pair<QString, QString>, qint32> ttls;
    QHash<std::pair<QString, QString>, QString> comments;
    for (const auto& [record, written] : m_written) {
        if (record->TtlChanged()) {
            ttls.insert({record->RecordName, record->RecordType}, record->Ttl);
        }
        if (record->CommentsChanged()) {
            comments.insert({record->RecordName, record->RecordType}, record->Comments);
        }
    }
    if (ttls.isEmpty() && comments.isEmpty()) {
        return;
    }
    for (const auto& entry : Records) {
        TDnsRecord& record = *entry.object;
        const std::pair<QString, QString> key{record.RecordName, record.RecordType};
        if (const auto ttl = ttls.constFind(key); ttl != ttls.cend()) {
            record.Ttl = *ttl;
        }
        if (const auto comment = comments.constFind(key); comment != comments.cend()) {
            record.Comments = *comment;
        }
    }
}

bool TDnsZone::SaveDroppedRecords(const TDnsRecord* apart) const {
    return std::any_of(m_droppedBySave.cbegin(), m_droppedBySave.cend(),
                       [apart](const TDnsRecord* dropped) { return dropped != apart; });
}

bool TDnsZone::isKeptSoa(const TDnsRecord& record) {
    return record.RecordType == u"SOA" && record.RecordState == TRecordState::Deleted;
}

void TDnsZone::ApplyRecordChange(const std::shared_ptr<api::_Zone>& zone, TDnsRecord& record) {
    if (isKeptSoa(record)) {
        return;
    }
    const std::shared_ptr<api::_RecordList> records = zone->get_Records();
    // Found on the server as it is now, by the data it held when the user saw it.
    std::shared_ptr<api::_Record> onServer =
        records->Find(record.RecordName, record.RecordType, allSeven(record.ServerValues()));
    if (record.RecordState == TRecordState::Deleted) {
        if (onServer) {
            records->Remove(record.RecordName, record.RecordType, firstSix(record.ServerValues()));
        } else if (!record.ChangeMayBeOnServer) {
            throwChangedOnServer(record);
        }
        return;  // else removed by an earlier attempt whose answer was lost
    }
    if (record.RecordState != TRecordState::Modified) {
        return;
    }
    if (!onServer && record.ValuesChanged()) {
        // Changed to just these values already: by an earlier attempt whose answer was lost, or by someone else.
        onServer = records->Find(record.RecordName, record.RecordType, allSeven(record.Values));
    }
    if (!onServer) {
        throwChangedOnServer(record);
    }
    // Name and type are never written; of the rest only what the user changed.
    if (record.CommentsChanged()) {
        onServer->put_Comments(record.Comments);
    }
    if (record.TtlChanged()) {
        onServer->put_Ttl(record.Ttl);
    }
    if (record.ValuesChanged()) {
        onServer->get_Data()->SetValues(allSeven(record.Values));
    }
    if (record.DisabledChanged()) {
        onServer->put_Disabled(record.Disabled ? 1 : 0);
    }
    m_written.emplace_back(&record, onServer);
}

void TDnsZone::throwChangedOnServer(TDnsRecord& record) {
    m_changedOnServer = &record;
    throw api::ApiError(
        u"The record %1 (%2) has been changed or removed on the server since the zone was read. Open the zone "
        "again, then make the change anew."_s.arg(record.RecordName, record.RecordType),
        api::ApiError::Outcome::Conflict);
}

RecordValues TDnsZone::valuesOf(api::_Record& record) {
    const std::shared_ptr<api::_RecordData> data = record.get_Data();
    RecordValues values;
    const qint32 count = std::min(data->get_Count(), qint32(RecordValues::Count));
    for (qint32 j = 0; j < count; ++j) {
        values.set(j, platform::trimControlCharacters(data->get_Value(j)));  // as a loaded record holds them
    }
    return values;
}

void TDnsZone::ClearRecords() {
    m_writtenBySave.clear();
    m_addedRecord = nullptr;
    // Freed aside: a large zone's records take long to free, and a reload of the zone must not wait for that.
    if (!Records.isEmpty()) {
        platform::DisposalThread::dispose(std::move(Records));
        Records.clear();
    }
}

/*
 * Lists, adds, finds and marks records as removed in one zone object's snapshot; the server's zone
 * is not touched here. The objects handed out share that snapshot and know their record by
 * position. Positions must therefore hold still, which is why Add appends and Remove just notes an
 * index. The methods hold the state's lock while they work, and the objects they create take none
 * in their constructors.
 */
#include "FakeRecordListObject.h"

#include "FakeCallText.h"
#include "FakeRecordDataObject.h"
#include "FakeRecordObject.h"
#include "FakeServerRules.h"
#include "api/ApiError.h"

// The target text reads m_snapshot because the parameter has been moved from by then; this needs
// m_snapshot declared before m_target.
FakeRecordListObject::FakeRecordListObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot)
    : m_state(std::move(state)),
      m_snapshot(std::move(snapshot)),
      m_target(u"Records(" + m_snapshot->content.name + u')') {}

std::unique_lock<std::mutex> FakeRecordListObject::enter(const QString& operation, const QString& text, bool isWrite) {
    return m_state->enter(QStringLiteral("RecordList"), m_target, operation, text, isWrite);
}

std::shared_ptr<api::_Record> FakeRecordListObject::get_Item(qint32 index) {
    auto lock = enter(QStringLiteral("get_Item"), fakeCallText(QStringLiteral("get_Item"), {QString::number(index)}));
    // Called for its range check alone, so that a bad index fails here and not at the first use of
    // the record. A removed record can still be fetched.
    FakeRecordObject::recordAt(*m_snapshot, index);
    return std::make_shared<FakeRecordObject>(m_state, m_snapshot, index);
}

std::shared_ptr<api::_Record> FakeRecordListObject::Add(const QString& name, const QString& type,
                                                        const api::FirstSixValues& values) {
    auto lock =
        enter(QStringLiteral("Add"), fakeCallText(QStringLiteral("Add"), fakeArguments(name, type, values)), true);
    FakeZoneContent& zone = m_snapshot->content;
    // The zone's default TTL and an empty comment hold just for the first record of an RRset. With
    // a default of 3600 and a live record of the same name and type at 300, the new one gets 300.
    FakeRecordContent record{FakeServerRules::recordName(name), type.trimmed().toUpper(), zone.defaultTtl, QString(),
                             FakeRecordDataObject::storedValues(values)};
    // A record joins its RRset and takes its TTL and comment.
    for (size_t i = 0; i < zone.records.size(); ++i) {
        const FakeRecordContent& member = zone.records[i];
        if (!m_snapshot->isRemoved(i) && member.name.compare(record.name, Qt::CaseInsensitive) == 0 &&
            member.type == record.type) {
            record.ttl = member.ttl;
            record.comment = member.comment;
            break;
        }
    }
    zone.records.push_back(std::move(record));
    // The new last slot is empty, which tells the save that this record was added and has no
    // earlier state to compare with.
    m_snapshot->asRead.resize(zone.records.size());
    return std::make_shared<FakeRecordObject>(m_state, m_snapshot, static_cast<qint32>(zone.records.size() - 1));
}

qint32 FakeRecordListObject::get_Count() {
    auto lock = enter(QStringLiteral("get_Count"), fakeCallText(QStringLiteral("get_Count")));
    // Removed records are counted until the save: after removing one of three, the count is still
    // 3 and the last index still 2.
    return static_cast<qint32>(m_snapshot->content.records.size());
}

template <typename Values>
bool FakeRecordListObject::sameRecord(const FakeRecordContent& record, const QString& name, const QString& type,
                                      const Values& values) {
    if (record.name.compare(FakeServerRules::recordName(name), Qt::CaseInsensitive) != 0 ||
        record.type.compare(type.trimmed(), Qt::CaseInsensitive) != 0) {
        return false;
    }
    for (qsizetype i = 0; i < qsizetype(values.size()); ++i) {
        if (record.values.value(i) != values[static_cast<size_t>(i)]) {
            return false;
        }
    }
    return true;
}

void FakeRecordListObject::Remove(const QString& name, const QString& type, const api::FirstSixValues& values) {
    auto lock = enter(QStringLiteral("Remove"),
                      fakeCallText(QStringLiteral("Remove"), fakeArguments(name, type, values)), true);
    const std::vector<FakeRecordContent>& records = m_snapshot->content.records;
    for (size_t i = 0; i < records.size(); ++i) {
        // Name and type are enough to refuse the apex SOA; the data texts are not looked at, so
        // outdated ones do not turn the refusal into a silent success.
        if (FakeServerRules::isApexSoa(records[i], m_snapshot->content.name) &&
            records[i].name.compare(FakeServerRules::recordName(name), Qt::CaseInsensitive) == 0 &&
            type.trimmed().compare(u"SOA", Qt::CaseInsensitive) == 0) {
            throw api::ApiError(u"The SOA record of the zone " + m_snapshot->content.name + u" cannot be removed.");
        }
        // Skipping removed records lets a second identical call reach the next duplicate instead
        // of marking the same index twice.
        if (!m_snapshot->isRemoved(i) && sameRecord(records[i], name, type, values)) {
            m_snapshot->removedIndexes.push_back(i);
            return;
        }
    }
    // Nothing to remove: what the client wants holds already.
}

std::shared_ptr<api::_Record> FakeRecordListObject::Find(const QString& name, const QString& type,
                                                         const api::AllSevenValues& values) {
    auto lock = enter(QStringLiteral("Find"), fakeCallText(QStringLiteral("Find"), fakeArguments(name, type, values)));
    const std::vector<FakeRecordContent>& records = m_snapshot->content.records;
    for (size_t i = 0; i < records.size(); ++i) {
        if (!m_snapshot->isRemoved(i) && sameRecord(records[i], name, type, values)) {
            return std::make_shared<FakeRecordObject>(m_state, m_snapshot, static_cast<qint32>(i));
        }
    }
    return nullptr;
}

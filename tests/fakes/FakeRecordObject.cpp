/*
 * Reads and changes one record of a zone object's snapshot, addressed by its position. TTL and
 * comment changes spread to the record's RRset, while the disabled flag stays with the single
 * record. The data object it hands out works on the same snapshot, so changes through either are
 * seen by both.
 */
#include "FakeRecordObject.h"

#include "FakeCallText.h"
#include "FakeRecordDataObject.h"
#include "FakeServerRules.h"
#include "api/ApiError.h"

FakeRecordObject::FakeRecordObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot,
                                   qint32 index)
    : m_state(std::move(state)),
      m_snapshot(std::move(snapshot)),
      m_index(index),
      m_target(u"Record(" + targetName(*m_snapshot, index) + u')') {}

// The caller must hold the state's lock, and the reference lasts until records are added to or
// dropped from the vector. Removed records are still returned, since they keep their place until
// the save.
FakeRecordContent& FakeRecordObject::recordAt(FakeZoneSnapshot& snapshot, qint32 index) {
    if (index < 0 || index >= static_cast<qint32>(snapshot.content.records.size())) {
        throw api::ApiError(u"Record index out of range: " + QString::number(index));
    }
    return snapshot.content.records[static_cast<size_t>(index)];
}

// Does not check the index, so constructors can build their log name from it without throwing;
// index 2 gives "example.com#2".
QString FakeRecordObject::targetName(const FakeZoneSnapshot& snapshot, qint32 index) {
    return snapshot.content.name + u'#' + QString::number(index);
}

// Callers must keep the returned lock in a named variable; a discarded one would release the mutex
// before the snapshot is read. The mutex is not recursive, so code under it must not call another
// of these recorded methods.
std::unique_lock<std::mutex> FakeRecordObject::enter(const QString& operation, const QString& text, bool isWrite) {
    return m_state->enter(QStringLiteral("Record"), m_target, operation, text, isWrite);
}

std::shared_ptr<api::_RecordData> FakeRecordObject::get_Data() {
    auto lock = enter(QStringLiteral("get_Data"), fakeCallText(QStringLiteral("get_Data")));
    recordAt(*m_snapshot, m_index);
    return std::make_shared<FakeRecordDataObject>(m_state, m_snapshot, m_index);
}

QString FakeRecordObject::get_Comments() {
    auto lock = enter(QStringLiteral("get_Comments"), fakeCallText(QStringLiteral("get_Comments")));
    return recordAt(*m_snapshot, m_index).comment;
}

void FakeRecordObject::put_Comments(const QString& comments) {
    auto lock = enter(QStringLiteral("put_Comments"), fakeCallText(QStringLiteral("put_Comments"), {comments}), true);
    recordAt(*m_snapshot, m_index);
    // The lambda runs before this call returns, so capturing the argument by reference is enough.
    forEachOfRRset([&comments](FakeRecordContent& record) { record.comment = comments; });
}

QString FakeRecordObject::get_Name() {
    auto lock = enter(QStringLiteral("get_Name"), fakeCallText(QStringLiteral("get_Name")));
    return recordAt(*m_snapshot, m_index).name;
}

qint32 FakeRecordObject::get_Ttl() {
    auto lock = enter(QStringLiteral("get_Ttl"), fakeCallText(QStringLiteral("get_Ttl")));
    return recordAt(*m_snapshot, m_index).ttl;
}

void FakeRecordObject::put_Ttl(qint32 ttl) {
    auto lock = enter(QStringLiteral("put_Ttl"), fakeCallText(QStringLiteral("put_Ttl"), {QString::number(ttl)}), true);
    recordAt(*m_snapshot, m_index);
    forEachOfRRset([ttl](FakeRecordContent& record) { record.ttl = ttl; });
}

QString FakeRecordObject::get_Type() {
    auto lock = enter(QStringLiteral("get_Type"), fakeCallText(QStringLiteral("get_Type")));
    return recordAt(*m_snapshot, m_index).type;
}

api::ComBool FakeRecordObject::get_Disabled() {
    auto lock = enter(QStringLiteral("get_Disabled"), fakeCallText(QStringLiteral("get_Disabled")));
    return recordAt(*m_snapshot, m_index).disabled ? 1 : 0;
}

void FakeRecordObject::put_Disabled(api::ComBool disabled) {
    auto lock = enter(QStringLiteral("put_Disabled"),
                      fakeCallText(QStringLiteral("put_Disabled"), {QString::number(disabled)}), true);
    FakeRecordContent& record = recordAt(*m_snapshot, m_index);
    // Any nonzero value means disabled. An unchanged flag returns before the SOA check, so writing
    // 0 to an enabled SOA succeeds, although the call is already logged as a write.
    if (record.disabled == (disabled != 0)) {
        return;
    }
    if (FakeServerRules::isApexSoa(record, m_snapshot->content.name)) {
        throw api::ApiError(u"The SOA record of the zone " + m_snapshot->content.name +
                            u" cannot be taken out of service.");
    }
    // Unlike TTL and comment, this leaves the other records of the RRset as they are.
    record.disabled = disabled != 0;
}

// TTL and comment belong to the RRset: a change reaches every record of it in the snapshot.
void FakeRecordObject::forEachOfRRset(const std::function<void(FakeRecordContent&)>& change) {
    // Expects the lock to be held. The copy keeps name and type fixed for the comparison whatever
    // the callback does to the record itself.
    const FakeRecordContent own = recordAt(*m_snapshot, m_index);
    std::vector<FakeRecordContent>& records = m_snapshot->content.records;
    for (size_t i = 0; i < records.size(); ++i) {
        // The record itself is changed even when it is marked removed, but other removed members
        // are passed over. With live records 1 and 2 and a removed 3 in one RRset, a TTL put
        // through record 1 reaches 1 and 2.
        if (static_cast<qint32>(i) == m_index ||
            (!m_snapshot->isRemoved(i) && records[i].name.compare(own.name, Qt::CaseInsensitive) == 0 &&
             records[i].type == own.type)) {
            change(records[i]);
        }
    }
}

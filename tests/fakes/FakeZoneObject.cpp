/*
 * Plays one zone object of the component on top of a snapshot. Getters and puts work on that
 * snapshot alone, while PreviewBatch and ApplyBatch look the zone up in the shared FakeState and
 * work on the stored content. Public calls begin with enterGet or enterPut, which pass the call to
 * the state and return its lock, held until the call ends. The snapshot is shared with the record
 * lists made here, so edits through them and through the puts meet in one place.
 */
#include "FakeZoneObject.h"

#include "FakeBatchRules.h"
#include "FakeCallText.h"
#include "FakeChangeRules.h"
#include "FakeDnssecRules.h"
#include "FakeRecordListObject.h"
#include "FakeServerRules.h"

// The target is built from m_snapshot, not from the parameter, which has been moved from by then.
// This relies on m_snapshot being declared before m_target.
FakeZoneObject::FakeZoneObject(std::shared_ptr<FakeState> state, std::shared_ptr<FakeZoneSnapshot> snapshot)
    : m_state(std::move(state)),
      m_snapshot(std::move(snapshot)),
      m_target(u"Zone(" + m_snapshot->content.name + u')') {}

// The caller must keep the returned lock in a named variable; a discarded result would release the
// mutex before the snapshot is read.
std::unique_lock<std::mutex> FakeZoneObject::enterGet(const QString& operation) {
    return m_state->enter(QStringLiteral("Zone"), m_target, operation, fakeCallText(operation), false);
}

// The same as enterGet, but passes true to mark the call as a write and puts the new value into
// the call text.
std::unique_lock<std::mutex> FakeZoneObject::enterPut(const QString& operation, const QString& argument) {
    return m_state->enter(QStringLiteral("Zone"), m_target, operation, fakeCallText(operation, {argument}), true);
}

std::shared_ptr<api::_RecordList> FakeZoneObject::get_Records() {
    auto lock = enterGet(QStringLiteral("get_Records"));
    // The list gets the same snapshot, not a copy, so records added or changed through it belong
    // to this zone object.
    return std::make_shared<FakeRecordListObject>(m_state, m_snapshot);
}

QString FakeZoneObject::get_Name() {
    auto lock = enterGet(QStringLiteral("get_Name"));
    return m_snapshot->content.name;
}

QString FakeZoneObject::get_NameServer() {
    auto lock = enterGet(QStringLiteral("get_NameServer"));
    return m_snapshot->content.nameServer;
}

void FakeZoneObject::put_NameServer(const QString& nameServer) {
    auto lock = enterPut(QStringLiteral("put_NameServer"), nameServer);
    m_snapshot->content.nameServer = nameServer;
    // Field 0 of an SOA record is the primary name server, so the record is kept in step with the
    // property.
    setSoaField(0, nameServer);
}

QString FakeZoneObject::get_Hostmaster() {
    auto lock = enterGet(QStringLiteral("get_Hostmaster"));
    return m_snapshot->content.hostmaster;
}

void FakeZoneObject::put_Hostmaster(const QString& hostmaster) {
    auto lock = enterPut(QStringLiteral("put_Hostmaster"), hostmaster);
    m_snapshot->content.hostmaster = hostmaster;
    // Field 1 of an SOA record is the responsible mailbox.
    setSoaField(1, hostmaster);
}

QString FakeZoneObject::get_Comments() {
    auto lock = enterGet(QStringLiteral("get_Comments"));
    return m_snapshot->content.comments;
}

void FakeZoneObject::put_Comments(const QString& comments) {
    auto lock = enterPut(QStringLiteral("put_Comments"), comments);
    m_snapshot->content.comments = comments;
}

qint32 FakeZoneObject::get_MinimumTtl() {
    auto lock = enterGet(QStringLiteral("get_MinimumTtl"));
    return m_snapshot->content.minimumTtl;
}

void FakeZoneObject::put_MinimumTtl(qint32 ttl) {
    auto lock = enterPut(QStringLiteral("put_MinimumTtl"), QString::number(ttl));
    m_snapshot->content.minimumTtl = ttl;
    // Field 6, the last of the seven SOA values, is the minimum TTL.
    setSoaField(6, QString::number(ttl));
}

qint32 FakeZoneObject::get_DefaultTtl() {
    auto lock = enterGet(QStringLiteral("get_DefaultTtl"));
    return m_snapshot->content.defaultTtl;
}

void FakeZoneObject::put_DefaultTtl(qint32 ttl) {
    auto lock = enterPut(QStringLiteral("put_DefaultTtl"), QString::number(ttl));
    // The default TTL has no field in the SOA record, so only the property changes.
    m_snapshot->content.defaultTtl = ttl;
}

QString FakeZoneObject::get_PrimaryIp() {
    auto lock = enterGet(QStringLiteral("get_PrimaryIp"));
    return m_snapshot->content.primaryIp;
}

// As the zone was when the zone object was made, like the component's read of the zone.
api::ComBool FakeZoneObject::get_Dnssec() {
    auto lock = enterGet(QStringLiteral("get_Dnssec"));
    return FakeDnssecRules::isSigned(m_snapshot->content) ? api::ComBool(-1) : api::ComBool(0);
}

QString FakeZoneObject::get_Nsec3Param() {
    auto lock = enterGet(QStringLiteral("get_Nsec3Param"));
    return m_snapshot->content.nsec3param;
}

// One line per record, in the fake's order: enough for the client's side of an export.
api::MasterFile FakeZoneObject::ExportMasterFile() {
    auto lock = enterGet(QStringLiteral("ExportMasterFile"));
    api::MasterFile file;
    for (const FakeRecordContent& record : m_snapshot->content.records) {
        file.text += (record.name + u' ' + QString::number(record.ttl) + QStringLiteral(" IN ") + record.type + u' ' +
                      record.values.join(u' ') + u'\n')
                         .toUtf8();
        ++file.records;
    }
    return file;
}

// The fake reads no master files: a preview finds nothing to change, and applying it changes nothing (but tells of
// the attempts set for a busy server).
api::ImportPreview FakeZoneObject::PreviewImport(const QByteArray& fileText) {
    auto lock = enterGet(QStringLiteral("PreviewImport"));
    api::ImportPreview preview;
    preview.zone = m_snapshot->content.name;
    preview.fileText = fileText;
    return preview;
}

void FakeZoneObject::ApplyImport(const api::ImportPreview& /*preview*/, api::ComBool removeMissing) {
    auto lock = enterPut(QStringLiteral("ApplyImport"), QString::number(removeMissing));
    m_snapshot->writeAttempts = m_state->writeAttempts;
}

// Like the component, both work on the zone as the server holds it now, not on this zone object's snapshot.
api::BatchPreview FakeZoneObject::PreviewBatch(const api::RecordBatch& batch) {
    auto lock = enterGet(QStringLiteral("PreviewBatch"));
    // The lock taken above is still held here, as storedZone requires.
    return FakeBatchRules::preview(storedZone(), batch);
}

void FakeZoneObject::ApplyBatch(const api::BatchPreview& preview) {
    auto lock = enterPut(QStringLiteral("ApplyBatch"), QString::number(preview.changes.size()));
    // Cleared first, so that a throw from storedZone or apply does not leave the count of an
    // earlier write behind.
    m_snapshot->writeAttempts = 0;
    FakeZoneContent& stored = storedZone();
    // A full copy, because apply changes the stored zone in place and changeOf needs both states
    // to compare.
    const FakeZoneContent before = stored;
    FakeBatchRules::apply(stored, preview);
    if (const auto change = FakeChangeRules::changeOf(&before, &stored)) {
        m_state->applied.push_back(*change);
    }
    // An empty preview reports 0 attempts; otherwise the number set in the state is reported.
    m_snapshot->writeAttempts = preview.changes.empty() ? 0 : m_state->writeAttempts;
}

FakeZoneContent& FakeZoneObject::storedZone() {
    // Looked up afresh on each call, so a zone deleted since this object was made ends in the
    // error below. The reference returned must not be used after the lock is released.
    FakeZoneContent* stored = m_state->findZone(m_snapshot->content.name);
    if (!stored) {
        throw api::ApiError(u"The zone " + m_snapshot->content.name + u" does not exist on the server.");
    }
    return *stored;
}

qint32 FakeZoneObject::get_WriteAttempts() {
    auto lock = enterGet(QStringLiteral("get_WriteAttempts"));
    return m_snapshot->writeAttempts;
}

// Name server, hostmaster and minimum TTL are fields of the zone's SOA record, as on the server.
void FakeZoneObject::setSoaField(qsizetype field, const QString& value) {
    for (FakeRecordContent& record : m_snapshot->content.records) {
        // An SOA with too few values is left alone: field 6 is written only when there are at
        // least seven.
        if (FakeServerRules::isApexSoa(record, m_snapshot->content.name) && field < record.values.size()) {
            record.values[field] = value;
        }
    }
}

/*
 * Gives the client one zone. The plain getters and setters go straight to a shared snapshot, while
 * export, previews and applies are handed to worker objects that live for a single call. Both
 * apply methods follow one path: get the server, run the worker, then take over its count of write
 * attempts and add what it applied to the shared change log, on success and on an ApiError alike.
 */
#include "component/PowerDnsZone.h"

#include "api/ApiError.h"
#include "component/PowerDnsRecordList.h"
#include "component/zone/ZoneBatch.h"
#include "component/zonefile/MasterFileWriter.h"
#include "component/zonefile/ZoneImport.h"

using namespace Qt::StringLiterals;

namespace component {

PowerDnsZone::PowerDnsZone(std::shared_ptr<ZoneSnapshot> zone, std::shared_ptr<AppliedChangeLog> changes,
                           std::shared_ptr<PowerDnsApi> server)
    : m_zone(std::move(zone)), m_changes(std::move(changes)), m_server(std::move(server)) {}

std::shared_ptr<api::_RecordList> PowerDnsZone::get_Records() {
    if (!m_records) {
        // The list gets the same snapshot, so record and zone settings work on one object. Later
        // calls return this same list.
        m_records = std::make_shared<PowerDnsRecordList>(m_zone);
    }
    return m_records;
}

QString PowerDnsZone::get_Name() {
    return m_zone->name();
}

QString PowerDnsZone::get_NameServer() {
    return m_zone->nameServer();
}

void PowerDnsZone::put_NameServer(const QString& nameServer) {
    m_zone->setNameServer(nameServer);
}

QString PowerDnsZone::get_Hostmaster() {
    return m_zone->hostmaster();
}

void PowerDnsZone::put_Hostmaster(const QString& hostmaster) {
    m_zone->setHostmaster(hostmaster);
}

QString PowerDnsZone::get_Comments() {
    return m_zone->comment();
}

void PowerDnsZone::put_Comments(const QString& comments) {
    m_zone->setComment(comments);
}

qint32 PowerDnsZone::get_MinimumTtl() {
    return m_zone->minimumTtl();
}

void PowerDnsZone::put_MinimumTtl(qint32 ttl) {
    // An equal value stops here, so writing back the TTL just read does not reach the snapshot's
    // setter.
    if (ttl != m_zone->minimumTtl()) {
        m_zone->setMinimumTtl(ttl);
    }
}

qint32 PowerDnsZone::get_DefaultTtl() {
    return m_zone->defaultTtl();
}

void PowerDnsZone::put_DefaultTtl(qint32 ttl) {
    m_zone->setDefaultTtl(ttl);
}

QString PowerDnsZone::get_PrimaryIp() {
    return m_zone->primaryIp();
}

api::ComBool PowerDnsZone::get_Dnssec() {
    return m_zone->dnssec() ? 1 : 0;
}

QString PowerDnsZone::get_Nsec3Param() {
    return m_zone->nsec3param();
}

api::MasterFile PowerDnsZone::ExportMasterFile() {
    // Must come before the write, which works from the snapshot as it stands at that moment.
    m_zone->readAll();
    MasterFileWriter::Written written = MasterFileWriter::write(*m_zone);
    return api::MasterFile{std::move(written.text), written.records, written.disabled};
}

api::BatchPreview PowerDnsZone::PreviewBatch(const api::RecordBatch& batch) {
    return ZoneBatch(server(), m_zone->name()).preview(batch);
}

void PowerDnsZone::ApplyBatch(const api::BatchPreview& preview) {
    // Reset before server() can throw, so an apply that never starts reports 0 and not the count
    // of an earlier one.
    m_writeAttempts = 0;
    ZoneBatch batch(server(), m_zone->name());
    try {
        batch.apply(preview);
    } catch (const api::ApiError&) {
        // A failed batch may have applied part of its changes, so the count and the log entry are
        // taken before the same error goes on to the caller.
        m_writeAttempts = batch.writeAttempts();
        m_changes->add(batch.applied());
        throw;
    }
    m_writeAttempts = batch.writeAttempts();
    m_changes->add(batch.applied());
}

api::ImportPreview PowerDnsZone::PreviewImport(const QByteArray& fileText) {
    return ZoneImport(server(), m_zone->name()).preview(fileText);
}

void PowerDnsZone::ApplyImport(const api::ImportPreview& preview, api::ComBool removeMissing) {
    // Case is ignored, so a preview of Example.org fits example.org. A refused preview leaves the
    // earlier attempt count as it was, because the reset comes after this test.
    if (preview.zone.compare(m_zone->name(), Qt::CaseInsensitive) != 0) {
        throw api::ApiError(u"This preview is of the zone %1, not of %2."_s.arg(preview.zone, m_zone->name()));
    }
    m_writeAttempts = 0;
    ZoneImport fileImport(server(), m_zone->name());
    try {
        fileImport.apply(preview, removeMissing != 0);
    } catch (const api::ApiError&) {
        m_writeAttempts = fileImport.writeAttempts();
        m_changes->add(fileImport.applied());
        throw;
    }
    m_writeAttempts = fileImport.writeAttempts();
    m_changes->add(fileImport.applied());
}

qint32 PowerDnsZone::get_WriteAttempts() {
    return m_writeAttempts;
}

PowerDnsApi& PowerDnsZone::server() const {
    // The constructor's default leaves m_server null for a zone that is not saved yet. Previews
    // and applies all come through here, so they fail with this message before any worker exists.
    if (!m_server) {
        throw api::ApiError(u"The zone %1 is not on the server yet: save it first."_s.arg(m_zone->name()));
    }
    return *m_server;
}

}  // namespace component

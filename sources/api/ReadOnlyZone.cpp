/*
 * Stands in front of a zone object, passing its getters, setters, export and previews to it and
 * throwing the connection's refusal from ApplyImport and ApplyBatch. Setters alter only the
 * wrapped snapshot, which needs UpdateZone to be saved, and ReadOnlyConnection refuses that call.
 */
#include "api/ReadOnlyZone.h"

#include "api/ReadOnlyConnection.h"

namespace api {

ReadOnlyZone::ReadOnlyZone(std::shared_ptr<_Zone> inner) : m_inner(std::move(inner)) {}

std::shared_ptr<_RecordList> ReadOnlyZone::get_Records() {
    return m_inner->get_Records();
}

QString ReadOnlyZone::get_Name() {
    return m_inner->get_Name();
}

QString ReadOnlyZone::get_NameServer() {
    return m_inner->get_NameServer();
}

// The new value is readable through get_NameServer afterwards, as both go to the same inner
// object.
void ReadOnlyZone::put_NameServer(const QString& nameServer) {
    m_inner->put_NameServer(nameServer);
}

QString ReadOnlyZone::get_Hostmaster() {
    return m_inner->get_Hostmaster();
}

void ReadOnlyZone::put_Hostmaster(const QString& hostmaster) {
    m_inner->put_Hostmaster(hostmaster);
}

QString ReadOnlyZone::get_Comments() {
    return m_inner->get_Comments();
}

void ReadOnlyZone::put_Comments(const QString& comments) {
    m_inner->put_Comments(comments);
}

qint32 ReadOnlyZone::get_MinimumTtl() {
    return m_inner->get_MinimumTtl();
}

void ReadOnlyZone::put_MinimumTtl(qint32 ttl) {
    m_inner->put_MinimumTtl(ttl);
}

qint32 ReadOnlyZone::get_DefaultTtl() {
    return m_inner->get_DefaultTtl();
}

void ReadOnlyZone::put_DefaultTtl(qint32 ttl) {
    m_inner->put_DefaultTtl(ttl);
}

QString ReadOnlyZone::get_PrimaryIp() {
    return m_inner->get_PrimaryIp();
}

ComBool ReadOnlyZone::get_Dnssec() {
    return m_inner->get_Dnssec();
}

QString ReadOnlyZone::get_Nsec3Param() {
    return m_inner->get_Nsec3Param();
}

MasterFile ReadOnlyZone::ExportMasterFile() {
    return m_inner->ExportMasterFile();
}

// Allowed because a preview sends nothing; the refusal comes only when the preview is handed to
// ApplyImport.
ImportPreview ReadOnlyZone::PreviewImport(const QByteArray& fileText) {
    return m_inner->PreviewImport(fileText);
}

void ReadOnlyZone::ApplyImport(const ImportPreview&, ComBool) {
    throw ReadOnlyConnection::refusal();
}

BatchPreview ReadOnlyZone::PreviewBatch(const RecordBatch& batch) {
    return m_inner->PreviewBatch(batch);
}

void ReadOnlyZone::ApplyBatch(const BatchPreview&) {
    throw ReadOnlyConnection::refusal();
}

// Answers without asking the inner zone: 0 is the interface's value for nothing sent, which fits
// since the save and ApplyImport both throw here.
qint32 ReadOnlyZone::get_WriteAttempts() {
    return 0;  // nothing is ever sent
}

}  // namespace api

/*
 * Wraps another connection and decides call by call what reaches it. Reads are forwarded with
 * their results unchanged, while calls that would create, delete or save something throw refusal()
 * without touching the wrapped connection. Zones and DNSSEC objects come back inside their own
 * read-only wrappers, which throw the same error.
 */
#include "api/ReadOnlyConnection.h"

#include "api/ReadOnlyZone.h"
#include "api/ReadOnlyZoneDnssec.h"

#include <QCoreApplication>

namespace api {

// The inner connection must not be null, since the forwarding calls dereference it without a
// check.
ReadOnlyConnection::ReadOnlyConnection(std::shared_ptr<_Connection> inner) : m_inner(std::move(inner)) {}

QString ReadOnlyConnection::refusalText() {
    return QCoreApplication::translate("ReadOnlyConnection", "The server is opened read-only: nothing is written.");
}

// Returns the error instead of throwing it, so that each caller writes its own throw and a method
// with a return value needs no dummy result.
ApiError ReadOnlyConnection::refusal() {
    // Sending it again would be refused the same way: nothing of it stays pending.
    return ApiError(refusalText(), ApiError::Outcome::Refused);
}

void ReadOnlyConnection::InitConnection(const QString& server, qint32 port, const QString& password) {
    m_inner->InitConnection(server, port, password);
}

// A new zone object is only a snapshot until it is saved, but it has no other use than being created.
std::shared_ptr<_Zone> ReadOnlyConnection::NewZone(const QString&, const QString&, const QString&) {
    throw refusal();
}

// The wrapper is needed because a zone has writes of its own, such as ApplyImport, that do not
// pass through this connection.
std::shared_ptr<_Zone> ReadOnlyConnection::GetZone(const QString& name) {
    return std::make_shared<ReadOnlyZone>(m_inner->GetZone(name));
}

void ReadOnlyConnection::NewZoneFromFile(const QString&, const QByteArray&) {
    throw refusal();
}

std::shared_ptr<_ZoneList> ReadOnlyConnection::GetZoneList(qint32 groupId) {
    return m_inner->GetZoneList(groupId);
}

void ReadOnlyConnection::DeleteZone(const QString&) {
    throw refusal();
}

void ReadOnlyConnection::UpdateZone(const std::shared_ptr<_Zone>&, qint32) {
    throw refusal();
}

SearchResult ReadOnlyConnection::Search(const SearchQuery& query) {
    return m_inner->Search(query);
}

SearchResult ReadOnlyConnection::FindAddress(const QString& address, qint32 maxResults, std::optional<qint32> groupId) {
    return m_inner->FindAddress(address, maxResults, groupId);
}

std::shared_ptr<_ZoneDnssec> ReadOnlyConnection::GetZoneDnssec(const QString& name) {
    return std::make_shared<ReadOnlyZoneDnssec>(m_inner->GetZoneDnssec(name));
}

// Taking empties the inner connection's list, so changes fetched here are not reported again to
// another holder of that connection.
std::vector<AppliedChange> ReadOnlyConnection::TakeAppliedChanges() {
    return m_inner->TakeAppliedChanges();
}

std::vector<RRsetState> ReadOnlyConnection::ReadRRsets(const QString& zone,
                                                       const std::vector<std::pair<QString, QString>>& nameAndType) {
    return m_inner->ReadRRsets(zone, nameAndType);
}

// Refusal is thrown, not returned as an unwritten RRsetWriteResult, because that result means
// conflicts the user could choose to overwrite.
RRsetWriteResult ReadOnlyConnection::WriteRRsets(const QString&, const std::vector<RRsetWrite>&,
                                                 const std::vector<SettingWrite>&, ZoneFate) {
    throw refusal();
}

}  // namespace api

/*
 * Forwards each zone operation to a connection object that is obtained on demand, so that a caller
 * need not connect first. The forwarding methods go through DefaultInterface(), which connects if
 * nothing is held, throws if that yields nothing, and hands out the interface itself or its
 * read-only wrapper, as the flag stands at that moment. Disconnect() drops both, and the next call
 * starts over.
 */
#include "api/TConnection.h"

#include "api/ApiError.h"
#include "api/ClassIds.h"
#include "api/ReadOnlyConnection.h"
#include "platform/ComRuntime.h"

namespace api {

QString TConnection::assertionMessage() {
    return QStringLiteral(
        "DefaultInterface is NULL. Component is not connected to Server. You must call \"Connect\" or "
        "\"ConnectTo\" before this operation");
}

void TConnection::Connect() {
    if (m_interface) {
        return;
    }
    std::shared_ptr<platform::ComObject> object = platform::ComRuntime::getActiveObject(CLASS_Connection);
    if (!object) {
        object = platform::ComRuntime::createInstance(CLASS_Connection);
    }
    // Null both when there is no object and when it is not a _Connection: a failed attempt shows
    // as an empty m_interface, without an exception here.
    m_interface = std::dynamic_pointer_cast<_Connection>(object);
}

void TConnection::Disconnect() {
    // The wrapper was made around this interface: left behind, it would be handed out again after
    // a reconnect.
    m_readOnlyInterface.reset();
    m_interface.reset();
}

std::shared_ptr<_Connection> TConnection::DefaultInterface() {
    Connect();
    if (!m_interface) {
        throw ApiError(assertionMessage());
    }
    if (!readOnly()) {
        return m_interface;
    }
    if (!m_readOnlyInterface) {
        m_readOnlyInterface = std::make_shared<ReadOnlyConnection>(m_interface);
    }
    return m_readOnlyInterface;
}

void TConnection::InitConnection(const QString& server, qint32 port, const QString& password) {
    DefaultInterface()->InitConnection(server, port, password);
}

std::shared_ptr<_Zone> TConnection::NewZone(const QString& name, const QString& nameServer, const QString& hostmaster) {
    return DefaultInterface()->NewZone(name, nameServer, hostmaster);
}

std::shared_ptr<_Zone> TConnection::GetZone(const QString& name) {
    return DefaultInterface()->GetZone(name);
}

void TConnection::NewZoneFromFile(const QString& name, const QByteArray& fileText) {
    DefaultInterface()->NewZoneFromFile(name, fileText);
}

std::shared_ptr<_ZoneList> TConnection::GetZoneList(qint32 groupId) {
    return DefaultInterface()->GetZoneList(groupId);
}

void TConnection::DeleteZone(const QString& name) {
    DefaultInterface()->DeleteZone(name);
}

void TConnection::UpdateZone(const std::shared_ptr<_Zone>& zone, qint32 mode) {
    DefaultInterface()->UpdateZone(zone, mode);
}

std::shared_ptr<_ZoneDnssec> TConnection::GetZoneDnssec(const QString& name) {
    return DefaultInterface()->GetZoneDnssec(name);
}

}  // namespace api

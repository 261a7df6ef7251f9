#pragma once

#include "api/ApiError.h"
#include "api/TConnection.h"
#include "model/NamedObjectList.h"
#include "model/TDnsZone.h"
#include "platform/TRegExpr.h"

#include <QString>

#include <functional>
#include <memory>

// The client's connection to one DNS server and the zones of one group. Used on the worker thread only;
// no error leaves its public operations: they answer false and leave the reason in LastMessage.
class TDnsObj {
public:
    TDnsObj();
    TDnsObj(const TDnsObj&) = delete;
    TDnsObj& operator=(const TDnsObj&) = delete;
    ~TDnsObj();

    api::TConnection Connection;
    QString Server;
    QString Port;
    QString Password;
    QString LastMessage;
    quint8 LinkState = 0;  // 0 initial, 1 refused or lost, 2 connection data accepted
    platform::TRegExpr IpPattern;
    bool Connected = false;
    NamedObjectList<TDnsZone> Zones;
    qint32 GroupId = 0;

    // Rises whenever the zone list is emptied, so that every zone object of before is freed: by every zone list
    // query that got the list, also when reading its zones failed half-way.
    quint64 ZoneListGeneration() const { return m_zoneListGeneration; }

    bool Connect(const QString& server, const QString& port, const QString& password);
    void Disconnect();
    bool GetAllZone();
    bool CreateZone(const QString& zoneName, const QString& ip);
    // A zone that does not exist yet, made on the server with the records of a master file.
    bool CreateZoneFromFile(const QString& zoneName, const QByteArray& fileText);
    bool RemoveZone(const QString& zoneName);
    void ClearZones();
    // A failure of kind CannotConnect marks the connection as lost.
    void CheckConnectionLost(api::ApiError::Kind kind);

private:
    // Runs operation; an error becomes LastMessage = prefix + its text, checked for a lost connection.
    bool guarded(const QString& prefix, const std::function<void()>& operation);
    void reportFailure(const QString& prefix, const QString& errorMessage, api::ApiError::Kind kind);
    bool refuseConnect(const QString& message);
    void appendListedZone(api::_ZoneList& list, qint32 index);
    std::unique_ptr<TDnsZone> zoneFromServer(const QString& zoneName);

    quint64 m_zoneListGeneration = 0;
};

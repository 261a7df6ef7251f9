#pragma once

#include "api/DnssecTypes.h"

#include <QCoreApplication>

namespace component {

class PowerDnsApi;

// Changes to single keys of a zone: each reads the zone and its keys just before it writes (refusing a secondary
// zone, and a key changed by someone else since the caller read it), writes, and reads the keys back: it returns
// only once the server is seen to hold the change.
class KeyChanges {
    Q_DECLARE_TR_FUNCTIONS(KeyChanges)

public:
    KeyChanges(PowerDnsApi& server, QString zone);

    api::CryptoKey add(const api::NewCryptoKey& key);
    void setFlags(const api::CryptoKey& asSeen, bool active, bool published);
    void remove(const api::CryptoKey& asSeen);

    // Sends the key to be made, without reading before or after; its id. For callers that read themselves.
    qint32 make(const api::NewCryptoKey& key);

private:
    [[noreturn]] void throwNotTaken(qint32 keyId, const QString& what) const;

    PowerDnsApi& m_server;
    QString m_zone;
};

}  // namespace component

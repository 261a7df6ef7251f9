#pragma once

#include "api/DnssecTypes.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <vector>

namespace component {

// The server's JSON of a zone's DNSSEC keys and settings, read into the api's types, and the JSON of a key to be
// made. Throws api::ApiError for an answer that is not the expected JSON.
class DnssecJson {
    Q_DECLARE_TR_FUNCTIONS(DnssecJson)

public:
    // The keys in the order of their ids.
    static std::vector<api::CryptoKey> keys(const QString& zone, const QJsonArray& json);
    static api::CryptoKey key(const QString& zone, const QJsonObject& json);
    // settings: the zone without its records; metadata: the zone's metadata list (PRESIGNED is there).
    static api::ZoneDnssec state(const QString& zone, const QJsonObject& settings, const QJsonArray& metadata,
                                 const QJsonArray& keys);
    // The body of a request that makes the key, or imports it when it has a private key.
    static QJsonObject newKey(const api::NewCryptoKey& key);
    static QString keyType(api::KeyRole role);

private:
    static api::KeyRole role(const QString& zone, const QString& keyType);
    [[noreturn]] static void unreadable(const QString& zone);
};

}  // namespace component

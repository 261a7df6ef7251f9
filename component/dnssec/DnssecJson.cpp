/*
 * Translates between the JSON of the server's DNSSEC interface and the api types. For reading,
 * state() combines zone settings, metadata and the key list, and passes each key through key() and
 * role(); for writing, newKey() builds the request for a new key. A key without its essential
 * fields raises an ApiError naming the zone, whereas missing optional fields fall back to
 * defaults.
 */
#include "component/dnssec/DnssecJson.h"

#include "api/ApiError.h"
#include "component/serverapi/PowerDnsNaming.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The first entry of the kind decides, and it counts as set just when its first value is exactly
// "1"; an absent kind or an empty list means not set.
bool metadataSet(const QJsonArray& metadata, const QString& kind) {
    for (const QJsonValue& item : metadata) {
        if (item[u"kind"_s].toString().compare(kind, Qt::CaseInsensitive) == 0) {
            const QJsonArray values = item[u"metadata"_s].toArray();
            return !values.isEmpty() && values.first().toString() == u"1"_s;
        }
    }
    return false;
}

}  // namespace

// Always throws, which is why role() can end in this call without returning a value.
void DnssecJson::unreadable(const QString& zone) {
    throw api::ApiError(
        tr("The server's DNSSEC keys of the zone %1 could not be read: they are not the expected JSON keys.")
            .arg(zone));
}

api::KeyRole DnssecJson::role(const QString& zone, const QString& keyType) {
    if (keyType.compare(u"ksk"_s, Qt::CaseInsensitive) == 0) {
        return api::KeyRole::Ksk;
    }
    if (keyType.compare(u"zsk"_s, Qt::CaseInsensitive) == 0) {
        return api::KeyRole::Zsk;
    }
    if (keyType.compare(u"csk"_s, Qt::CaseInsensitive) == 0) {
        return api::KeyRole::Csk;
    }
    unreadable(zone);
}

QString DnssecJson::keyType(api::KeyRole role) {
    switch (role) {
        case api::KeyRole::Ksk:
            return u"ksk"_s;
        case api::KeyRole::Zsk:
            return u"zsk"_s;
        case api::KeyRole::Csk:
            break;
    }
    return u"csk"_s;
}

api::CryptoKey DnssecJson::key(const QString& zone, const QJsonObject& json) {
    // These three fields are required, because a missing one would otherwise turn silently into 0
    // or an empty text.
    if (!json.value(u"id"_s).isDouble() || !json.value(u"keytype"_s).isString() ||
        !json.value(u"dnskey"_s).isString()) {
        unreadable(zone);
    }
    api::CryptoKey key;
    key.id = json.value(u"id"_s).toInt();
    // The server tells a key's role by its flags and the other keys of its algorithm: a KSK or ZSK alone is a CSK.
    key.role = role(zone, json.value(u"keytype"_s).toString());
    key.dnskey = json.value(u"dnskey"_s).toString().simplified();
    // The third field of the key text is the algorithm: 257 3 13 followed by the key data gives
    // 13. It relies on simplified() having left single blanks.
    key.algorithm = key.dnskey.section(u' ', 2, 2).toInt();
    key.bits = json.value(u"bits"_s).toInt();
    key.active = json.value(u"active"_s).toBool();
    // A reply without this field counts as published, whereas a missing "active" above means
    // inactive.
    key.published = json.value(u"published"_s).toBool(true);
    for (const QJsonValue& ds : json.value(u"ds"_s).toArray()) {
        key.ds << ds.toString().simplified();
    }
    return key;
}

std::vector<api::CryptoKey> DnssecJson::keys(const QString& zone, const QJsonArray& json) {
    std::vector<api::CryptoKey> keys;
    for (const QJsonValue& value : json) {
        // One bad entry rejects the whole list, so no caller gets a partial set of keys.
        if (!value.isObject()) {
            unreadable(zone);
        }
        keys.push_back(key(zone, value.toObject()));
    }
    std::sort(keys.begin(), keys.end(), [](const api::CryptoKey& a, const api::CryptoKey& b) { return a.id < b.id; });
    return keys;
}

api::ZoneDnssec DnssecJson::state(const QString& zone, const QJsonObject& settings, const QJsonArray& metadata,
                                  const QJsonArray& keys) {
    api::ZoneDnssec state;
    state.zone = zone;
    state.isSigned = settings.value(u"dnssec"_s).toBool();
    // Newer servers tell it with the zone; 4.7 only as metadata.
    state.presigned = settings.value(u"presigned"_s).toBool() || metadataSet(metadata, u"PRESIGNED"_s);
    state.secondary = PowerDnsNaming::isSecondaryKind(settings.value(u"kind"_s).toString());
    state.nsec3param = settings.value(u"nsec3param"_s).toString().simplified();
    state.nsec3narrow = settings.value(u"nsec3narrow"_s).toBool();
    state.apiRectify = settings.value(u"api_rectify"_s).toBool();
    // The class name is needed because the parameter keys hides the function.
    state.keys = DnssecJson::keys(zone, keys);
    return state;
}

QJsonObject DnssecJson::newKey(const api::NewCryptoKey& key) {
    QJsonObject json{{u"keytype"_s, keyType(key.role)}, {u"active"_s, key.active}, {u"published"_s, key.published}};
    // With a private key given, algorithm and bits are left out of the request, even if they are
    // filled in.
    if (!key.privateKey.isEmpty()) {
        json.insert(u"content"_s, key.privateKey);
        return json;
    }
    json.insert(u"algorithm"_s, key.algorithm.trimmed());
    // A size of 0 or less means none was chosen, so the field is not sent.
    if (key.bits > 0) {
        json.insert(u"bits"_s, key.bits);
    }
    return json;
}

}  // namespace component

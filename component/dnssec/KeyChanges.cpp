/*
 * Makes, re-flags and removes single DNSSEC keys of one zone through the PowerDNS API. Apart from
 * make, each change runs the same course: read the zone and refuse it if it is secondary, compare
 * the caller's copy of the key where there is one, send one write, then list the keys again. A
 * result that does not show in that last list ends as Unconfirmed, since the write has already
 * been sent. make only validates and sends, which lets a caller with its own reads and undoing
 * build on it.
 */
#include "component/dnssec/KeyChanges.h"

#include "api/ApiError.h"
#include "component/dnssec/DnssecJson.h"
#include "component/dnssec/ZoneDnssecReader.h"
#include "component/serverapi/PowerDnsApi.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Shortest part of a private key's line that is blotted out of a message: shorter ones are ordinary words.
constexpr qsizetype ShortestSecret = 8;

// The message without any part of the private key, should the server ever quote it.
api::ApiError withoutKeyMaterial(const api::ApiError& error, const QString& privateKey) {
    QString message = error.message();
    bool blotted = false;
    for (const QString& line : privateKey.split(u'\n', Qt::SkipEmptyParts)) {
        // The value is what follows the first colon: "Modulus: q83vASNF" gives the 8 characters
        // "q83vASNF", which are blotted out if the message holds them, while "Algorithm: 8" gives
        // "8", which stays.
        const QString value = line.section(u':', 1).trimmed();
        if (value.size() >= ShortestSecret && message.contains(value)) {
            message.replace(value, u"********"_s);
            blotted = true;
        }
    }
    return blotted ? error.retold(message) : error;
}

}  // namespace

KeyChanges::KeyChanges(PowerDnsApi& server, QString zone) : m_server(server), m_zone(std::move(zone)) {}

qint32 KeyChanges::make(const api::NewCryptoKey& key) {
    // A key to be imported may leave the algorithm out; only one made anew must name it.
    if (key.privateKey.isEmpty() && key.algorithm.trimmed().isEmpty()) {
        throw api::ApiError(tr("A new DNSSEC key of the zone %1 needs an algorithm.").arg(m_zone),
                            api::ApiError::Outcome::Refused);
    }
    if (key.bits < 0) {
        throw api::ApiError(
            tr("A DNSSEC key of %1 bits cannot be made: give a positive size, or 0 for the algorithm's own.")
                .arg(QString::number(key.bits)),
            api::ApiError::Outcome::Refused);
    }
    try {
        return DnssecJson::key(m_zone, m_server.createCryptoKey(m_zone, DnssecJson::newKey(key))).id;
    } catch (const api::ApiError& error) {
        throw withoutKeyMaterial(error, key.privateKey);
    }
}

api::CryptoKey KeyChanges::add(const api::NewCryptoKey& key) {
    ZoneDnssecReader reader(m_server, m_zone);
    // Called for its refusal of a secondary zone before anything is written; the state itself is
    // not needed.
    reader.readForChange();
    const qint32 id = make(key);
    const std::vector<api::CryptoKey> keys = reader.readKeys();
    const api::CryptoKey* made = ZoneDnssecReader::findKey(keys, id);
    if (!made) {
        throwNotTaken(id, tr("made"));
    }
    return *made;
}

void KeyChanges::setFlags(const api::CryptoKey& asSeen, bool active, bool published) {
    ZoneDnssecReader reader(m_server, m_zone);
    const api::ZoneDnssec state = reader.readForChange();
    // now refers into state.keys, so state has to outlive it.
    const api::CryptoKey& now = ZoneDnssecReader::keyAsSeen(m_zone, state.keys, asSeen);
    if (now.active == active && now.published == published) {
        return;  // nothing to write: the server holds it so already
    }
    m_server.putCryptoKey(m_zone, asSeen.id, active, published);
    const std::vector<api::CryptoKey> keys = reader.readKeys();
    const api::CryptoKey* changed = ZoneDnssecReader::findKey(keys, asSeen.id);
    if (!changed || changed->active != active || changed->published != published) {
        throwNotTaken(asSeen.id, tr("changed"));
    }
}

void KeyChanges::remove(const api::CryptoKey& asSeen) {
    ZoneDnssecReader reader(m_server, m_zone);
    const api::ZoneDnssec state = reader.readForChange();
    // Throws Conflict if the key is gone or differs; the returned key is not needed.
    ZoneDnssecReader::keyAsSeen(m_zone, state.keys, asSeen);
    m_server.deleteCryptoKey(m_zone, asSeen.id);
    // The list is a temporary: the pointer can be tested here but not kept.
    if (ZoneDnssecReader::findKey(reader.readKeys(), asSeen.id)) {
        throwNotTaken(asSeen.id, tr("removed"));
    }
}

void KeyChanges::throwNotTaken(qint32 keyId, const QString& what) const {
    throw api::ApiError(tr("The server answered that the DNSSEC key %1 of the zone %2 was %3, but it does not hold it "
                           "so when read back. Read the zone's keys again.")
                            .arg(QString::number(keyId), m_zone, what),
                        api::ApiError::Outcome::Unconfirmed);
}

}  // namespace component

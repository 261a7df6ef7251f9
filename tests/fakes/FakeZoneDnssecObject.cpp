/*
 * Plays the DNSSEC side of one zone: its keys, signing, NSEC settings and the DS records held in a
 * parent zone. Each call first passes through the shared state's enter, which logs it and may
 * delay or fail it, and keeps the returned lock to its end. The object holds just the zone's name
 * and looks the zone up anew in each call that needs it, so a zone deleted meanwhile ends in an
 * error. Changes go through zoneToChange, and those based on earlier reading are first compared
 * with what the client saw.
 */
#include "FakeZoneDnssecObject.h"

#include "FakeCallText.h"
#include "FakeDnssecRules.h"
#include "api/ApiError.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString flag(bool value) {
    return value ? u"1"_s : u"0"_s;
}

QString roleText(api::KeyRole role) {
    return role == api::KeyRole::Ksk ? u"ksk"_s : role == api::KeyRole::Zsk ? u"zsk"_s : u"csk"_s;
}

// The name one label up: the root above a top-level name, nothing above the root.
QString parentOf(const QString& name) {
    if (name == u"."_s) {
        return {};
    }
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? u"."_s : name.mid(dot + 1);
}

}  // namespace

// m_target is built from m_zone, as the parameter has been moved from by then. Members are
// initialised in the order of their declaration, so m_zone has to be declared first.
FakeZoneDnssecObject::FakeZoneDnssecObject(std::shared_ptr<FakeState> state, QString zone)
    : m_state(std::move(state)), m_zone(std::move(zone)), m_target(u"ZoneDnssec(" + m_zone + u')') {}

std::unique_lock<std::mutex> FakeZoneDnssecObject::enter(const QString& operation, const QStringList& arguments,
                                                         bool isWrite) {
    return m_state->enter(u"ZoneDnssec"_s, m_target, operation, fakeCallText(operation, arguments), isWrite);
}

// The reference reaches into the shared state, so it must not outlive the lock taken by enter.
FakeZoneContent& FakeZoneDnssecObject::zone() {
    FakeZoneContent* found = m_state->findZone(m_zone);
    if (!found) {
        throw api::ApiError(u"The zone " + m_zone + u" does not exist on the server.");
    }
    return *found;
}

FakeZoneContent& FakeZoneDnssecObject::zoneToChange() {
    FakeZoneContent& stored = zone();
    FakeDnssecRules::refuseSecondary(stored);
    return stored;
}

QString FakeZoneDnssecObject::get_Name() {
    auto lock = enter(u"get_Name"_s, {}, false);
    return m_zone;
}

api::ZoneDnssec FakeZoneDnssecObject::get_State() {
    auto lock = enter(u"get_State"_s, {}, false);
    return FakeDnssecRules::stateOf(zone());
}

api::CryptoKey FakeZoneDnssecObject::AddKey(const api::NewCryptoKey& key) {
    // The call log shows *** in place of a private key, so key material does not end up in it.
    const QString shownKey = key.privateKey.isEmpty() ? key.algorithm : u"***"_s;
    auto lock =
        enter(u"AddKey"_s,
              {roleText(key.role), shownKey, QString::number(key.bits), flag(key.active), flag(key.published)}, true);
    FakeZoneContent& stored = zoneToChange();
    stored.keys.push_back(FakeDnssecRules::makeKey(m_zone, key, m_state->nextKeyId++));
    const qint32 id = stored.keys.back().id;
    FakeDnssecRules::assignRoles(stored);
    // Looked up again by id after assignRoles has worked on the zone, so the copy handed back
    // carries the state left by that step.
    return *std::find_if(stored.keys.begin(), stored.keys.end(), [id](const api::CryptoKey& k) { return k.id == id; });
}

void FakeZoneDnssecObject::SetKeyFlags(const api::CryptoKey& asSeen, api::ComBool active, api::ComBool published) {
    auto lock = enter(u"SetKeyFlags"_s, {QString::number(asSeen.id), flag(active != 0), flag(published != 0)}, true);
    api::CryptoKey& key = FakeDnssecRules::keyAsSeen(zoneToChange(), asSeen);
    key.active = active != 0;
    key.published = published != 0;
}

void FakeZoneDnssecObject::RemoveKey(const api::CryptoKey& asSeen) {
    auto lock = enter(u"RemoveKey"_s, {QString::number(asSeen.id)}, true);
    FakeZoneContent& stored = zoneToChange();
    // Stands before the erase, so that a throw here leaves the keys as they are.
    FakeDnssecRules::keyAsSeen(stored, asSeen);
    std::erase_if(stored.keys, [&](const api::CryptoKey& key) { return key.id == asSeen.id; });
    FakeDnssecRules::assignRoles(stored);
}

api::ZoneDnssec FakeZoneDnssecObject::Sign(const api::SigningPlan& plan) {
    auto lock = enter(u"Sign"_s,
                      {plan.splitKeys ? u"ksk+zsk"_s : u"csk"_s, plan.algorithm, QString::number(plan.bits),
                       plan.nsec3param, flag(plan.nsec3narrow)},
                      true);
    FakeDnssecRules::checkNsec3(m_zone, plan.nsec3param, plan.nsec3narrow);
    FakeZoneContent& stored = zoneToChange();
    // One key is enough to refuse, even an inactive one, so Sign never replaces keys that are
    // already there.
    if (!stored.keys.empty()) {
        throw api::ApiError(
            u"The zone %1 holds DNSSEC keys already: it is signed, or keys were made for it. Change "
            "its keys, or unsign it before signing it anew."_s.arg(m_zone),
            api::ApiError::Outcome::Refused);
    }
    // All or nothing, as the component undoes what it made when a later step fails.
    api::NewCryptoKey key;
    key.algorithm = plan.algorithm;
    key.bits = plan.bits;
    key.role = plan.splitKeys ? api::KeyRole::Ksk : api::KeyRole::Csk;
    // The keys take their ids from nextKeyId without moving it. With nextKeyId 5 and split keys,
    // the KSK gets 5 and the ZSK 6, and the counter then goes to 7. If making the second key
    // throws, neither the counter nor the zone has changed.
    std::vector<api::CryptoKey> made{FakeDnssecRules::makeKey(m_zone, key, m_state->nextKeyId)};
    if (plan.splitKeys) {
        key.role = api::KeyRole::Zsk;
        made.push_back(FakeDnssecRules::makeKey(m_zone, key, m_state->nextKeyId + 1));
    }
    m_state->nextKeyId += static_cast<qint32>(made.size());
    stored.keys = made;
    stored.nsec3param = FakeDnssecRules::normalizedNsec3(plan.nsec3param);
    // Narrow mode goes with NSEC3 parameters; without them the flag is stored as false.
    stored.nsec3narrow = plan.nsec3narrow && !stored.nsec3param.isEmpty();
    FakeDnssecRules::assignRoles(stored);
    return FakeDnssecRules::stateOf(stored);
}

void FakeZoneDnssecObject::Unsign(const api::ZoneDnssec& asSeen) {
    auto lock = enter(u"Unsign"_s, {}, true);
    FakeZoneContent& stored = zoneToChange();
    // The comparison with what the client saw comes before the first clear, so a mismatch that
    // throws leaves the zone signed.
    FakeDnssecRules::requireAsSeen(stored, asSeen);
    stored.keys.clear();
    stored.nsec3param.clear();
    stored.nsec3narrow = false;
}

void FakeZoneDnssecObject::SetNsec(const api::ZoneDnssec& asSeen, const QString& nsec3param, api::ComBool narrow) {
    auto lock = enter(u"SetNsec"_s, {nsec3param, flag(narrow != 0)}, true);
    FakeDnssecRules::checkNsec3(m_zone, nsec3param, narrow != 0);
    FakeZoneContent& stored = zoneToChange();
    // Both sides are normalized before they are compared. The keys are not looked at, so a key
    // added since the read does not get in the way of this change.
    if (FakeDnssecRules::normalizedNsec3(stored.nsec3param) != FakeDnssecRules::normalizedNsec3(asSeen.nsec3param) ||
        stored.nsec3narrow != asSeen.nsec3narrow) {
        throw api::ApiError(
            u"The NSEC settings of the zone %1 have been changed on the server since they were read. "
            "Read them again, then make the change anew."_s.arg(m_zone),
            api::ApiError::Outcome::Conflict);
    }
    stored.nsec3param = FakeDnssecRules::normalizedNsec3(nsec3param);
    stored.nsec3narrow = narrow != 0 && !stored.nsec3param.isEmpty();
}

void FakeZoneDnssecObject::Rectify() {
    auto lock = enter(u"Rectify"_s, {}, true);
    // Nothing is changed here, but a zone that does not exist still makes the call fail.
    zoneToChange();
}

api::ParentDs FakeZoneDnssecObject::get_ParentDs() {
    auto lock = enter(u"get_ParentDs"_s, {}, false);
    // Climbs one label at a time to the nearest zone held here: for a.b.example it tries
    // b.example, example and the root. That zone ends the search even if it has no DS records for
    // this one, and the list is then empty.
    for (QString parent = parentOf(m_zone); !parent.isEmpty(); parent = parentOf(parent)) {
        const FakeZoneContent* enclosing = m_state->findZone(parent);
        if (!enclosing) {
            continue;
        }
        api::ParentDs found;
        found.parentZone = enclosing->name;
        for (const FakeRecordContent& record : enclosing->records) {
            if (record.type == u"DS"_s && !record.disabled && record.name.compare(m_zone, Qt::CaseInsensitive) == 0) {
                // Lower case and the sorting below give a list that does not depend on the
                // spelling or order of the stored records.
                found.ds << record.values.join(u' ').toLower();
            }
        }
        found.ds.sort();
        return found;
    }
    // No zone above is held here, so parentZone is left at its default.
    return {};
}

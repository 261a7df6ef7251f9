/*
 * Carries out signing, unsigning and NSEC changes, each a series of requests to the server that
 * can stop halfway. Such a change reads the zone and settles refusals and conflicts before its
 * first write, and rectifies as its last one. When a request fails after that, undoAndRethrow
 * restores the old state from an Undo; an unsigning that has already removed a key cannot be taken
 * back and is reported as partial. After the writes the zone is read again, and a mismatch is
 * thrown as Unconfirmed without undoing anything.
 */
#include "component/dnssec/ZoneSigning.h"

#include "api/ApiError.h"
#include "component/dnssec/KeyChanges.h"
#include "component/dnssec/Nsec3Param.h"
#include "component/dnssec/ZoneDnssecReader.h"
#include "component/serverapi/PowerDnsApi.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace component {

ZoneSigning::ZoneSigning(PowerDnsApi& server, QString zone) : m_server(server), m_zone(std::move(zone)) {}

// Writes both NSEC settings together, so that neither is left over from the old state. Narrow mode
// is sent as false with an empty parameter text, since it has a meaning only with NSEC3.
void ZoneSigning::putNsec(const QString& nsec3param, bool narrow) {
    const QString param = Nsec3Param::normalized(nsec3param);
    m_server.putZoneSettings(m_zone,
                             QJsonObject{{u"nsec3param"_s, param}, {u"nsec3narrow"_s, narrow && !param.isEmpty()}});
}

void ZoneSigning::rectifyUnlessPresigned(const api::ZoneDnssec& state) {
    // A presigned zone serves the signatures and NSEC records it was given: rectifying would not match them.
    if (!state.presigned) {
        m_server.rectifyZone(m_zone);
    }
}

api::ZoneDnssec ZoneSigning::sign(const api::SigningPlan& plan) {
    // Comes first, so bad parameters are refused before any request.
    Nsec3Param::check(m_zone, plan.nsec3param, plan.nsec3narrow);
    ZoneDnssecReader reader(m_server, m_zone);
    const api::ZoneDnssec before = reader.readForChange();
    if (!before.keys.empty()) {
        throw api::ApiError(tr("The zone %1 holds DNSSEC keys already: it is signed, or keys were made for it. "
                               "Change its keys, or unsign it before signing it anew.")
                                .arg(m_zone),
                            api::ApiError::Outcome::Refused);
    }
    Undo undo;
    // The settings are saved before the first write, because putNsec overwrites them.
    undo.nsec3param = before.nsec3param;
    undo.nsec3narrow = before.nsec3narrow;
    try {
        KeyChanges keys(m_server, m_zone);
        api::NewCryptoKey key;
        key.algorithm = plan.algorithm;
        key.bits = plan.bits;
        key.role = plan.splitKeys ? api::KeyRole::Ksk : api::KeyRole::Csk;
        // Each id is noted as soon as its key is made: if making the ZSK fails, the KSK is already
        // in madeKeys and gets deleted.
        undo.madeKeys.push_back(keys.make(key));
        if (plan.splitKeys) {
            key.role = api::KeyRole::Zsk;
            undo.madeKeys.push_back(keys.make(key));
        }
        if (!ZoneDnssecReader::sameNsec(before.nsec3param, before.nsec3narrow, plan.nsec3param,
                                        plan.nsec3narrow && !plan.nsec3param.isEmpty())) {
            // Set before the request, not after it: a request that fails may still have taken
            // effect, and putting the old settings back covers both cases.
            undo.nsecChanged = true;
            putNsec(plan.nsec3param, plan.nsec3narrow);
        }
        rectifyUnlessPresigned(before);
    } catch (const api::ApiError& failure) {
        undoAndRethrow(undo, failure);
    }
    // Outside the try block: a mismatch here may be another client's work, so it is reported and
    // not undone.
    return readBackSigned(plan, undo);
}

api::ZoneDnssec ZoneSigning::readBackSigned(const api::SigningPlan& plan, const Undo& undo) {
    const api::ZoneDnssec after = ZoneDnssecReader(m_server, m_zone).read();
    bool allKeys = true;
    // Only the keys made here are looked for, so a key added meanwhile by someone else does not
    // count as a failure.
    for (const qint32 id : undo.madeKeys) {
        allKeys = allKeys && ZoneDnssecReader::findKey(after.keys, id) != nullptr;
    }
    const bool nsecHolds = ZoneDnssecReader::sameNsec(after.nsec3param, after.nsec3narrow, plan.nsec3param,
                                                      plan.nsec3narrow && !plan.nsec3param.isEmpty());
    if (!allKeys || !nsecHolds) {
        throw api::ApiError(tr("The zone %1 is not signed as asked when read back: another client changed it at the "
                               "same time, or the server did not store the change. Read its DNSSEC again.")
                                .arg(m_zone),
                            api::ApiError::Outcome::Unconfirmed);
    }
    return after;
}

void ZoneSigning::undoAndRethrow(const Undo& undo, const api::ApiError& failure) {
    try {
        // The settings go back before the keys are deleted; the first request that fails skips the
        // rest and leads to the combined message.
        if (undo.nsecChanged) {
            putNsec(undo.nsec3param, undo.nsec3narrow);
        }
        for (const qint32 id : undo.madeKeys) {
            m_server.deleteCryptoKey(m_zone, id);
        }
    } catch (const api::ApiError& undoFailure) {
        // Unconfirmed replaces the outcome of the first failure, because the zone may now hold
        // part of the change.
        throw failure.retold(tr("%1 What was done of the change could not be undone either (%2): read the zone's "
                                "DNSSEC again.")
                                 .arg(failure.message(), undoFailure.message()),
                             api::ApiError::Outcome::Unconfirmed);
    }
    throw failure;
}

void ZoneSigning::unsign(const api::ZoneDnssec& asSeen) {
    ZoneDnssecReader reader(m_server, m_zone);
    const api::ZoneDnssec before = reader.readForChange();
    ZoneDnssecReader::requireAsSeen(before, asSeen);
    // The NSEC3 settings first: they can be put back should a key not go; a removed key cannot.
    if (!before.nsec3param.isEmpty() || before.nsec3narrow) {
        putNsec(QString(), false);
    }
    qsizetype removed = 0;
    try {
        for (const api::CryptoKey& key : before.keys) {
            m_server.deleteCryptoKey(m_zone, key.id);
            ++removed;
        }
        rectifyUnlessPresigned(before);
    } catch (const api::ApiError& failure) {
        // With no key removed yet, only the NSEC settings need restoring, so madeKeys stays empty.
        // Once a key is gone the state cannot be rebuilt: if the second of two deletions fails,
        // the message says that 1 of 2 keys were removed.
        if (removed == 0) {
            Undo undo;
            undo.nsecChanged = !before.nsec3param.isEmpty() || before.nsec3narrow;
            undo.nsec3param = before.nsec3param;
            undo.nsec3narrow = before.nsec3narrow;
            undoAndRethrow(undo, failure);
        }
        throw failure.retold(
            tr("The zone %1 is only partly unsigned: %2 of its %3 DNSSEC keys were removed when the "
               "server stopped: %4")
                .arg(m_zone, QString::number(removed), QString::number(before.keys.size()), failure.message()),
            api::ApiError::Outcome::Unconfirmed);
    }
    const api::ZoneDnssec after = reader.read();
    if (!after.keys.empty() || !after.nsec3param.isEmpty()) {
        throw api::ApiError(tr("The zone %1 still holds DNSSEC keys or NSEC3 settings when read back: another "
                               "client changed it at the same time. Read its DNSSEC again.")
                                .arg(m_zone),
                            api::ApiError::Outcome::Unconfirmed);
    }
}

void ZoneSigning::setNsec(const api::ZoneDnssec& asSeen, const QString& nsec3param, bool narrow) {
    Nsec3Param::check(m_zone, nsec3param, narrow);
    ZoneDnssecReader reader(m_server, m_zone);
    const api::ZoneDnssec before = reader.readForChange();
    // Only the NSEC settings are compared, so a key changed meanwhile does not stop this change.
    if (!ZoneDnssecReader::sameNsec(before.nsec3param, before.nsec3narrow, asSeen.nsec3param, asSeen.nsec3narrow)) {
        throw api::ApiError(tr("The NSEC settings of the zone %1 have been changed on the server since they were "
                               "read. Read them again, then make the change anew.")
                                .arg(m_zone),
                            api::ApiError::Outcome::Conflict);
    }
    Undo undo;
    undo.nsecChanged = true;
    undo.nsec3param = before.nsec3param;
    undo.nsec3narrow = before.nsec3narrow;
    try {
        putNsec(nsec3param, narrow);
        rectifyUnlessPresigned(before);
    } catch (const api::ApiError& failure) {
        undoAndRethrow(undo, failure);
    }
    const api::ZoneDnssec after = reader.read();
    // narrow can be compared as given: check has refused narrow mode without parameters, so
    // putNsec sent it unaltered.
    if (!ZoneDnssecReader::sameNsec(after.nsec3param, after.nsec3narrow, nsec3param, narrow)) {
        throw api::ApiError(tr("The NSEC settings of the zone %1 are not those asked for when read back: another "
                               "client changed them at the same time. Read them again.")
                                .arg(m_zone),
                            api::ApiError::Outcome::Unconfirmed);
    }
}

void ZoneSigning::rectify() {
    // Read only for the refusal of a secondary zone.
    ZoneDnssecReader(m_server, m_zone).readForChange();
    m_server.rectifyZone(m_zone);
}

}  // namespace component

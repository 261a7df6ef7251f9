/*
 * Works out which step of a key rollover a zone stands at, purely from the roles, flags and ids of
 * its present keys; no progress is read from elsewhere. RolloverPlan::of() picks the keys of the
 * wanted kind: one leads to planStart(), two to planZsk() or planKsk(), which match the flags of
 * the old and new key against the states a rollover passes through. The matching state fills in
 * the situation, the checks, the actions and the reminder. Whatever fits no state ends in
 * unexplained(), which offers no actions.
 */
#include "dnssec/RolloverPlan.h"

#include "dnsname/DnsName.h"
#include "dnssec/DnssecAlgorithm.h"
#include "dnssec/DsRecord.h"
#include "dnssec/KeyLabel.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dnssec {

namespace {

using api::CryptoKey;
using api::KeyRole;

bool signsAndServed(const CryptoKey& key) {
    return key.active && key.published;
}

// A KSK rollover covers CSKs too: everything that is not a ZSK belongs to it.
bool isOfKind(const CryptoKey& key, RolloverPlan::Kind kind) {
    return kind == RolloverPlan::Kind::Zsk ? key.role == KeyRole::Zsk : key.role != KeyRole::Zsk;
}

QString describeAll(const std::vector<CryptoKey>& keys) {
    QStringList lines;
    for (const CryptoKey& key : keys) {
        lines << KeyLabel::describe(key) + u" ("_s + KeyLabel::state(key) + u')';
    }
    return lines.join(u"; "_s);
}

}  // namespace

RolloverPlan::RolloverPlan(const api::ZoneDnssec& zone, Kind kind) : m_zone(zone.zone), m_kind(kind) {}

// The early returns set just m_situation, the reason why there is no plan, and add neither checks
// nor actions.
RolloverPlan RolloverPlan::of(const api::ZoneDnssec& zone, Kind kind) {
    RolloverPlan plan(zone, kind);
    if (zone.secondary) {
        plan.m_situation = tr("%1 is a secondary zone: its keys are the primary server's business.").arg(zone.zone);
        return plan;
    }
    if (zone.presigned) {
        plan.m_situation =
            tr("%1 is presigned: its keys are rolled where it is signed, not on this server.").arg(zone.zone);
        return plan;
    }
    if (zone.keys.empty()) {
        plan.m_situation = tr("%1 is not signed: it has no keys to roll.").arg(zone.zone);
        return plan;
    }
    std::vector<CryptoKey> keys;
    std::copy_if(zone.keys.begin(), zone.keys.end(), std::back_inserter(keys),
                 [kind](const CryptoKey& key) { return isOfKind(key, kind); });
    // The order decides which key is which: the lower id is taken for the old key and the higher
    // for the new one, however the server lists them.
    std::sort(keys.begin(), keys.end(), [](const CryptoKey& a, const CryptoKey& b) { return a.id < b.id; });
    // The zone does have keys, but none of this kind.
    if (keys.empty()) {
        plan.m_situation = kind == Kind::Zsk ? tr("%1 has no ZSK: its CSK or KSK signs its records. Roll that key with "
                                                  "a KSK rollover.")
                                                   .arg(zone.zone)
                                             : tr("%1 has no KSK or CSK to roll.").arg(zone.zone);
        return plan;
    }
    // A rollover has at most one old and one new key. With three of them, say ids 3, 5 and 9,
    // there is no telling which is to go.
    if (keys.size() > 2) {
        plan.unexplained(tr("it has %1 %2s: %3").arg(keys.size()).arg(plan.kindName(), describeAll(keys)));
        return plan;
    }
    if (keys.size() == 1) {
        // A lone key that does not sign or is not served is no sound start, since the steps count
        // on the old key to keep the zone valid meanwhile.
        if (!signsAndServed(keys.front())) {
            plan.unexplained(
                tr("its only %1 is not both active and published: %2").arg(plan.kindName(), describeAll(keys)));
            return plan;
        }
        // planStart() asks for a new key of the same algorithm, so an algorithm the client does
        // not know stops here.
        if (!DnssecAlgorithm::isKnown(keys.front().algorithm)) {
            plan.m_situation = tr("%1 signs with %2, which the client cannot make new keys for.")
                                   .arg(zone.zone, DnssecAlgorithm::mnemonic(keys.front().algorithm));
            return plan;
        }
        plan.planStart(keys.front());
        return plan;
    }
    const CryptoKey& oldKey = keys.front();
    const CryptoKey& newKey = keys.back();
    // Stored before the tests below, so the plan names both keys even when it ends up unexplained.
    plan.m_oldKey = oldKey;
    plan.m_newKey = newKey;
    // Can only be true for a KSK rollover, as the ZSK kind admits a single role.
    if (oldKey.role != newKey.role) {
        plan.unexplained(tr("it has a KSK and a CSK: %1").arg(describeAll(keys)));
    } else if (oldKey.algorithm != newKey.algorithm) {
        plan.unexplained(tr("its keys are of two algorithms, as in an algorithm rollover, which is done by hand: %1")
                             .arg(describeAll(keys)));
    } else if (kind == Kind::Zsk) {
        plan.planZsk(oldKey, newKey);
    } else {
        plan.planKsk(oldKey, newKey);
    }
    return plan;
}

// Folds the finer states into the three steps a user counts, with 0 for no rollover to show.
// FinishSwitch and FinishRetire are step 2 because they complete a second step that was left half
// done.
int RolloverPlan::stepNumber() const {
    switch (m_step) {
        case Step::NotPossible:
        case Step::Unexplained:
            return 0;
        case Step::Start:
            return 1;
        case Step::PublishNewKey:
        case Step::WaitForNewDnskey:
        case Step::FinishSwitch:
        case Step::ActivateNewKey:
        case Step::WaitForParentDs:
        case Step::FinishRetire:
            return 2;
        case Step::WaitForOldSignatures:
        case Step::WaitForOldDsGone:
            break;
    }
    return 3;
}

// Plans the one action of step 1, a new key with the role and algorithm of the present one. The
// flags it starts with differ by kind, and they decide which state the next call to of() finds.
void RolloverPlan::planStart(const CryptoKey& key) {
    m_step = Step::Start;
    m_oldKey = key;
    RolloverAction add;
    add.kind = RolloverAction::Kind::AddKey;
    add.newKey.role = key.role;
    add.newKey.algorithm = DnssecAlgorithm::mnemonic(key.algorithm);
    // 0 stands for no size to choose, and the text then leaves the bits out. Where the algorithm
    // takes a size, the new key gets that of the old.
    add.newKey.bits = DnssecAlgorithm::takesSize(key.algorithm) ? key.bits : 0;
    const QString algorithm =
        add.newKey.bits > 0 ? tr("%1, %2 bits").arg(add.newKey.algorithm).arg(add.newKey.bits) : add.newKey.algorithm;
    if (m_kind == Kind::Zsk) {
        m_situation = tr("No ZSK rollover is under way; the records of %1 are signed by %2.")
                          .arg(m_zone, KeyLabel::describe(key));
        // Published ahead of use: resolvers must know the new DNSKEY before records signed with it
        // reach them. planZsk() sees this state as WaitForNewDnskey.
        add.newKey.active = false;
        add.newKey.published = true;
        add.text = tr("Add a new ZSK (%1), published but not yet active.").arg(algorithm);
        m_reminder = tr("Then wait for the DNSKEY TTL to pass before the next step.");
    } else {
        m_situation = tr("No %1 rollover is under way; the DNSKEY set of %2 is signed by %3.")
                          .arg(KeyLabel::roleName(key.role), m_zone, KeyLabel::describe(key));
        // Signs from the start beside the old key, so the DNSKEY set validates through either
        // while the parent changes its DS. planKsk() sees this state as WaitForParentDs.
        add.newKey.active = true;
        add.newKey.published = true;
        add.text = tr("Add a new %1 (%2), active and published.").arg(KeyLabel::roleName(key.role), algorithm);
        m_reminder = tr("Then give the parent zone the new key's DS record, shown at the next step.");
    }
    m_actions.push_back(add);
}

// Matches the flags of both keys, from the earliest state to the last. Active/published for old
// and new run from yes/yes and no/no, through yes/yes and no/yes, to no/yes and yes/yes, after
// which the old key is removed.
void RolloverPlan::planZsk(const CryptoKey& oldKey, const CryptoKey& newKey) {
    const QString oldName = KeyLabel::describe(oldKey);
    const QString newName = KeyLabel::describe(newKey);
    if (signsAndServed(oldKey) && !newKey.active && !newKey.published) {
        m_step = Step::PublishNewKey;
        m_situation = tr("The old %1 signs; the new %2 is neither active nor published.").arg(oldName, newName);
        addFlags(newKey, false, true, tr("Publish %1, still inactive.").arg(KeyLabel::shortName(newKey)));
        m_reminder = tr("Then wait for the DNSKEY TTL to pass before the next step.");
    } else if (signsAndServed(oldKey) && !newKey.active && newKey.published) {
        m_step = Step::WaitForNewDnskey;
        m_situation = tr("The old %1 signs; the new %2 is published and waits.").arg(oldName, newName);
        m_waitingFor = tr("Resolvers may hold the DNSKEY set of %1 from before %2 was published. Wait until the "
                          "DNSKEY TTL has passed since it was first served, so that every resolver knows the new key "
                          "before it signs.")
                           .arg(m_zone, KeyLabel::shortName(newKey));
        addCheck(RolloverCheck::Kind::ServedDnskeyContains, newKey);
        // The new key is activated before the old one is deactivated. Actions are carried out in
        // the order listed, so the records are never without a signing key in between.
        addFlags(newKey, true, true, tr("Activate %1.").arg(KeyLabel::shortName(newKey)));
        addFlags(oldKey, false, true,
                 tr("Deactivate %1; it stays published for the signatures resolvers have cached.")
                     .arg(KeyLabel::shortName(oldKey)));
        m_reminder = tr("Then wait for the largest TTL of the zone's records before the old key is removed.");
    } else if (signsAndServed(oldKey) && signsAndServed(newKey)) {
        // Both sign when the first of the two actions above was done and the second was not. What
        // is left is to deactivate the old key.
        m_step = Step::FinishSwitch;
        m_situation = tr("Both %1 and the new %2 sign.").arg(oldName, newName);
        addCheck(RolloverCheck::Kind::ServedDnskeyContains, newKey);
        addFlags(oldKey, false, true,
                 tr("Deactivate %1; it stays published for the signatures resolvers have cached.")
                     .arg(KeyLabel::shortName(oldKey)));
        m_reminder = tr("Then wait for the largest TTL of the zone's records before the old key is removed.");
    } else if (!oldKey.active && signsAndServed(newKey)) {
        // Whether the old key is still published is not asked: once it has stopped signing,
        // removing it is the next step either way.
        m_step = Step::WaitForOldSignatures;
        m_situation = tr("The new %1 signs; the old %2 no longer does.").arg(newName, oldName);
        m_waitingFor = tr("Resolvers may still hold records signed by %1. Wait until the largest TTL of the records "
                          "of %2 has passed since it stopped signing.")
                           .arg(KeyLabel::shortName(oldKey), m_zone);
        addRemoval(oldKey);
        m_reminder = tr("The ZSK rollover is then done.");
    } else {
        // Reached, for example, when the old key is active but not published, or when neither key
        // signs.
        unexplained(tr("its ZSKs are %1").arg(describeAll({oldKey, newKey})));
    }
}

// Here the old key stays in service until the parent points to the new one, so unlike planZsk()
// both keys sign for a while and the old one is retired in one go.
void RolloverPlan::planKsk(const CryptoKey& oldKey, const CryptoKey& newKey) {
    const QString oldName = KeyLabel::describe(oldKey);
    const QString newName = KeyLabel::describe(newKey);
    if (signsAndServed(oldKey) && !signsAndServed(newKey)) {
        m_step = Step::ActivateNewKey;
        m_situation = tr("The old %1 signs; the new %2 is not yet both active and published.").arg(oldName, newName);
        // One action sets both flags, whichever of them was missing.
        addFlags(newKey, true, true, tr("Activate and publish %1.").arg(KeyLabel::shortName(newKey)));
        m_reminder = tr("Then give the parent zone the new key's DS record:\n%1").arg(dsLines(newKey));
    } else if (signsAndServed(oldKey) && signsAndServed(newKey)) {
        m_step = Step::WaitForParentDs;
        m_situation = tr("Both %1 and the new %2 sign the DNSKEY set.").arg(oldName, newName);
        m_waitingFor = tr("The parent zone must serve the DS record of %1. Give it these (or the DNSKEY, where the "
                          "parent takes that), wait until it serves them, then until the TTL of its DS records has "
                          "passed:\n%2")
                           .arg(KeyLabel::shortName(newKey), dsLines(newKey));
        addCheck(RolloverCheck::Kind::ServedDnskeyContains, newKey);
        // Both checks guard the retirement below. If the old key went before the parent served the
        // new DS, nothing would link the parent to the DNSKEY set and the zone would be bogus.
        addCheck(RolloverCheck::Kind::ParentDsContains, newKey);
        // Stops signing and serving in one step, which is possible because the new key already
        // signs the same DNSKEY set.
        addFlags(
            oldKey, false, false,
            tr("Retire %1: it stops signing and its DNSKEY is no longer served.").arg(KeyLabel::shortName(oldKey)));
        m_reminder = tr("Then ask the parent zone to drop the DS record of %1:\n%2")
                         .arg(KeyLabel::shortName(oldKey), dsLines(oldKey));
    } else if (signsAndServed(newKey) && (oldKey.active != oldKey.published)) {
        // Exactly one of the old key's flags is still set, as the != between them says. The action
        // clears both, so it does not matter which one it was.
        m_step = Step::FinishRetire;
        m_situation = tr("The new %1 signs; the old %2 is half retired.").arg(newName, oldName);
        // Asked again, because clearing the last flag has the same need for the new DS as a full
        // retirement.
        addCheck(RolloverCheck::Kind::ParentDsContains, newKey);
        addFlags(
            oldKey, false, false,
            tr("Retire %1: it stops signing and its DNSKEY is no longer served.").arg(KeyLabel::shortName(oldKey)));
        m_reminder = tr("Then ask the parent zone to drop the DS record of %1:\n%2")
                         .arg(KeyLabel::shortName(oldKey), dsLines(oldKey));
    } else if (signsAndServed(newKey) && !oldKey.active && !oldKey.published) {
        m_step = Step::WaitForOldDsGone;
        m_situation = tr("The new %1 signs; the old %2 is retired.").arg(newName, oldName);
        m_waitingFor =
            tr("The parent zone is to drop the DS record of %1:\n%2").arg(KeyLabel::shortName(oldKey), dsLines(oldKey));
        // The old key is deleted only once neither the name servers nor the parent refer to it;
        // until then it could still be brought back into service.
        addCheck(RolloverCheck::Kind::ServedDnskeyLacks, oldKey);
        addCheck(RolloverCheck::Kind::ParentDsLacks, oldKey);
        addRemoval(oldKey);
        m_reminder = tr("The %1 rollover is then done.").arg(KeyLabel::roleName(newKey.role));
    } else {
        // Left for cases where the new key is not both active and published and the old one is not
        // either.
        unexplained(tr("its %1s are %2").arg(kindName(), describeAll({oldKey, newKey})));
    }
}

// Wipes whatever was planned, so that no action or check remains beside the message. m_oldKey and
// m_newKey are kept. The reason is a clause without a full stop, as it is set into the middle of a
// sentence.
void RolloverPlan::unexplained(const QString& why) {
    m_step = Step::Unexplained;
    m_situation = tr("The keys of %1 are in a state that no %2 rollover explains: %3. Nothing is offered here; look "
                     "at the keys and set them right by hand.")
                      .arg(m_zone, kindName(), why);
    m_waitingFor.clear();
    m_reminder.clear();
    m_checks.clear();
    m_actions.clear();
}

void RolloverPlan::addCheck(RolloverCheck::Kind kind, const CryptoKey& key) {
    m_checks.emplace_back(kind, m_zone, key);
}

// SetKeyFlags carries both flags, so a caller repeats the one that is to stay: deactivating a ZSK
// passes false, true to keep it published.
void RolloverPlan::addFlags(const CryptoKey& key, bool active, bool published, const QString& text) {
    RolloverAction action;
    action.kind = RolloverAction::Kind::SetKeyFlags;
    // A copy of the key as it was when the plan was made; later changes on the server do not show
    // in it.
    action.key = key;
    action.active = active;
    action.published = published;
    action.text = text;
    m_actions.push_back(action);
}

void RolloverPlan::addRemoval(const CryptoKey& key) {
    RolloverAction action;
    action.kind = RolloverAction::Kind::RemoveKey;
    action.key = key;
    action.text = tr("Remove %1.").arg(KeyLabel::describe(key));
    m_actions.push_back(action);
}

// The DS records the server offers for a key, ready for the parent zone. Data that does not parse
// is skipped, and if nothing is left a note takes its place, so the sentences that end in these
// lines are never cut short.
QString RolloverPlan::dsLines(const CryptoKey& key) const {
    QStringList lines;
    const DnsName zone(m_zone);
    for (const QString& text : key.ds) {
        if (const std::optional<DsRecord> ds = DsRecord::parse(text)) {
            lines << ds->recordLine(zone);
        }
    }
    return lines.isEmpty() ? tr("(the server offers no DS record for it)") : lines.join(u'\n');
}

// Names the kind of rollover, not the key: a CSK is rolled under "KSK" too. Texts about a
// particular key use KeyLabel::roleName() instead.
QString RolloverPlan::kindName() const {
    return m_kind == Kind::Zsk ? tr("ZSK") : tr("KSK");
}

}  // namespace dnssec

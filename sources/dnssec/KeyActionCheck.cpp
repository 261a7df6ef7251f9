/*
 * Judges one requested change to a zone's keys and gives back a verdict with the words for the
 * user. check() first turns away zones and changes that cannot go ahead, then hands Unsign to
 * checkUnsign() and the rest to checkKeyChange(). The latter applies the change to a copy of the
 * keys and lets judgeAlgorithms() and judgeParentDs() weigh the zone before and after it. What
 * they find gathers in one Findings object, which keeps the gravest verdict and the paragraphs in
 * the order they were added. The zone and parent data are copies taken at construction, so a
 * verdict is no fresher than they are.
 */
#include "dnssec/KeyActionCheck.h"

#include "dnssec/DnssecAlgorithm.h"
#include "dnssec/DsRecord.h"
#include "dnssec/KeyLabel.h"

#include <algorithm>
#include <set>
#include <utility>

using namespace Qt::StringLiterals;

namespace dnssec {

namespace {

using api::CryptoKey;
using api::KeyRole;
using Action = KeyActionCheck::Action;
using Verdict = KeyActionCheck::Verdict;

// Does not ask whether the key is published, unlike signsKeySet(): an active ZSK makes signatures
// over the records even while its DNSKEY is not served.
bool signsRecords(const CryptoKey& key) {
    return key.active && (key.role == KeyRole::Zsk || key.role == KeyRole::Csk);
}

// A chain from the parent needs both flags: the DS must lead to a DNSKEY that is served, and that
// key must sign the served DNSKEY set.
bool signsKeySet(const CryptoKey& key) {
    return key.active && key.published && (key.role == KeyRole::Ksk || key.role == KeyRole::Csk);
}

// Looks at the role alone, so an inactive or unpublished KSK counts too. That matters for keys
// about to be removed, which are inactive by then but may still have a DS at the parent.
bool isKeySigningRole(const CryptoKey& key) {
    return key.role == KeyRole::Ksk || key.role == KeyRole::Csk;
}

// The pointer leads into the vector passed in and holds only as long as that vector is neither
// changed nor destroyed; nullptr when no key has the id.
const CryptoKey* findKey(const std::vector<CryptoKey>& keys, qint32 id) {
    const auto found = std::find_if(keys.begin(), keys.end(), [id](const CryptoKey& key) { return key.id == id; });
    return found != keys.end() ? &*found : nullptr;
}

// Compares just the flag the action would set. Activating an active but unpublished key changes
// nothing, for instance, while Remove and Unsign count as a change whatever the flags.
bool changesNothing(Action action, const CryptoKey& key) {
    switch (action) {
        case Action::Activate:
            return key.active;
        case Action::Deactivate:
            return !key.active;
        case Action::Publish:
            return key.published;
        case Action::Unpublish:
            return !key.published;
        case Action::Remove:
        case Action::Unsign:
            break;
    }
    return false;
}

// The zone's keys as they would be once the action is done.
std::vector<CryptoKey> keysAfter(std::vector<CryptoKey> keys, Action action, qint32 id) {
    // The list came in by value, so the edits below leave the zone's own keys as they are and the
    // two states can be compared afterwards.
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (it->id != id) {
            continue;
        }
        switch (action) {
            case Action::Activate:
            case Action::Deactivate:
                // Two actions share this branch: the comparison gives true for Activate and false
                // for Deactivate.
                it->active = action == Action::Activate;
                break;
            case Action::Publish:
            case Action::Unpublish:
                it->published = action == Action::Publish;
                break;
            case Action::Remove:
            case Action::Unsign:
                // Erasing invalidates the iterator, so the function must return here and not go on
                // with the loop.
                keys.erase(it);
                return keys;
        }
        // Leaves the loop, not the switch: ids are taken to be unique, and just the first match is
        // changed.
        break;
    }
    return keys;
}

// Algorithms whose keys are in the served DNSKEY set while no active, published key of theirs signs.
std::set<qint32> algorithmsWithoutSigner(const std::vector<CryptoKey>& keys) {
    std::set<qint32> published;
    std::set<qint32> signing;
    for (const CryptoKey& key : keys) {
        if (key.published) {
            published.insert(key.algorithm);
            // Nested under the published test on purpose: an active key whose DNSKEY is not served
            // does not count as a signer, since validators cannot check its signatures.
            if (key.active) {
                signing.insert(key.algorithm);
            }
        }
    }
    std::set<qint32> without;
    // set_difference needs both ranges sorted, which std::set guarantees. With published {8, 13}
    // and signing {13}, the result is {8}.
    std::set_difference(published.begin(), published.end(), signing.begin(), signing.end(),
                        std::inserter(without, without.end()));
    return without;
}

// Joins the full descriptions, as in "key 3: KSK, ECDSAP256SHA256, tag 12345; key 4: ...", for use
// inside a sentence.
QString describeAll(const std::vector<CryptoKey>& keys) {
    QStringList names;
    for (const CryptoKey& key : keys) {
        names << KeyLabel::describe(key);
    }
    return names.join(u"; "_s);
}

}  // namespace

// The verdict so far (the gravest finding) and the paragraphs the user reads.
class KeyActionCheck::Findings {
public:
    void add(Verdict verdict, const QString& paragraph) {
        // Relies on the Verdict enumerators standing in order of gravity, Proceed, Confirm,
        // ConfirmTwice, Refuse. A Proceed added after a Confirm leaves Confirm in place;
        // reordering the enum would break this.
        m_verdict = std::max(m_verdict, verdict);
        m_paragraphs << paragraph;
    }
    void setSecondQuestion(const QString& question) { m_second = question; }
    Result result() const {
        // The second question is dropped unless the verdict ended at ConfirmTwice, so a caller may
        // set it without knowing how the findings turned out.
        return {m_verdict, m_paragraphs.join(u"\n\n"_s), m_verdict == Verdict::ConfirmTwice ? m_second : QString()};
    }

private:
    Verdict m_verdict = Verdict::Proceed;
    QStringList m_paragraphs;
    QString m_second;
};

// m_name is built from m_zone.zone because the parameter has been moved from by then. This works
// only while m_zone is declared before m_name, as members are initialised in the order of their
// declaration.
KeyActionCheck::KeyActionCheck(api::ZoneDnssec zone, ParentDsKnowledge parent)
    : m_zone(std::move(zone)), m_parent(std::move(parent)), m_name(m_zone.zone) {}

// The order of the tests matters. Secondary and presigned zones come first because they rule out
// every action, Unsign included; Unsign comes before the key lookup because its keyId is just the
// default 0 and names no key.
KeyActionCheck::Result KeyActionCheck::check(Action action, qint32 keyId) const {
    if (m_zone.secondary) {
        return {Verdict::Refuse,
                tr("%1 is a secondary zone: its signing is the primary server's business and is not changed here.")
                    .arg(m_zone.zone),
                {}};
    }
    if (m_zone.presigned) {
        return {Verdict::Refuse,
                tr("%1 is presigned: it is signed elsewhere and this server serves the signatures it was given, so its "
                   "keys and signing are not changed here.")
                    .arg(m_zone.zone),
                {}};
    }
    if (action == Action::Unsign) {
        return checkUnsign();
    }
    // Points into m_zone.keys, which this const method and those it calls do not alter, so the
    // pointer stays good for the rest of the check.
    const CryptoKey* key = findKey(m_zone.keys, keyId);
    if (key == nullptr) {
        return {
            Verdict::Refuse,
            tr("The server holds no key %1 for %2 (any more): read the zone's keys again.").arg(keyId).arg(m_zone.zone),
            {}};
    }
    // Comes before refusalOf(), so that unpublishing an active key that is not published is
    // answered with "nothing to change" and not with advice to deactivate it first.
    if (changesNothing(action, *key)) {
        return {Verdict::Refuse,
                tr("Nothing to change: %1 is already %2.").arg(KeyLabel::describe(*key), KeyLabel::state(*key)),
                {}};
    }
    // An empty string means that nothing forbids the change; any text is the reason shown to the
    // user.
    if (const QString refusal = refusalOf(action, *key); !refusal.isEmpty()) {
        return {Verdict::Refuse, refusal, {}};
    }
    return checkKeyChange(action, *key);
}

// Finds what breaks the zone whatever the parent holds, which is why m_parent is not consulted.
// checkKeyChange() builds on it: a key that gets that far with Unpublish or Remove is inactive.
QString KeyActionCheck::refusalOf(Action action, const CryptoKey& key) const {
    const QString name = KeyLabel::describe(key);
    if ((action == Action::Unpublish || action == Action::Remove) && key.active) {
        return tr("Not while %1 is active: validating resolvers need its DNSKEY to check the signatures it makes, and "
                  "without it "
                  "they would treat the records it signs as bogus. Deactivate it first, then wait until its signatures "
                  "have expired from resolvers' caches (the zone's largest TTL).")
            .arg(name);
    }
    // The key itself passes signsRecords(), so a count of 1 means there is no other. With an
    // active ZSK and an active CSK the count is 2 and either may be deactivated; an active KSK
    // does not count, as it signs just the DNSKEY set.
    if (action == Action::Deactivate && m_zone.isSigned && signsRecords(key) &&
        std::count_if(m_zone.keys.begin(), m_zone.keys.end(), signsRecords) == 1) {
        return tr("Not possible: %1 is the last active key that signs the records of %2 (a ZSK or CSK). Without it "
                  "validating "
                  "resolvers would get records without the signatures they expect and treat %2 as bogus. Activate "
                  "another ZSK or CSK first, or unsign the zone.")
            .arg(name, m_zone.zone);
    }
    return {};
}

// Gives the opening paragraph of the message: what the action does by itself, before its risks are
// judged. Unsign yields an empty string because checkUnsign() has its own words.
QString KeyActionCheck::whatHappens(Action action, const CryptoKey& key) const {
    const QString name = KeyLabel::describe(key);
    switch (action) {
        case Action::Activate:
            if (key.role == KeyRole::Zsk) {
                return tr("Once active, %1 signs the records of %2.").arg(name, m_zone.zone);
            }
            if (key.role == KeyRole::Ksk) {
                return tr("Once active, %1 signs the DNSKEY set of %2.").arg(name, m_zone.zone);
            }
            // Neither ZSK nor KSK, so a CSK, which does the work of both.
            return tr("Once active, %1 signs the records and the DNSKEY set of %2.").arg(name, m_zone.zone);
        case Action::Deactivate:
            return tr("Once inactive, %1 stops signing. Its DNSKEY stays published, so that signatures it made which "
                      "resolvers have "
                      "cached still check out.")
                .arg(name);
        case Action::Publish:
            return tr("Validating resolvers will find the DNSKEY of %1 in the DNSKEY set of %2.")
                .arg(name, m_zone.zone);
        case Action::Unpublish:
            return tr("The DNSKEY of %1 will no longer be served.").arg(name);
        case Action::Remove:
            return tr("This deletes %1 and its private key from the server for good.").arg(name);
        case Action::Unsign:
            break;
    }
    return {};
}

// Expects a key that check() has found and an action that refusalOf() has let through. The
// paragraphs come out in a fixed order: what happens, caches and publication, algorithms, then the
// parent.
KeyActionCheck::Result KeyActionCheck::checkKeyChange(Action action, const CryptoKey& key) const {
    Findings findings;
    // Removing a key never gets below Confirm, even if nothing else is found, because its private
    // key cannot be brought back.
    findings.add(action == Action::Remove ? Verdict::Confirm : Verdict::Proceed, whatHappens(action, key));
    const std::vector<CryptoKey> after = keysAfter(m_zone.keys, action, key.id);

    if (action == Action::Activate && !key.published) {
        findings.add(Verdict::Confirm,
                     tr("Its DNSKEY is not published: validating resolvers cannot check the signatures it makes. "
                        "Publish it first and wait for the DNSKEY TTL to pass."));
    }
    // The key is inactive here, so the risk left is signatures it made earlier. If its DNSKEY is
    // not published, resolvers lose nothing by this step and the warning is left out.
    if ((action == Action::Unpublish || action == Action::Remove) && key.published) {
        findings.add(Verdict::Confirm,
                     tr("Resolvers may still hold signatures that %1 made while it was active, for up to the zone's "
                        "largest TTL after it stopped; those fail validation once its DNSKEY is gone. Go on only when "
                        "that time has passed.")
                         .arg(KeyLabel::shortName(key)));
    }
    judgeAlgorithms(after, findings);
    judgeParentDs(action, key, after, findings);
    // Set whatever the verdict, since result() hands it on only for ConfirmTwice.
    findings.setSecondQuestion(
        tr("%1 will be bogus for validating resolvers until its parent's DS records match a key it signs with. Go on "
           "all the same?")
            .arg(m_zone.zone));
    return findings.result();
}

// Warns of algorithms that this change leaves published without a signer. Publishing an inactive
// key of a new algorithm does that, and so does deactivating the last active, published key of an
// algorithm whose DNSKEY stays.
void KeyActionCheck::judgeAlgorithms(const std::vector<CryptoKey>& after, Findings& findings) const {
    // Keys published in a zone that nothing signs are no concern of validators: the zone is unsigned to them.
    if (std::none_of(after.begin(), after.end(), [](const CryptoKey& key) { return key.active; })) {
        return;
    }
    // Algorithms that lacked a signer already are skipped, so the change is not blamed for them.
    // If 8 lacked one before and publishing a key adds 13, the sets are {8} and {8, 13}, and just
    // 13 is reported.
    const std::set<qint32> before = algorithmsWithoutSigner(m_zone.keys);
    for (const qint32 algorithm : algorithmsWithoutSigner(after)) {
        if (before.count(algorithm) != 0) {
            continue;
        }
        findings.add(Verdict::Confirm,
                     tr("The DNSKEY set of %1 would then hold %2 keys while no active %2 key signs: validating "
                        "resolvers that expect a signature of every published algorithm may treat the zone as bogus. "
                        "Sign with a key of an algorithm before its keys are published, and until they are gone.")
                         .arg(m_zone.zone, DnssecAlgorithm::mnemonic(algorithm)));
    }
}

// Weighs the change against the DS records at the parent. What counts is whether some key still
// links those records to the DNSKEY set, so the chain is worked out for the keys as they are and
// as they would be. At most one paragraph is added.
void KeyActionCheck::judgeParentDs(Action action, const CryptoKey& key, const std::vector<CryptoKey>& after,
                                   Findings& findings) const {
    const bool takesAway = action == Action::Deactivate || action == Action::Unpublish || action == Action::Remove;
    // Activating or publishing cannot break a chain, and a ZSK does not sign the DNSKEY set, so
    // neither needs a warning here. The one thing worth telling is an activation that restores a
    // chain.
    if (!takesAway || !isKeySigningRole(key)) {
        // A chain that was empty and no longer is means the zone was bogus and now validates. The
        // DS list must be known and not empty, as without DS records the zone counts as unsigned.
        if (action == Action::Activate && m_parent.isKnown() && !m_parent.ds.isEmpty() &&
            chainKeys(m_zone.keys).empty() && !chainKeys(after).empty()) {
            findings.add(Verdict::Proceed, tr("Validating resolvers will again find a key that the DS records at the "
                                              "parent point to: %1 can then be validated.")
                                               .arg(m_zone.zone));
        }
        return;
    }
    const QString name = KeyLabel::describe(key);
    // Must be asked before the DS list is read: an unknown parent has an empty list too, and would
    // pass for one that holds no DS.
    if (!m_parent.isKnown()) {
        findings.add(Verdict::Confirm,
                     tr("It is not known which DS records the parent of %1 holds. If it holds one for %2 and none for "
                        "another key that stays active and published, validating resolvers will see %1 as bogus. "
                        "Check the parent's DS records first.")
                         .arg(m_zone.zone, name));
        return;
    }
    // Known to be empty, which is harmless: without a DS at the parent, validators do not expect
    // signatures from the zone.
    if (m_parent.ds.isEmpty()) {
        findings.add(Verdict::Proceed,
                     tr("%1 holds no DS record for %2: validating resolvers treat the zone as unsigned whatever its "
                        "keys.")
                         .arg(parentName(), m_zone.zone));
        return;
    }
    const bool chainBefore = !chainKeys(m_zone.keys).empty();
    const std::vector<CryptoKey> chainAfter = chainKeys(after);
    // Asks whether the DS points to this key whatever its flags, so it can be true for an inactive
    // key that is in neither chain.
    const bool vouched = DsRecord::anyVouchesFor(m_parent.ds, m_name, key);
    // Only Deactivate gets here, since Unpublish and Remove work on inactive keys, which are in no
    // chain. If the parent's one DS points to key 3, deactivating key 3 turns a chain of one into
    // none, even while another KSK is active.
    if (chainBefore && chainAfter.empty()) {
        findings.add(
            Verdict::ConfirmTwice,
            tr("%1 holds these DS records for %2:\n%3\nAfterwards none of them matches a key that signs the "
               "DNSKEY set: validating resolvers will see %2 as bogus until the parent holds a DS record for a "
               "key the zone signs with.")
                .arg(parentName(), m_zone.zone, parentDsLines()));
    } else if (vouched && chainAfter.empty() && action == Action::Remove) {
        // The chain was broken before, so the removal does not make the zone bogus. It still asks
        // twice, because it destroys the one key whose activation could mend the zone without the
        // parent's help.
        findings.add(Verdict::ConfirmTwice,
                     tr("%1 holds DS records for %2 that point to %3 and to no key that signs the DNSKEY set: "
                        "validating resolvers see the zone as bogus already, and activating %4 again is the way back. "
                        "Once it is deleted, only a new DS record at the parent mends the zone.\n%5")
                         .arg(parentName(), m_zone.zone, name, KeyLabel::shortName(key), parentDsLines()));
    } else if (vouched && chainAfter.empty()) {
        // Also broken before, but deactivating or unpublishing can be undone, so one confirmation
        // is enough.
        findings.add(Verdict::Confirm,
                     tr("%1 holds DS records for %2 that point to %3 and to no key that signs the DNSKEY set: "
                        "validating resolvers see the zone as bogus, and will until a key the DS records point to "
                        "signs again.\n%4")
                         .arg(parentName(), m_zone.zone, name, parentDsLines()));
    } else if (vouched) {
        // Another key carries the chain. Deactivate leaves the DNSKEY served and can go ahead; the
        // other two leave a DS that points to a key no longer served, so they ask. A key no DS
        // points to adds no paragraph at all.
        findings.add(action == Action::Deactivate ? Verdict::Proceed : Verdict::Confirm,
                     tr("%1 still holds a DS record for %2. Validating resolvers keep finding the zone valid through "
                        "the DS of %3; ask whoever runs the parent zone to remove the DS record for %2.")
                         .arg(parentName(), name, describeAll(chainAfter)));
    }
}

// An empty result may mean that no key matches or that the parent is unknown, so callers test
// isKnown() before they conclude anything from it.
std::vector<CryptoKey> KeyActionCheck::chainKeys(const std::vector<CryptoKey>& keys) const {
    std::vector<CryptoKey> chain;
    if (!m_parent.isKnown()) {
        return chain;
    }
    for (const CryptoKey& key : keys) {
        if (signsKeySet(key) && DsRecord::anyVouchesFor(m_parent.ds, m_name, key)) {
            chain.push_back(key);
        }
    }
    return chain;
}

// One line for each DS at the parent. Data that does not parse is shown as it came, behind the
// zone's name, so that the user sees every record the parent holds.
QString KeyActionCheck::parentDsLines() const {
    QStringList lines;
    for (const QString& text : m_parent.ds) {
        const std::optional<DsRecord> ds = DsRecord::parse(text);
        lines << (ds ? ds->recordLine(m_name) : m_name.withDot() + u" IN DS "_s + text);
    }
    return lines.join(u'\n');
}

// Worded to open a sentence, hence the capital. A resolver's answer may come without the parent's
// name; for a parent on this server the text says so, since the user can then edit it here.
QString KeyActionCheck::parentName() const {
    if (m_parent.parentZone.isEmpty()) {
        return tr("The parent zone");
    }
    if (m_parent.source == ParentDsKnowledge::Source::SameServer) {
        return tr("The parent zone %1 on this server").arg(m_parent.parentZone);
    }
    return tr("The parent zone %1").arg(m_parent.parentZone);
}

// Judges the removal of all keys at once, so there is no key to look up and no state afterwards to
// compute. What decides is the parent: DS records it still serves make an unsigned zone bogus.
KeyActionCheck::Result KeyActionCheck::checkUnsign() const {
    // Both must hold. A zone that is not signed but still has keys goes on, as there is something
    // to delete.
    if (!m_zone.isSigned && m_zone.keys.empty()) {
        return {Verdict::Refuse, tr("%1 is not signed: there is nothing to unsign.").arg(m_zone.zone), {}};
    }
    Findings findings;
    findings.add(Verdict::Confirm, tr("Unsigning deletes every key of %1 for good; the server then serves the zone "
                                      "without DNSSEC records.")
                                       .arg(m_zone.zone));
    if (m_parent.isKnown() && !m_parent.ds.isEmpty()) {
        // Raises the Confirm above to ConfirmTwice. This is the one branch that can reach it,
        // which is why the second question is set here and nowhere else in this method.
        findings.add(Verdict::ConfirmTwice,
                     tr("%1 still holds these DS records for %2:\n%3\nAs long as the parent serves them, validating "
                        "resolvers will see %2 as bogus. Remove them at the parent first and wait for their TTL to "
                        "pass, then unsign.")
                         .arg(parentName(), m_zone.zone, parentDsLines()));
        findings.setSecondQuestion(tr("%1 will be bogus for validating resolvers until its parent drops the DS "
                                      "records named above. Unsign it all the same?")
                                       .arg(m_zone.zone));
        return findings.result();
    }
    if (m_parent.isKnown()) {
        findings.add(Verdict::Confirm,
                     tr("%1 holds no DS record for %2, so validating resolvers treat it as unsigned already.")
                         .arg(parentName(), m_zone.zone));
        return findings.result();
    }
    // The parent's records are unknown, so the DS data the server offers for the zone's own keys
    // stand in as a list of what to look for there.
    QStringList lines;
    for (const CryptoKey& key : m_zone.keys) {
        for (const QString& text : key.ds) {
            // DS data that does not parse and DS data of a ZSK are left out.
            if (const std::optional<DsRecord> ds = DsRecord::parse(text); ds && isKeySigningRole(key)) {
                lines << ds->recordLine(m_name);
            }
        }
    }
    findings.add(Verdict::Confirm,
                 tr("It is not known which DS records the parent of %1 holds. The parent must drop every DS record for "
                    "%1 before it is unsigned, or validating resolvers will see it as bogus:\n%2")
                     .arg(m_zone.zone, lines.isEmpty() ? tr("(the zone's keys offer none)") : lines.join(u'\n')));
    return findings.result();
}

}  // namespace dnssec

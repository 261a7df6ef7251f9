/*
 * Checks how a key rollover's state is read from a zone's key list alone. Most tests build a plan
 * with RolloverPlan::of and compare its step, key pair, checks and actions with a table row, for
 * which actionLines and checkLines flatten the plan into strings. rolloverRunsToTheEnd closes the
 * loop: carryOut applies a plan's actions to the zone, and the next plan is computed from the
 * changed keys. The checkHolds tests build a RolloverCheck directly and feed it lists of served
 * records.
 */
#include "DnssecTestKeys.h"
#include "dnssec/DnssecAlgorithm.h"
#include "dnssec/KeyLabel.h"
#include "dnssec/RolloverPlan.h"

#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace testkeys;
using dnssec::RolloverAction;
using dnssec::RolloverCheck;
using dnssec::RolloverPlan;
using Kind = RolloverPlan::Kind;
using Step = RolloverPlan::Step;

// The zone travels through addColumn and QFETCH as a meta type. The macro has to stay at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(api::ZoneDnssec)

namespace {

// The order of the two flags is fixed, active before published, so flagsText(false, true) gives
// "inactive published". Callers have to pass them in that order, since two swapped bools compile
// silently.
QString flagsText(bool active, bool published) {
    return (active ? u"active "_s : u"inactive "_s) + (published ? u"published"_s : u"unpublished"_s);
}

// The plan's actions and checks as short lines a table can hold.
QStringList actionLines(const RolloverPlan& plan) {
    // Lines keep the order of nextActions, so a table row also pins the order in which the actions
    // are to run.
    QStringList lines;
    for (const RolloverAction& action : plan.nextActions()) {
        // An action with empty text adds a line that no table row expects, so the comparison in
        // plan() fails even when kind and flags are right.
        if (action.text.isEmpty()) {
            lines << u"an action without words"_s;
        }
        switch (action.kind) {
            case RolloverAction::Kind::AddKey:
                // Bits is printed even when it is 0, as in "add ZSK ECDSAP256SHA256 0 inactive
                // published"; an RSA key gives its size there, such as 2048.
                lines << u"add %1 %2 %3 %4"_s
                             .arg(dnssec::KeyLabel::roleName(action.newKey.role), action.newKey.algorithm)
                             .arg(action.newKey.bits)
                             .arg(flagsText(action.newKey.active, action.newKey.published));
                break;
            case RolloverAction::Kind::SetKeyFlags:
                // The id names an existing key, while the flags are the values it is to get, not
                // those it has now.
                lines << u"flags %1 %2"_s.arg(action.key.id).arg(flagsText(action.active, action.published));
                break;
            case RolloverAction::Kind::RemoveKey:
                lines << u"remove %1"_s.arg(action.key.id);
                break;
        }
    }
    return lines;
}

// A plus stands for a record that has to be served and a minus for one that has to be gone; the
// prefix tells the zone's DNSKEY set from the parent's DS set. So "ds- 1" waits until the parent
// has dropped the DS of key 1.
QStringList checkLines(const RolloverPlan& plan) {
    QStringList lines;
    for (const RolloverCheck& check : plan.checks()) {
        switch (check.kind()) {
            case RolloverCheck::Kind::ServedDnskeyContains:
                lines << u"dnskey+ %1"_s.arg(check.key().id);
                break;
            case RolloverCheck::Kind::ServedDnskeyLacks:
                lines << u"dnskey- %1"_s.arg(check.key().id);
                break;
            case RolloverCheck::Kind::ParentDsContains:
                lines << u"ds+ %1"_s.arg(check.key().id);
                break;
            case RolloverCheck::Kind::ParentDsLacks:
                lines << u"ds- %1"_s.arg(check.key().id);
                break;
        }
    }
    return lines;
}

// The zone is taken by value, so the flag is set on a copy and the argument's source stays as it
// was. The member pointer lets one helper serve both secondary and presigned.
api::ZoneDnssec withFlag(api::ZoneDnssec zone, bool api::ZoneDnssec::*flag) {
    zone.*flag = true;
    return zone;
}

// Carries the plan's actions out on the keys as a server would; new keys take the next id and a key of the pool.
void carryOut(api::ZoneDnssec& zone, const RolloverPlan& plan, QStringList& pool) {
    for (const RolloverAction& action : plan.nextActions()) {
        if (action.kind == RolloverAction::Kind::AddKey) {
            // The highest id in the zone plus one becomes the new id, so keys 1 and 2 lead to 3.
            // Starting at 0 gives the first key of an empty zone id 1.
            qint32 id = 0;
            for (const api::CryptoKey& each : zone.keys) {
                id = std::max(id, each.id);
            }
            const bool keySigning = action.newKey.role != api::KeyRole::Zsk;
            // takeFirst shortens the caller's pool, so no key text is handed out twice; the pool
            // must hold at least one entry for every AddKey action.
            api::CryptoKey made = key(id + 1, action.newKey.role, pool.takeFirst(), 0);
            // The algorithm is the one the action asks for, whatever the pool's key text says. The
            // dereference needs a name that fromText knows.
            made.algorithm = *dnssec::DnssecAlgorithm::fromText(action.newKey.algorithm);
            made.active = action.newKey.active;
            made.published = action.newKey.published;
            // KSK and CSK get a DS entry and a ZSK gets none, because the parent refers to key
            // signing keys.
            if (keySigning) {
                made.ds << u"1 13 2 00"_s;
            }
            zone.keys.push_back(made);
            continue;
        }
        const auto found = std::find_if(zone.keys.begin(), zone.keys.end(),
                                        [&action](const api::CryptoKey& each) { return each.id == action.key.id; });
        // These macros return from carryOut alone when they fail, so the caller has to ask
        // QTest::currentTestFailed before it goes on.
        QVERIFY(found != zone.keys.end());
        QCOMPARE(*found, action.key);  // the plan hands the key as the server holds it, for the conflict check
        if (action.kind == RolloverAction::Kind::RemoveKey) {
            zone.keys.erase(found);
        } else {
            // Just SetKeyFlags arrives here, as AddKey has already continued the loop. Both flags
            // are overwritten together, so an action has to carry the full target state and not a
            // difference.
            found->active = action.active;
            found->published = action.published;
        }
    }
}

}  // namespace

// Where a rollover stands, told from the keys alone, and what its next step does.
class TestRolloverPlan : public QObject {
    Q_OBJECT

private slots:
    // Every row streams its values in the order of these columns. A 0 in oldId or newId matches a
    // plan without that key, so the test keys use ids from 1 upwards.
    void plan_data() {
        QTest::addColumn<api::ZoneDnssec>("zone");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Step>("step");
        QTest::addColumn<int>("oldId");  // 0: none
        QTest::addColumn<int>("newId");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<QStringList>("actions");

        // k1 and c1 share the id and the key text and differ in role, so rows that swap one for
        // the other show what the role changes.
        const auto k1 = ksk(1, KskA, Live, KskADs);
        const auto c1 = csk(1, KskA, Live, KskADs);
        const auto z2 = zsk(2, ZskA, Live);
        const auto k4 = ksk(4, KskB, Live, KskBDs);

        // ZSK by pre-publication.
        QTest::newRow("ZSK: one key") << zone({k1, z2}) << Kind::Zsk << Step::Start << 2 << 0 << QStringList{}
                                      << QStringList{u"add ZSK ECDSAP256SHA256 0 inactive published"_s};
        // The size comes from the key being replaced: a 2048 bit RSA key asks for 2048 again,
        // where the ECDSA row above asks for 0.
        QTest::newRow("ZSK: an RSA key keeps its size")
            << zone({ksk(1, RsaKsk, Live, RsaKskDs), zsk(2, RsaZsk, Live)}) << Kind::Zsk << Step::Start << 2 << 0
            << QStringList{} << QStringList{u"add ZSK RSASHA256 2048 inactive published"_s};
        QTest::newRow("ZSK: new key not published")
            << zone({k1, z2, zsk(3, ZskB, Inactive)}) << Kind::Zsk << Step::PublishNewKey << 2 << 3 << QStringList{}
            << QStringList{u"flags 3 inactive published"_s};
        // The new key is activated before the old one is stopped. In the reverse order the zone
        // would have no signing ZSK between the two changes.
        QTest::newRow("ZSK: new key published")
            << zone({k1, z2, zsk(3, ZskB, Published)}) << Kind::Zsk << Step::WaitForNewDnskey << 2 << 3
            << QStringList{u"dnskey+ 3"_s}
            << QStringList{u"flags 3 active published"_s, u"flags 2 inactive published"_s};
        // The list order here is 3, 1, 2, yet 2 has to be the old key and 3 the new one: age is
        // told by id, not by position.
        QTest::newRow("ZSK: the newer is the higher id, in any order")
            << zone({zsk(3, ZskB, Published), k1, z2}) << Kind::Zsk << Step::WaitForNewDnskey << 2 << 3
            << QStringList{u"dnskey+ 3"_s}
            << QStringList{u"flags 3 active published"_s, u"flags 2 inactive published"_s};
        // This is the previous state with just the first of its two actions done. The plan then
        // asks for the remaining one, so an interrupted switch can be resumed.
        QTest::newRow("ZSK: both sign") << zone({k1, z2, zsk(3, ZskB, Live)}) << Kind::Zsk << Step::FinishSwitch << 2
                                        << 3 << QStringList{u"dnskey+ 3"_s}
                                        << QStringList{u"flags 2 inactive published"_s};
        // There is no check to run in this step, as the list is empty. The next row has the old
        // key unpublished as well and expects the same step: once it no longer signs, its
        // published flag makes no difference.
        QTest::newRow("ZSK: old key stopped")
            << zone({k1, zsk(2, ZskA, Published), zsk(3, ZskB, Live)}) << Kind::Zsk << Step::WaitForOldSignatures << 2
            << 3 << QStringList{} << QStringList{u"remove 2"_s};
        QTest::newRow("ZSK: old key stopped and unpublished")
            << zone({k1, zsk(2, ZskA, Inactive), zsk(3, ZskB, Live)}) << Kind::Zsk << Step::WaitForOldSignatures << 2
            << 3 << QStringList{} << QStringList{u"remove 2"_s};
        // The CSK does not count as a ZSK, so z2 is the single key of its kind and a normal start
        // is expected.
        QTest::newRow("ZSK: beside a CSK") << zone({c1, z2}) << Kind::Zsk << Step::Start << 2 << 0 << QStringList{}
                                           << QStringList{u"add ZSK ECDSAP256SHA256 0 inactive published"_s};
        // With three keys no pair can be named, so both ids are 0. The next two rows have exactly
        // two keys that do not fit together, and there the plan still names 2 and 3.
        QTest::newRow("ZSK: three of them")
            << zone({k1, z2, zsk(3, ZskB, Published), zsk(5, ZskC, Published)}) << Kind::Zsk << Step::Unexplained << 0
            << 0 << QStringList{} << QStringList{};
        QTest::newRow("ZSK: two algorithms") << zone({k1, z2, zsk(3, RsaZsk, Published)}) << Kind::Zsk
                                             << Step::Unexplained << 2 << 3 << QStringList{} << QStringList{};
        QTest::newRow("ZSK: neither signs") << zone({k1, zsk(2, ZskA, Published), zsk(3, ZskB, Published)}) << Kind::Zsk
                                            << Step::Unexplained << 2 << 3 << QStringList{} << QStringList{};
        // A lone key that does not sign is no starting point: the step is Unexplained rather than
        // Start, and no old key is named.
        QTest::newRow("ZSK: the only one inactive") << zone({k1, zsk(2, ZskA, Published)}) << Kind::Zsk
                                                    << Step::Unexplained << 0 << 0 << QStringList{} << QStringList{};
        QTest::newRow("ZSK: an algorithm the client does not know")
            << zone({k1, key(2, api::KeyRole::Zsk, u"256 3 253 AwEAAQ=="_s, Live)}) << Kind::Zsk << Step::NotPossible
            << 0 << 0 << QStringList{} << QStringList{};
        // A CSK is rolled under Kind::Ksk, as the "CSK: one key" row shows, so asking for a ZSK
        // rollover finds nothing to roll.
        QTest::newRow("ZSK: a zone with a CSK only")
            << zone({c1}) << Kind::Zsk << Step::NotPossible << 0 << 0 << QStringList{} << QStringList{};

        // KSK or CSK by double DS.
        QTest::newRow("KSK: one key") << zone({k1, z2}) << Kind::Ksk << Step::Start << 1 << 0 << QStringList{}
                                      << QStringList{u"add KSK ECDSAP256SHA256 0 active published"_s};
        // The new key copies the role of the old one, CSK for CSK. Unlike a new ZSK it is added
        // active, so both keys sign from the first step on.
        QTest::newRow("CSK: one key") << zone({c1}) << Kind::Ksk << Step::Start << 1 << 0 << QStringList{}
                                      << QStringList{u"add CSK ECDSAP256SHA256 0 active published"_s};
        QTest::newRow("CSK beside a ZSK") << zone({c1, z2}) << Kind::Ksk << Step::Start << 1 << 0 << QStringList{}
                                          << QStringList{u"add CSK ECDSAP256SHA256 0 active published"_s};
        QTest::newRow("KSK: new key not active")
            << zone({k1, z2, ksk(4, KskB, Published, KskBDs)}) << Kind::Ksk << Step::ActivateNewKey << 1 << 4
            << QStringList{} << QStringList{u"flags 4 active published"_s};
        // Two conditions guard the retirement of key 1: the zone serves the DNSKEY of key 4 and
        // the parent serves its DS. Retiring key 1 earlier could leave resolvers without a chain
        // of trust.
        QTest::newRow("KSK: both sign") << zone({k1, z2, k4}) << Kind::Ksk << Step::WaitForParentDs << 1 << 4
                                        << QStringList{u"dnskey+ 4"_s, u"ds+ 4"_s}
                                        << QStringList{u"flags 1 inactive unpublished"_s};
        QTest::newRow("CSK: both sign") << zone({c1, csk(4, KskB, Live, KskBDs)}) << Kind::Ksk << Step::WaitForParentDs
                                        << 1 << 4 << QStringList{u"dnskey+ 4"_s, u"ds+ 4"_s}
                                        << QStringList{u"flags 1 inactive unpublished"_s};
        // Key 1 has stopped signing but is still published, so the action of the row above is
        // offered again to finish it. Just the parent's DS is left to check.
        QTest::newRow("KSK: old key half retired")
            << zone({ksk(1, KskA, Published, KskADs), z2, k4}) << Kind::Ksk << Step::FinishRetire << 1 << 4
            << QStringList{u"ds+ 4"_s} << QStringList{u"flags 1 inactive unpublished"_s};
        QTest::newRow("KSK: old key retired")
            << zone({ksk(1, KskA, Inactive, KskADs), z2, k4}) << Kind::Ksk << Step::WaitForOldDsGone << 1 << 4
            << QStringList{u"dnskey- 1"_s, u"ds- 1"_s} << QStringList{u"remove 1"_s};
        // Published or not, an inactive newer key next to a signing older one leads to
        // ActivateNewKey, and the action sets both flags.
        QTest::newRow("KSK: new key retired instead")
            << zone({k1, z2, ksk(4, KskB, Inactive, KskBDs)}) << Kind::Ksk << Step::ActivateNewKey << 1 << 4
            << QStringList{} << QStringList{u"flags 4 active published"_s};
        // Both roles fall under Kind::Ksk and so form the pair 1 and 4, but a mix of roles matches
        // no step and no action is offered.
        QTest::newRow("KSK: a KSK and a CSK") << zone({k1, z2, csk(4, KskB, Live, KskBDs)}) << Kind::Ksk
                                              << Step::Unexplained << 1 << 4 << QStringList{} << QStringList{};
        QTest::newRow("KSK: two algorithms") << zone({k1, z2, ksk(4, RsaKsk, Live, RsaKskDs)}) << Kind::Ksk
                                             << Step::Unexplained << 1 << 4 << QStringList{} << QStringList{};
        QTest::newRow("KSK: neither signs")
            << zone({ksk(1, KskA, Published, KskADs), z2, ksk(4, KskB, Published, KskBDs)}) << Kind::Ksk
            << Step::Unexplained << 1 << 4 << QStringList{} << QStringList{};

        // Zones with nothing to roll.
        QTest::newRow("no keys") << zone({}) << Kind::Ksk << Step::NotPossible << 0 << 0 << QStringList{}
                                 << QStringList{};
        // The same keys without the flag give Start in the first row, so the flag outweighs the
        // keys. The presigned row does the same for the KSK side.
        QTest::newRow("secondary") << withFlag(zone({k1, z2}), &api::ZoneDnssec::secondary) << Kind::Zsk
                                   << Step::NotPossible << 0 << 0 << QStringList{} << QStringList{};
        QTest::newRow("presigned") << withFlag(zone({k1, z2}), &api::ZoneDnssec::presigned) << Kind::Ksk
                                   << Step::NotPossible << 0 << 0 << QStringList{} << QStringList{};
    }

    void plan() {
        QFETCH(api::ZoneDnssec, zone);
        QFETCH(Kind, kind);
        QFETCH(Step, step);
        QFETCH(int, oldId);
        QFETCH(int, newId);
        QFETCH(QStringList, checks);
        QFETCH(QStringList, actions);

        const RolloverPlan plan = RolloverPlan::of(zone, kind);
        QCOMPARE(plan.step(), step);
        // A missing key is mapped to 0 so that it can be compared with the table's int columns.
        QCOMPARE(plan.oldKey() ? plan.oldKey()->id : 0, oldId);
        QCOMPARE(plan.newKey() ? plan.newKey()->id : 0, newId);
        QCOMPARE(checkLines(plan), checks);
        QCOMPARE(actionLines(plan), actions);
        QVERIFY(!plan.situation().isEmpty());
        // Actions and a positive step number have to come together: a plan has both in an
        // explained step and neither in Unexplained or NotPossible.
        const bool explained = step != Step::Unexplained && step != Step::NotPossible;
        QCOMPARE(plan.offersActions(), explained);
        QCOMPARE(plan.stepNumber() > 0, explained);
        // An unexplained state offers no actions, so its text has to tell the user to act by hand.
        if (step == Step::Unexplained) {
            QVERIFY2(plan.situation().contains(u"by hand"_s), qPrintable(plan.situation()));
        }
    }

    // The words of the waits: the DS records to hand the parent, and those it is to drop.
    void doubleDsNamesTheRecords() {
        // The whole record is expected, with owner name and class. 32796 is the tag of key 4,
        // which checkHolds expects in its text too.
        const QString newDs =
            u"example.com. IN DS 32796 13 2 7EAD05FFF488247D4A94BD46C3E7760BD0690F59E566C552DF04E467D6AE2ADB"_s;
        const QString oldDs =
            u"example.com. IN DS 14461 13 2 CDD2921E09118E420113C5F9E32E37853E715F770CA371C4886F1C08D1A5376D"_s;
        // While both keys sign, the wait names the record the parent has to add, and the reminder
        // names the one to be dropped later.
        const RolloverPlan waiting = RolloverPlan::of(
            zone({ksk(1, KskA, Live, KskADs), zsk(2, ZskA, Live), ksk(4, KskB, Live, KskBDs)}), Kind::Ksk);
        QVERIFY2(waiting.waitingFor().contains(newDs), qPrintable(waiting.waitingFor()));
        QVERIFY2(waiting.reminder().contains(oldDs), qPrintable(waiting.reminder()));
        // Once key 1 is retired, the wait itself is about the old record.
        const RolloverPlan retired = RolloverPlan::of(
            zone({ksk(1, KskA, Inactive, KskADs), zsk(2, ZskA, Live), ksk(4, KskB, Live, KskBDs)}), Kind::Ksk);
        QVERIFY2(retired.waitingFor().contains(oldDs), qPrintable(retired.waitingFor()));
    }

    // Each step's actions lead to the next step, and the last back to one key: the new one.
    void rolloverRunsToTheEnd_data() {
        QTest::addColumn<api::ZoneDnssec>("zone");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QList<Step>>("steps");

        // Traced: Start adds key 3 inactive, the next step activates 3 and stops 2, and the last
        // removes 2, leaving keys 1 and 3. FinishSwitch does not occur, because carryOut applies
        // all actions of a step at once.
        QTest::newRow("ZSK") << zone({ksk(1, KskA, Live, KskADs), zsk(2, ZskA, Live)}) << Kind::Zsk
                             << QList<Step>{Step::Start, Step::WaitForNewDnskey, Step::WaitForOldSignatures};
        // Key 3 joins as a signing KSK, then key 1 is switched off and unpublished, then removed,
        // leaving 2 and 3. FinishRetire is skipped since both flags change in one action.
        QTest::newRow("KSK") << zone({ksk(1, KskA, Live, KskADs), zsk(2, ZskA, Live)}) << Kind::Ksk
                             << QList<Step>{Step::Start, Step::WaitForParentDs, Step::WaitForOldDsGone};
        QTest::newRow("CSK") << zone({csk(1, KskA, Live, KskADs)}) << Kind::Ksk
                             << QList<Step>{Step::Start, Step::WaitForParentDs, Step::WaitForOldDsGone};
    }

    void rolloverRunsToTheEnd() {
        QFETCH(api::ZoneDnssec, zone);
        QFETCH(Kind, kind);
        QFETCH(QList<Step>, steps);

        QStringList pool{ZskB, KskB, ZskC};
        // Each row starts with one signing key of its kind, which is what makes this dereference
        // valid.
        const qint32 firstId = RolloverPlan::of(zone, kind).oldKey()->id;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // The plan is rebuilt from the keys in every round; nothing is carried over from the
            // previous plan, just as after a restart of the client.
            const RolloverPlan plan = RolloverPlan::of(zone, kind);
            QCOMPARE(plan.step(), steps[i]);
            QCOMPARE(plan.stepNumber(), int(i) + 1);
            carryOut(zone, plan, pool);
            // Without this return a failure inside carryOut would let the loop go on with a half
            // changed zone.
            if (QTest::currentTestFailed()) {
                return;
            }
        }
        const RolloverPlan done = RolloverPlan::of(zone, kind);
        QCOMPARE(done.step(), Step::Start);
        // Start alone would also fit the untouched zone. The higher id proves that the new key
        // took over, such as 3 after 2 in the ZSK row.
        QVERIFY(done.oldKey()->id > firstId);
    }

    void checkHolds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<bool>("holds");

        // The kinds are stored as int to fit the column, and checkHolds casts them back.
        const auto contains = int(RolloverCheck::Kind::ServedDnskeyContains);
        const auto lacks = int(RolloverCheck::Kind::ServedDnskeyLacks);
        const auto dsContains = int(RolloverCheck::Kind::ParentDsContains);
        const auto dsLacks = int(RolloverCheck::Kind::ParentDsLacks);
        // The text form of a DNSKEY allows blanks inside the base64 part, so a key served in two
        // pieces still has to match the unbroken text.
        QStringList splitAsServed{ZskA, KskB.left(40) + u' ' + KskB.mid(40)};

        QTest::newRow("served, key split by blanks") << contains << splitAsServed << true;
        QTest::newRow("not yet served") << contains << QStringList{ZskA} << false;
        QTest::newRow("nothing served") << contains << QStringList{} << false;
        QTest::newRow("no longer served") << lacks << QStringList{ZskA} << true;
        QTest::newRow("still served") << lacks << splitAsServed << false;
        QTest::newRow("parent serves its DS") << dsContains << QStringList{KskADs, KskBDs} << true;
        QTest::newRow("parent serves another DS") << dsContains << QStringList{KskADs} << false;
        QTest::newRow("parent dropped it") << dsLacks << QStringList{KskADs} << true;
        // A DS digest is hexadecimal, so a record in upper case is the same record and counts as
        // still served.
        QTest::newRow("parent still serves it") << dsLacks << QStringList{KskBDs.toUpper()} << false;
    }

    void checkHolds() {
        QFETCH(int, kind);
        QFETCH(QStringList, served);
        QFETCH(bool, holds);
        // All rows ask about key 4, so ZskA and KskADs in a served list are records of other keys
        // and must not count as a match.
        const RolloverCheck check(RolloverCheck::Kind(kind), u"example.com"_s, ksk(4, KskB, Live, KskBDs));
        QCOMPARE(check.holds(served), holds);
        QVERIFY(check.text().contains(u"key 4: KSK, ECDSAP256SHA256, tag 32796"_s));
    }

    // Without the key's DNSKEY nothing can be told about the served set: neither check holds.
    void checkWithoutDnskeyNeverHolds() {
        api::CryptoKey unknownKey = ksk(4, KskB, Live, KskBDs);
        unknownKey.dnskey.clear();
        QVERIFY(!RolloverCheck(RolloverCheck::Kind::ServedDnskeyContains, u"example.com"_s, unknownKey).holds({KskB}));
        // An empty served list lacks any key, but with the key's own DNSKEY unknown the check must
        // not report it gone, or the old key could be removed too early.
        QVERIFY(!RolloverCheck(RolloverCheck::Kind::ServedDnskeyLacks, u"example.com"_s, unknownKey).holds({}));
        // The DS check compares the key's DS entries, so it still works without the DNSKEY.
        QVERIFY(RolloverCheck(RolloverCheck::Kind::ParentDsContains, u"example.com"_s, unknownKey).holds({KskBDs}));
    }
};

// No application object is created, so nothing in these tests may depend on one.
QTEST_APPLESS_MAIN(TestRolloverPlan)
#include "tst_rolloverplan.moc"

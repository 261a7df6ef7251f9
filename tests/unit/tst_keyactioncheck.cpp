/*
 * Checks the verdict and the message that KeyActionCheck gives for a key change, from the zone's
 * keys, what is known of the parent's DS records, the action and the key's id. Most cases are rows
 * of one table, grouped by what decides them: the kind of zone, the keys that sign the records,
 * mixed algorithms, the chain from the parent's DS, and unsigning. A last test goes through the
 * actions that take a KSK away while the parent's DS is unknown. The verdicts range from going
 * ahead, through one or two confirmations, to refusal.
 */
#include "DnssecTestKeys.h"
#include "dnssec/KeyActionCheck.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace testkeys;
using dnssec::KeyActionCheck;
using dnssec::ParentDsKnowledge;
using Action = KeyActionCheck::Action;
using Verdict = KeyActionCheck::Verdict;

// Lets the type travel through QVariant, in which the test table keeps its cells. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(api::ZoneDnssec)
Q_DECLARE_METATYPE(dnssec::ParentDsKnowledge)

namespace {

// An empty list means that the parent is known to hold no DS, which is not the same as
// ParentDsKnowledge::unknown(). The rows below expect different messages for the two.
ParentDsKnowledge parentHolds(const QStringList& ds) {
    return ParentDsKnowledge::fromServer(api::ParentDs{u"com"_s, ds});
}

// Takes the zone by value and returns the changed copy, so a zone shared by several rows keeps its
// flags. The pointer to member lets one helper set either flag.
api::ZoneDnssec withFlag(api::ZoneDnssec zone, bool api::ZoneDnssec::*flag) {
    zone.*flag = true;
    return zone;
}

}  // namespace

// Whether a key change goes ahead, and what the user reads first: every way a change can make a signed zone bogus.
class TestKeyActionCheck : public QObject {
    Q_OBJECT

private slots:
    void check_data() {
        QTest::addColumn<api::ZoneDnssec>("zone");
        QTest::addColumn<ParentDsKnowledge>("parent");
        QTest::addColumn<Action>("action");
        // 0 in the rows for Unsign, which concerns the whole zone and not a single key.
        QTest::addColumn<int>("keyId");
        QTest::addColumn<Verdict>("verdict");
        // Words that must all occur in the message. An empty list leaves the wording open, and
        // only the verdict and the presence of a message are checked.
        QTest::addColumn<QStringList>("mentions");

        const ParentDsKnowledge unknown = ParentDsKnowledge::unknown();
        const ParentDsKnowledge noDs = parentHolds({});
        const ParentDsKnowledge dsA = parentHolds({KskADs});
        const ParentDsKnowledge dsAB = parentHolds({KskADs, KskBDs});
        const QString dsALine =
            u"example.com. IN DS 14461 13 2 CDD2921E09118E420113C5F9E32E37853E715F770CA371C4886F1C08D1A5376D"_s;
        const auto k1 = ksk(1, KskA, Live, KskADs);
        const auto z2 = zsk(2, ZskA, Live);
        const auto k4 = ksk(4, KskB, Live, KskBDs);
        // The usual split of roles: key 1 signs the key set and is the one the parent's DS points
        // to, key 2 signs the records.
        const auto split = zone({k1, z2});

        // The zone's kind and the key's state.
        QTest::newRow("secondary zone") << withFlag(split, &api::ZoneDnssec::secondary) << dsA << Action::Deactivate
                                        << 2 << Verdict::Refuse << QStringList{u"secondary"_s};
        QTest::newRow("presigned zone, unsign") << withFlag(split, &api::ZoneDnssec::presigned) << dsA << Action::Unsign
                                                << 0 << Verdict::Refuse << QStringList{u"presigned"_s};
        QTest::newRow("zone with no keys")
            << zone({}) << unknown << Action::Activate << 1 << Verdict::Refuse << QStringList{u"no key 1"_s};
        // The zone has only keys 1 and 2, as when a key was deleted after the user's view was
        // loaded.
        QTest::newRow("key gone meanwhile")
            << split << dsA << Action::Remove << 9 << Verdict::Refuse << QStringList{u"no key 9"_s};
        QTest::newRow("already active")
            << split << dsA << Action::Activate << 2 << Verdict::Refuse
            << QStringList{u"Nothing to change: key 2: ZSK, ECDSAP256SHA256, tag 18534 is already active, published"_s};
        QTest::newRow("unsign an unsigned zone")
            << zone({}) << noDs << Action::Unsign << 0 << Verdict::Refuse << QStringList{u"not signed"_s};

        // What signs the records.
        QTest::newRow("deactivate the last ZSK")
            << split << noDs << Action::Deactivate << 2 << Verdict::Refuse
            << QStringList{u"key 2: ZSK, ECDSAP256SHA256, tag 18534"_s, u"last active key that signs the records"_s,
                           u"bogus"_s};
        // The CSK also signs the records here, so this is refused like the last ZSK, even though
        // the parent's DS is unknown.
        QTest::newRow("deactivate the only CSK") << zone({csk(1, KskA, Live, KskADs)}) << unknown << Action::Deactivate
                                                 << 1 << Verdict::Refuse << QStringList{u"key 1: CSK"_s};
        QTest::newRow("deactivate the old ZSK while the new one signs")
            << zone({k1, z2, zsk(3, ZskB, Live)}) << dsA << Action::Deactivate << 2 << Verdict::Proceed
            << QStringList{u"stops signing"_s};
        // The CSK goes on signing the records, so the ZSK is not the last one to do so.
        QTest::newRow("deactivate the ZSK beside a CSK")
            << zone({csk(1, KskA, Live, KskADs), z2}) << dsA << Action::Deactivate << 2 << Verdict::Proceed
            << QStringList{};
        // An active key has to be deactivated before it is unpublished or removed; otherwise
        // signatures would remain in use whose DNSKEY resolvers can no longer fetch.
        QTest::newRow("unpublish an active ZSK")
            << split << noDs << Action::Unpublish << 2 << Verdict::Refuse
            << QStringList{u"Not while key 2: ZSK, ECDSAP256SHA256, tag 18534 is active"_s, u"Deactivate it first"_s};
        QTest::newRow("remove an active KSK")
            << split << noDs << Action::Remove << 1 << Verdict::Refuse
            << QStringList{u"Not while key 1: KSK, ECDSAP256SHA256, tag 14461 is active"_s};
        // Although the key no longer signs, resolvers may still hold signatures it made and need
        // its DNSKEY to check them. That is why the message speaks of the largest TTL.
        QTest::newRow("remove a retired ZSK")
            << zone({k1, z2, zsk(3, ZskB, Published)}) << dsA << Action::Remove << 3 << Verdict::Confirm
            << QStringList{u"This deletes key 3: ZSK"_s, u"from the server for good"_s, u"signatures"_s,
                           u"largest TTL"_s};
        QTest::newRow("activate an unpublished key")
            << zone({k1, z2, zsk(3, ZskB, Inactive)}) << dsA << Action::Activate << 3 << Verdict::Confirm
            << QStringList{u"not published"_s};
        QTest::newRow("publish a prepared key") << zone({k1, z2, zsk(3, ZskB, Inactive)}) << dsA << Action::Publish << 3
                                                << Verdict::Proceed << QStringList{u"DNSKEY of key 3"_s};

        // Keys of two algorithms.
        QTest::newRow("publish an algorithm nothing signs with")
            << zone({k1, z2, zsk(5, RsaZsk, Inactive)}) << dsA << Action::Publish << 5 << Verdict::Confirm
            << QStringList{u"RSASHA256 keys while no active RSASHA256 key signs"_s};
        // With no active key at all the zone is not signed, so the warning about an algorithm that
        // nothing signs with does not apply.
        QTest::newRow("publish a key in a zone that nothing signs")
            << zone({zsk(5, RsaZsk, Inactive)}) << noDs << Action::Publish << 5 << Verdict::Proceed << QStringList{};
        // The other half of the step above: once the key is active, its algorithm does sign, so
        // nothing is left to confirm.
        QTest::newRow("activate the published key of a new algorithm")
            << zone({k1, z2, zsk(5, RsaZsk, Published)}) << dsA << Action::Activate << 5 << Verdict::Proceed
            << QStringList{};
        // Key 5 stays published after it stops signing, which leaves an RSASHA256 key in the zone
        // with no RSASHA256 signatures.
        QTest::newRow("stop signing with an algorithm still published")
            << zone({k1, z2, zsk(5, RsaZsk, Live)}) << dsA << Action::Deactivate << 5 << Verdict::Confirm
            << QStringList{u"RSASHA256"_s};

        // The chain from the parent's DS.
        QTest::newRow("deactivate the KSK the parent's DS points to")
            << split << dsA << Action::Deactivate << 1 << Verdict::ConfirmTwice
            << QStringList{dsALine, u"bogus"_s, u"on this server"_s};
        // Unlike the lone CSK above this is not refused, since key 2 still signs the records. What
        // breaks is the link from the parent's DS, so the user has to confirm twice.
        QTest::newRow("deactivate the CSK beside a ZSK, DS at the parent")
            << zone({csk(1, KskA, Live, KskADs), z2}) << dsA << Action::Deactivate << 1 << Verdict::ConfirmTwice
            << QStringList{u"bogus"_s};
        // Key 4 signs too, but the parent's only DS points to key 1, so no chain would lead to key
        // 4.
        QTest::newRow("retire the old KSK before the parent serves the new DS")
            << zone({k1, z2, k4}) << dsA << Action::Deactivate << 1 << Verdict::ConfirmTwice << QStringList{u"bogus"_s};
        // The DS of key 4 keeps the chain whole when key 1 stops signing, and the message turns to
        // clearing away the old DS.
        QTest::newRow("retire the old KSK once the parent serves both DS")
            << zone({k1, z2, k4}) << dsAB << Action::Deactivate << 1 << Verdict::Proceed
            << QStringList{u"key 4: KSK"_s, u"remove the DS record for key 1"_s};
        QTest::newRow("remove a retired KSK whose DS is still at the parent")
            << zone({ksk(1, KskA, Inactive, KskADs), z2, k4}) << dsAB << Action::Remove << 1 << Verdict::Confirm
            << QStringList{u"still holds a DS record"_s};
        // Key 1 is published but does not sign, and the active KSK has no DS at the parent, so the
        // zone is already bogus. Removing the key would also take away the one that the DS could
        // be made valid with again.
        QTest::newRow("remove the inactive KSK the only DS points to")
            << zone({ksk(1, KskA, Published, KskADs), z2, k4}) << dsA << Action::Remove << 1 << Verdict::ConfirmTwice
            << QStringList{u"bogus already"_s, dsALine};
        // The key's own DS text differs from the parent's, so the match has to be made by
        // computing the digest, not by comparing strings.
        QTest::newRow("same, the parent's DS of a digest type the server does not offer")
            << zone({ksk(1, KskA, Inactive, KskADs), z2, k4}) << parentHolds({KskADsSha384}) << Action::Remove << 1
            << Verdict::ConfirmTwice << QStringList{u"bogus"_s};
        // The same zone and DS as in the removal row, but one confirmation is enough: an
        // unpublished key stays on the server and can be published again.
        QTest::newRow("unpublish the inactive KSK the only DS points to")
            << zone({ksk(1, KskA, Published, KskADs), z2, k4}) << dsA << Action::Unpublish << 1 << Verdict::Confirm
            << QStringList{u"bogus"_s};
        QTest::newRow("unpublish a KSK, the parent's DS unknown")
            << zone({ksk(1, KskA, Published, KskADs), z2, k4}) << unknown << Action::Unpublish << 1 << Verdict::Confirm
            << QStringList{u"not known"_s, u"bogus"_s};
        // No chain is at risk here; the confirmation remains because the key is deleted.
        QTest::newRow("remove a KSK, the parent holds no DS")
            << zone({ksk(1, KskA, Inactive, KskADs), z2, k4}) << noDs << Action::Remove << 1 << Verdict::Confirm
            << QStringList{u"holds no DS record"_s};
        // The reverse of taking the KSK away: the parent's DS leads to a signing key again.
        QTest::newRow("activate the KSK the DS points to again")
            << zone({ksk(1, KskA, Published, KskADs), z2}) << dsA << Action::Activate << 1 << Verdict::Proceed
            << QStringList{u"can then be validated"_s};

        // Unsigning.
        QTest::newRow("unsign, DS at the parent on this server")
            << split << dsA << Action::Unsign << 0 << Verdict::ConfirmTwice
            << QStringList{u"The parent zone com on this server"_s, dsALine, u"bogus"_s};
        // The DS was seen from outside, not read from a parent zone on this server, yet it weighs
        // just as much in the verdict.
        QTest::newRow("unsign, DS seen by a resolver")
            << split << ParentDsKnowledge::fromResolver({KskADs}) << Action::Unsign << 0 << Verdict::ConfirmTwice
            << QStringList{dsALine};
        // With nothing known of the parent, the DS lines to look for there are worked out from the
        // zone's own KSKs, so both key 1 and key 4 (tag 32796) appear.
        QTest::newRow("unsign, parent's DS unknown")
            << zone({k1, z2, k4}) << unknown << Action::Unsign << 0 << Verdict::Confirm
            << QStringList{u"not known"_s, dsALine, u"IN DS 32796 13 2"_s};
        QTest::newRow("unsign, no DS at the parent")
            << split << noDs << Action::Unsign << 0 << Verdict::Confirm << QStringList{u"holds no DS record"_s};
    }

    void check() {
        QFETCH(api::ZoneDnssec, zone);
        QFETCH(ParentDsKnowledge, parent);
        QFETCH(Action, action);
        QFETCH(int, keyId);
        QFETCH(Verdict, verdict);
        QFETCH(QStringList, mentions);

        const KeyActionCheck::Result result = KeyActionCheck(zone, parent).check(action, keyId);
        QCOMPARE(result.verdict, verdict);
        QVERIFY(!result.message.isEmpty());
        for (const QString& words : mentions) {
            // Passes the whole message on, so that a failed row shows the text that lacked the
            // words.
            QVERIFY2(result.message.contains(words), qPrintable(result.message));
        }
        // A second message exists exactly when the verdict asks for two confirmations, so neither
        // may be changed without the other.
        QCOMPARE(result.secondMessage.isEmpty(), verdict != Verdict::ConfirmTwice);
    }

    // With the parent's DS unknown, taking a KSK away always warns that the zone may turn bogus.
    void unknownParentNeverHidesTheRisk() {
        for (const Action action : {Action::Deactivate, Action::Unpublish, Action::Remove}) {
            // Deactivate needs a key that is active, while the other two actions are refused for
            // an active key. The state is chosen so that each action gets past those checks and
            // reaches the question of the parent's DS.
            const auto zoneOfTwoKsks = zone({ksk(1, KskA, action == Action::Deactivate ? Live : Published, KskADs),
                                             zsk(2, ZskA, Live), ksk(4, KskB, Live, KskBDs)});
            const auto result = KeyActionCheck(zoneOfTwoKsks, ParentDsKnowledge::unknown()).check(action, 1);
            // Compares by the order of the enumerators, so Proceed has to stay below Confirm in
            // Verdict for this to catch a missing warning.
            QVERIFY2(result.verdict >= Verdict::Confirm, qPrintable(result.message));
            QVERIFY(result.message.contains(u"bogus"_s));
        }
    }
};

QTEST_APPLESS_MAIN(TestKeyActionCheck)
#include "tst_keyactioncheck.moc"

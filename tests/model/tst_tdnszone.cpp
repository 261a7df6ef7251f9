/*
 * Checks how a TDnsZone loads, adds and saves its records, and how TDnsObj creates a zone, by
 * comparing the calls and stored data of a fake server with the zone in memory. A typical test
 * fills the fake, lists and loads the zone, clears the recorded calls, marks or edits records and
 * saves. Writes take effect on the fake server only with UpdateZone, so the tests can tell a sent
 * change from a committed one. Zone methods throw ApiError when the component fails, whereas
 * TDnsObj turns such an error into false and LastMessage. Records are followed by object and by
 * ServerIndex, which must agree with the server's order after a save.
 */
#include "api/ApiError.h"
#include "fakes/FakeComponent.h"
#include "model/TDnsObj.h"
#include "platform/ComRuntime.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

const QString Zone = u"example.com"_s;
const QString Unreachable = u"Unable to connect to the server 127.0.0.1:8081"_s;

}  // namespace

// What a zone sends to the component and in which order; the fake records the calls.
class TestTDnsZone : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<FakeComponent> m_fake;
    // Owns the zones, and through them the records, to which the tests hold references. Those stay
    // usable only until the list or the zone's records are replaced.
    std::unique_ptr<TDnsObj> m_dns;

    // example.com: SOA, NS and three A records www1..www3 (positions 0 to 4), listed and loaded.
    TDnsZone& loadedZone() {
        m_fake->addZone(Zone);
        m_fake->setZoneServerNames(Zone, u"ns1.example.com"_s, u"hostmaster@example.com"_s);
        // 7200 and 600 differ from the 86400 and 3600 a listed zone starts with, so a test can see
        // whether the settings were really read.
        m_fake->setZoneTtls(Zone, 7200, 600);
        m_fake->addSoaAndNs(Zone);
        for (int i = 1; i <= 3; ++i) {
            m_fake->addRecord(Zone, u"www%1.example.com"_s.arg(i), u"A"_s, 300, u"c%1"_s.arg(i),
                              {u"192.0.2.%1"_s.arg(i)});
        }
        return listedAndLoaded();
    }

    TDnsZone& listedAndLoaded() {
        if (!m_dns->GetAllZone()) {
            // QVERIFY cannot be used here, as it returns without a value and this function has to
            // return a reference. Aborting keeps a broken setup from being read as a failure of
            // the test.
            qFatal("listing failed: %s", qPrintable(m_dns->LastMessage));
        }
        TDnsZone& zone = *m_dns->Zones.at(0);
        zone.GetRecords();
        // Drops the calls made by listing and loading, so a test that later compares whole call
        // lists sees just its own.
        m_fake->clearCalls();
        return zone;
    }

    static TDnsRecord& recordAt(TDnsZone& zone, int index) { return *zone.Records.at(index); }
    // Position of the record with this name and type; the zone lists records in the component's order.
    static int positionOf(const TDnsZone& zone, const QString& name, const QString& type) {
        for (int i = 0; i < zone.Records.count(); ++i) {
            if (zone.Records.at(i)->RecordName == name && zone.Records.at(i)->RecordType == type) {
                return i;
            }
        }
        return -1;
    }

    static QStringList recordNames(const TDnsZone& zone) {
        QStringList names;
        for (const auto& entry : zone.Records) {
            names << entry.object->RecordName;
        }
        return names;
    }

    // The committed records on the server, in its order. Compared with recordNames it shows that
    // both sides hold the same sequence, which the positions in ServerIndex depend on.
    QStringList serverRecordNames() const {
        QStringList names;
        for (const FakeRecordContent& record : m_fake->records(Zone)) {
            names << record.name;
        }
        return names;
    }

private slots:
    void init() {
        platform::ComRuntime::joinApartment();
        m_fake = FakeComponent::install();
        m_dns = std::make_unique<TDnsObj>();
    }

    void cleanup() {
        // The object goes first, so that whatever it still holds of the component is released
        // while the fake is installed and the thread is in the apartment.
        m_dns.reset();
        m_fake.reset();
        FakeComponent::uninstall();
        platform::ComRuntime::leaveApartment();
    }

    void getRecordsLoadsSettingsAndRecordsAsLoaded() {
        TDnsZone& zone = loadedZone();
        // Set after loadedZone has already read the zone once. The second GetRecords must
        // therefore fetch it anew, and must replace the five records instead of appending five
        // more.
        m_fake->setZoneComments(Zone, u"zone note"_s);
        zone.ZoneState = TZoneState::Saved;
        QVERIFY(zone.GetRecords());

        // Loading does not touch ZoneState, so a zone that was saved before stays marked that way.
        QCOMPARE(zone.ZoneState, TZoneState::Saved);
        QCOMPARE(zone.DefaultTtl, 7200);
        QCOMPARE(zone.MinimumTtl, 600);
        QCOMPARE(zone.Comments, u"zone note"_s);
        QCOMPARE(zone.NameServer, u"ns1.example.com"_s);
        QCOMPARE(zone.Hostmaster, u"hostmaster@example.com"_s);
        QCOMPARE(recordNames(zone),
                 (QStringList{Zone, Zone, u"www1.example.com"_s, u"www2.example.com"_s, u"www3.example.com"_s}));
        QCOMPARE(zone.Records.nameAt(2), u"www1.example.com"_s);
        for (int i = 0; i < zone.Records.count(); ++i) {
            QCOMPARE(recordAt(zone, i).ServerIndex, i);
            QCOMPARE(recordAt(zone, i).RecordState, TRecordState::Loaded);
        }
        const TDnsRecord& soa = recordAt(zone, 0);
        QCOMPARE(soa.RecordType, u"SOA"_s);
        QCOMPARE(soa.FieldCount, 7);
        // The seventh SOA value is the minimum TTL and matches the 600 set for the zone.
        QCOMPARE(soa.GetValue(6), u"600"_s);
        const TDnsRecord& www2 = recordAt(zone, 3);
        QCOMPARE(www2.Ttl, 300);
        QCOMPARE(www2.Comments, u"c2"_s);
        QCOMPARE(www2.GetValue(0), u"192.0.2.2"_s);
        QCOMPARE(m_fake->writes(), QStringList());
    }

    void recordWithNineTextsIsLoadedWithSevenAndTheRestIsNotFetched() {
        m_fake->addZone(Zone);
        QStringList nine;
        for (int i = 0; i < 9; ++i) {
            // The blanks around each text are there to be trimmed: " v0 " has to come back as
            // "v0".
            nine << u" v%1 "_s.arg(i);
        }
        m_fake->addRecord(Zone, Zone, u"TYPE65280"_s, 60, QString(), nine);
        TDnsZone& zone = listedAndLoaded();
        const TDnsRecord& record = recordAt(zone, 0);
        // FieldCount does not tell how many values were read: it is 1 for this type although seven
        // texts are kept.
        QCOMPARE(record.FieldCount, 1);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(record.GetValue(i), u"v%1"_s.arg(i));
        }
        // Loaded a second time because the calls of the first load were cleared. The fetches must
        // end at index 6, even though the server offers indexes up to 8.
        zone.GetRecords();
        QVERIFY(m_fake->calls().contains(u"get_Value(6)"_s));
        QVERIFY(!m_fake->calls().contains(u"get_Value(7)"_s));
    }

    void failedGetRecordsKeepsWhatWasReadBefore() {
        TDnsZone& zone = loadedZone();
        // One TTL read per record, so the two passing calls are SOA and NS and the failure falls
        // on www1. What remains is the part read so far, not the five records of the earlier load.
        m_fake->failAfter(u"Record.get_Ttl"_s, 2, u"broken answer"_s);
        QVERIFY_THROWS_EXCEPTION(api::ApiError, zone.GetRecords());
        QCOMPARE(recordNames(zone), (QStringList{Zone, Zone}));
    }

    // An empty host and "@" both mean the zone itself, a trailing dot marks a name that is already
    // complete, and anything else gets the zone name appended. The component receives names
    // without the trailing dot.
    void addRecordSendsSixValuesUnderTheFullName_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("fullName");
        QTest::newRow("apex") << QString() << Zone;
        QTest::newRow("host") << u"mail"_s << u"mail.example.com"_s;
        QTest::newRow("apex as @") << u"@"_s << Zone;
        QTest::newRow("absolute") << u"mail.example.com."_s << u"mail.example.com"_s;
        QTest::newRow("wildcard and underscore") << u"*._tcp"_s << u"*._tcp.example.com"_s;
    }

    void addRecordSendsSixValuesUnderTheFullName() {
        QFETCH(QString, host);
        QFETCH(QString, fullName);
        TDnsZone& zone = loadedZone();
        // Seven values go in but six are sent: "six" at index 6 must not appear in the Add call
        // below.
        const TDataValues values{u"10"_s, u"mx.example.com"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"six"_s};
        QVERIFY(zone.AddRecord(host, u"MX"_s, values));
        QCOMPARE(m_fake->writes(),
                 (QStringList{u"Add(%1,MX,10,mx.example.com,2,3,4,5)"_s.arg(fullName), u"UpdateZone(-1)"_s}));
        // The zone is fetched from the server before the record is added, so the addition works on
        // its present state.
        QCOMPARE(m_fake->calls().first(), u"GetZone(example.com)"_s);
        QCOMPARE(zone.Records.count(), 6);
        // The position is looked up instead of assumed, since the zone was reloaded in the
        // server's order. The new record counts as Loaded, not as Modified, because it is already
        // committed.
        const int added = positionOf(zone, fullName, u"MX"_s);
        QVERIFY(added >= 0);
        QCOMPARE(recordAt(zone, added).RecordState, TRecordState::Loaded);
        QCOMPARE(recordAt(zone, added).ServerIndex, added);
    }

    // Adding commits and then reloads the zone, which drops edits that were not saved: the 999
    // reaches neither memory nor server. A caller who wants to keep edits has to save before
    // adding.
    void addRecordDiscardsUnsavedChanges() {
        TDnsZone& zone = loadedZone();
        recordAt(zone, 2).SetTtl(999);
        QVERIFY(zone.AddRecord(u"new"_s, u"A"_s, TDataValues{u"192.0.2.99"_s}));
        // Fetched again after the reload, as a reference taken before it may belong to a record
        // object that is gone.
        TDnsRecord& www1 = recordAt(zone, positionOf(zone, u"www1.example.com"_s, u"A"_s));
        QCOMPARE(www1.Ttl, 300);
        QCOMPARE(www1.RecordState, TRecordState::Loaded);
        QCOMPARE(m_fake->records(Zone)[2].ttl, 300);
    }

    // A secondary zone takes its data from its primary server, so adding and saving are refused
    // with false and without a single call, not even a read. The edited record keeps its Modified
    // state, and the zone ends up Modified although it started as Listed.
    void secondaryZoneSendsNothing() {
        m_fake->addZone(Zone, 0, true, u"127.0.0.7"_s);
        m_fake->addSoaAndNs(Zone);
        TDnsZone& zone = listedAndLoaded();
        QVERIFY(zone.Secondary);
        zone.ZoneState = TZoneState::Listed;
        recordAt(zone, 1).SetTtl(5);
        QVERIFY(!zone.AddRecord(u"x"_s, u"A"_s, TDataValues{u"192.0.2.1"_s}));
        QVERIFY(!zone.Save());
        QCOMPARE(zone.ZoneState, TZoneState::Modified);
        QCOMPARE(recordAt(zone, 1).RecordState, TRecordState::Modified);
        QCOMPARE(m_fake->calls(), QStringList());
    }

    // Settings the user left alone are not written: another user may have changed them on the server since.
    void saveWithoutRecordChangesWritesTheChangedSettingsAndCommits() {
        TDnsZone& zone = loadedZone();
        // Set by hand to show that Save leaves untouched records alone: Saved stays Saved and
        // Loaded stays Loaded.
        recordAt(zone, 3).RecordState = TRecordState::Saved;
        zone.SetComments(u"note"_s);
        zone.SetDefaultTtl(3000);
        zone.SetMinimumTtl(300);
        QVERIFY(zone.Save());
        // The commit comes last and once. Anything written after it would not reach the server
        // with this save.
        QCOMPARE(m_fake->writes(), (QStringList{u"put_Comments(note)"_s, u"put_DefaultTtl(3000)"_s,
                                                u"put_MinimumTtl(300)"_s, u"UpdateZone(-1)"_s}));
        QCOMPARE(zone.ZoneState, TZoneState::Saved);
        QCOMPARE(recordAt(zone, 2).RecordState, TRecordState::Loaded);
        QCOMPARE(recordAt(zone, 3).RecordState, TRecordState::Saved);
        QCOMPARE(m_fake->zone(Zone)->defaultTtl, 3000);
    }

    // The server's comment was empty: the user's first comment must still reach it.
    void saveWritesTheZoneCommentAlsoWhenTheServerHasNone() {
        TDnsZone& zone = loadedZone();
        QVERIFY(zone.Comments.isEmpty());
        zone.SetComments(u"first comment"_s);
        QVERIFY(zone.Save());
        QVERIFY(m_fake->writes().contains(u"put_Comments(first comment)"_s));
        QCOMPARE(m_fake->zone(Zone)->comments, u"first comment"_s);
    }

    void saveWritesChangesInListOrder() {
        TDnsZone& zone = loadedZone();
        TDnsRecord& soa = recordAt(zone, 0);
        soa.RecordState = TRecordState::Modified;
        soa.SetComments(u"soa note"_s);
        soa.SetTtl(900);
        TDnsRecord& www1 = recordAt(zone, 2);
        www1.RecordState = TRecordState::Deleted;
        TDnsRecord& www2 = recordAt(zone, 3);
        www2.RecordState = TRecordState::Modified;
        www2.SetTtl(60);
        www2.SetComments(u"moved"_s);
        // Index 0 and index 6 are changed with five empty values between them, so the write shows
        // that values keep their places and that the seventh is not cut off.
        www2.SetValue(0, u"192.0.2.20"_s);
        www2.SetValue(6, u"seventh"_s);
        QVERIFY(zone.Save());

        // Each record is found by the data it held when read; only what the user changed is written.
        const QStringList expected{
            u"Records(example.com).Find(example.com,SOA,ns1.example.com,hostmaster@example.com,1,10800,3600,604800,"
            "600)"_s,
            u"Record(example.com#0).put_Comments(soa note)"_s,
            u"Record(example.com#0).put_Ttl(900)"_s,
            u"Records(example.com).Find(www1.example.com,A,192.0.2.1,,,,,,)"_s,
            u"Records(example.com).Remove(www1.example.com,A,192.0.2.1,,,,,)"_s,
            u"Records(example.com).Find(www2.example.com,A,192.0.2.2,,,,,,)"_s,
            u"Record(example.com#3).put_Comments(moved)"_s,
            u"Record(example.com#3).put_Ttl(60)"_s,
            u"Data(example.com#3).SetValues(192.0.2.20,,,,,,seventh)"_s,
            u"Connection.UpdateZone(-1)"_s,
            // Then the SOA as the server holds it now: the save raised its serial.
            u"Records(example.com).Find(example.com,SOA,ns1.example.com,hostmaster@example.com,2,10800,3600,604800,"
            "600)"_s,
        };
        // Getters and GetZone are left out, since how often the save reads is not the point. What
        // remains are the lookups, the writes and the commit in their order.
        QStringList detailedWrites;
        for (const QString& call : m_fake->detailedCalls()) {
            if (!call.contains(u".get_"_s) && !call.contains(u".GetZone("_s)) {
                detailedWrites << call;
            }
        }
        QCOMPARE(detailedWrites, expected);

        QCOMPARE(recordNames(zone), (QStringList{Zone, Zone, u"www2.example.com"_s, u"www3.example.com"_s}));
        QCOMPARE(serverRecordNames(), recordNames(zone));
        QCOMPARE(soa.RecordState, TRecordState::Saved);
        QCOMPARE(www2.RecordState, TRecordState::Saved);
        QCOMPARE(m_fake->records(Zone)[0].comment, u"soa note"_s);
        // Index 2 is www2 now: with www1 gone it moved up from 3.
        QCOMPARE(m_fake->records(Zone)[2].ttl, 60);
        QCOMPARE(m_fake->records(Zone)[2].values.first(), u"192.0.2.20"_s);
    }

    void removalInTheMiddleRenumbersTheFollowingRecords() {
        TDnsZone& zone = loadedZone();
        // Pointers are kept because Save, unlike AddRecord, must keep the surviving record
        // objects; the identity check below depends on it.
        TDnsRecord* const www2 = &recordAt(zone, 3);
        TDnsRecord* const www3 = &recordAt(zone, 4);
        recordAt(zone, 2).RecordState = TRecordState::Deleted;
        QVERIFY(zone.Save());
        QCOMPARE(zone.Records.count(), 4);
        QCOMPARE(zone.Records.indexOf(www2), 2);
        // Removing position 2 shifts what follows by one, so www2 goes from 3 to 2 and www3 from 4
        // to 3. A stale index would make the next save aim at the wrong record.
        QCOMPARE(www2->ServerIndex, 2);
        QCOMPARE(www3->ServerIndex, 3);
        QCOMPARE(www3->RecordState, TRecordState::Loaded);

        // The renumbered positions reach the right records at the next save.
        www3->RecordState = TRecordState::Modified;
        www3->SetValue(0, u"192.0.2.33"_s);
        QVERIFY(zone.Save());
        QCOMPARE(m_fake->records(Zone)[3].name, u"www3.example.com"_s);
        QCOMPARE(m_fake->records(Zone)[3].values, QStringList{u"192.0.2.33"_s});
    }

    void lastRecordRemovedOrChanged_data() {
        QTest::addColumn<bool>("remove");
        QTest::newRow("removed") << true;
        QTest::newRow("changed") << false;
    }

    // The end of the list is the edge case for renumbering, as no record follows the one removed.
    void lastRecordRemovedOrChanged() {
        QFETCH(bool, remove);
        TDnsZone& zone = loadedZone();
        TDnsRecord* const last = &recordAt(zone, 4);
        last->RecordState = remove ? TRecordState::Deleted : TRecordState::Modified;
        QVERIFY(zone.Save());
        if (remove) {
            QCOMPARE(zone.Records.count(), 4);
            // Used as an address only: the record has left the list that owned it, so last must
            // not be dereferenced here.
            QCOMPARE(zone.Records.indexOf(last), -1);
            QCOMPARE(m_fake->records(Zone).size(), size_t(4));
        } else {
            QCOMPARE(zone.Records.count(), 5);
            // Being marked Modified is enough to end as Saved, even though no value was changed.
            QCOMPARE(last->RecordState, TRecordState::Saved);
        }
    }

    // The server never removes an SOA, so the record stays where it is on both sides.
    void removedSoaIsNeitherSentNorDropped() {
        TDnsZone& zone = loadedZone();
        TDnsRecord* const soa = &recordAt(zone, 0);
        soa->RecordState = TRecordState::Deleted;
        QVERIFY(zone.Save());
        QCOMPARE(m_fake->countCalls(u"Remove("_s), 0);
        QCOMPARE(m_fake->writes(), QStringList{u"UpdateZone(-1)"_s});  // nothing but the commit
        QCOMPARE(zone.Records.indexOf(soa), 0);
        // The deletion mark is taken back, otherwise the record would be offered for removal at
        // every later save.
        QCOMPARE(soa->RecordState, TRecordState::Loaded);

        // A second save proves that the positions still agree. Had the SOA been dropped on one
        // side only, www1 would be 1 there and 2 on the other, and the change would hit another
        // record.
        TDnsRecord& www1 = recordAt(zone, 2);
        www1.RecordState = TRecordState::Modified;
        www1.SetValue(0, u"192.0.2.111"_s);
        QVERIFY(zone.Save());
        QCOMPARE(serverRecordNames(), recordNames(zone));
        QCOMPARE(m_fake->records(Zone)[2].values, QStringList{u"192.0.2.111"_s});
        QCOMPARE(m_fake->records(Zone)[0].type, u"SOA"_s);
    }

    // The worker follows what the save did: rows of written records are updated, dropped records end the rows.
    void saveTellsWhichRecordsItWroteAndWhetherItDroppedAny_data() {
        QTest::addColumn<int>("changed");  // position of a record changed, or -1
        QTest::addColumn<int>("deleted");  // position of a record marked deleted, or -1
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("changed and removed") << 2 << 3 << false << true;
        QTest::newRow("changed only") << 4 << -1 << false << false;
        // Position 0 is the SOA, so nothing is written and nothing dropped despite the mark.
        QTest::newRow("SOA marked deleted stays") << -1 << 0 << false << false;
        QTest::newRow("failed save") << 2 << 3 << true << false;
    }

    void saveTellsWhichRecordsItWroteAndWhetherItDroppedAny() {
        QFETCH(int, changed);
        QFETCH(int, deleted);
        QFETCH(bool, fails);
        QFETCH(bool, dropped);
        TDnsZone& zone = loadedZone();
        QList<const TDnsRecord*> written;
        if (changed >= 0) {
            TDnsRecord& record = recordAt(zone, changed);
            record.RecordState = TRecordState::Modified;
            record.SetTtl(42);
            written << &record;
        }
        // Taken before the save, which may destroy the record. Afterwards it serves only to name
        // the record to leave out of the question, and it is null in rows without a deletion.
        const TDnsRecord* const removed = deleted >= 0 ? &recordAt(zone, deleted) : nullptr;
        if (deleted >= 0) {
            recordAt(zone, deleted).RecordState = TRecordState::Deleted;
        }
        if (fails) {
            m_fake->failNext(u"UpdateZone"_s, u"refused by the server"_s);
            QVERIFY_THROWS_EXCEPTION(api::ApiError, zone.Save());
            // A failed commit means that no record counts as written, even though the changes had
            // been sent.
            written.clear();
        } else {
            QVERIFY(zone.Save());
        }
        // Compares pointers, so the rows of a view can be matched to the very record objects it
        // already shows.
        QCOMPARE(zone.RecordsWrittenBySave(), written);
        QCOMPARE(zone.SaveDroppedRecords(), dropped);
        QVERIFY(!zone.SaveDroppedRecords(removed));  // the one removed is not counted when asked apart
    }

    void failedSaveSettlesNothingAndTheNextSaveSendsTheSameChanges() {
        TDnsZone& zone = loadedZone();
        TDnsRecord& www1 = recordAt(zone, 2);
        www1.RecordState = TRecordState::Deleted;
        TDnsRecord& www3 = recordAt(zone, 4);
        www3.RecordState = TRecordState::Modified;
        www3.SetTtl(42);
        // Fails at the commit, after the record changes have been sent. This is the latest point
        // where the server can still refuse the whole save.
        m_fake->failNext(u"UpdateZone"_s, u"refused by the server"_s);
        QVERIFY_THROWS_EXCEPTION(api::ApiError, zone.Save());
        QCOMPARE(zone.ZoneState, TZoneState::Modified);
        QCOMPARE(zone.Records.count(), 5);
        QCOMPARE(www1.RecordState, TRecordState::Deleted);
        QCOMPARE(www3.RecordState, TRecordState::Modified);
        // Still 4 and not 3: renumbering has to wait for the commit, because www1 is still on the
        // server.
        QCOMPARE(www3.ServerIndex, 4);
        QCOMPARE(m_fake->records(Zone).size(), size_t(5));
        QCOMPARE(m_fake->records(Zone)[4].ttl, 300);
        const QStringList firstAttempt = m_fake->writes();

        m_fake->clearCalls();
        QVERIFY(zone.Save());
        // The deletion mark and the edit survived the failure, so the retry sends exactly the same
        // writes without the user repeating anything.
        QCOMPARE(m_fake->writes(), firstAttempt);
        QCOMPARE(serverRecordNames(), recordNames(zone));
        QCOMPARE(m_fake->records(Zone)[3].ttl, 42);
    }

    void failureInsideARecordWriteLeavesTheServerUnchanged() {
        TDnsZone& zone = loadedZone();
        TDnsRecord& www2 = recordAt(zone, 3);
        www2.RecordState = TRecordState::Modified;
        www2.SetComments(u"new"_s);
        www2.SetValue(0, u"192.0.2.22"_s);
        // The comment is written before the values, so by the time this fails half of the record
        // has been sent. Without the commit the server still holds "c2".
        m_fake->failNext(u"SetValues"_s, u"Not in expected format"_s);
        QVERIFY_THROWS_EXCEPTION(api::ApiError, zone.Save());
        QCOMPARE(m_fake->countCalls(u"UpdateZone("_s), 0);
        QCOMPARE(m_fake->records(Zone)[3].comment, u"c2"_s);
        QCOMPARE(www2.RecordState, TRecordState::Modified);
    }

    void createZoneMakesAndLoadsTheZone() {
        m_fake->addZone(u"existing.test"_s);
        QVERIFY(m_dns->GetAllZone());
        // Preset so that the checks at the end mean something: success has to set Connected but
        // leave LastMessage as it was.
        m_dns->LastMessage = u"before"_s;
        m_dns->Connected = false;
        m_fake->clearCalls();

        QVERIFY(m_dns->CreateZone(u"new.test"_s, u"192.0.2.53"_s));
        QCOMPARE(m_fake->writes(), (QStringList{u"NewZone(new.test,ns1.new.test,hostmaster@new.test)"_s,
                                                u"Add(ns1.new.test,A,192.0.2.53,,,,,)"_s, u"UpdateZone(-1)"_s}));
        // The new zone is read back after the commit, so the list shows what the server made of it
        // and not what was sent.
        QVERIFY(m_fake->calls().indexOf(u"GetZone(new.test)"_s) > m_fake->calls().indexOf(u"UpdateZone(-1)"_s));
        QCOMPARE(m_dns->Zones.count(), 2);
        QCOMPARE(m_dns->Zones.nameAt(1), u"new.test"_s);
        const TDnsZone& zone = *m_dns->Zones.at(1);
        QCOMPARE(zone.ZoneName, u"new.test"_s);
        QCOMPARE(zone.ZoneState, TZoneState::Created);
        QCOMPARE(zone.Connection, &m_dns->Connection);
        QCOMPARE(zone.NameServer, u"ns1.new.test"_s);
        QCOMPARE(zone.Hostmaster, u"hostmaster@new.test"_s);
        QVERIFY(!zone.Secondary);
        QStringList types;
        for (const auto& entry : zone.Records) {
            types << entry.object->RecordType;
        }
        // Only the A record was added explicitly; SOA and NS come from the server's side of
        // NewZone and are known here thanks to the reading back.
        QCOMPARE(types, (QStringList{u"SOA"_s, u"NS"_s, u"A"_s}));
        QCOMPARE(zone.Records.at(2)->GetValue(0), u"192.0.2.53"_s);
        QVERIFY(m_dns->Connected);
        QCOMPARE(m_dns->LastMessage, u"before"_s);
    }

    void createZoneWithABlankNameDoesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << u"   "_s;
        QTest::newRow("tabs and line breaks") << u"\t\r\n "_s;
    }

    void createZoneWithABlankNameDoesNothing() {
        QFETCH(QString, name);
        m_dns->LastMessage = u"before"_s;
        // Preset to a value that any attempt to connect or any lost connection would disturb. A
        // blank name is refused with false alone: no message, no call, no change of state.
        m_dns->LinkState = 2;
        QVERIFY(!m_dns->CreateZone(name, u"192.0.2.53"_s));
        QCOMPARE(m_dns->LastMessage, u"before"_s);
        QCOMPARE(m_dns->LinkState, quint8(2));
        QVERIFY(m_dns->Zones.isEmpty());
        QCOMPARE(m_fake->calls(), QStringList());
    }

    // The commit divides the rows. Up to and including UpdateZone a failure leaves no zone on the
    // server, while a failure in reading it back leaves one there although CreateZone answers
    // false. A retry would then meet a zone that already exists.
    void failedCreateZoneLeavesTheZoneList_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("lost");
        QTest::addColumn<bool>("createdOnServer");
        QTest::newRow("NewZone refused") << u"NewZone"_s << u"Zone new.test already exists"_s << false << false;
        QTest::newRow("Add refused") << u"RecordList.Add"_s << u"bad address"_s << false << false;
        QTest::newRow("commit unreachable") << u"UpdateZone"_s << Unreachable << true << false;
        QTest::newRow("reading back fails") << u"GetZone"_s << Unreachable << true << true;
        QTest::newRow("loading records fails") << u"Record.get_Type"_s << u"broken answer"_s << false << true;
    }

    void failedCreateZoneLeavesTheZoneList() {
        QFETCH(QString, operation);
        QFETCH(QString, error);
        QFETCH(bool, lost);
        QFETCH(bool, createdOnServer);
        m_fake->addZone(u"existing.test"_s);
        QVERIFY(m_dns->GetAllZone());
        // Kept to show by identity that the old entry was not replaced, and that no half-loaded
        // zone was added beside it.
        TDnsZone* const existing = m_dns->Zones.at(0);
        m_fake->failNext(operation, error, lost ? api::ApiError::Kind::CannotConnect : api::ApiError::Kind::Failed);

        QVERIFY(!m_dns->CreateZone(u"new.test"_s, u"192.0.2.53"_s));
        QCOMPARE(m_dns->LastMessage, u"DnsObj.CreateZone.VarnelApi: "_s + error);
        QCOMPARE(m_dns->Zones.count(), 1);
        QCOMPARE(m_dns->Zones.at(0), existing);
        QCOMPARE(m_dns->Connected, !lost);
        // Connect was not called in this test, so LinkState is 0 unless the loss sets it to 1.
        // Connected was set by the listing and falls only with a loss.
        QCOMPARE(m_dns->LinkState, quint8(lost ? 1 : 0));
        QCOMPARE(m_fake->zone(u"new.test"_s).has_value(), createdOnServer);
    }

    void zoneWithoutConnectionFailsInsteadOfCrashing() {
        // Made without a TDnsObj, so nothing has set its Connection. GetRecords must report that
        // as an ApiError, which callers already handle, and not follow the missing pointer.
        TDnsZone zone;
        zone.ZoneName = Zone;
        QVERIFY_THROWS_EXCEPTION(api::ApiError, zone.GetRecords());
    }
};

QTEST_GUILESS_MAIN(TestTDnsZone)
#include "tst_tdnszone.moc"

#include "api/ApiError.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/PdnsServer.h"
#include "model/TDnsObj.h"
#include "platform/ComRuntime.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The model over the real component against a private pdns_server; dig is the independent witness.
class TestModelOnPdns : public QObject {
    Q_OBJECT

private:
    PdnsServer m_server;
    std::unique_ptr<TDnsObj> m_dns;

    static QString zoneText(const QString& zone, const QString& body) {
        return u"$TTL 300\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n"
               "@ IN NS ns1.%1.\nns1 IN A 192.0.2.53\n"_s.arg(zone) +
               body;
    }

    // Loads the zone into the server, lists group 0 and loads the zone's records.
    TDnsZone* loadedZone(const QString& zone, const QString& body) {
        QString error;
        if (!m_server.loadZone(zone, zoneText(zone, body), QString(), &error)) {
            qWarning("load-zone failed: %s", qPrintable(error));
            return nullptr;
        }
        if (!m_dns->GetAllZone()) {
            qWarning("listing failed: %s", qPrintable(m_dns->LastMessage));
            return nullptr;
        }
        const int index = m_dns->Zones.indexOfName(zone);
        if (index < 0) {
            return nullptr;
        }
        TDnsZone* loaded = m_dns->Zones.at(index);
        loaded->GetRecords();
        return loaded;
    }

    static TDnsRecord* find(TDnsZone& zone, const QString& name, const QString& type) {
        for (const auto& entry : zone.Records) {
            if (entry.object->RecordName == name && entry.object->RecordType == type) {
                return entry.object.get();
            }
        }
        return nullptr;
    }

    // One "name type ttl data" line: trailing dots and quotes gone, so that the server's text form and the
    // client's fields meet.
    static QString normalised(const QString& name, const QString& type, const QString& ttl, QStringList data) {
        for (QString& token : data) {
            token.remove(u'"');
            if (token.endsWith(u'.')) {
                token.chop(1);
            }
        }
        QString owner = name;
        if (owner.endsWith(u'.')) {
            owner.chop(1);
        }
        return QStringList{owner, type, ttl, data.join(u' ')}.join(u' ');
    }

    QStringList serverRecords(const QString& zone) const {
        QStringList lines;
        for (const QString& line : m_server.digAxfrOrList(zone)) {
            const QStringList tokens = line.split(u' ', Qt::SkipEmptyParts);
            // name ttl class type data...
            lines << normalised(tokens.at(0), tokens.at(3), tokens.at(1), tokens.mid(4));
        }
        lines.sort();
        return lines;
    }

    static QStringList clientRecords(const TDnsZone& zone) {
        QStringList lines;
        for (const auto& entry : zone.Records) {
            const TDnsRecord& record = *entry.object;
            QStringList data;
            for (int i = 0; i < record.FieldCount; ++i) {
                QString value = record.GetValue(i);
                if (record.RecordType == u"SOA" && i == 1) {
                    value.replace(u'@', u'.');  // the mailbox is shown as an e-mail address
                }
                data << value.split(u' ', Qt::SkipEmptyParts);
            }
            lines << normalised(record.RecordName, record.RecordType, QString::number(record.Ttl), data);
        }
        lines.sort();
        return lines;
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    void init() {
        platform::ComRuntime::joinApartment();
        component::registerPowerDnsComponent();
        m_dns = std::make_unique<TDnsObj>();
        QVERIFY(m_dns->Connect(m_server.address(), QString::number(m_server.apiPort()), m_server.apiKey()));
    }

    void cleanup() {
        m_dns.reset();
        component::unregisterPowerDnsComponent();
        platform::ComRuntime::leaveApartment();
    }

    void loadedRecordsAreExactlyTheServersRecords() {
        TDnsZone* zone = loadedZone(u"load.test"_s,
                                    u"www 600 IN A 192.0.2.1\n"
                                    "www 600 IN A 192.0.2.2\n"
                                    "v6 IN AAAA 2001:db8::1\n"
                                    "@ IN MX 10 mail.load.test.\n"
                                    "@ IN MX 20 backup.load.test.\n"
                                    "alias IN CNAME www.load.test.\n"
                                    "_sip._tcp IN SRV 10 60 5060 sip.load.test.\n"
                                    "note IN TXT \"hello world\"\n"
                                    "hw IN HINFO \"PC\" \"Linux\"\n"_s);
        QVERIFY(zone);
        QCOMPARE(zone->Records.count(), 12);
        QCOMPARE(clientRecords(*zone), serverRecords(u"load.test"_s));
        QCOMPARE(zone->Records.at(0)->RecordType, u"SOA"_s);
        QCOMPARE(zone->MinimumTtl, 300);
        for (int i = 0; i < zone->Records.count(); ++i) {
            QCOMPARE(zone->Records.at(i)->ServerIndex, i);
            QCOMPARE(zone->Records.at(i)->RecordState, TRecordState::Loaded);
        }
    }

    void addedRecordIsServed() {
        TDnsZone* zone = loadedZone(u"add.test"_s, QString());
        QVERIFY(zone);
        QVERIFY(zone->AddRecord(u"mail"_s, u"MX"_s, TDataValues{u"10"_s, u"mx.add.test"_s}));
        QVERIFY(zone->AddRecord(QString(), u"A"_s, TDataValues{u"192.0.2.80"_s}));
        QCOMPARE(m_server.dig(u"mail.add.test"_s, u"MX"_s), QStringList{u"10 mx.add.test."_s});
        QCOMPARE(m_server.dig(u"add.test"_s, u"A"_s), QStringList{u"192.0.2.80"_s});
        QVERIFY(find(*zone, u"mail.add.test"_s, u"MX"_s));
        QCOMPARE(clientRecords(*zone).size(), serverRecords(u"add.test"_s).size());
    }

    void savedAndRemovedRecordsAreServed() {
        TDnsZone* zone = loadedZone(u"save.test"_s,
                                    u"www IN A 192.0.2.1\n"
                                    "old IN A 192.0.2.2\n"
                                    "txt IN TXT \"keep\"\n"_s);
        QVERIFY(zone);
        TDnsRecord* www = find(*zone, u"www.save.test"_s, u"A"_s);
        TDnsRecord* old = find(*zone, u"old.save.test"_s, u"A"_s);
        QVERIFY(www && old);
        www->RecordState = TRecordState::Modified;
        www->SetTtl(120);
        www->SetValue(0, u" 192.0.2.10 "_s);
        old->RecordState = TRecordState::Deleted;
        QVERIFY(zone->Save());

        QCOMPARE(m_server.dig(u"www.save.test"_s, u"A"_s), QStringList{u"192.0.2.10"_s});
        QCOMPARE(m_server.dig(u"old.save.test"_s, u"A"_s), QStringList());
        QCOMPARE(www->RecordState, TRecordState::Saved);
        QCOMPARE(zone->Records.indexOf(old), -1);
        const QStringList served = serverRecords(u"save.test"_s);
        QVERIFY(served.contains(u"www.save.test A 120 192.0.2.10"_s));

        // Positions renumbered by the save still reach the right records.
        TDnsRecord* txt = find(*zone, u"txt.save.test"_s, u"TXT"_s);
        QVERIFY(txt);
        txt->RecordState = TRecordState::Modified;
        txt->SetValue(0, u"changed"_s);
        QVERIFY(zone->Save());
        QCOMPARE(m_server.dig(u"txt.save.test"_s, u"TXT"_s), QStringList{u"\"changed\""_s});
        QCOMPARE(m_server.dig(u"www.save.test"_s, u"A"_s), QStringList{u"192.0.2.10"_s});
        zone->GetRecords();
        QCOMPARE(clientRecords(*zone), serverRecords(u"save.test"_s));
    }

    // Positions are the zone's order as last loaded. Once the zone has changed elsewhere, a fresh read may order
    // it otherwise (here the two records of one RRset, ordered by their data): a save must still change the
    // record that was edited, and never overwrite another.
    void saveAfterAChangeElsewhereChangesTheEditedRecord() {
        TDnsZone* zone = loadedZone(u"order.test"_s,
                                    u"www IN A 192.0.2.10\n"
                                    "www IN A 192.0.2.11\n"_s);
        QVERIFY(zone);
        TDnsRecord* first = find(*zone, u"www.order.test"_s, u"A"_s);
        QVERIFY(first && first->GetValue(0) == u"192.0.2.10"_s);
        first->RecordState = TRecordState::Modified;
        first->SetValue(0, u"192.0.2.99"_s);
        QVERIFY(zone->Save());

        bool ok = false;
        m_server.pdnsutil({u"increase-serial"_s, u"order.test"_s}, &ok);
        QVERIFY(ok);
        TDnsRecord* second = zone->Records.at(zone->Records.indexOf(first) + 1);
        QCOMPARE(second->GetValue(0), u"192.0.2.11"_s);
        second->RecordState = TRecordState::Modified;
        second->SetValue(0, u"192.0.2.12"_s);
        QVERIFY(zone->Save());

        QStringList served = m_server.dig(u"www.order.test"_s, u"A"_s);
        served.sort();
        QCOMPARE(served, (QStringList{u"192.0.2.12"_s, u"192.0.2.99"_s}));
    }

    void recordChangedElsewhereIsNotOverwritten() {
        TDnsZone* zone = loadedZone(u"elsewhere.test"_s, u"www IN A 192.0.2.10\n"_s);
        QVERIFY(zone);
        bool ok = false;
        const QString output = m_server.pdnsutil(
            {u"replace-rrset"_s, u"elsewhere.test"_s, u"www"_s, u"A"_s, u"300"_s, u"192.0.2.20"_s}, &ok);
        QVERIFY2(ok, qPrintable(output));
        m_server.pdnsutil({u"increase-serial"_s, u"elsewhere.test"_s}, &ok);
        QVERIFY(ok);

        TDnsRecord* www = find(*zone, u"www.elsewhere.test"_s, u"A"_s);
        QVERIFY(www);
        www->RecordState = TRecordState::Modified;
        www->SetValue(0, u"192.0.2.30"_s);
        try {
            zone->Save();
            QFAIL("the save went through");
        } catch (const api::ApiError& error) {
            QVERIFY2(error.message().contains(u"www.elsewhere.test (A) has been changed or removed on the server"_s),
                     qPrintable(error.message()));
        }
        QCOMPARE(m_server.dig(u"www.elsewhere.test"_s, u"A"_s), QStringList{u"192.0.2.20"_s});
        // Sent again, the change would fail again and hold up every later save of the zone.
        QCOMPARE(www->RecordState, TRecordState::Loaded);
        QCOMPARE(www->GetValue(0), u"192.0.2.10"_s);
    }

    // What the server holds after a save is its own text form of the values (a name without its final dot, say):
    // later saves of the record still find it there, whether or not the zone changed in between.
    void recordSavedTwiceIsFoundAgain_data() {
        QTest::addColumn<bool>("changedElsewhereBetween");
        QTest::newRow("zone as saved") << false;
        QTest::newRow("zone read afresh") << true;
    }

    void recordSavedTwiceIsFoundAgain() {
        QFETCH(bool, changedElsewhereBetween);
        TDnsZone* zone = loadedZone(u"twice.test"_s, u"@ IN MX 10 mx1.twice.test.\n"_s);
        QVERIFY(zone);
        TDnsRecord* mx = find(*zone, u"twice.test"_s, u"MX"_s);
        TDnsRecord* soa = zone->Records.at(0);
        QVERIFY(mx && soa->RecordType == u"SOA"_s);
        mx->RecordState = TRecordState::Modified;
        mx->SetValue(1, u"MX2.twice.test."_s);
        soa->RecordState = TRecordState::Modified;
        soa->SetValue(3, u"7200"_s);
        QVERIFY(zone->Save());
        if (changedElsewhereBetween) {
            bool ok = false;
            m_server.pdnsutil({u"increase-serial"_s, u"twice.test"_s}, &ok);
            QVERIFY(ok);
        }
        mx->RecordState = TRecordState::Modified;
        mx->SetTtl(900);
        soa->RecordState = TRecordState::Modified;
        soa->SetValue(3, u"7300"_s);
        QVERIFY(zone->Save());
        QVERIFY(serverRecords(u"twice.test"_s).contains(u"twice.test MX 900 10 MX2.twice.test"_s));
        QCOMPARE(m_server.dig(u"twice.test"_s, u"SOA"_s).value(0).section(u' ', 3, 3), u"7300"_s);
    }

    // The server keeps one TTL and one comment for all records of a name and type. Once a save has changed them
    // for one record, its siblings hold them too, so that saving a sibling later does not put back the old ones.
    void ttlAndCommentSavedForOneRecordHoldForItsSiblings() {
        TDnsZone* zone = loadedZone(u"sibling.test"_s,
                                    u"www 300 IN A 192.0.2.1\n"
                                    "www 300 IN A 192.0.2.2\n"_s);
        QVERIFY(zone);
        TDnsRecord* first = find(*zone, u"www.sibling.test"_s, u"A"_s);
        QVERIFY(first);
        TDnsRecord* second = zone->Records.at(zone->Records.indexOf(first) + 1);
        QCOMPARE(second->RecordName, first->RecordName);
        first->RecordState = TRecordState::Modified;
        first->SetTtl(900);
        first->SetComments(u"web servers"_s);
        QVERIFY(zone->Save());
        QCOMPARE(second->Ttl, 900);
        QCOMPARE(second->Comments, u"web servers"_s);
        QCOMPARE(second->RecordState, TRecordState::Loaded);

        // What the worker does when the user saves the sibling: its boxes show what the record holds.
        second->RecordState = TRecordState::Modified;
        second->SetValue(0, u"192.0.2.3"_s);
        QVERIFY(zone->Save());
        const QStringList served = serverRecords(u"sibling.test"_s);
        QVERIFY2(served.contains(u"www.sibling.test A 900 192.0.2.1"_s), qPrintable(served.join(u'\n')));
        QVERIFY(served.contains(u"www.sibling.test A 900 192.0.2.3"_s));
        zone->GetRecords();
        QCOMPARE(find(*zone, u"www.sibling.test"_s, u"A"_s)->Comments, u"web servers"_s);
    }

    // Both comments were dropped before: the zone's when the server had none, the first record's always.
    void zoneCommentAndFirstRecordCommentReachTheServer() {
        TDnsZone* zone = loadedZone(u"comment.test"_s, QString());
        QVERIFY(zone);
        QVERIFY(zone->Comments.isEmpty());
        zone->SetComments(u"first zone comment"_s);
        TDnsRecord* first = zone->Records.at(0);
        first->RecordState = TRecordState::Modified;
        first->SetComments(u"about the SOA"_s);
        QVERIFY(zone->Save());
        zone->GetRecords();
        QCOMPARE(zone->Comments, u"first zone comment"_s);
        QCOMPARE(zone->Records.at(0)->Comments, u"about the SOA"_s);
    }

    void createdZoneIsServedAndLoaded() {
        QVERIFY(m_dns->GetAllZone());
        QVERIFY2(m_dns->CreateZone(u"created.test"_s, u"192.0.2.53"_s), qPrintable(m_dns->LastMessage));
        QCOMPARE(m_server.dig(u"created.test"_s, u"SOA"_s).size(), 1);
        QVERIFY(m_server.dig(u"created.test"_s, u"SOA"_s).first().startsWith(u"ns1.created.test. "_s));
        QCOMPARE(m_server.dig(u"created.test"_s, u"NS"_s), QStringList{u"ns1.created.test."_s});
        QCOMPARE(m_server.dig(u"ns1.created.test"_s, u"A"_s), QStringList{u"192.0.2.53"_s});

        const TDnsZone& zone = *m_dns->Zones.at(m_dns->Zones.count() - 1);
        QCOMPARE(zone.ZoneName, u"created.test"_s);
        QCOMPARE(zone.ZoneState, TZoneState::Created);
        QVERIFY(!zone.Secondary);
        QCOMPARE(clientRecords(zone), serverRecords(u"created.test"_s));
        QCOMPARE(zone.Records.count(), 3);
    }

    // A refused save changes nothing, and the refused edit is dropped: sent again with every later save it would
    // hold them all up. The user's next save of another record goes through; the corrected edit, saved again as
    // the window does, goes through too; or the edited record, then removed, is removed as the server holds it.
    void refusedRecordSaveChangesNothingAndBlocksNoLaterSave_data() {
        QTest::addColumn<bool>("thenRemoved");
        QTest::newRow("edit corrected") << false;
        QTest::newRow("edited record then removed") << true;
    }

    void refusedRecordSaveChangesNothingAndBlocksNoLaterSave() {
        QFETCH(bool, thenRemoved);
        TDnsZone* zone = loadedZone(u"refuse.test"_s,
                                    u"@ IN MX 10 mx.refuse.test.\n"
                                    "www IN A 192.0.2.1\n"_s);
        QVERIFY(zone);
        TDnsRecord* mx = find(*zone, u"refuse.test"_s, u"MX"_s);
        TDnsRecord* www = find(*zone, u"www.refuse.test"_s, u"A"_s);
        QVERIFY(mx && www);
        mx->RecordState = TRecordState::Modified;
        mx->SetValue(0, u"ten"_s);
        const QStringList before = serverRecords(u"refuse.test"_s);

        QVERIFY_THROWS_EXCEPTION(api::ApiError, zone->Save());
        QCOMPARE(mx->RecordState, TRecordState::Loaded);
        QCOMPARE(mx->GetValue(0), u"10"_s);
        QCOMPARE(zone->ZoneState, TZoneState::Modified);
        QCOMPARE(serverRecords(u"refuse.test"_s), before);

        www->RecordState = TRecordState::Modified;
        www->SetValue(0, u"192.0.2.2"_s);
        QVERIFY(zone->Save());
        QCOMPARE(m_server.dig(u"www.refuse.test"_s, u"A"_s), QStringList{u"192.0.2.2"_s});

        mx->RecordState = TRecordState::Modified;
        mx->SetValue(0, u"20"_s);
        if (thenRemoved) {
            mx->RecordState = TRecordState::Deleted;
        }
        QVERIFY(zone->Save());
        if (thenRemoved) {
            QCOMPARE(m_server.dig(u"refuse.test"_s, u"MX"_s), QStringList());
            QCOMPARE(zone->Records.indexOf(mx), -1);
        } else {
            QCOMPARE(m_server.dig(u"refuse.test"_s, u"MX"_s), QStringList{u"20 mx.refuse.test."_s});
            QCOMPARE(mx->RecordState, TRecordState::Saved);
        }
    }
};

QTEST_GUILESS_MAIN(TestModelOnPdns)
#include "tst_model_pdns.moc"

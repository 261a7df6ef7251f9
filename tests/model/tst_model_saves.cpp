#include "api/ApiError.h"
#include "component/PowerDnsComponent.h"
#include "fixtures/FaultProxy.h"
#include "fixtures/PdnsServer.h"
#include "model/TDnsObj.h"
#include "platform/ComRuntime.h"
#include "support/HttpClientProbe.h"

#include <QtTest>

#include <functional>
#include <future>
#include <memory>

using namespace Qt::StringLiterals;

// What the window does for a save: the boxes hold what the user sees and typed.
using Edit = std::function<void(TDnsZone&)>;
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(FaultProxy::Fault)

// Saves that lose nobody's data, on a real pdns_server: two clients editing one zone, answers that prove nothing,
// answers that never arrive, a server killed in the middle of a save. dig is the independent witness.
class TestModelSaves : public QObject {
    Q_OBJECT

public:
    using Outcome = api::ApiError::Outcome;

private:
    PdnsServer m_server;
    FaultProxy m_proxy;
    const QString m_zone = u"two.test"_s;

    static QString zoneText(const QString& zone) {
        return u"$TTL 300\n@ IN SOA ns1.%1. hostmaster.%1. 2024010101 10800 3600 604800 300\n"
               "@ IN NS ns1.%1.\nns1 IN A 192.0.2.53\n"
               "www IN A 192.0.2.10\n"
               "@ IN MX 10 mx1.%1.\n"
               "map IN AAAA ::ffff:c000:201\nmap IN AAAA 2001:db8::1\n"_s.arg(zone);
    }

    // A client of its own (its own component), connected through port, with the zone loaded as the window shows it.
    std::unique_ptr<TDnsObj> client(quint16 port) const {
        auto dns = std::make_unique<TDnsObj>();
        if (!dns->Connect(m_server.address(), QString::number(port), m_server.apiKey()) || !dns->GetAllZone()) {
            qWarning("connect failed: %s", qPrintable(dns->LastMessage));
            return nullptr;
        }
        zoneOf(*dns).GetRecords();
        return dns;
    }

    std::unique_ptr<TDnsObj> client() const { return client(m_server.apiPort()); }

    TDnsZone& zoneOf(TDnsObj& dns) const { return *dns.Zones.at(dns.Zones.indexOfName(m_zone)); }

    static TDnsRecord* find(TDnsZone& zone, const QString& host, const QString& type, const QString& first = {}) {
        const QString name = host.isEmpty() ? zone.ZoneName : host + u'.' + zone.ZoneName;
        for (const auto& entry : zone.Records) {
            TDnsRecord& record = *entry.object;
            if (record.RecordName == name && record.RecordType == type &&
                (first.isEmpty() || record.GetValue(0) == first)) {
                return &record;
            }
        }
        return nullptr;
    }

    QStringList dig(const QString& host, const QString& type) const {
        QStringList answer = m_server.dig(host.isEmpty() ? m_zone : host + u'.' + m_zone, type);
        answer.sort();
        return answer;
    }

    quint32 serial() const { return m_server.dig(m_zone, u"SOA"_s).value(0).section(u' ', 2, 2).toUInt(); }

    // The record as a fresh read shows it: "ttl comment data".
    QString freshRecord(const QString& host, const QString& type) const {
        auto dns = client();
        TDnsRecord* record = dns ? find(zoneOf(*dns), host, type) : nullptr;
        if (!record) {
            return u"<none>"_s;
        }
        return u"%1 [%2] %3"_s.arg(QString::number(record->Ttl), record->Comments, record->GetValue(0));
    }

    QString freshSettings() const {
        auto dns = client();
        if (!dns) {
            return u"<none>"_s;
        }
        const TDnsZone& zone = zoneOf(*dns);
        return u"[%1] min=%2 default=%3"_s.arg(zone.Comments, QString::number(zone.MinimumTtl),
                                               QString::number(zone.DefaultTtl));
    }

public:
    // The record's boxes as the window fills them, with the user's changes, then Save.
    static void saveRecord(TDnsZone& zone, TDnsRecord& record, const QString& ttl, const QString& comment,
                           const QStringList& values) {
        zone.ZoneState = TZoneState::Modified;
        record.RecordState = TRecordState::Modified;
        record.SetTtl(ttl.toInt());
        record.SetComments(comment.isEmpty() ? u" "_s : comment);
        for (qsizetype i = 0; i < values.size(); ++i) {
            record.SetValue(static_cast<qint32>(i), values[i]);
        }
        zone.Save();
    }

    static Edit changeWww(const QString& address, const QString& ttl = {}, const QString& comment = {}) {
        return [=](TDnsZone& zone) {
            TDnsRecord* www = find(zone, u"www"_s, u"A"_s);
            QVERIFY(www);
            saveRecord(zone, *www, ttl.isEmpty() ? QString::number(www->Ttl) : ttl,
                       comment.isEmpty() ? www->Comments : comment, {address.isEmpty() ? www->GetValue(0) : address});
        };
    }

    static Edit addWww(const QString& address) {
        return [=](TDnsZone& zone) { zone.AddRecord(u"www"_s, u"A"_s, TDataValues{address}); };
    }

    static Edit removeWww() {
        return [](TDnsZone& zone) {
            TDnsRecord* www = find(zone, u"www"_s, u"A"_s);
            QVERIFY(www);
            zone.ZoneState = TZoneState::Modified;
            www->RecordState = TRecordState::Deleted;
            zone.Save();
        };
    }

    static Edit changeMx(const QString& preference) {
        return [=](TDnsZone& zone) {
            TDnsRecord* mx = find(zone, QString(), u"MX"_s);
            QVERIFY(mx);
            saveRecord(zone, *mx, QString::number(mx->Ttl), mx->Comments, {preference, mx->GetValue(1)});
        };
    }

    // The zone strip as the window sends it: all three boxes, one of them changed.
    static Edit saveZoneSettings(const QString& comment, qint32 minimumTtl, qint32 defaultTtl) {
        return [=](TDnsZone& zone) {
            zone.ZoneState = TZoneState::Modified;
            zone.SetComments(comment.isNull() ? zone.Comments : comment);
            zone.SetDefaultTtl(defaultTtl < 0 ? zone.DefaultTtl : defaultTtl);
            zone.SetMinimumTtl(minimumTtl < 0 ? zone.MinimumTtl : minimumTtl);
            zone.Save();
        };
    }

    static QString failureOf(const std::function<void()>& call, Outcome* outcome = nullptr) {
        try {
            call();
        } catch (const api::ApiError& error) {
            if (outcome) {
                *outcome = error.outcome();
            }
            return error.message();
        }
        return {};
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        QVERIFY(m_proxy.start(m_server.apiPort()));
        m_proxy.onKill([this] { m_server.killFromAnyThread(); });
    }

    void init() {
        platform::ComRuntime::joinApartment();
        component::registerPowerDnsComponent();
        // Comments and metadata of an earlier test would outlive a load of the zone.
        m_server.pdnsutil({u"delete-zone"_s, m_zone});
        QString error;
        QVERIFY2(m_server.loadZone(m_zone, zoneText(m_zone), QString(), &error), qPrintable(error));
    }

    void cleanup() {
        m_proxy.clearFaults();
        HttpClientProbe::setTimeoutMs(0);
        component::unregisterPowerDnsComponent();
        platform::ComRuntime::leaveApartment();
    }

    // Both clients read the zone, then save one after the other: the second save starts from what it read, and
    // must neither undo the first nor write over a record that has changed since.
    void twoClientsEditOneZone_data() {
        QTest::addColumn<Edit>("first");
        QTest::addColumn<Edit>("second");
        QTest::addColumn<QString>("secondFails");  // a part of the message, or empty when it succeeds
        QTest::addColumn<QStringList>("www");
        QTest::addColumn<QString>("wwwRecord");  // ttl [comment] address as a fresh read shows it
        QTest::addColumn<QStringList>("mx");
        QTest::addColumn<QString>("settings");

        const QString changed = u"has been changed or removed on the server"_s;
        const QStringList mx{u"10 mx1.two.test."_s};
        const QString settings = u"[] min=300 default=300"_s;
        QTest::newRow("add/add to one RRset") << addWww(u"192.0.2.21"_s) << addWww(u"192.0.2.22"_s) << QString()
                                              << QStringList{u"192.0.2.10"_s, u"192.0.2.21"_s, u"192.0.2.22"_s}
                                              << u"300 [] 192.0.2.10"_s << mx << settings;
        QTest::newRow("change/change") << changeWww(u"192.0.2.11"_s) << changeWww(u"192.0.2.12"_s) << changed
                                       << QStringList{u"192.0.2.11"_s} << u"300 [] 192.0.2.11"_s << mx << settings;
        QTest::newRow("change/remove") << changeWww(u"192.0.2.11"_s) << removeWww() << changed
                                       << QStringList{u"192.0.2.11"_s} << u"300 [] 192.0.2.11"_s << mx << settings;
        QTest::newRow("remove/change") << removeWww() << changeWww(u"192.0.2.12"_s) << changed << QStringList()
                                       << u"<none>"_s << mx << settings;
        QTest::newRow("TTL/address") << changeWww({}, u"900"_s) << changeWww(u"192.0.2.12"_s) << QString()
                                     << QStringList{u"192.0.2.12"_s} << u"900 [] 192.0.2.12"_s << mx << settings;
        QTest::newRow("comment/address") << changeWww({}, {}, u"web"_s) << changeWww(u"192.0.2.12"_s) << QString()
                                         << QStringList{u"192.0.2.12"_s} << u"300 [web] 192.0.2.12"_s << mx << settings;
        QTest::newRow("zone settings/record")
            << saveZoneSettings(u"first"_s, 120, 900) << changeMx(u"20"_s) << QString() << QStringList{u"192.0.2.10"_s}
            << u"300 [] 192.0.2.10"_s << QStringList{u"20 mx1.two.test."_s} << u"[first] min=120 default=900"_s;
        QTest::newRow("record/zone settings")
            << changeMx(u"20"_s) << saveZoneSettings(u"second"_s, -1, -1) << QString() << QStringList{u"192.0.2.10"_s}
            << u"300 [] 192.0.2.10"_s << QStringList{u"20 mx1.two.test."_s} << u"[second] min=300 default=300"_s;
        QTest::newRow("zone settings/zone settings")
            << saveZoneSettings({}, 120, -1) << saveZoneSettings({}, -1, 900) << QString()
            << QStringList{u"192.0.2.10"_s} << u"300 [] 192.0.2.10"_s << mx << u"[] min=120 default=900"_s;
    }

    void twoClientsEditOneZone() {
        QFETCH(Edit, first);
        QFETCH(Edit, second);
        QFETCH(QString, secondFails);
        auto a = client();
        auto b = client();
        QVERIFY(a && b);
        const quint32 before = serial();

        QCOMPARE(failureOf([&] { first(zoneOf(*a)); }), QString());
        const quint32 afterFirst = serial();
        QVERIFY2(afterFirst > before, qPrintable(u"%1 after %2"_s.arg(afterFirst).arg(before)));
        Outcome outcome = Outcome::NotSaved;
        const QString failure = failureOf([&] { second(zoneOf(*b)); }, &outcome);
        if (secondFails.isEmpty()) {
            QCOMPARE(failure, QString());
            QVERIFY2(serial() > afterFirst, qPrintable(u"%1 after %2"_s.arg(serial()).arg(afterFirst)));
        } else {
            QVERIFY2(failure.contains(secondFails), qPrintable(failure));
            QCOMPARE(outcome, Outcome::Conflict);
            QCOMPARE(serial(), afterFirst);
        }

        QTEST(dig(u"www"_s, u"A"_s), "www");
        QTEST(freshRecord(u"www"_s, u"A"_s), "wwwRecord");
        QTEST(dig(QString(), u"MX"_s), "mx");
        QTEST(freshSettings(), "settings");
    }

    // Two clients add records to one RRset at the same time, each on a thread of its own. Every add is reported,
    // saved or not; each write took a serial of its own, raised by the server inside its transaction. (The
    // server's API has no conditional write: a write that starts from a read made just before another client's
    // write lands can still replace that write's records after they were confirmed. Reading just before writing
    // keeps that window to a few milliseconds; the count of such losses is printed.)
    void simultaneousAddsToOneRRset() {
        constexpr int AddsEach = 25;
        auto creator = client();
        QVERIFY(creator);
        QVERIFY2(creator->CreateZone(u"busy.test"_s, u"192.0.2.53"_s), qPrintable(creator->LastMessage));
        const auto busySerial = [this] {
            return m_server.dig(u"busy.test"_s, u"SOA"_s).value(0).section(u' ', 2, 2).toUInt();
        };
        const quint32 before = busySerial();
        auto addMany = [this](int client) {
            platform::ComRuntime::joinApartment();
            QStringList saved;
            QStringList reported;
            auto dns = std::make_unique<TDnsObj>();
            if (dns->Connect(m_server.address(), QString::number(m_server.apiPort()), m_server.apiKey()) &&
                dns->GetAllZone()) {
                TDnsZone& zone = *dns->Zones.at(dns->Zones.indexOfName(u"busy.test"_s));
                for (int i = 0; i < AddsEach; ++i) {
                    const QString address = u"198.51.100.%1"_s.arg(client * 100 + i + 1);
                    const QString failure = failureOf([&] { zone.AddRecord(u"www"_s, u"A"_s, TDataValues{address}); });
                    (failure.isEmpty() ? saved : reported) << address;
                }
            }
            dns.reset();
            platform::ComRuntime::leaveApartment();
            return std::make_pair(saved, reported);
        };
        auto first = std::async(std::launch::async, addMany, 0);
        auto second = std::async(std::launch::async, addMany, 1);
        const auto [savedFirst, reportedFirst] = first.get();
        const auto [savedSecond, reportedSecond] = second.get();
        const QStringList saved = savedFirst + savedSecond;
        const QStringList served = m_server.dig(u"www.busy.test"_s, u"A"_s);
        const auto lost = std::count_if(saved.begin(), saved.end(),
                                        [&served](const QString& address) { return !served.contains(address); });
        qInfo("%lld adds saved, %lld reported not saved, %lld served, %lld overwritten after their save",
              static_cast<long long>(saved.size()), static_cast<long long>((reportedFirst + reportedSecond).size()),
              static_cast<long long>(served.size()), static_cast<long long>(lost));
        QCOMPARE(saved.size() + reportedFirst.size() + reportedSecond.size(), 2 * AddsEach);
        QVERIFY(!saved.isEmpty());
        // Each saved add was at least one write, and no two writes shared a serial.
        QVERIFY2(busySerial() >= before + saved.size(), qPrintable(u"%1 after %2"_s.arg(busySerial()).arg(before)));
        m_server.pdnsutil({u"delete-zone"_s, u"busy.test"_s});
    }

    // A change that failed because the record changed elsewhere is dropped: it no longer holds up the client's
    // next save of another record.
    void conflictBlocksNoLaterSave() {
        auto a = client();
        auto b = client();
        QVERIFY(a && b);
        changeWww(u"192.0.2.11"_s)(zoneOf(*a));
        QVERIFY(!failureOf([&] { changeWww(u"192.0.2.12"_s)(zoneOf(*b)); }).isEmpty());
        QCOMPARE(failureOf([&] { changeMx(u"30"_s)(zoneOf(*b)); }), QString());
        QCOMPARE(dig(QString(), u"MX"_s), QStringList{u"30 mx1.two.test."_s});
        QCOMPARE(dig(u"www"_s, u"A"_s), QStringList{u"192.0.2.11"_s});
    }

    // PowerDNS lists an IPv4-mapped IPv6 address with a dotted tail, a form it refuses on input: the record and
    // its siblings are written in the form it takes, and later saves are not held up.
    void mappedIpv6AddressIsWrittenInTheFormTheServerTakes() {
        auto a = client();
        QVERIFY(a);
        TDnsZone& zone = zoneOf(*a);
        TDnsRecord* mapped = find(zone, u"map"_s, u"AAAA"_s, u"::ffff:192.0.2.1"_s);
        TDnsRecord* plain = find(zone, u"map"_s, u"AAAA"_s, u"2001:db8::1"_s);
        QVERIFY(mapped && plain);
        QCOMPARE(failureOf([&] { saveRecord(zone, *plain, u"600"_s, {}, {u"2001:db8::2"_s}); }), QString());
        QCOMPARE(failureOf([&] { saveRecord(zone, *mapped, u"600"_s, u"mapped"_s, {mapped->GetValue(0)}); }),
                 QString());
        QCOMPARE(failureOf([&] { changeWww(u"192.0.2.13"_s)(zone); }), QString());
        QCOMPARE(dig(u"map"_s, u"AAAA"_s), (QStringList{u"2001:db8::2"_s, u"::ffff:192.0.2.1"_s}));
        QCOMPARE(dig(u"www"_s, u"A"_s), QStringList{u"192.0.2.13"_s});
    }

    // An answer that says "saved" proves nothing: the save is confirmed by what the server holds, and the change
    // stays pending until it is.
    void answerThatProvesNothing_data() {
        QTest::addColumn<FaultProxy::Fault>("fault");
        QTest::newRow("200 with a web page") << FaultProxy::Fault::Html200;
        QTest::newRow("bare 204") << FaultProxy::Fault::Bare204;
    }

    void answerThatProvesNothing() {
        QFETCH(FaultProxy::Fault, fault);
        auto a = client(m_proxy.port());
        QVERIFY(a);
        TDnsZone& zone = zoneOf(*a);
        m_proxy.failNext("PATCH", fault);
        Outcome outcome = Outcome::NotSaved;
        const QString failure = failureOf([&] { changeWww(u"192.0.2.14"_s)(zone); }, &outcome);
        QVERIFY2(failure.contains(u"not on the server after the save"_s), qPrintable(failure));
        QCOMPARE(outcome, Outcome::Unconfirmed);
        QCOMPARE(find(zone, u"www"_s, u"A"_s)->RecordState, TRecordState::Modified);
        QCOMPARE(dig(u"www"_s, u"A"_s), QStringList{u"192.0.2.10"_s});

        // The next save of the zone sends the pending change again.
        QCOMPARE(failureOf([&] { changeMx(u"40"_s)(zone); }), QString());
        QCOMPARE(dig(u"www"_s, u"A"_s), QStringList{u"192.0.2.14"_s});
        QCOMPARE(dig(QString(), u"MX"_s), QStringList{u"40 mx1.two.test."_s});
    }

    // The server carried a save out but its answer never arrived. Read back at once, the change is found and the
    // save reported done; where the read back fails too, the retry finds the change and reports it saved, without
    // "changed on the server" and without a second copy.
    void saveWhoseAnswerWasLost_data() {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QStringList>("www");
        const QStringList added{u"192.0.2.10"_s, u"192.0.2.23"_s};
        for (const bool readBackFails : {false, true}) {
            const char* when = readBackFails ? ", read back fails" : ", read back";
            QTest::addRow("add%s", when) << addWww(u"192.0.2.23"_s) << readBackFails << added;
            QTest::addRow("change%s", when)
                << changeWww(u"192.0.2.15"_s) << readBackFails << QStringList{u"192.0.2.15"_s};
            QTest::addRow("remove%s", when) << removeWww() << readBackFails << QStringList();
        }
    }

    void saveWhoseAnswerWasLost() {
        QFETCH(Edit, edit);
        QFETCH(bool, readBackFails);
        auto a = client(m_proxy.port());
        QVERIFY(a);
        TDnsZone& zone = zoneOf(*a);
        m_proxy.failNext("PATCH", FaultProxy::Fault::ResetAfterForward);
        if (readBackFails) {
            // The reads before the write (the record looked for, then the RRset just before the write) pass.
            m_proxy.failNext("GET", FaultProxy::Fault::Drop, 1, "rrset_name=www", 2);
        }
        Outcome outcome = Outcome::NotSaved;
        const QString failure = failureOf([&] { edit(zone); }, &outcome);
        if (readBackFails) {
            QVERIFY2(failure.contains(u"stays to be saved again"_s), qPrintable(failure));
            QCOMPARE(outcome, Outcome::Unconfirmed);
            QCOMPARE(failureOf([&] { zone.Save(); }), QString());
        } else {
            QCOMPARE(failure, QString());
        }
        QTEST(dig(u"www"_s, u"A"_s), "www");
        for (const auto& entry : zone.Records) {
            QVERIFY(entry.object->RecordState != TRecordState::Modified &&
                    entry.object->RecordState != TRecordState::Deleted);
        }
    }

    // The server dies before the save reaches it: the change stays pending, and once the server is back the next
    // save sends it. The serial never goes back, nor is one used twice.
    void serverKilledInTheMiddleOfASave() {
        auto a = client(m_proxy.port());
        QVERIFY(a);
        TDnsZone& zone = zoneOf(*a);
        const quint32 before = serial();
        m_proxy.failNext("PATCH", FaultProxy::Fault::KillServerOnArrival);
        const QString failure = failureOf([&] { changeWww(u"192.0.2.16"_s)(zone); });
        QVERIFY2(!failure.isEmpty(), "the save was reported done");
        QCOMPARE(find(zone, u"www"_s, u"A"_s)->RecordState, TRecordState::Modified);

        m_server.kill();  // tidies up the process the proxy's thread killed
        QString error;
        QVERIFY2(m_server.restart(&error), qPrintable(error));
        m_proxy.setUpstreamPort(m_server.apiPort());
        QCOMPARE(dig(u"www"_s, u"A"_s), QStringList{u"192.0.2.10"_s});
        QCOMPARE(failureOf([&] { zone.Save(); }), QString());
        QCOMPARE(dig(u"www"_s, u"A"_s), QStringList{u"192.0.2.16"_s});
        QCOMPARE(serial(), before + 1);
    }

    // One failed read is never reused: the next open asks the server again.
    void failedReadIsNotKept_data() {
        QTest::addColumn<FaultProxy::Fault>("fault");
        QTest::newRow("web page") << FaultProxy::Fault::Html200;
        QTest::newRow("connection reset") << FaultProxy::Fault::Drop;
    }

    void failedReadIsNotKept() {
        QFETCH(FaultProxy::Fault, fault);
        auto a = client(m_proxy.port());
        QVERIFY(a);
        TDnsZone& zone = zoneOf(*a);
        m_proxy.failNext("GET", fault);
        QVERIFY(!failureOf([&] { zone.GetRecords(); }).isEmpty());
        QCOMPARE(failureOf([&] { zone.GetRecords(); }), QString());
        QVERIFY(find(zone, u"www"_s, u"A"_s));
    }
};

QTEST_GUILESS_MAIN(TestModelSaves)
#include "tst_model_saves.moc"

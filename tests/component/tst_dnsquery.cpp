#include "dnsquery/DnsQuery.h"
#include "dnssec/DnskeyRecord.h"
#include "fixtures/PdnsServer.h"

#include <QTest>
#include <QUdpSocket>

#include <algorithm>
#include <future>
#include <vector>

using namespace Qt::StringLiterals;
using dnsquery::DnsAnswer;
using dnsquery::DnsQuery;

namespace {

constexpr int TxtRecordsBeyondUdp = 40;

QString signedZone() {
    QString text =
        u"$TTL 300\n"
        "@ IN SOA ns1.signed.test. hostmaster.signed.test. 2024010101 10800 3600 604800 300\n"
        "@ IN NS ns1.signed.test.\n"
        "www IN A 192.0.2.7\n"_s;
    // More data at one name than a UDP answer holds.
    for (int i = 0; i < TxtRecordsBeyondUdp; ++i) {
        text += u"big IN TXT \"%1 %2\"\n"_s.arg(i).arg(QString(100, u'x'));
    }
    return text;
}

std::vector<dnssec::DnskeyRecord> parsedKeys(const QStringList& data) {
    std::vector<dnssec::DnskeyRecord> keys;
    for (const QString& text : data) {
        const auto key = dnssec::DnskeyRecord::parse(text);
        if (key) {
            keys.push_back(*key);
        }
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.keyTag() < b.keyTag(); });
    return keys;
}

// A UDP port where something listens and never answers.
struct SilentServer {
    QUdpSocket socket;
    SilentServer() { socket.bind(QHostAddress::LocalHost, 0); }
    QList<QByteArray> received() {
        QList<QByteArray> datagrams;
        while (socket.hasPendingDatagrams()) {
            QByteArray datagram(socket.pendingDatagramSize(), Qt::Uninitialized);
            datagram.resize(socket.readDatagram(datagram.data(), datagram.size()));
            datagrams << datagram;
        }
        return datagrams;
    }
};

}  // namespace

// DNS queries against a real pdns_server on 127.0.0.1, judged against what dig sees.
class TestDnsQuery : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        QVERIFY2(m_server.loadZone(u"signed.test"_s, signedZone(), {}, &error), qPrintable(error));
        bool ok = false;
        const QString output = m_server.pdnsutil({u"secure-zone"_s, u"signed.test"_s}, &ok);
        QVERIFY2(ok, qPrintable(output));
        m_server.pdnsutil({u"rectify-zone"_s, u"signed.test"_s}, &ok);
        QVERIFY(ok);
    }

    void dnskeySetAsServed() {
        const DnsAnswer answer = query().ask(u"signed.test"_s, u"DNSKEY"_s);
        QVERIFY2(answer.ok(), qPrintable(answer.error));
        QCOMPARE(answer.rcode, 0);
        QCOMPARE(answer.rcodeName, u"NOERROR"_s);
        QVERIFY(answer.authoritative);
        QVERIFY(!answer.authenticData);  // an authoritative server vouches for nothing
        QVERIFY(!answer.overTcp);
        QVERIFY(!answer.records.isEmpty());
        for (const DnsAnswer::Record& record : answer.records) {
            QCOMPARE(record.ttl, 300u);
        }
        const auto served = parsedKeys(answer.data());
        QCOMPARE(served.size(), size_t(answer.records.size()));
        QVERIFY(served == parsedKeys(m_server.dig(u"signed.test"_s, u"DNSKEY"_s)));
        QVERIFY(std::any_of(served.begin(), served.end(), [](const auto& key) { return key.isSecureEntryPoint(); }));
        // The DO bit brings the signatures of the set along.
        QVERIFY(!answer.signatures.isEmpty());
        QVERIFY(answer.signatures.front().data.startsWith(u"DNSKEY 13 2 300 "_s));
    }

    void answers_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("rcodeName");
        QTest::addColumn<QStringList>("data");
        QTest::addColumn<bool>("signatures");

        QTest::newRow("address") << u"www.signed.test"_s << u"A"_s << u"NOERROR"_s << QStringList{u"192.0.2.7"_s}
                                 << true;
        QTest::newRow("name with its final dot")
            << u"www.signed.test."_s << u"A"_s << u"NOERROR"_s << QStringList{u"192.0.2.7"_s} << true;
        QTest::newRow("type in lower case")
            << u"www.signed.test"_s << u"a"_s << u"NOERROR"_s << QStringList{u"192.0.2.7"_s} << true;
        QTest::newRow("name that does not exist")
            << u"nothere.signed.test"_s << u"A"_s << u"NXDOMAIN"_s << QStringList{} << false;
        QTest::newRow("type with no data") << u"www.signed.test"_s << u"MX"_s << u"NOERROR"_s << QStringList{} << false;
        QTest::newRow("zone the server does not hold")
            << u"www.elsewhere.test"_s << u"A"_s << u"REFUSED"_s << QStringList{} << false;
    }

    void answers() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QString, rcodeName);
        QFETCH(QStringList, data);
        QFETCH(bool, signatures);
        const DnsAnswer answer = query().ask(name, type);
        QVERIFY2(answer.ok(), qPrintable(answer.error));
        QCOMPARE(answer.rcodeName, rcodeName);
        QCOMPARE(answer.data(), data);
        QCOMPARE(!answer.signatures.isEmpty(), signatures);
        QCOMPARE(answer.authoritative, rcodeName != u"REFUSED"_s);
    }

    void truncatedAnswerComesOverTcp() {
        const DnsAnswer answer = query().ask(u"big.signed.test"_s, u"TXT"_s);
        QVERIFY2(answer.ok(), qPrintable(answer.error));
        QVERIFY(answer.overTcp);
        QCOMPARE(answer.records.size(), TxtRecordsBeyondUdp);
        QCOMPARE(answer.data().size(), m_server.dig(u"big.signed.test"_s, u"TXT"_s).size());
    }

    void silentPortTimesOutInWords() {
        SilentServer silent;
        DnsQuery quiet(u"127.0.0.1"_s, silent.socket.localPort());
        quiet.setTimeout(std::chrono::milliseconds(400));
        const DnsAnswer answer = quiet.ask(u"signed.test"_s, u"DNSKEY"_s);
        QCOMPARE(answer.error, u"no answer from 127.0.0.1 port %1 within 0.4 s"_s.arg(silent.socket.localPort()));
        QCOMPARE(answer.rcode, -1);
        QVERIFY(answer.records.isEmpty());
        QList<QByteArray> received;
        QTRY_VERIFY((received += silent.received(), received.size() == 2));  // two tries
    }

    // What goes out: the DO bit always, recursion only when asked for (a resolver's query).
    void queryAsksForSignaturesAndRecursionOnlyWhenSet_data() {
        QTest::addColumn<bool>("recursion");
        QTest::newRow("name server") << false;
        QTest::newRow("resolver") << true;
    }

    void queryAsksForSignaturesAndRecursionOnlyWhenSet() {
        QFETCH(bool, recursion);
        SilentServer silent;
        DnsQuery quiet(u"127.0.0.1"_s, silent.socket.localPort());
        quiet.setTimeout(std::chrono::milliseconds(200));
        quiet.setTries(1);
        quiet.setRecursionDesired(recursion);
        QVERIFY(!quiet.ask(u"signed.test"_s, u"DS"_s).ok());
        QList<QByteArray> received;
        QTRY_VERIFY((received += silent.received(), received.size() == 1));
        const QByteArray& sent = received.front();
        constexpr char RecursionDesired = 0x01;
        QCOMPARE((sent[2] & RecursionDesired) != 0, recursion);
        // The OPT record closes the query: its TTL field holds the DO bit, two octets before the data length.
        const QByteArray opt = sent.right(11);
        QCOMPARE(opt.mid(1, 2), QByteArray("\x00\x29", 2));
        QVERIFY((static_cast<unsigned char>(opt[7]) & 0x80) != 0);
    }

    void closedPortIsNamed() {
        quint16 port = 0;
        {
            SilentServer gone;
            port = gone.socket.localPort();
        }
        DnsQuery nowhere(u"127.0.0.1"_s, port);
        nowhere.setTimeout(std::chrono::milliseconds(400));
        const DnsAnswer answer = nowhere.ask(u"signed.test"_s, u"DNSKEY"_s);
        QVERIFY(!answer.ok());
        QVERIFY2(answer.error.contains(u"127.0.0.1 port %1"_s.arg(port)), qPrintable(answer.error));
    }

    void refusesWhatIsNoAddress_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isAddress");

        QTest::newRow("IPv4") << u"127.0.0.1"_s << true;
        QTest::newRow("IPv6 loopback") << u"::1"_s << true;
        QTest::newRow("IPv6") << u"2001:db8::53"_s << true;
        QTest::newRow("host name") << u"localhost"_s << false;
        QTest::newRow("server name") << u"ns1.signed.test"_s << false;
        QTest::newRow("short IPv4 form") << u"127.1"_s << false;
        QTest::newRow("group beyond 255") << u"127.0.0.256"_s << false;
        QTest::newRow("five groups") << u"1.2.3.4.5"_s << false;
        QTest::newRow("blank in front") << u" 127.0.0.1"_s << false;
        QTest::newRow("IPv6 in brackets") << u"[::1]"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void refusesWhatIsNoAddress() {
        QFETCH(QString, address);
        QFETCH(bool, isAddress);
        QCOMPARE(DnsQuery::isAddress(address), isAddress);
        if (!isAddress) {
            const DnsAnswer answer = DnsQuery(address, m_server.dnsPort()).ask(u"signed.test"_s, u"DNSKEY"_s);
            QVERIFY2(answer.error.contains(u"is not an IPv4 or IPv6 address"_s), qPrintable(answer.error));
            QVERIFY(answer.records.isEmpty());
        }
    }

    void refusesWhatIsNoQuery() {
        QVERIFY(query().ask(u"signed.test"_s, u"NOSUCHTYPE"_s).error.contains(u"no record type"_s));
        QVERIFY(query().ask(QString(), u"A"_s).error.contains(u"no domain name"_s));
        QVERIFY(query().ask(u"a..b"_s, u"A"_s).error.contains(u"no domain name"_s));
    }

    // Several threads at once, as the worker and a wizard's checks may.
    void answersSeveralThreadsAtOnce() {
        std::vector<std::future<DnsAnswer>> answers;
        for (int i = 0; i < 4; ++i) {
            answers.push_back(
                std::async(std::launch::async, [this] { return query().ask(u"signed.test"_s, u"DNSKEY"_s); }));
        }
        for (auto& answer : answers) {
            const DnsAnswer got = answer.get();
            QVERIFY2(got.ok(), qPrintable(got.error));
            QVERIFY(!got.records.isEmpty());
        }
    }

private:
    DnsQuery query() const { return DnsQuery(m_server.address(), m_server.dnsPort()); }

    PdnsServer m_server;
};

QTEST_GUILESS_MAIN(TestDnsQuery)
#include "tst_dnsquery.moc"

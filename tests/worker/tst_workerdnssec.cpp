/*
 * Queues DNSSEC requests on a running worker thread and checks three results: the reply, the lines
 * logged in the view and the state left on the fake server. Each test starts from two fresh zones,
 * a fake view and a new thread, and connects before it queues anything, except where a worker
 * without a connection is the point. Most tests go through served(), which queues one request and
 * waits for the matching reply. signZone() goes past the worker and changes the fake directly, so
 * a signed zone can be prepared without leaving a log line or a reply behind.
 */
#include "FakeMainView.h"
#include "fakes/FakeComponent.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QHostAddress>
#include <QTest>
#include <QUdpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Milliseconds, and an upper bound rather than a pause: a wait ends as soon as its condition
// holds. It has to stay well above the 2 s that a query to a silent port takes to give up.
constexpr int Wait = 15000;
// Placed in the private key text of the import rows and then searched for in the log, so it must
// be a text that no log line would contain by chance.
const QString Secret = u"c2UmnaG3ZXDnV9PiuW5mWJKzNNYgd4ZmvoR1FFKfOc=="_s;

// Sets the action and the zone only. The other fields keep their defaults, and a test fills in
// what its action needs before queueing.
DnssecRequest requestFor(DnssecRequest::Action action, const QString& zone) {
    DnssecRequest request;
    request.action = action;
    request.zone = zone;
    return request;
}

// Returns the first key with the role, or null when there is none. The pointer leads into
// state.keys, so it holds only while that state lives and its list is unchanged. The callers copy
// the key at once and pass a state signed with split keys, where both roles exist.
const api::CryptoKey* keyOf(const api::ZoneDnssec& state, api::KeyRole role) {
    for (const api::CryptoKey& key : state.keys) {
        if (key.role == role) {
            return &key;
        }
    }
    return nullptr;
}

}  // namespace

// The worker's DNSSEC requests against the fake component: each is served in turn, logged like the other operations,
// and answered with the zone's signing as the fake server holds it afterwards.
class TestWorkerDnssec : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this pair around each test function, and around each data row of it, so no row
    // sees the keys, log or replies of another.
    void init();
    void cleanup();

    // Qt Test finds the table of a test by the suffix _data, so the two functions have to be
    // renamed together.
    void actionsAreLoggedAndAnswered_data();
    void actionsAreLoggedAndAnswered();
    void readCarriesTheParentsDs();
    void requestsAreServedInOrder();
    void disconnectedRequestIsAnsweredUnserved();
    void zoneStripAndTreeTellTheSigning_data();
    void zoneStripAndTreeTellTheSigning();
    void queriesGoWhereAskedAndTellWhyNothingCame_data();
    void queriesGoWhereAskedAndTellWhyNothingCame();
    void largestTtlOfTheZonesRecords();

private:
    bool connectToFake();
    // Serves the request and waits for its reply.
    DnssecReply served(const DnssecRequest& request);
    api::ZoneDnssec signZone(const QString& zone, bool splitKeys, const QString& nsec3param = {});

    // The thread works on the view, so it is declared last and destroyed first, in keeping with
    // the order in cleanup().
    std::unique_ptr<FakeMainView> m_view;
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<TDnsThread> m_thread;
};

void TestWorkerDnssec::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    // Installed before the thread starts, so that the worker meets the fake from its first call.
    // The pointer is kept for the tests to prepare and inspect the server's side.
    m_fake = FakeComponent::install();
    m_fake->addZone(u"a.test"_s);
    m_fake->addSoaAndNs(u"a.test"_s);
    // The further arguments make b.test a secondary zone, which the row that tries to sign it
    // needs in order to be refused.
    m_fake->addZone(u"b.test"_s, 0, true, u"127.0.0.2"_s);
    m_fake->addSoaAndNs(u"b.test"_s);
    m_view = std::make_unique<FakeMainView>();
    m_thread = std::make_unique<TDnsThread>(*m_view, true);
    // Set before Start(), so that the assignment cannot race with a worker already running.
    m_view->onZoneClick = [this] { m_thread->RequestZoneSelect(); };
    m_thread->Start();
}

void TestWorkerDnssec::cleanup() {
    // The thread goes first because it uses both the view and the fake; freeing either under a
    // running worker would leave it with a dangling object.
    m_thread.reset();
    m_view.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

// Waits until the status text reads as connected, blanks included, and returns false if that takes
// longer than Wait. The log is emptied afterwards, which lets the tests compare it as a whole list
// with just the lines of their own request.
bool TestWorkerDnssec::connectToFake() {
    m_thread->RequestConnect(u"127.0.0.1"_s, u"8081"_s, u"secret"_s);
    const bool connected = QTest::qWaitFor([&] { return m_view->statusConnect == u"   Connected   "_s; }, Wait);
    m_view->log.clear();
    return connected;
}

DnssecReply TestWorkerDnssec::served(const DnssecRequest& request) {
    // Counted before queueing, so that a reply arriving at once still counts as new.
    const qsizetype before = m_view->dnssecReplies.size();
    const quint64 serial = m_thread->QueueDnssec(request);
    if (!QTest::qWaitFor([&] { return m_view->dnssecReplies.size() > before; }, Wait)) {
        return {};
    }
    const DnssecReply reply = m_view->dnssecReplies.last();
    // A reply to some other request is treated like a timeout: both give an empty reply, which the
    // tests recognise by its serial of 0.
    return reply.request.serial == serial ? reply : DnssecReply{};
}

// Signs on the fake itself and returns the state after it. Split keys give a KSK and a ZSK,
// otherwise there is one CSK; an empty nsec3param means NSEC. The algorithm is left at the plan's
// default, and the rows that expect ECDSAP256SHA256 for these keys depend on that.
api::ZoneDnssec TestWorkerDnssec::signZone(const QString& zone, bool splitKeys, const QString& nsec3param) {
    api::SigningPlan plan;
    plan.splitKeys = splitKeys;
    plan.nsec3param = nsec3param;
    return m_fake->GetZoneDnssec(zone)->Sign(plan);
}

void TestWorkerDnssec::actionsAreLoggedAndAnswered_data() {
    // A phrase the test searches for words such as "split", "rsa" or "stale" to build the request.
    // A phrase that matches no branch ends up as a rectify, so new rows need their wording checked
    // against the test.
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("logLine");  // %1: the id of the key acted on
    // For a refused action this is the state from before it: still true after the stale unsign,
    // still false after the refused sign.
    QTest::addColumn<bool>("signedAfter");

    QTest::newRow("sign, CSK, NSEC") << u"sign csk"_s << true
                                     << u"Zone [a.test] has been signed (CSK, ECDSAP256SHA256, NSEC)"_s << true;
    QTest::newRow("sign, KSK and ZSK, RSA, NSEC3")
        << u"sign split rsa nsec3"_s << true
        << u"Zone [a.test] has been signed (KSK and ZSK, RSASHA256 2048 bits, NSEC3)"_s << true;
    QTest::newRow("sign refused by the server")
        << u"sign unknown algorithm"_s << false
        << u"Error sign zone: a.test. The server refused the request: Unknown algorithm: GOST"_s << false;
    QTest::newRow("sign a secondary zone")
        << u"sign secondary"_s << false
        << u"Error sign zone: b.test. The zone b.test is a secondary zone: its DNSSEC is the business of its "
           "primary server and is not changed here."_s
        << false;
    QTest::newRow("unsign") << u"unsign"_s << true << u"Zone [a.test] has been unsigned"_s << false;
    QTest::newRow("unsign from a stale view")
        << u"unsign stale"_s << false
        << u"Error unsign zone: a.test. The DNSSEC of the zone a.test has been changed on the server since it was "
           "read. Read it again, then make the change anew."_s
        << true;
    QTest::newRow("deactivate") << u"deactivate ksk"_s << true
                                << u"Zone [a.test]: key %1 (KSK, ECDSAP256SHA256) has been deactivated"_s << true;
    QTest::newRow("activate and publish")
        << u"activate and publish added zsk"_s << true
        << u"Zone [a.test]: key %1 (ZSK, ECDSAP256SHA256) has been activated and published"_s << true;
    QTest::newRow("key changed elsewhere")
        << u"deactivate stale ksk"_s << false
        << u"Error deactivate key: a.test. The DNSSEC key %1 of the zone a.test has been changed or removed on the "
           "server since it was read. Read the zone's keys again, then make the change anew."_s
        << true;
    QTest::newRow("remove") << u"remove zsk"_s << true
                            << u"Zone [a.test]: key %1 (ZSK, ECDSAP256SHA256) has been removed"_s << true;
    QTest::newRow("add") << u"add zsk"_s << true << u"Zone [a.test]: key %1 (ZSK, ECDSAP256SHA256) has been added"_s
                         << true;
    // Import starts from an unsigned zone, so the imported key is what makes it signed. The
    // refused import leaves no key, and the zone stays unsigned.
    QTest::newRow("import") << u"import"_s << true
                            << u"Zone [a.test]: key %1 (CSK, ECDSAP256SHA256) has been imported"_s << true;
    QTest::newRow("import refused") << u"import garbage"_s << false
                                    << u"Error import key: a.test. The server refused the request: Key could not be "
                                       "parsed. Make sure your key format is correct."_s
                                    << false;
    QTest::newRow("NSEC3") << u"nsec3"_s << true << u"Zone [a.test] now uses NSEC3 (1 0 0 -)"_s << true;
    QTest::newRow("rectify") << u"rectify"_s << true << u"Zone [a.test] has been rectified"_s << true;
}

void TestWorkerDnssec::actionsAreLoggedAndAnswered() {
    QFETCH(QString, action);
    QFETCH(bool, ok);
    QFETCH(QString, logLine);
    QFETCH(bool, signedAfter);
    QVERIFY(connectToFake());
    using Action = DnssecRequest::Action;
    DnssecRequest request = requestFor(Action::Sign, u"a.test"_s);
    qint32 keyId = 0;
    // The groups differ in where they start: sign and import work on an unsigned zone, the last
    // branch on one already signed with a KSK and a ZSK.
    if (action.startsWith(u"sign"_s)) {
        request.plan.splitKeys = action.contains(u"split"_s);
        request.plan.algorithm = action.contains(u"rsa"_s)       ? u"RSASHA256"_s
                                 : action.contains(u"unknown"_s) ? u"GOST"_s
                                                                 : u"ECDSAP256SHA256"_s;
        // Only the RSA row gives a size, and only its log line names one.
        request.plan.bits = action.contains(u"rsa"_s) ? 2048 : 0;
        request.plan.nsec3param = action.contains(u"nsec3"_s) ? u"1 0 0 -"_s : QString();
        request.zone = action.contains(u"secondary"_s) ? u"b.test"_s : u"a.test"_s;
    } else if (action.startsWith(u"import"_s)) {
        request.action = Action::AddKey;
        // This line alone decides whether the fake can parse the key. The secret stays in the text
        // either way, so the search for it in the log covers the refusal as well.
        const QString algorithmLine =
            action.contains(u"garbage"_s) ? u"Nothing: 1"_s : u"Algorithm: 13 (ECDSAP256SHA256)"_s;
        request.newKey.privateKey = u"Private-key-format: v1.2\n"_s + algorithmLine + u"\nPrivateKey: "_s + Secret;
        keyId = 1;  // the fake's first key
    } else {
        api::ZoneDnssec state = signZone(u"a.test"_s, true);
        // The state the request claims to start from. The two stale rows break the match from
        // opposite sides: unsign drops a key from this copy, deactivate changes the key on the
        // fake.
        request.asSeen = state;
        if (action.startsWith(u"unsign"_s)) {
            request.action = Action::Unsign;
            if (action.contains(u"stale"_s)) {
                request.asSeen.keys.pop_back();
            }
        } else if (action.contains(u"added zsk"_s)) {
            // Added with both flags off, so that the request changes both and the log line has to
            // name both. The key is newer than asSeen, yet the row expects success: a flag change
            // is judged by request.key, not by the whole state.
            api::NewCryptoKey zsk;
            zsk.role = api::KeyRole::Zsk;
            zsk.algorithm = u"ECDSAP256SHA256"_s;
            zsk.active = false;
            zsk.published = false;
            request.key = m_fake->GetZoneDnssec(u"a.test"_s)->AddKey(zsk);
            request.action = Action::SetKeyFlags;
            request.active = true;
            request.published = true;
        } else if (action.startsWith(u"deactivate"_s)) {
            request.action = Action::SetKeyFlags;
            request.key = *keyOf(state, api::KeyRole::Ksk);
            request.active = false;
            // Published is sent as it already stands, so the log line speaks of the deactivation
            // alone.
            request.published = true;
            if (action.contains(u"stale"_s)) {
                // Changes the flags on the server after the key was copied into the request, so
                // the copy no longer matches what the server holds.
                m_fake->GetZoneDnssec(u"a.test"_s)->SetKeyFlags(request.key, 1, 0);
            }
        } else if (action == u"remove zsk"_s) {
            request.action = Action::RemoveKey;
            request.key = *keyOf(state, api::KeyRole::Zsk);
        } else if (action == u"add zsk"_s) {
            request.action = Action::AddKey;
            request.newKey.role = api::KeyRole::Zsk;
            request.newKey.algorithm = u"ECDSAP256SHA256"_s;
            keyId = 3;  // after the two of the signing
        } else if (action == u"nsec3"_s) {
            request.action = Action::SetNsec;
            request.nsec3param = u"1 0 0 -"_s;
        } else {
            request.action = Action::Rectify;
        }
        // An id set by a branch wins, as for added and imported keys, which have no id when the
        // request is made. Otherwise it is the id of the key acted on, and it goes unused where
        // the expected line has no %1.
        keyId = keyId != 0 ? keyId : request.key.id;
    }

    const DnssecReply reply = served(request);
    QVERIFY(reply.request.serial != 0);
    QCOMPARE(reply.ok, ok);
    // QString::arg() prints a warning when the text has no place marker, so it is called only for
    // lines that have one.
    const QString line = logLine.contains(u"%1"_s) ? logLine.arg(keyId) : logLine;
    QCOMPARE(m_view->log, QStringList{line});
    // Success leaves the message empty. On failure it is the tail of the log line: after "Error
    // sign zone: a.test. " comes "The server refused the request: Unknown algorithm: GOST", and
    // that part is the message.
    QCOMPARE(reply.message.isEmpty(), ok);
    QVERIFY(!ok || line.startsWith(u"Zone ["_s));
    QVERIFY(ok || line.endsWith(reply.message));
    // The reply shows the server's state after the action, whatever became of it.
    QVERIFY(reply.stateRead);
    // Compared with the request's own zone, because one row works on b.test.
    QCOMPARE(reply.state, *m_fake->dnssec(request.zone));
    QCOMPARE(reply.state.isSigned, signedAfter);
    // A private key goes to the server and nowhere else.
    QVERIFY(reply.request.newKey.privateKey.isEmpty());
    for (const QString& logged : m_view->log) {
        QVERIFY2(!logged.contains(Secret), qPrintable(logged));
    }
}

void TestWorkerDnssec::readCarriesTheParentsDs() {
    // With the parent zone on the same server, the worker can look up the DS there and return it
    // along with the state of a.test.
    m_fake->addZone(u"test"_s);
    m_fake->addSoaAndNs(u"test"_s);
    const api::ZoneDnssec state = signZone(u"a.test"_s, false);
    // Just one of the key's DS forms is put into the parent, so the reply has to show what the
    // parent holds and not what could be derived from the key.
    const QString ds = state.keys.front().ds.at(1);
    // The fake takes the fields of the record one by one, while the reply gives them as one text
    // joined by blanks.
    m_fake->addRecord(u"test"_s, u"a.test"_s, u"DS"_s, 3600, {}, ds.split(u' '));
    QVERIFY(connectToFake());
    // Drops the calls made while connecting, so that writes() below speaks for the read alone.
    m_fake->clearCalls();
    const DnssecReply reply = served(requestFor(DnssecRequest::Action::Read, u"a.test"_s));
    QVERIFY(reply.ok);
    QVERIFY(reply.stateRead);
    QCOMPARE(reply.state, state);
    QCOMPARE(reply.parentDs.parentZone, u"test"_s);
    QCOMPARE(reply.parentDs.ds, QStringList{ds});
    QCOMPARE(m_view->log, QStringList());  // a read is no operation of its own
    QCOMPARE(m_fake->writes(), QStringList());
}

void TestWorkerDnssec::requestsAreServedInOrder() {
    QVERIFY(connectToFake());
    DnssecRequest sign = requestFor(DnssecRequest::Action::Sign, u"a.test"_s);
    DnssecRequest read = requestFor(DnssecRequest::Action::Read, u"a.test"_s);
    read.purpose = DnssecRequest::Purpose::CheckBeforeUnsign;
    // Both are queued before either reply is awaited, so the read has to wait behind the signing.
    // Were it served first, its state would still be unsigned.
    const quint64 first = m_thread->QueueDnssec(sign);
    const quint64 second = m_thread->QueueDnssec(read);
    QVERIFY(second > first);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->dnssecReplies.size(), 2, Wait);
    QCOMPARE(m_view->dnssecReplies.at(0).request.serial, first);
    QCOMPARE(m_view->dnssecReplies.at(1).request.serial, second);
    // The purpose comes back unchanged with the request, so a receiver can tell what the reply was
    // asked for.
    QCOMPARE(m_view->dnssecReplies.at(1).request.purpose, DnssecRequest::Purpose::CheckBeforeUnsign);
    QVERIFY(m_view->dnssecReplies.at(1).state.isSigned);  // read after the signing
}

void TestWorkerDnssec::disconnectedRequestIsAnsweredUnserved() {
    const QString line = u"Try sign zone: Tool has been disconnected. Please try connect."_s;
    // There is no connectToFake() here, so the thread runs without a connection. The request is
    // still answered under its serial, and nobody is left waiting.
    const DnssecReply reply = served(requestFor(DnssecRequest::Action::Sign, u"a.test"_s));
    QVERIFY(reply.request.serial != 0);
    QVERIFY(!reply.ok);
    QVERIFY(!reply.stateRead);
    QCOMPARE(reply.message, line);
    QCOMPARE(m_view->log, QStringList{line});
    // The message alone would not prove that the server was left untouched; the count of calls
    // does.
    QCOMPARE(m_fake->countCalls(u"Sign("_s), 0);
}

void TestWorkerDnssec::zoneStripAndTreeTellTheSigning_data() {
    QTest::addColumn<QString>("nsec3param");  // "-": not signed
    QTest::addColumn<QString>("caption");
    QTest::newRow("not signed") << u"-"_s << u"DNSSEC: not signed"_s;
    // An empty parameter already stands for a signed zone with NSEC, which is why the unsigned row
    // needs the "-".
    QTest::newRow("NSEC") << QString() << u"DNSSEC: signed, NSEC"_s;
    QTest::newRow("NSEC3") << u"1 0 0 -"_s << u"DNSSEC: signed, NSEC3"_s;
}

void TestWorkerDnssec::zoneStripAndTreeTellTheSigning() {
    QFETCH(QString, nsec3param);
    QFETCH(QString, caption);
    const bool isSigned = nsec3param != u"-"_s;
    // Signed before connecting, because the tree is checked straight after the connection, with no
    // refresh in between.
    if (isSigned) {
        signZone(u"a.test"_s, false, nsec3param);
    }
    QVERIFY(connectToFake());
    QCOMPARE(m_view->nodes.at(0).dnssec, isSigned);
    // b.test is unsigned in each row, which shows that the mark belongs to the single zone and not
    // to the whole tree.
    QCOMPARE(m_view->nodes.at(1).dnssec, false);
    // The select request names no zone, so the node has to be set in the view first.
    m_view->selectedNode = 0;
    m_thread->RequestZoneSelect();
    QTRY_COMPARE_WITH_TIMEOUT(m_view->settings.dnssec, caption, Wait);
    // No zone shown: nothing said about signing.
    m_thread->RequestRefresh(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->settings.dnssec, QString(), Wait);
}

// The rollover's queries leave from the worker for the address and port given: the DNSKEY set without recursion to the
// zone's name server, the DS set with recursion to a resolver. Where nothing answers, the reply says so in words; a
// query is logged like a read, not at all.
void TestWorkerDnssec::queriesGoWhereAskedAndTellWhyNothingCame_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("where");  // "closed": nothing listens; "silent": a listener that never answers
    QTest::addColumn<QString>("error");  // a part of the words; %1: the port
    // Refused where the system reports the closed port, else no answer: either way the port is named.
    QTest::newRow("DNSKEY at a closed port") << u"dnskey"_s << u"closed"_s << u"127.0.0.1 port %1 "_s;
    QTest::newRow("DNSKEY at a silent port")
        << u"dnskey"_s << u"silent"_s << u"no answer from 127.0.0.1 port %1 within 2 s"_s;
    QTest::newRow("DS at a silent resolver")
        << u"ds"_s << u"silent"_s << u"no answer from 127.0.0.1 port %1 within 2 s"_s;
    QTest::newRow("DS at a resolver given by name")
        << u"ds"_s << u"name"_s
        << u"“resolver.test” is not an IPv4 or IPv6 address; a DNS query is sent only to an address as such"_s;
}

void TestWorkerDnssec::queriesGoWhereAskedAndTellWhyNothingCame() {
    QFETCH(QString, action);
    QFETCH(QString, where);
    QFETCH(QString, error);
    QVERIFY(connectToFake());
    QUdpSocket listener;
    // Port 0 lets the system choose a free port, so the test does not clash with other programs.
    QVERIFY(listener.bind(QHostAddress::LocalHost, 0));
    const quint16 port = listener.localPort();
    if (where == u"closed"_s) {
        // Closing the socket keeps the number of a port that was free a moment ago, so nothing
        // should be listening there.
        listener.close();
    }
    DnssecRequest request = requestFor(
        action == u"dnskey"_s ? DnssecRequest::Action::QueryDnskey : DnssecRequest::Action::QueryParentDs, u"a.test"_s);
    request.dnsAddress = where == u"name"_s ? u"resolver.test"_s : u"127.0.0.1"_s;
    request.dnsPort = port;
    const DnssecReply reply = served(request);
    QVERIFY(reply.request.serial != 0);
    QVERIFY(!reply.ok);
    QVERIFY(!reply.stateRead);
    QVERIFY2(reply.message.contains(error.arg(port)), qPrintable(reply.message));
    QCOMPARE(reply.served.error, reply.message);
    QCOMPARE(m_view->log, QStringList());
    // Only the silent rows have a datagram to look at: in the closed row the socket is gone, and a
    // resolver given by name is refused instead of asked.
    if (where != u"silent"_s) {
        return;
    }
    // The question as it reached the listener: the zone, the type, and recursion only for the resolver.
    QVERIFY(listener.hasPendingDatagrams());
    QByteArray query(static_cast<int>(listener.pendingDatagramSize()), '\0');
    listener.readDatagram(query.data(), query.size());
    // The zone as DNS writes it: each label after its length, then a zero byte, 1 + 1 + 1 + 4 + 1
    // = 8 bytes. The size is given because the text contains a zero byte. The pieces are separate
    // literals because "\x01a" would be read as the single byte 0x1a.
    const QByteArray name(
        "\x01"
        "a"
        "\x04"
        "test"
        "\x00",
        8);
    // The question starts right after the DNS header of 12 bytes.
    QCOMPARE(query.mid(12, name.size()), name);
    // The name fills bytes 12 to 19, so the type is in 20 and 21, high byte first: 0 and 48 give
    // 48. The casts keep a byte above 127 from turning negative.
    const int type = (static_cast<unsigned char>(query.at(20)) << 8) | static_cast<unsigned char>(query.at(21));
    // In DNS, 48 is the type DNSKEY and 43 the type DS.
    QCOMPARE(type, action == u"dnskey"_s ? 48 : 43);
    // The lowest bit of the third header byte is the flag "recursion desired".
    const bool recursionDesired = (static_cast<unsigned char>(query.at(2)) & 0x01) != 0;
    QCOMPARE(recursionDesired, action == u"ds"_s);
}

// Of the TTLs 86400 and 60 the reply must give 86400. This holds only while the SOA and NS records
// from init() have no larger one.
void TestWorkerDnssec::largestTtlOfTheZonesRecords() {
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 86400, {}, {u"192.0.2.80"_s});
    m_fake->addRecord(u"a.test"_s, u"mail.a.test"_s, u"A"_s, 60, {}, {u"192.0.2.25"_s});
    QVERIFY(connectToFake());
    m_fake->clearCalls();
    const DnssecReply reply = served(requestFor(DnssecRequest::Action::ReadLargestTtl, u"a.test"_s));
    QVERIFY(reply.ok);
    QCOMPARE(reply.largestTtl, 86400);
    QCOMPARE(m_view->log, QStringList());
    QCOMPARE(m_fake->writes(), QStringList());

    // A failed read is logged, unlike one that succeeds: the single line is the prefix with the
    // zone, followed by the reply's message.
    const DnssecReply missing = served(requestFor(DnssecRequest::Action::ReadLargestTtl, u"gone.test"_s));
    QVERIFY(!missing.ok);
    QVERIFY(!missing.message.isEmpty());
    QCOMPARE(m_view->log, QStringList{u"Error get TTLs: gone.test. "_s + missing.message});
}

// The view is a fake, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestWorkerDnssec)
#include "tst_workerdnssec.moc"

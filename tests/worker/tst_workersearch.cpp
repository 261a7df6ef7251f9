/*
 * Runs a real TDnsThread against a fake component and checks what a search leaves behind: a
 * SearchReply in the view and a line in the view's log. A request goes in through QueueSearch,
 * which returns a serial, and its reply is matched by that serial. init builds the same zones for
 * each test and starts the worker unconnected, so a test that needs a server calls connectToFake
 * first. The expected hits depend on the records added in init.
 */
#include "FakeMainView.h"
#include "fakes/FakeComponent.h"
#include "support/PrivateSettings.h"
#include "worker/TDnsThread.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// Lets the data table hold a SearchRequest: addColumn stores and QFETCH reads values through Qt's
// meta-type system.
Q_DECLARE_METATYPE(SearchRequest)

namespace {

// Upper limit of a wait, in milliseconds. The waits end as soon as their condition holds, so only
// a failing test takes this long.
constexpr int Wait = 15000;

SearchRequest requestFor(const QString& text, bool address = false, qint32 maxResults = 100,
                         std::optional<qint32> groupId = std::nullopt) {
    SearchRequest request;
    request.text = text;
    request.address = address;
    request.maxResults = maxResults;
    request.groupId = groupId;
    return request;
}

QStringList describe(const api::SearchResult& result) {
    QStringList lines;
    for (const api::SearchHit& hit : result.hits) {
        if (hit.kind == api::SearchHit::Kind::Zone) {
            lines << hit.zone + u" zone"_s;
            continue;
        }
        lines << hit.zone + u' ' + hit.name + u' ' + hit.type + u' ' + hit.content +
                     (hit.missing ? u" missing"_s : u""_s);
    }
    return lines;
}

}  // namespace

// The worker's searches against the fake component: served on the worker, logged like the other operations, and
// answered with the hits or the error.
class TestWorkerSearch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void searchesAreLoggedAndAnswered_data();
    void searchesAreLoggedAndAnswered();
    void requestsAreServedInOrder();
    void disconnectedRequestIsAnsweredUnserved();
    void failureIsLoggedAndAnswered();

private:
    bool connectToFake();
    SearchReply served(const SearchRequest& request);

    // Members are destroyed in reverse order, so the thread, which is given *m_view, goes before
    // the view.
    std::unique_ptr<FakeMainView> m_view;
    std::shared_ptr<FakeComponent> m_fake;
    std::unique_ptr<TDnsThread> m_thread;
};

void TestWorkerSearch::init() {
    PrivateSettings::clearJournal();  // each test starts with no changes on record on the fake server
    m_fake = FakeComponent::install();
    m_fake->addZone(u"a.test"_s);
    m_fake->addSoaAndNs(u"a.test"_s);
    m_fake->addRecord(u"a.test"_s, u"www.a.test"_s, u"A"_s, 300, {}, {u"192.0.2.10"_s});
    m_fake->addRecord(u"a.test"_s, u"mail.a.test"_s, u"A"_s, 300, u"Mail relay"_s, {u"192.0.2.11"_s});
    m_fake->addZone(u"b.test"_s, 2);
    m_fake->addRecord(u"b.test"_s, u"www.b.test"_s, u"A"_s, 300, {}, {u"192.0.2.10"_s});
    m_fake->addZone(u"2.0.192.in-addr.arpa"_s);
    m_fake->addRecord(u"2.0.192.in-addr.arpa"_s, u"10.2.0.192.in-addr.arpa"_s, u"PTR"_s, 300, {}, {u"www.a.test"_s});
    m_view = std::make_unique<FakeMainView>();
    m_thread = std::make_unique<TDnsThread>(*m_view, true);
    // Set before Start, so that the callback is in place when the worker begins to run.
    m_view->onZoneClick = [this] { m_thread->RequestZoneSelect(); };
    m_thread->Start();
}

void TestWorkerSearch::cleanup() {
    // The worker goes first, while the view and the fake it works with still exist.
    m_thread.reset();
    m_view.reset();
    FakeComponent::uninstall();
    m_fake.reset();
}

bool TestWorkerSearch::connectToFake() {
    m_thread->RequestConnect(u"127.0.0.1"_s, u"8081"_s, u"secret"_s);
    const bool connected = QTest::qWaitFor([&] { return m_view->statusConnect == u"   Connected   "_s; }, Wait);
    // Drops what connecting logged, so that a test can compare the whole log with the line of one
    // search.
    m_view->log.clear();
    return connected;
}

// Queues one search and waits for its reply. A timeout, or a last reply with another serial, gives
// an empty SearchReply.
SearchReply TestWorkerSearch::served(const SearchRequest& request) {
    const qsizetype before = m_view->searchReplies.size();
    const quint64 serial = m_thread->QueueSearch(request);
    if (!QTest::qWaitFor([&] { return m_view->searchReplies.size() > before; }, Wait)) {
        return {};
    }
    const SearchReply reply = m_view->searchReplies.last();
    return reply.request.serial == serial ? reply : SearchReply{};
}

void TestWorkerSearch::searchesAreLoggedAndAnswered_data() {
    QTest::addColumn<SearchRequest>("request");
    QTest::addColumn<QStringList>("hits");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("wildcard over every group")
        << requestFor(u"www.*"_s)
        << QStringList{u"a.test www.a.test A 192.0.2.10"_s, u"b.test www.b.test A 192.0.2.10"_s,
                       u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.a.test"_s}
        << false << u"Search of \"www.*\": 3 results"_s;
    QTest::newRow("one group") << requestFor(u"www.*"_s, false, 100, 2)
                               << QStringList{u"b.test www.b.test A 192.0.2.10"_s} << false
                               << u"Search of \"www.*\": 1 results"_s;
    // The log counts the hits returned, here 1, and not all that match; cut tells that there were
    // more.
    QTest::newRow("over the limit") << requestFor(u"*.test"_s, false, 1) << QStringList{u"a.test zone"_s} << true
                                    << u"Search of \"*.test\": 1 results"_s;
    QTest::newRow("nothing") << requestFor(u"nowhere"_s) << QStringList{} << false
                             << u"Search of \"nowhere\": 0 results"_s;
    QTest::newRow("address with a missing PTR")
        << requestFor(u"192.0.2.10"_s, true)
        << QStringList{u"a.test www.a.test A 192.0.2.10"_s, u"b.test www.b.test A 192.0.2.10"_s,
                       u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.a.test"_s,
                       u"2.0.192.in-addr.arpa 10.2.0.192.in-addr.arpa PTR www.b.test. missing"_s}
        << false << u"Search of address \"192.0.2.10\": 4 results"_s;
}

void TestWorkerSearch::searchesAreLoggedAndAnswered() {
    QFETCH(SearchRequest, request);
    QFETCH(QStringList, hits);
    QFETCH(bool, cut);
    QFETCH(QString, logLine);
    QVERIFY(connectToFake());
    const SearchReply reply = served(request);
    // Checked first, so that a timeout shows up here and not as wrong hits.
    QVERIFY(reply.request.serial != 0);
    QVERIFY2(reply.ok, qPrintable(reply.message));
    QCOMPARE(describe(reply.result), hits);
    QCOMPARE(reply.result.cut, cut);
    QCOMPARE(m_view->log, QStringList{logLine});
}

void TestWorkerSearch::requestsAreServedInOrder() {
    QVERIFY(connectToFake());
    m_fake->setDelay(u"Search"_s, 200);  // the second request is queued while the first is served
    const quint64 first = m_thread->QueueSearch(requestFor(u"www.a.test"_s));
    const quint64 second = m_thread->QueueSearch(requestFor(u"192.0.2.11"_s, true));
    QVERIFY(second > first);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->searchReplies.size(), 2, Wait);
    QCOMPARE(m_view->searchReplies.at(0).request.serial, first);
    QCOMPARE(m_view->searchReplies.at(1).request.serial, second);
    QCOMPARE(describe(m_view->searchReplies.at(1).result),
             QStringList({u"a.test mail.a.test A 192.0.2.11"_s,
                          u"2.0.192.in-addr.arpa 11.2.0.192.in-addr.arpa PTR mail.a.test. missing"_s}));
}

// Leaves out connectToFake on purpose: the worker must still answer, with the same line in reply
// and log, and must not call the component's search.
void TestWorkerSearch::disconnectedRequestIsAnsweredUnserved() {
    const QString line = u"Try search: Tool has been disconnected. Please try connect."_s;
    const SearchReply reply = served(requestFor(u"www.*"_s));
    QVERIFY(reply.request.serial != 0);
    QVERIFY(!reply.ok);
    QCOMPARE(reply.message, line);
    QCOMPARE(m_view->log, QStringList{line});
    QCOMPARE(m_fake->countCalls(u"Search("_s), 0);
}

void TestWorkerSearch::failureIsLoggedAndAnswered() {
    QVERIFY(connectToFake());
    const SearchReply reply = served(requestFor(u"not-an-address"_s, true));
    QVERIFY(!reply.ok);
    QCOMPARE(reply.message, u"\"not-an-address\" is not an IPv4 or IPv6 address."_s);
    // The log puts the operation and the searched text before the message; the reply carries the
    // message alone.
    QCOMPARE(m_view->log, QStringList{u"Error find address: not-an-address. \"not-an-address\" is not an IPv4 or IPv6 "
                                      "address."_s});
    QVERIFY(reply.result.hits.empty());
}

QTEST_GUILESS_MAIN(TestWorkerSearch)
#include "tst_workersearch.moc"

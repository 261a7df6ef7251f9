/*
 * Provokes failures between the component and a server and checks the message, outcome and kind
 * that the thrown ApiError carries, and often how many requests went out and what the server holds
 * afterwards. The faults come from three sides: the real server suspended or given bad input, a
 * FaultProxy in front of it that spoils chosen requests, and a small canned server that sends a
 * fixed reply. Calls that have to be cancelled, or that need this thread's event loop, run on a
 * second thread while the test waits. Timeouts, limits and pauses are set through static functions
 * and would carry over, so cleanup puts them back after each test and data row.
 */
#include "ComponentTestSupport.h"

#include "api/ApiError.h"
#include "component/zone/WriteRetry.h"
#include "fixtures/FaultProxy.h"
#include "platform/ThreadStop.h"
#include "support/HttpClientProbe.h"

#include <QElapsedTimer>

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>

using namespace Qt::StringLiterals;
using namespace componenttest;

// Every failure ends in a clear message, never in a hang or a crash, and never shows the password.
class TestComponentFaults : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void nothingListening();
    void wrongPassword();
    void tlsToAPlainServerFails();
    void refusedChangeGivesTheServersText();
    void serverThatNeverAnswers();
    void saveTooLargeForTheServerIsExplained();
    void unreadableAnswer_data();
    void unreadableAnswer();
    void passwordEchoedByTheServerIsBlotted();
    void stopRequestCancelsARunningCall();
    void passwordWithLineBreakIsRefused();
    void brokenAnswerEndsWithAClearMessage_data();
    void brokenAnswerEndsWithAClearMessage();
    void answerPast2GiBIsReadWhole();
    void wholeZoneWorkMayStartSlowly_data();
    void wholeZoneWorkMayStartSlowly();
    void disconnectCancelsARunningCall();
    void serverTextReachesTheServerAsStated_data();
    void serverTextReachesTheServerAsStated();
    void busyServerGetsTheSaveAgain_data();
    void busyServerGetsTheSaveAgain();
    void refusedSaveIsNotSentAgain();
    void busyServerGetsTheImportAgain_data();
    void busyServerGetsTheImportAgain();
    void busyServerGetsTheBatchAgain_data();
    void busyServerGetsTheBatchAgain();
    void disconnectEndsThePauseBeforeAnotherAttempt();
    void everyTransportFailureCarriesItsKind_data();
    void everyTransportFailureCarriesItsKind();
    void disconnectDuringALargeSaveIsNotTakenForItsSize();

private:
    // Runs call on another thread while this one serves the event loop (for the canned server); the message.
    QString failureOnWorker(const std::function<void()>& call);
    // A one-shot HTTP server on the loopback that answers every request with reply.
    quint16 startCannedServer(const QByteArray& reply);

    // Through the proxy: the message of a broken answer, and whether a read afterwards reached the server again.
    QString faultThroughProxy(FaultProxy::Fault fault, const QByteArray& method, int times = 1,
                              api::ApiError::Kind* kind = nullptr);
    // Tells whether a new connection still gets right data after a fault.
    bool readsAgainThroughProxy();
    std::shared_ptr<component::PowerDnsConnection> connectThroughProxy() const;
    // Requests through the proxy so far whose "METHOD path" starts with start.
    int requestsStartingWith(const QByteArray& start) const;

    PdnsServer m_server;
    FaultProxy m_proxy;
    // Belongs to the test's thread and answers only while that thread runs its event loop, which
    // is why calls to it go through failureOnWorker.
    QTcpServer m_canned;
    QByteArray m_cannedReply;
    // A made-up key that the real server does not accept. It is distinctive enough that finding it
    // in a message can only mean that the key was shown.
    const QString m_key = u"varnel-secret-key-4711"_s;
};

namespace {

// Turns a call into its error message, so a test can look at the text without a try block of its
// own. Only ApiError is caught; anything else passes through to the caller. When nothing is
// thrown, outcome and kind keep the values they had, so callers start them with a value that the
// test would notice.
QString failureOf(const std::function<void()>& call, api::ApiError::Outcome* outcome = nullptr,
                  api::ApiError::Kind* kind = nullptr) {
    try {
        call();
    } catch (const api::ApiError& error) {
        if (outcome) {
            *outcome = error.outcome();
        }
        if (kind) {
            *kind = error.kind();
        }
        return error.message();
    }
    // Cannot be mistaken for an empty message, and tests of success compare with exactly this
    // text.
    return u"<no failure>"_s;
}

struct Failure {
    QString message;
    api::ApiError::Outcome outcome = api::ApiError::Outcome::NotSaved;
    api::ApiError::Kind kind = api::ApiError::Kind::Failed;
};

// Runs the call on a thread of its own that setting cancel gives up, as a Disconnect does the worker's calls.
std::future<Failure> failureOnCancellableThread(std::function<void()> call, std::atomic<bool>& cancel) {
    // The flag is held by reference and must outlive the thread. Callers declare it before the
    // future: the future is destroyed first, and its destructor waits for a thread started by
    // std::async.
    return std::async(std::launch::async, [call = std::move(call), &cancel] {
        // Installed from inside the new thread, around the one call, so the waiting test thread
        // does not take up the flag itself.
        platform::ThreadStop::installCancel(&cancel);
        Failure failure;
        failure.message = failureOf(call, &failure.outcome, &failure.kind);
        // Taken out again before the thread ends, as the flag belongs to the caller's stack frame.
        platform::ThreadStop::installCancel(nullptr);
        return failure;
    });
}

}  // namespace

void TestComponentFaults::initTestCase() {
    QString error;
    QVERIFY2(m_server.start(&error), qPrintable(error));
    QVERIFY2(m_server.loadZone(u"fault.test"_s,
                               u"@ 3600 IN SOA ns1.fault.test. hostmaster.fault.test. 1 10800 3600 604800 300\n"
                               "www 3600 IN A 192.0.2.1\n"_s,
                               u"0"_s, &error),
             qPrintable(error));
    // The proxy forwards to the API of the real server, so the port can be known only once that
    // server has started.
    QVERIFY(m_proxy.start(m_server.apiPort()));
    connect(&m_canned, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* socket = m_canned.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // A request may arrive in several pieces. The bytes so far are kept in a property of
            // the socket, so each connection collects its own.
            const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
            socket->setProperty("request", request);
            // The blank line ends the request's headers, and that is enough to send the fixed
            // reply; a body is not waited for.
            if (socket->property("request").toByteArray().contains("\r\n\r\n")) {
                socket->write(m_cannedReply);
                // Closes only after the reply has been written out, and so keeps to the
                // "Connection: close" that the replies announce.
                socket->disconnectFromHost();
            }
        });
        // The socket is otherwise a child of m_canned and would stay until the whole test object
        // is destroyed.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    });
}

// Also runs after a test that failed halfway, so a server still suspended or a fault still armed
// does not spoil the next one. Zero returns each probe to its default, and closing the canned
// server lets the next row listen again.
void TestComponentFaults::cleanup() {
    m_server.resume();
    m_proxy.clearFaults();
    HttpClientProbe::setTimeoutMs(0);
    HttpClientProbe::setAnswerLimit(0);
    m_canned.close();
    component::WriteRetry::setPauseMs(0);
}

QString TestComponentFaults::failureOnWorker(const std::function<void()>& call) {
    // The launch policy is stated because the default one may defer the call to get(). It would
    // then run on this thread, block the event loop, and wait for a canned server that could not
    // answer.
    auto result = std::async(std::launch::async, [call] { return failureOf(call); });
    // The component's own timeout ends the call in any case; meanwhile this thread serves the canned server.
    while (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        // Handles events for 20 ms at a time: this is where the canned server accepts the
        // connection and replies.
        QTest::qWait(20);
    }
    return result.get();
}

// Port 0 lets the system choose a free one, so parallel runs do not collide. The return value 0
// means that listening failed, and callers check for it.
quint16 TestComponentFaults::startCannedServer(const QByteArray& reply) {
    m_cannedReply = reply;
    if (!m_canned.listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        return 0;
    }
    return m_canned.serverPort();
}

void TestComponentFaults::nothingListening() {
    quint16 port = 0;
    {
        // Borrows a free port from the system and gives it back at the end of the block, which
        // leaves a number on which nothing listens.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.serverPort();
    }
    component::PowerDnsConnection connection;
    connection.InitConnection(u"127.0.0.1"_s, port, m_key);
    const QString message = failureOf([&] { connection.GetZoneList(0); });
    QVERIFY2(message.contains(u"Unable to connect"_s), qPrintable(message));
    QVERIFY(message.contains(u"127.0.0.1:%1"_s.arg(port)));
    QVERIFY(!message.contains(m_key));
}

// InitConnection stands outside failureOf because it is expected to succeed: the key is put to the
// test by the first request. The message must speak of the password and not of the connection, as
// the server was reached.
void TestComponentFaults::wrongPassword() {
    component::PowerDnsConnection connection;
    connection.InitConnection(m_server.address(), m_server.apiPort(), m_key);
    const QString message = failureOf([&] { connection.GetZoneList(0); });
    QVERIFY2(message.contains(u"password"_s), qPrintable(message));
    QVERIFY(!message.contains(u"Unable to connect"_s));
    QVERIFY(!message.contains(m_key));
}

// The scheme asks for TLS while the port speaks plain HTTP, so the handshake fails. The word
// "securely" tells this case from a port where nothing listens.
void TestComponentFaults::tlsToAPlainServerFails() {
    component::PowerDnsConnection connection;
    connection.InitConnection(u"https://127.0.0.1"_s, m_server.apiPort(), m_server.apiKey());
    const QString message = failureOf([&] { connection.GetZoneList(0); });
    QVERIFY2(message.contains(u"Unable to connect securely"_s), qPrintable(message));
    QVERIFY(!message.contains(m_server.apiKey()));
}

void TestComponentFaults::refusedChangeGivesTheServersText() {
    const auto connection = connectTo(m_server);
    const auto zone = connection->GetZone(u"fault.test"_s);
    // A CNAME may not stand beside other records of the same name, and www already has an address.
    // The component lets the change through to the server, whose own words must then reach the
    // user.
    zone->get_Records()->Add(u"www.fault.test"_s, u"CNAME"_s, sixFrom({u"elsewhere.fault.test"_s}));
    const QString message = failureOf([&] { connection->UpdateZone(zone, api::UpdateAllChanges); });
    QVERIFY2(message.contains(u"Conflicts with pre-existing RRset"_s), qPrintable(message));
    QVERIFY(!message.contains(m_server.apiKey()));
    QCOMPARE(m_server.dig(u"www.fault.test"_s, u"A"_s), QStringList{u"192.0.2.1"_s});
}

void TestComponentFaults::serverThatNeverAnswers() {
    const auto connection = connectTo(m_server);
    // Set after connecting and before the suspension, so the short limit applies to the call under
    // test and the failure comes within seconds.
    HttpClientProbe::setTimeoutMs(1500);
    m_server.suspend();
    const QString message = failureOf([&] { connection->GetZone(u"fault.test"_s); });
    // Resumed before the checks, since the read at the end needs a live server.
    m_server.resume();
    QVERIFY2(message.contains(u"did not answer"_s), qPrintable(message));
    QVERIFY(!message.contains(m_server.apiKey()));
    // Once the server answers again, so does the component.
    HttpClientProbe::setTimeoutMs(0);
    QCOMPARE(connection->GetZone(u"fault.test"_s)->get_Name(), u"fault.test"_s);
}

// Builds a save so large that the server rejects its body. The user must be told that the size is
// the reason, and the server must be left without any part of the zone.
void TestComponentFaults::saveTooLargeForTheServerIsExplained() {
    const auto connection = connectTo(m_server);
    const auto zone = connection->NewZone(u"huge.test"_s, u"ns1.huge.test"_s, u"hostmaster@huge.test"_s);
    const auto records = zone->get_Records();
    for (int i = 0; i < 40000; ++i) {
        records->Add(u"host%1.huge.test"_s.arg(i), u"A"_s,
                     sixFrom({u"10.%1.%2.%3"_s.arg(i / 65536).arg(i / 256 % 256).arg(i % 256)}));
    }
    const QString message = failureOf([&] { connection->UpdateZone(zone, api::UpdateAllChanges); });
    QVERIFY2(message.contains(u"more than the server takes at once"_s), qPrintable(message));
    QCOMPARE(m_server.dig(u"huge.test"_s, u"SOA"_s), QStringList());
}

void TestComponentFaults::unreadableAnswer_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("web page") << QByteArray("<html><body>Welcome</body></html>") << u"list"_s
                              << u"not the expected JSON"_s;
    QTest::newRow("cut short") << QByteArray("[{\"name\": \"a.test.\", \"acc") << u"list"_s
                               << u"not the expected JSON"_s;
    QTest::newRow("object for a list") << QByteArray("{\"name\": \"a.test.\"}") << u"list"_s
                                       << u"not the expected JSON list"_s;
    // The list starts with a proper zone, so the check has to go through the entries one by one.
    // They are counted from 1 in the message: the number 7 is entry 2.
    QTest::newRow("list of things that are no zones")
        << QByteArray("[{\"name\": \"a.test.\"}, 7, \"b.test.\"]") << u"list"_s << u"entry 2 is not a zone"_s;
    QTest::newRow("zone without a name") << QByteArray("[{\"kind\": \"Native\"}]") << u"list"_s
                                         << u"entry 1 is not a zone"_s;
    QTest::newRow("zone without records")
        << QByteArray("{\"name\": \"a.test.\"}") << u"zone"_s << u"not the expected JSON zone"_s;
}

void TestComponentFaults::unreadableAnswer() {
    QFETCH(QByteArray, body);
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    // The length matches the body, so the transfer itself is complete and only the content can be
    // at fault. The type says text/html in each row, even where the body is JSON, and the rows
    // about single entries show that the body is read all the same.
    const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const quint16 port = startCannedServer(reply);
    QVERIFY(port != 0);
    component::PowerDnsConnection connection;
    connection.InitConnection(u"127.0.0.1"_s, port, m_key);
    const QString message = failureOnWorker([&] {
        if (operation == u"list"_s) {
            connection.GetZoneList(0);
        } else {
            connection.GetZone(u"a.test"_s);
        }
    });
    QVERIFY2(message.contains(expected), qPrintable(message));
    QVERIFY(!message.contains(m_key));
}

// The server's error text is passed on to the user, so a server that repeats the key would put it
// on the screen. The first check shows that the rest of the text is kept, the second that the key
// is taken out of it.
void TestComponentFaults::passwordEchoedByTheServerIsBlotted() {
    const QByteArray body = "{\"error\": \"Key " + m_key.toUtf8() + " is not allowed to do that\"}";
    const QByteArray reply =
        "HTTP/1.1 422 Unprocessable Entity\r\nContent-Type: application/json\r\n"
        "Connection: close\r\nContent-Length: " +
        QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const quint16 port = startCannedServer(reply);
    QVERIFY(port != 0);
    component::PowerDnsConnection connection;
    connection.InitConnection(u"127.0.0.1"_s, port, m_key);
    const QString message = failureOnWorker([&] { connection.DeleteZone(u"a.test"_s); });
    QVERIFY2(message.contains(u"is not allowed to do that"_s), qPrintable(message));
    QVERIFY2(!message.contains(m_key), qPrintable(message));
}

void TestComponentFaults::stopRequestCancelsARunningCall() {
    const auto connection = connectTo(m_server);
    // Far longer than the 15 seconds waited below, so a timeout cannot be what ends the call.
    HttpClientProbe::setTimeoutMs(120000);
    m_server.suspend();
    std::atomic<bool> stop{false};
    std::atomic<bool> started{false};
    // Starts with a value other than the expected one, so Cancelled can only have come from the
    // error.
    api::ApiError::Kind kind = api::ApiError::Kind::Failed;
    auto result = std::async(std::launch::async, [&] {
        // Each thread announces its own stop flag; this one does so before it reports that it has
        // started, so the flag is in place by the time the test sets it.
        platform::ThreadStop::install(&stop);
        started = true;
        const QString message = failureOf([&] { connection->GetZoneList(0); }, nullptr, &kind);
        platform::ThreadStop::install(nullptr);
        return message;
    });
    QTRY_VERIFY_WITH_TIMEOUT(started.load(), 15000);
    QTest::qWait(300);  // let the request reach the silent server
    stop = true;
    QTRY_VERIFY_WITH_TIMEOUT(result.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
    // The future is ready by now, so the thread has finished writing kind and the next line may
    // read it. The text is the one for a stop request, a different function from the one used for
    // a Disconnect.
    QCOMPARE(result.get(), component::HttpClient::cancelledMessage());
    QCOMPARE(kind, api::ApiError::Kind::Cancelled);
}

// The key is sent as a header line, so a line break in it would begin a header of its own, here
// "X-Other". InitConnection refuses such a key itself, before any request is made.
void TestComponentFaults::passwordWithLineBreakIsRefused() {
    component::PowerDnsConnection connection;
    const QString password = u"abc\r\nX-Other: 1"_s;
    const QString message = failureOf([&] { connection.InitConnection(u"127.0.0.1"_s, 8081, password); });
    QVERIFY2(message.contains(u"line breaks"_s), qPrintable(message));
    QVERIFY(!message.contains(password));
}

// Lets addColumn and QFETCH carry this nested enumeration as the type of a column.
Q_DECLARE_METATYPE(FaultProxy::Fault)

QString TestComponentFaults::faultThroughProxy(FaultProxy::Fault fault, const QByteArray& method, int times,
                                               api::ApiError::Kind* kind) {
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(u"127.0.0.1"_s, m_proxy.port(), m_server.apiKey());
    // For a save, the zone is opened and changed before the fault is armed, so that the write is
    // the request that fails. The count of faults applies here alone; a read meets exactly one.
    if (method == "PATCH") {
        const auto zone = connection->GetZone(u"fault.test"_s);
        zone->get_Records()->Add(u"patch.fault.test"_s, u"A"_s, sixFrom({u"192.0.2.9"_s}));
        m_proxy.failNext(method, fault, times);
        return failureOf([&] { connection->UpdateZone(zone, api::UpdateAllChanges); }, nullptr, kind);
    }
    m_proxy.failNext(method, fault);
    // Asking for the count makes the component load the records, which GetZone alone leaves for
    // later. Either step may meet the fault, and both lie inside failureOf.
    return failureOf([&] { connection->GetZone(u"fault.test"_s)->get_Records()->get_Count(); }, nullptr, kind);
}

// A server goes through a whole zone before the first byte of a zone read or of the answer to a change: for a zone
// of a million records that takes longer than the silence allowed to any other answer.
void TestComponentFaults::wholeZoneWorkMayStartSlowly_data() {
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("pathPart");
    QTest::addColumn<int>("skip");  // requests of that method and path let through first
    QTest::addColumn<QString>("expected");
    // A zone is opened with its SOA read first, then its settings, then the whole zone.
    QTest::newRow("whole zone read") << QByteArray("GET") << QByteArray("zones/fault.test.") << 2 << QString();
    // No request is skipped, as the save sends a single PATCH for the zone and that is the one to
    // be delayed.
    QTest::newRow("change to the zone") << QByteArray("PATCH") << QByteArray("zones/fault.test.") << 0 << QString();
    // The counterpart to the two rows above: a read of one RRset gets the plain limit of one
    // second and must fail under the same delay.
    QTest::newRow("read of one RRset") << QByteArray("GET") << QByteArray("rrset_name") << 0
                                       << u"did not answer within 1 seconds"_s;
}

void TestComponentFaults::wholeZoneWorkMayStartSlowly() {
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, pathPart);
    QFETCH(int, skip);
    QFETCH(QString, expected);
    // The proxy holds the answer for 3 seconds, three times the silence allowed here. A request
    // under the ordinary limit therefore fails, while work on a whole zone has to be given more
    // time to succeed.
    HttpClientProbe::setTimeoutMs(1000);
    m_proxy.setHoldMs(3000);
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(u"127.0.0.1"_s, m_proxy.port(), m_server.apiKey());
    // Blanks may not stand in the name: the tag "change to the zone" gives
    // "latechangetothezone.fault.test".
    const QString name = u"late"_s + QString::fromLatin1(QTest::currentDataTag()).remove(u' ') + u".fault.test"_s;
    const QString message = failureOf([&] {
        m_proxy.failNext(method, FaultProxy::Fault::AnswerLate, 1, pathPart, skip);
        const auto zone = connection->GetZone(u"fault.test"_s);
        // The zone holds at least its SOA and the www address; more may be there from tests that
        // ran earlier, so no exact count is asked for.
        QVERIFY(zone->get_Records()->get_Count() >= 2);
        if (method == "PATCH") {
            zone->get_Records()->Add(name, u"A"_s, sixFrom({u"192.0.2.10"_s}));
            connection->UpdateZone(zone, api::UpdateAllChanges);
        }
    });
    m_proxy.clearFaults();
    // An empty expectation stands for success, and then the sentinel of failureOf has to come
    // back.
    QVERIFY2(expected.isEmpty() ? message == u"<no failure>"_s : message.contains(expected), qPrintable(message));
    if (method == "PATCH") {
        // The late answer must belong to a write that was carried out, so the record is looked up
        // on the server itself and not in the component's view.
        QCOMPARE(m_server.dig(name, u"A"_s), QStringList{u"192.0.2.10"_s});
    }
}

bool TestComponentFaults::readsAgainThroughProxy() {
    // The number of requests must grow, which rules out that the good data came from something
    // kept in memory. The connection is new for the same reason, and the known www address shows
    // that the answer was whole.
    const size_t before = m_proxy.requests().size();
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(u"127.0.0.1"_s, m_proxy.port(), m_server.apiKey());
    const auto zone = connection->GetZone(u"fault.test"_s);
    return indexOf(zone, u"www.fault.test"_s, u"A"_s, u"192.0.2.1"_s) >= 0 && m_proxy.requests().size() > before;
}

void TestComponentFaults::brokenAnswerEndsWithAClearMessage_data() {
    QTest::addColumn<FaultProxy::Fault>("fault");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<qint64>("answerLimit");  // 0: the default
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("times");  // how many requests in a row meet the fault
    using F = FaultProxy::Fault;
    // Typed as qint64 because the products below go into a qint64 column, and an int in its place
    // would not match the type that QFETCH asks for.
    const qint64 mb = 1024 * 1024;
    QTest::newRow("stall") << F::Stall << QByteArray("GET") << 0LL << u"did not answer within 1.5 seconds"_s << 1;
    QTest::newRow("trickle after the headers")
        << F::TrickleAfterHeaders << QByteArray("GET") << 0LL << u"slower than any working server"_s << 1;
    QTest::newRow("steady but too slow for its length")
        << F::SlowAnswer << QByteArray("GET") << 0LL << u"took more than"_s << 1;
    QTest::newRow("reset mid-answer") << F::ResetMidAnswer << QByteArray("GET") << 0LL << u"broke off"_s << 1;
    // An answer without an end has no length to judge by, so the limit on bytes received has to
    // stop it. 16 MB keeps the row quick.
    QTest::newRow("endless answer") << F::EndlessAnswer << QByteArray("GET") << 16 * mb << u"larger than 16.0 MB"_s
                                    << 1;
    QTest::newRow("more than 2 GiB, above the limit")
        << F::HugeAnswer << QByteArray("GET") << 64 * mb << u"larger than 64.0 MB"_s << 1;
    QTest::newRow("web page") << F::Html200 << QByteArray("GET") << 0LL << u"not the expected JSON"_s << 1;
    // A 404 can also mean that a zone is missing. Here it comes from something that is not the
    // API, so the message must quote the answer and not claim that the zone does not exist.
    QTest::newRow("404 from a gateway") << F::NotFound404 << QByteArray("GET") << 0LL
                                        << u"answered HTTP 404 with \"404 Not Found Not Found\""_s << 1;
    // A save whose write is not answered is sent again while the server holds none of it, twice at most (a change
    // waits for its answer up to 15 periods, as the server goes through the whole zone first).
    QTest::newRow("save meets a stall") << F::Stall << QByteArray("PATCH") << 0LL
                                        << u"did not answer within 22.5 seconds. It was sent 3 times."_s << 3;
    // One fault is enough here: the message expected is that of the first failure, with no number
    // of attempts.
    QTest::newRow("save meets a trickle")
        << F::TrickleAfterHeaders << QByteArray("PATCH") << 0LL << u"slower than any working server"_s << 1;
}

void TestComponentFaults::brokenAnswerEndsWithAClearMessage() {
    QFETCH(FaultProxy::Fault, fault);
    QFETCH(QByteArray, method);
    QFETCH(qint64, answerLimit);
    QFETCH(QString, expected);
    QFETCH(int, times);
    // The figures in the expected texts follow from this value: 1500 ms gives "1.5 seconds" for a
    // read and 15 × 1.5 = 22.5 seconds for a change.
    HttpClientProbe::setTimeoutMs(1500);
    HttpClientProbe::setAnswerLimit(answerLimit);
    // A byte every 300 ms is well within the 1.5 seconds of silence allowed, so the limit on
    // silence never ends a trickle. The rule about a minimum speed has to do it.
    m_proxy.setTrickleIntervalMs(300);
    QElapsedTimer timer;
    timer.start();
    const QString message = faultThroughProxy(fault, method, times);
    QVERIFY2(message.contains(expected), qPrintable(message));
    // A failure to read must not be reported as a missing zone, which could lead a user to create
    // it again.
    QVERIFY2(!message.contains(u"does not exist"_s), qPrintable(message));
    QVERIFY(!message.contains(m_server.apiKey()));
    // The longest row is the save that stalls three times: 3 × 22.5 = 67.5 seconds of waiting,
    // plus the pauses between the attempts, stays below this bound.
    QVERIFY2(timer.elapsed() < 120000, "the broken answer was not given up");  // ends at all
    // The read that follows is meant to run under the default limit, not under the small one of
    // this row.
    HttpClientProbe::setAnswerLimit(0);
    QVERIFY(readsAgainThroughProxy());
}

// Offsets into an answer are 64-bit: the record after byte 2^31 reads right, nothing crashes.
void TestComponentFaults::answerPast2GiBIsReadWhole() {
    QString error;
    // The proxy's name has the final dot of the API, which the component's names do not have.
    const QString huge = QString::fromLatin1(FaultProxy::hugeZoneName()).chopped(1);
    // A small real zone of the same name is loaded so that the requests before the big one find
    // something. It holds just the SOA, so a www record can have come from the proxy's answer
    // alone.
    QVERIFY2(m_server.loadZone(huge, u"@ 3600 IN SOA ns1 hostmaster 1 10800 3600 604800 300\n"_s, u"0"_s, &error),
             qPrintable(error));
    component::PowerDnsConnection connection;
    connection.InitConnection(u"127.0.0.1"_s, m_proxy.port(), m_server.apiKey());
    const auto zone = connection.GetZone(huge);
    // The zone's settings and its metadata come from the server; the whole zone from the proxy.
    m_proxy.failNext("GET", FaultProxy::Fault::HugeAnswer, 1, "/zones/" + FaultProxy::hugeZoneName());
    QCOMPARE(zone->get_Records()->get_Count(), 2);
    const qint32 index = indexOf(zone, u"www."_s + huge, u"A"_s);
    QVERIFY2(index >= 0, qPrintable(describe(zone).join(u'\n')));
    // The address is the one the proxy writes behind the long filler. An offset cut to 32 bits
    // would miss it or read other bytes in its place.
    QCOMPARE(fieldsOf(zone->get_Records()->get_Item(index)),
             QStringList{QString::fromLatin1(FaultProxy::hugeRecordAddress())});
}

void TestComponentFaults::disconnectCancelsARunningCall() {
    const auto connection = connectTo(m_server);
    // Two minutes is out of reach of the 15 seconds allowed below, so only the flag can end the
    // call in time.
    HttpClientProbe::setTimeoutMs(120000);
    m_server.suspend();
    // Both flags are declared before the future, which on destruction waits for the thread that
    // uses them.
    std::atomic<bool> cancel{false};
    std::atomic<bool> started{false};
    auto result = failureOnCancellableThread(
        [&] {
            started = true;
            connection->GetZoneList(0);
        },
        cancel);
    QTRY_VERIFY_WITH_TIMEOUT(started.load(), 15000);
    QTest::qWait(300);  // let the request reach the silent server
    cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(result.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
    const Failure failure = result.get();
    // A Disconnect has a text of its own, unlike a stop request, while the kind is Cancelled for
    // both.
    QCOMPARE(failure.message, component::HttpClient::disconnectedMessage());
    QCOMPARE(failure.kind, api::ApiError::Kind::Cancelled);
}

void TestComponentFaults::serverTextReachesTheServerAsStated_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("arrives");  // "http", "tls" or "nothing"
    QTest::newRow("address alone") << u"127.0.0.1"_s << u"http"_s;
    QTest::newRow("http") << u"http://127.0.0.1"_s << u"http"_s;
    // A single slash at the end is tolerated because it names no path; the row with "/api" shows
    // that anything behind it is refused.
    QTest::newRow("http with a final slash") << u"http://127.0.0.1/"_s << u"http"_s;
    QTest::newRow("https") << u"https://127.0.0.1"_s << u"tls"_s;
    // The scheme is recognised without regard to case, and blanks at both ends are dropped. It
    // still has to lead to TLS and not to a plain connection.
    QTest::newRow("https in capitals, blanks around") << u"  HTTPS://127.0.0.1 "_s << u"tls"_s;
    // This row and those after it are near misses of a proper address. Taking them for a bare host
    // name would send the key over plain HTTP although the user had asked for https, so they are
    // refused, not interpreted.
    QTest::newRow("one slash") << u"https:/127.0.0.1"_s << u"nothing"_s;
    QTest::newRow("no colon") << u"https//127.0.0.1"_s << u"nothing"_s;
    QTest::newRow("no slashes") << u"https:127.0.0.1"_s << u"nothing"_s;
    QTest::newRow("mistyped scheme") << u"htps://127.0.0.1"_s << u"nothing"_s;
    QTest::newRow("other scheme") << u"ftp://127.0.0.1"_s << u"nothing"_s;
    QTest::newRow("words before") << u"server 127.0.0.1"_s << u"nothing"_s;
    QTest::newRow("words after") << u"127.0.0.1 (lab)"_s << u"nothing"_s;
    // The port is an argument of its own, so one in the text could contradict it.
    QTest::newRow("port in the text") << u"https://127.0.0.1:8081"_s << u"nothing"_s;
    QTest::newRow("path") << u"https://127.0.0.1/api"_s << u"nothing"_s;
    QTest::newRow("user") << u"https://admin@127.0.0.1"_s << u"nothing"_s;
}

// The proxy records the first bytes of every connection: a refused text must not even connect.
void TestComponentFaults::serverTextReachesTheServerAsStated() {
    QFETCH(QString, text);
    QFETCH(QString, arrives);
    const size_t before = m_proxy.arrivals().size();
    component::PowerDnsConnection connection;
    // Both steps are inside, since the test leaves open whether the text is refused when it is set
    // or at the first request. What counts is that no connection is made.
    const QString message = failureOf([&] {
        connection.InitConnection(text, m_proxy.port(), m_server.apiKey());
        connection.GetZoneList(0);
    });
    const std::vector<QByteArray> arrivals = m_proxy.arrivals();
    if (arrives == u"nothing"_s) {
        QCOMPARE(arrivals.size(), before);
        QVERIFY2(message.contains(u"nothing was sent"_s), qPrintable(message));
        return;
    }
    // Exactly one connection: an https address whose handshake fails must not be tried once more
    // without TLS.
    QCOMPARE(arrivals.size(), before + 1);
    const QByteArray first = arrivals.back();
    QVERIFY(!first.contains(m_server.apiKey().toUtf8()));
    if (arrives == u"tls"_s) {
        QCOMPARE(first.left(1), QByteArray("\x16"));  // a TLS handshake record
        // The proxy leads to a plain HTTP port, so the handshake is begun but cannot succeed. The
        // row proves which protocol was tried, not that it worked.
        QVERIFY2(message.contains(u"Unable to connect securely"_s), qPrintable(message));
    } else {
        QVERIFY2(first.startsWith("GET /api/v1/servers/localhost/zones"), first.constData());
        QCOMPARE(message, u"<no failure>"_s);
    }
}

// Uses the right key, so that any failure seen through it comes from the fault armed in the proxy
// or from the server's view of the request.
std::shared_ptr<component::PowerDnsConnection> TestComponentFaults::connectThroughProxy() const {
    auto connection = std::make_shared<component::PowerDnsConnection>();
    connection->InitConnection(u"127.0.0.1"_s, m_proxy.port(), m_server.apiKey());
    return connection;
}

int TestComponentFaults::requestsStartingWith(const QByteArray& start) const {
    int count = 0;
    for (const QByteArray& request : m_proxy.requests()) {
        // Callers put a blank after the method, as in "PATCH ", so that the method is compared as
        // a whole word.
        count += request.startsWith(start) ? 1 : 0;
    }
    return count;
}

// A server busy with another write (its SQLite database locked) fails a save now and then. The server read back
// holds none of it, so it is sent again from a fresh read, twice at most; the serial is raised once. (A write that
// is not answered in time is sent again the same way: brokenAnswerEndsWithAClearMessage.)
void TestComponentFaults::busyServerGetsTheSaveAgain_data() {
    QTest::addColumn<QByteArray>("write");  // the request that meets the fault
    QTest::addColumn<int>("times");         // how many in a row meet it
    QTest::addColumn<int>("attempts");
    QTest::addColumn<bool>("saved");
    // Holds method and path separated by one blank. The test cuts it there to arm the fault and to
    // count requests.
    const QByteArray patch = "PATCH /api/v1/servers/localhost/zones/fault.test.";
    const QByteArray putComment = "PUT /api/v1/servers/localhost/zones/fault.test./metadata/";
    // The attempts are one more than the faults as long as another try is left: one fault gives 2,
    // two give 3. Three faults also give 3, as no fourth attempt is made, and the save fails.
    QTest::newRow("record, 500 once") << patch << 1 << 2 << true;
    QTest::newRow("record, 500 twice") << patch << 2 << 3 << true;
    QTest::newRow("record, 500 every time") << patch << 3 << 3 << false;
    QTest::newRow("zone comment, 500 once") << putComment << 1 << 2 << true;
    QTest::newRow("zone comment, 500 every time") << putComment << 3 << 3 << false;
}

void TestComponentFaults::busyServerGetsTheSaveAgain() {
    QFETCH(QByteArray, write);
    QFETCH(int, times);
    QFETCH(int, attempts);
    QFETCH(bool, saved);
    const bool record = write.startsWith("PATCH");
    // Makes a name of its own for each row: "record, 500 once" gives
    // "busy-record500once.fault.test". A record saved by an earlier row can then not pass for this
    // one's.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).remove(u' ').remove(u',');
    const QString name = u"busy-"_s + tag + u".fault.test"_s;
    const QString comment = u"busy "_s + tag;
    // Goes to the server directly, so its reads neither meet the fault nor count among the
    // requests of the proxy.
    const auto direct = connectTo(m_server);
    const QString commentBefore = direct->GetZone(u"fault.test"_s)->get_Comments();
    const quint32 serialBefore = soaSerial(m_server, u"fault.test"_s);

    const auto connection = connectThroughProxy();
    const auto zone = connection->GetZone(u"fault.test"_s);
    if (record) {
        zone->get_Records()->Add(name, u"A"_s, sixFrom({u"192.0.2.50"_s}));
    } else {
        zone->put_Comments(comment);
    }
    // Counts by method alone, not by path, so a further write of the same method anywhere on the
    // server would show as one too many.
    const int writesBefore = requestsStartingWith(write.left(write.indexOf(' ')) + ' ');
    m_proxy.failNext(write.left(write.indexOf(' ')), FaultProxy::Fault::Busy500, times,
                     write.mid(write.indexOf(' ') + 1));
    api::ApiError::Outcome outcome = api::ApiError::Outcome::NotSaved;
    const QString message = failureOf([&] { connection->UpdateZone(zone, api::UpdateAllChanges); }, &outcome);
    m_proxy.clearFaults();

    QCOMPARE(requestsStartingWith(write.left(write.indexOf(' ')) + ' ') - writesBefore, attempts);
    // The number the component reports must agree with what the proxy counted, as the user is told
    // it in the message.
    QCOMPARE(zone->get_WriteAttempts(), attempts);
    const QStringList held = m_server.dig(name, u"A"_s);
    const QString commentHeld = direct->GetZone(u"fault.test"_s)->get_Comments();
    if (saved) {
        QCOMPARE(message, u"<no failure>"_s);
        // Each row changes one thing, a record or the comment, and the other one must be as it
        // was. For a comment the name was never added, so nothing is found.
        QCOMPARE(held, record ? QStringList{u"192.0.2.50"_s} : QStringList());
        QCOMPARE(commentHeld, record ? commentBefore : comment);
        QCOMPARE(soaSerial(m_server, u"fault.test"_s), serialBefore + 1);  // one change, one serial
        return;
    }
    QVERIFY2(message.contains(u"The server failed to carry out the request (HTTP 500): database is locked"_s),
             qPrintable(message));
    QVERIFY2(message.contains(u"It was sent 3 times."_s), qPrintable(message));
    QCOMPARE(held, QStringList());
    QCOMPARE(commentHeld, commentBefore);
    // After a failed record change the outcome is Unconfirmed although the message can say that
    // the server does not hold it: the write was sent, and its own answer did not settle the
    // matter. The serial must not have moved, even after three attempts.
    if (record) {
        QVERIFY2(message.endsWith(u"The server does not hold the change: it stays to be saved again."_s),
                 qPrintable(message));
        QCOMPARE(outcome, api::ApiError::Outcome::Unconfirmed);
        QCOMPARE(soaSerial(m_server, u"fault.test"_s), serialBefore);
    }
}

// The server's own refusal would come again: it is never sent twice.
void TestComponentFaults::refusedSaveIsNotSentAgain() {
    // Goes through the proxy with no fault armed, so the refusal is the server's own and the proxy
    // only counts the requests.
    const auto connection = connectThroughProxy();
    const auto zone = connection->GetZone(u"fault.test"_s);
    zone->get_Records()->Add(u"www.fault.test"_s, u"CNAME"_s, sixFrom({u"elsewhere.fault.test"_s}));
    const int patchesBefore = requestsStartingWith("PATCH ");
    const QString message = failureOf([&] { connection->UpdateZone(zone, api::UpdateAllChanges); });
    QVERIFY2(message.contains(u"Conflicts with pre-existing RRset"_s), qPrintable(message));
    QCOMPARE(requestsStartingWith("PATCH ") - patchesBefore, 1);
    // One attempt is reported: the refusal is final and leads to no pause and no second request.
    QCOMPARE(zone->get_WriteAttempts(), 1);
    QCOMPARE(m_server.dig(u"www.fault.test"_s, u"A"_s), QStringList{u"192.0.2.1"_s});
}

// An import meets a busy server as a save does: read back just as in the preview, it is sent again.
void TestComponentFaults::busyServerGetsTheImportAgain_data() {
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("saved");
    QTest::newRow("500 once") << 1 << true;
    QTest::newRow("500 every time") << 3 << false;
}

void TestComponentFaults::busyServerGetsTheImportAgain() {
    QFETCH(int, times);
    QFETCH(bool, saved);
    // The number of faults tells the rows apart: "imported1" is saved, and "imported3" must never
    // appear.
    const QString host = u"imported"_s + QString::number(times);
    const auto connection = connectThroughProxy();
    const auto zone = connection->GetZone(u"fault.test"_s);
    // The file is the zone's own export with one line added, so the preview finds a single
    // addition and no removal. The new name has no final dot and is therefore relative to the
    // zone.
    const QByteArray file = zone->ExportMasterFile().text + host.toUtf8() + " 3600 IN A 192.0.2.77\n";
    const api::ImportPreview preview = zone->PreviewImport(file);
    QCOMPARE(preview.count(api::ImportChange::Kind::Add), 1);
    const int patchesBefore = requestsStartingWith("PATCH ");
    m_proxy.failNext("PATCH", FaultProxy::Fault::Busy500, times);
    const QString message = failureOf([&] { zone->ApplyImport(preview, 0); });
    m_proxy.clearFaults();
    // One fault costs one extra request, which makes 2; with three faults, 3 requests are sent and
    // all of them fail.
    QCOMPARE(requestsStartingWith("PATCH ") - patchesBefore, saved ? 2 : 3);
    QCOMPARE(zone->get_WriteAttempts(), saved ? 2 : 3);
    if (saved) {
        QCOMPARE(message, u"<no failure>"_s);
        QCOMPARE(m_server.dig(host + u".fault.test"_s, u"A"_s), QStringList{u"192.0.2.77"_s});
    } else {
        QVERIFY2(message.contains(u"(HTTP 500): database is locked It was sent 3 times."_s), qPrintable(message));
        // Nothing of the import may be left on the server after the last attempt.
        QCOMPARE(m_server.dig(host + u".fault.test"_s, u"A"_s), QStringList());
    }
}

// A change of many records meets a busy server as a save does: read back just as in the preview, it is sent again.
void TestComponentFaults::busyServerGetsTheBatchAgain_data() {
    QTest::addColumn<int>("times");
    QTest::addColumn<bool>("saved");
    QTest::newRow("500 once") << 1 << true;
    QTest::newRow("500 every time") << 3 << false;
}

void TestComponentFaults::busyServerGetsTheBatchAgain() {
    QFETCH(int, times);
    QFETCH(bool, saved);
    const QString host = u"batch"_s + QString::number(times) + u".fault.test"_s;
    const QJsonObject record{{u"content"_s, u"192.0.2.78"_s}, {u"disabled"_s, false}};
    const QJsonObject rrset{{u"name"_s, QString(host + u'.')},
                            {u"type"_s, u"A"_s},
                            {u"ttl"_s, 3600},
                            {u"changetype"_s, u"REPLACE"_s},
                            {u"records"_s, QJsonArray{record}}};
    // Puts the record to be removed on the server by a direct request. It must be there before the
    // zone is opened, or the preview would find nothing to change.
    QVERIFY(componenttest::patchZone(
        m_server, u"fault.test"_s,
        QJsonDocument(QJsonObject{{u"rrsets"_s, QJsonArray{rrset}}}).toJson(QJsonDocument::Compact)));
    const auto connection = connectThroughProxy();
    const auto zone = connection->GetZone(u"fault.test"_s);
    api::RecordBatch batch;
    batch.action = api::RecordBatch::Action::Remove;
    // The record is named by its type and content as well as its host, so the batch is about this
    // one entry.
    batch.records = {api::RecordRef{host, u"A"_s, componenttest::sevenFrom({u"192.0.2.78"_s})}};
    const api::BatchPreview preview = zone->PreviewBatch(batch);
    // Makes sure that there is something to send; an empty batch would reach the counts below for
    // the wrong reason.
    QCOMPARE(preview.changes.size(), size_t(1));
    const int patchesBefore = requestsStartingWith("PATCH ");
    m_proxy.failNext("PATCH", FaultProxy::Fault::Busy500, times);
    const QString message = failureOf([&] { zone->ApplyBatch(preview); });
    m_proxy.clearFaults();
    QCOMPARE(requestsStartingWith("PATCH ") - patchesBefore, saved ? 2 : 3);
    QCOMPARE(zone->get_WriteAttempts(), saved ? 2 : 3);
    if (saved) {
        QCOMPARE(message, u"<no failure>"_s);
        // This is a removal, so success means that the address has gone and failure, below, that
        // it is still being answered.
        QCOMPARE(m_server.dig(host, u"A"_s), QStringList());
    } else {
        QVERIFY2(message.contains(u"(HTTP 500): database is locked It was sent 3 times."_s), qPrintable(message));
        QCOMPARE(m_server.dig(host, u"A"_s), QStringList{u"192.0.2.78"_s});
    }
}

// A Disconnect during the pause before another attempt ends the save at once; the change stays to be saved.
void TestComponentFaults::disconnectEndsThePauseBeforeAnotherAttempt() {
    // A pause of two minutes cannot run out during the test, so if the call ends within the 15
    // seconds below, the flag ended it.
    component::WriteRetry::setPauseMs(120000);
    const auto connection = connectThroughProxy();
    const auto zone = connection->GetZone(u"fault.test"_s);
    zone->get_Records()->Add(u"cancelled.fault.test"_s, u"A"_s, sixFrom({u"192.0.2.60"_s}));
    const int patchesBefore = requestsStartingWith("PATCH ");
    const quint64 pausesBefore = component::WriteRetry::pausesBegun();
    // Three faults are armed although one is expected to be met: a second attempt made by mistake
    // would fail too and show up in the count.
    m_proxy.failNext("PATCH", FaultProxy::Fault::Busy500, 3);
    std::atomic<bool> cancel{false};
    auto result = failureOnCancellableThread([&] { connection->UpdateZone(zone, api::UpdateAllChanges); }, cancel);
    // Waits until a pause has really begun. Setting the flag earlier might cancel the request
    // itself, which is a different path with a different message.
    QTRY_VERIFY_WITH_TIMEOUT(component::WriteRetry::pausesBegun() > pausesBefore, 30000);
    cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(result.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
    const Failure failure = result.get();
    // Only the start is compared, as the text goes on to say what the server holds.
    QVERIFY2(failure.message.startsWith(component::HttpClient::disconnectedMessage()), qPrintable(failure.message));
    QVERIFY2(failure.message.contains(u"The server does not hold the change"_s), qPrintable(failure.message));
    QCOMPARE(failure.outcome, api::ApiError::Outcome::Unconfirmed);
    QCOMPARE(failure.kind, api::ApiError::Kind::Cancelled);  // told with more words, still a cancelled call
    QCOMPARE(requestsStartingWith("PATCH ") - patchesBefore, 1);
    QCOMPARE(m_server.dig(u"cancelled.fault.test"_s, u"A"_s), QStringList());
}

// What a caller acts on: only a server that was not reached (or not securely) counts as a lost connection; a
// server that answers badly, late or not at all once reached does not.
void TestComponentFaults::everyTransportFailureCarriesItsKind_data() {
    QTest::addColumn<QString>("route");  // "closed port", "https to plain http", "wrong key" or "proxy"
    QTest::addColumn<FaultProxy::Fault>("fault");
    QTest::addColumn<int>("kind");
    using F = FaultProxy::Fault;
    using K = api::ApiError::Kind;
    // CannotConnect is expected for this row and the next. From there on the server, or the proxy
    // in its place, has accepted the connection, and the kind is Failed however bad the answer is.
    QTest::newRow("nothing listening") << u"closed port"_s << F::None << int(K::CannotConnect);
    QTest::newRow("secure handshake fails") << u"https to plain http"_s << F::None << int(K::CannotConnect);
    QTest::newRow("wrong password") << u"wrong key"_s << F::None << int(K::Failed);
    QTest::newRow("no answer once connected") << u"proxy"_s << F::Stall << int(K::Failed);
    QTest::newRow("answer broken off") << u"proxy"_s << F::ResetMidAnswer << int(K::Failed);
    QTest::newRow("connection reset unanswered") << u"proxy"_s << F::Drop << int(K::Failed);
    QTest::newRow("answer too large") << u"proxy"_s << F::EndlessAnswer << int(K::Failed);
    QTest::newRow("server failed (500)") << u"proxy"_s << F::Busy500 << int(K::Failed);
    QTest::newRow("gateway without the API (404)") << u"proxy"_s << F::NotFound404 << int(K::Failed);
    QTest::newRow("web page for JSON") << u"proxy"_s << F::Html200 << int(K::Failed);
}

void TestComponentFaults::everyTransportFailureCarriesItsKind() {
    QFETCH(QString, route);
    QFETCH(FaultProxy::Fault, fault);
    QFETCH(int, kind);
    HttpClientProbe::setTimeoutMs(1500);
    // Needed for the endless answer, which would otherwise run on to the default limit; the other
    // rows stay far below 16 MB.
    HttpClientProbe::setAnswerLimit(16 * 1024 * 1024);
    api::ApiError::Kind carried = api::ApiError::Kind::Cancelled;  // none of the rows
    QString message;
    if (route == u"proxy"_s) {
        message = faultThroughProxy(fault, "GET", 1, &carried);
    } else {
        // The real server's port serves the rows for https and for the wrong key; the closed port
        // row replaces it with one that is given back as soon as its block ends.
        quint16 port = m_server.apiPort();
        if (route == u"closed port"_s) {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
            port = probe.serverPort();
        }
        component::PowerDnsConnection connection;
        connection.InitConnection(route == u"https to plain http"_s ? u"https://127.0.0.1"_s : u"127.0.0.1"_s, port,
                                  route == u"wrong key"_s ? m_key : m_server.apiKey());
        message = failureOf([&] { connection.GetZoneList(0); }, nullptr, &carried);
    }
    // Comes before the comparison of kinds because carried is untouched when nothing fails, and
    // the report should then say so plainly.
    QVERIFY2(message != u"<no failure>"_s, qPrintable(message));
    QCOMPARE(int(carried), kind);
}

// A Disconnect while a save larger than the server's body limit is on its way gives up the call: the server may
// hold the zone or not, and the changes are not refused for their size.
void TestComponentFaults::disconnectDuringALargeSaveIsNotTakenForItsSize() {
    // Keeps the limit on silence out of play while the large body is sent and the proxy stays
    // silent.
    HttpClientProbe::setTimeoutMs(120000);
    const auto connection = connectThroughProxy();
    const auto zone = connection->NewZone(u"cut.test"_s, u"ns1.cut.test"_s, u"hostmaster@cut.test"_s);
    const auto records = zone->get_Records();
    // The same amount of data as in the test where the server refuses the size, so that reason
    // would be at hand. It must not be given when the call was in fact cancelled.
    for (int i = 0; i < 40000; ++i) {
        records->Add(u"host%1.cut.test"_s.arg(i), u"A"_s,
                     sixFrom({u"10.%1.%2.%3"_s.arg(i / 65536).arg(i / 256 % 256).arg(i % 256)}));
    }
    const int postsBefore = requestsStartingWith("POST ");
    // A new zone is created with a POST. The proxy takes the request and never answers, so the
    // call is certain to be waiting when the flag is set.
    m_proxy.failNext("POST", FaultProxy::Fault::Stall);
    std::atomic<bool> cancel{false};
    auto result = failureOnCancellableThread([&] { connection->UpdateZone(zone, api::UpdateAllChanges); }, cancel);
    // The proxy has recorded the request once the count rises. The wait is long because 40000
    // records have to be turned into a body first.
    QTRY_VERIFY_WITH_TIMEOUT(requestsStartingWith("POST ") > postsBefore, 60000);
    cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(result.wait_for(std::chrono::seconds(0)) == std::future_status::ready, 15000);
    const Failure failure = result.get();
    // The whole message is compared: unlike a Disconnect during the pause between attempts,
    // nothing is added here about what the server holds.
    QCOMPARE(failure.message, component::HttpClient::disconnectedMessage());
    QCOMPARE(failure.kind, api::ApiError::Kind::Cancelled);
    QVERIFY(failure.outcome != api::ApiError::Outcome::Refused);  // the changes stay to be saved again
    QCOMPARE(m_server.dig(u"cut.test"_s, u"SOA"_s), QStringList());
}

QTEST_GUILESS_MAIN(TestComponentFaults)
#include "tst_componentfaults.moc"

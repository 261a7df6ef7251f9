#include "api/ApiError.h"
#include "api/ClassIds.h"
#include "api/TConnection.h"
#include "platform/ComRuntime.h"

#include <QtTest>

using namespace api;
using platform::ComRuntime;

namespace {

// Counts InitConnection calls; every other operation is unused here.
class CountingConnection : public _Connection {
public:
    // Tells two objects of this class apart: the one whose counter rose is the one TConnection
    // picked.
    int inits = 0;
    void InitConnection(const QString&, qint32, const QString&) override { ++inits; }
    std::shared_ptr<_Zone> NewZone(const QString&, const QString&, const QString&) override { return {}; }
    std::shared_ptr<_Zone> GetZone(const QString&) override { return {}; }
    void NewZoneFromFile(const QString&, const QByteArray&) override {}
    std::shared_ptr<_ZoneList> GetZoneList(qint32) override { return {}; }
    void DeleteZone(const QString&) override {}
    void UpdateZone(const std::shared_ptr<_Zone>&, qint32) override {}
    std::shared_ptr<_ZoneDnssec> GetZoneDnssec(const QString&) override { return {}; }
    SearchResult Search(const SearchQuery&) override { return {}; }
    SearchResult FindAddress(const QString&, qint32, std::optional<qint32>) override { return {}; }
    std::vector<AppliedChange> TakeAppliedChanges() override { return {}; }
    std::vector<RRsetState> ReadRRsets(const QString&, const std::vector<std::pair<QString, QString>>&) override {
        return {};
    }
    RRsetWriteResult WriteRRsets(const QString&, const std::vector<RRsetWrite>&, const std::vector<SettingWrite>&,
                                 ZoneFate) override {
        return {};
    }
};

// Can be registered under the class id of a connection, but does not implement _Connection.
class NotAConnection : public platform::ComObject {};

}  // namespace

class TestTConnection : public QObject {
    Q_OBJECT

private slots:
    void init() { ComRuntime::joinApartment(); }

    void cleanup() {
        // Runs after tests that registered nothing as well, so revoking an absent entry has to be
        // harmless.
        ComRuntime::revokeRunningObject(CLASS_Connection);
        ComRuntime::revokeFactory(CLASS_Connection);
        ComRuntime::leaveApartment();
    }

    void assertionWhenNoComponent() {
        TConnection connection;
        try {
            // Nothing is registered here, so the first operation that needs the interface must
            // fail with this message instead of using a null pointer.
            connection.InitConnection(QStringLiteral("127.0.0.1"), 8053, QString());
            QFAIL("expected an error");
        } catch (const ApiError& error) {
            QCOMPARE(error.message(),
                     QStringLiteral("DefaultInterface is NULL. Component is not connected to Server. You must call "
                                    "\"Connect\" or \"ConnectTo\" before this operation"));
        }
    }

    void assertionWhenObjectIsNotAConnection() {
        // The lookup by class id succeeds; it is the step to the _Connection interface that must
        // fail, again as an ApiError.
        ComRuntime::registerRunningObject(CLASS_Connection, std::make_shared<NotAConnection>());
        TConnection connection;
        QVERIFY_THROWS_EXCEPTION(ApiError, connection.DeleteZone(QStringLiteral("x")));
    }

    void runningObjectBeforeFactory() {
        auto running = std::make_shared<CountingConnection>();
        auto made = std::make_shared<CountingConnection>();
        // The factory hands out an object the test keeps, so its counter can be read afterwards
        // even if it was never asked for.
        ComRuntime::registerFactory(CLASS_Connection, [made] { return made; });
        ComRuntime::registerRunningObject(CLASS_Connection, running);
        TConnection connection;
        connection.InitConnection(QStringLiteral("127.0.0.1"), 8053, QString());
        QCOMPARE(running->inits, 1);
        QCOMPARE(made->inits, 0);
    }

    void keepsInterfaceUntilDisconnect() {
        int factoryCalls = 0;
        ComRuntime::registerFactory(CLASS_Connection, [&factoryCalls] {
            ++factoryCalls;
            return std::make_shared<CountingConnection>();
        });
        TConnection connection;
        QVERIFY(!connection.isConnected());
        connection.Connect();
        // A second Connect and the InitConnection after it must reuse the interface held, which
        // leaves the factory at one call.
        connection.Connect();
        connection.InitConnection(QStringLiteral("127.0.0.1"), 8053, QString());
        QCOMPARE(factoryCalls, 1);
        connection.Disconnect();
        QVERIFY(!connection.isConnected());
        // No Connect comes first: an operation after Disconnect obtains a new interface by itself,
        // the second factory call.
        connection.GetZoneList(0);
        QCOMPARE(factoryCalls, 2);
    }

    void threadThatHasNotJoinedCannotObtain() {
        ComRuntime::registerFactory(CLASS_Connection, [] { return std::make_shared<CountingConnection>(); });
        // The factory is in place, so the missing apartment is the one reason left for Connect to
        // fail, and it does so with a ComError, not an ApiError.
        ComRuntime::leaveApartment();
        TConnection connection;
        QVERIFY_THROWS_EXCEPTION(platform::ComError, connection.Connect());
        // Joined again so that the leaveApartment() in cleanup() has its counterpart.
        ComRuntime::joinApartment();
    }
};

QTEST_GUILESS_MAIN(TestTConnection)
#include "tst_tconnection.moc"

#include "platform/ComError.h"
#include "platform/ComRuntime.h"

#include <QtTest>

#include <thread>

using platform::ComObject;
using platform::ComRuntime;

namespace {

class Thing : public ComObject {};

const QUuid kClassId{QStringLiteral("{11111111-2222-3333-4444-555555555555}")};

}  // namespace

class TestComRuntime : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        ComRuntime::revokeRunningObject(kClassId);
        ComRuntime::revokeFactory(kClassId);
        while (ComRuntime::isJoined()) {
            ComRuntime::leaveApartment();
        }
    }

    void obtainingWithoutJoiningFails() {
        ComRuntime::registerFactory(kClassId, [] { return std::make_shared<Thing>(); });
        QVERIFY(!ComRuntime::isJoined());
        QVERIFY_THROWS_EXCEPTION(platform::ComError, ComRuntime::createInstance(kClassId));
        QVERIFY_THROWS_EXCEPTION(platform::ComError, ComRuntime::getActiveObject(kClassId));
    }

    void joiningIsPerThreadAndNests() {
        platform::CoInitializeEx(platform::ApartmentModel::Multithreaded);
        platform::CoInitializeEx(platform::ApartmentModel::Multithreaded);
        bool joinedElsewhere = true;
        std::thread other([&] { joinedElsewhere = ComRuntime::isJoined(); });
        other.join();
        QVERIFY(!joinedElsewhere);
        platform::CoUninitialize();
        QVERIFY(ComRuntime::isJoined());
        platform::CoUninitialize();
        QVERIFY(!ComRuntime::isJoined());
    }

    void runningObjectIsSharedFactoryMakesNewOnes() {
        ComRuntime::joinApartment();
        auto running = std::make_shared<Thing>();
        QCOMPARE(ComRuntime::getActiveObject(kClassId), nullptr);
        ComRuntime::registerRunningObject(kClassId, running);
        QCOMPARE(ComRuntime::getActiveObject(kClassId), running);

        int made = 0;
        ComRuntime::registerFactory(kClassId, [&made] {
            ++made;
            return std::make_shared<Thing>();
        });
        auto first = ComRuntime::createInstance(kClassId);
        auto second = ComRuntime::createInstance(kClassId);
        QCOMPARE(made, 2);
        QVERIFY(first != second);
        ComRuntime::revokeFactory(kClassId);
        QCOMPARE(ComRuntime::createInstance(kClassId), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestComRuntime)
#include "tst_comruntime.moc"

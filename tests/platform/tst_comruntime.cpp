/*
 * Checks how threads join ComRuntime and how it hands out factory-made and running objects. The
 * tests share one class id, and cleanup() runs after each test function to revoke what was
 * registered under it and to undo joins still held by the main thread. Both the tests and that
 * loop rely on joined(), which turns the ComError of a thread that has not joined into false.
 */
#include "platform/ComError.h"
#include "platform/ComRuntime.h"

#include <QtTest>

#include <thread>

using platform::ComObject;
using platform::ComRuntime;

namespace {

class Thing : public ComObject {};

const QUuid ClassId{QStringLiteral("{11111111-2222-3333-4444-555555555555}")};

// Whether the calling thread has joined, as a caller meets it: obtaining a component fails or not.
bool joined() {
    try {
        // A null result counts as joined too: with nothing registered a joined thread gets null,
        // and only the exception means no.
        ComRuntime::getActiveObject(ClassId);
        return true;
    } catch (const platform::ComError&) {
        return false;
    }
}

}  // namespace

class TestComRuntime : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        ComRuntime::revokeRunningObject(ClassId);
        ComRuntime::revokeFactory(ClassId);
        // Joins nest, so a test that stopped early after two of them needs two rounds here.
        while (joined()) {
            ComRuntime::leaveApartment();
        }
    }

    void obtainingWithoutJoiningFails() {
        // Registered first, so that the failures below cannot come from an unknown class id.
        ComRuntime::registerFactory(ClassId, [] { return std::make_shared<Thing>(); });
        QVERIFY(!joined());
        QVERIFY_THROWS_EXCEPTION(platform::ComError, ComRuntime::createInstance(ClassId));
        QVERIFY_THROWS_EXCEPTION(platform::ComError, ComRuntime::getActiveObject(ClassId));
    }

    void joiningIsPerThreadAndNests() {
        platform::CoInitializeEx(platform::ApartmentModel::Multithreaded);
        platform::CoInitializeEx(platform::ApartmentModel::Multithreaded);
        bool joinedElsewhere = true;
        std::thread other([&] { joinedElsewhere = joined(); });
        // The join orders the other thread's write before the read below, so a plain bool is
        // enough.
        other.join();
        QVERIFY(!joinedElsewhere);
        platform::CoUninitialize();
        QVERIFY(joined());
        platform::CoUninitialize();
        QVERIFY(!joined());
    }

    void runningObjectIsSharedFactoryMakesNewOnes() {
        ComRuntime::joinApartment();
        auto running = std::make_shared<Thing>();
        QCOMPARE(ComRuntime::getActiveObject(ClassId), nullptr);
        ComRuntime::registerRunningObject(ClassId, running);
        QCOMPARE(ComRuntime::getActiveObject(ClassId), running);

        int made = 0;
        ComRuntime::registerFactory(ClassId, [&made] {
            ++made;
            return std::make_shared<Thing>();
        });
        auto first = ComRuntime::createInstance(ClassId);
        auto second = ComRuntime::createInstance(ClassId);
        QCOMPARE(made, 2);
        QVERIFY(first != second);
        ComRuntime::revokeFactory(ClassId);
        QCOMPARE(ComRuntime::createInstance(ClassId), nullptr);
    }
};

QTEST_GUILESS_MAIN(TestComRuntime)
#include "tst_comruntime.moc"

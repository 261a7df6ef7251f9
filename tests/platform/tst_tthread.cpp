/*
 * Exercises TThread through ScriptedThread: calls handed to the main thread with Synchronize,
 * stopping, waiting and exceptions. A handed-over call runs only when the main thread serves it,
 * through an event loop or inside WaitFor, so each test chooses whether to do that and checks the
 * result. The threads are declared after the locals their bodies capture, so the ScriptedThread
 * destructor, which terminates and waits, ends the thread before those locals go. Results written
 * on the thread itself are atomics, or are read only after one has been set.
 */
#include "ScriptedThread.h"
#include "platform/ComError.h"
#include "platform/ThreadStop.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// In milliseconds; an upper limit for the polling checks, which go on as soon as their condition
// holds.
constexpr int Wait = 15000;

struct CustomError {
    int code;
};

// Serves no events while it waits, so a call handed to the main thread stays pending. It has no
// time limit, so the flag must be certain to be set.
void spinUntil(const std::atomic<bool>& flag) {
    while (!flag.load()) {
        std::this_thread::yield();
    }
}

}  // namespace

class TestTThread : public QObject {
    Q_OBJECT

private slots:
    void synchronizeRunsOnMainThread();
    void synchronizeHandsExceptionsBack_data();
    void synchronizeHandsExceptionsBack();
    void synchronizeOnMainThreadRunsDirectly();
    void modalDialogKeepsServingCalls();
    void terminateDropsWaitingCall();
    void runningCallIsWaitedFor();
    void synchronizeAfterTerminateThrows();
    void waitForServesCallsOnMainThread();
    void destroyWhileThreadWaitsForMainThread();
    void stopFlagVisibleInsideThread();
    void createdSuspendedRunsOnlyAfterStart();
    void escapedExceptionEndsOnlyTheThread();
};

void TestTThread::synchronizeRunsOnMainThread() {
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    ScriptedThread thread([&](ScriptedThread& self) {
        self.Synchronize([&] { onMain = QThread::currentThread() == qApp->thread(); });
        done = true;
    });
    thread.Start();
    // The polling macro processes events between its checks, and this is what lets the
    // synchronized call run.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), Wait);
    QVERIFY(onMain.load());
}

void TestTThread::synchronizeHandsExceptionsBack_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("standard exception") << 0 << u"plain failure"_s;
    QTest::newRow("component error keeps its type and message") << 1 << u"Unable to connect to server"_s;
    QTest::newRow("any thrown value") << 2 << u"code 42"_s;
}

void TestTThread::synchronizeHandsExceptionsBack() {
    QFETCH(int, kind);
    QFETCH(QString, expected);
    QString caught;  // written by the thread before done, read after
    std::atomic<bool> done{false};
    ScriptedThread thread([&](ScriptedThread& self) {
        try {
            self.Synchronize([kind] {
                if (kind == 0) {
                    throw std::runtime_error("plain failure");
                }
                if (kind == 1) {
                    throw platform::ComError(u"Unable to connect to server"_s);
                }
                throw CustomError{42};
            });
            // Reached only if Synchronize returns normally, so a swallowed exception shows up as
            // this text in the comparison.
            caught = u"nothing"_s;
        } catch (const platform::ComError& e) {
            // Taken only if the exception crossed the threads with its own type; a copy cut down
            // to a base class would miss this handler.
            caught = e.message();
        } catch (const std::exception& e) {
            caught = QString::fromUtf8(e.what());
        } catch (const CustomError& e) {
            // CustomError has no standard base, so getting 42 back shows that any thrown type is
            // carried over, not just std::exception.
            caught = u"code "_s + QString::number(e.code);
        }
        done = true;
    });
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), Wait);
    QCOMPARE(caught, expected);
}

void TestTThread::synchronizeOnMainThreadRunsDirectly() {
    ScriptedThread thread([](ScriptedThread&) {});
    bool ran = false;
    // The thread is never started and the caller is the main thread, so ran can be true on the
    // next line only if the function was run within this call.
    thread.Synchronize([&] { ran = true; });  // no event loop in between
    QVERIFY(ran);
}

void TestTThread::modalDialogKeepsServingCalls() {
    QDialog dialog;
    std::atomic<int> served{0};
    ScriptedThread thread([&](ScriptedThread& self) {
        for (int i = 0; i < 3; ++i) {
            self.Synchronize([&] { ++served; });
        }
        // Sent after the three counted calls, each of which blocks until it has run, so served is
        // already 3 when the dialog closes.
        self.Synchronize([&] { dialog.accept(); });
    });
    // The zero timer fires once exec() runs its loop, so the calls arrive while the dialog is
    // open.
    QTimer::singleShot(0, &dialog, [&thread] { thread.Start(); });
    QTimer::singleShot(Wait * 2, &dialog, &QDialog::reject);  // a broken layer ends the test, not the run
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(served.load(), 3);
}

void TestTThread::terminateDropsWaitingCall() {
    std::atomic<bool> aboutToCall{false};
    std::atomic<bool> cancelled{false};
    bool ran = false;
    ScriptedThread thread([&](ScriptedThread& self) {
        aboutToCall = true;
        try {
            self.Synchronize([&] { ran = true; });
        } catch (const platform::TThread::SyncCancelled&) {
            cancelled = true;
        }
    });
    thread.Start();
    spinUntil(aboutToCall);
    std::this_thread::sleep_for(50ms);  // most likely waiting for us by now; either way it must be dropped
    // The main thread serves no events here: Terminate + WaitFor must still return.
    thread.Terminate();
    // The main thread has served nothing since Start, so the pending call can end only by being
    // cancelled, which the thread sees as SyncCancelled.
    thread.WaitFor();
    QVERIFY(cancelled.load());
    QCoreApplication::processEvents();  // the call that arrives late does nothing
    QVERIFY(!ran);
}

void TestTThread::runningCallIsWaitedFor() {
    std::atomic<bool> returned{false};
    std::atomic<bool> cancelled{false};
    ScriptedThread* self = nullptr;
    ScriptedThread thread([&](ScriptedThread& me) {
        try {
            me.Synchronize([&] {
                // The outcome depends on the call having begun: a stop now lets it finish and
                // Synchronize return normally, whereas a call that has not begun is cancelled, as
                // in terminateDropsWaitingCall().
                self->Terminate();  // stop asked while the call is running on the main thread
                // Keeps the call running for a while after the stop request, giving the waiting
                // thread time to give up wrongly.
                QThread::msleep(20);
            });
            returned = true;
        } catch (const platform::TThread::SyncCancelled&) {
            cancelled = true;
        }
    });
    // Set before Start, since the function sent to the main thread goes through this pointer.
    self = &thread;
    thread.Start();
    QTRY_VERIFY_WITH_TIMEOUT(thread.Finished(), Wait);
    QVERIFY(returned.load());
    QVERIFY(!cancelled.load());
}

void TestTThread::synchronizeAfterTerminateThrows() {
    std::atomic<bool> cancelled{false};
    bool ran = false;
    ScriptedThread thread([&](ScriptedThread& self) {
        // Waits until the stop is visible here, so Synchronize is certain to be called after
        // Terminate and not merely near it.
        while (!self.Terminated()) {
            std::this_thread::yield();
        }
        try {
            self.Synchronize([&] { ran = true; });
        } catch (const platform::TThread::SyncCancelled&) {
            cancelled = true;
        }
    });
    thread.Start();
    thread.Terminate();
    thread.WaitFor();
    QCoreApplication::processEvents();
    QVERIFY(cancelled.load());
    QVERIFY(!ran);
}

void TestTThread::waitForServesCallsOnMainThread() {
    // A plain int is enough: the increments run on the main thread, which also reads the result.
    int served = 0;
    ScriptedThread thread([&](ScriptedThread& self) {
        for (int i = 0; i < 3; ++i) {
            self.Synchronize([&] { ++served; });
        }
    });
    thread.Start();
    thread.WaitFor();  // no stop request: the calls are served while waiting
    QCOMPARE(served, 3);
    QVERIFY(thread.Finished());
}

void TestTThread::destroyWhileThreadWaitsForMainThread() {
    std::atomic<int> served{0};
    auto thread = std::make_unique<ScriptedThread>([&](ScriptedThread& self) {
        try {
            // A stop can arrive between two calls, where this condition ends the loop, or during
            // one, where SyncCancelled does; both let Execute return.
            while (!self.Terminated()) {
                self.Synchronize([&] { ++served; });
            }
        } catch (const platform::TThread::SyncCancelled&) {
        }
    });
    thread->Start();
    QTRY_VERIFY_WITH_TIMEOUT(served.load() >= 3, Wait);
    thread.reset();  // Terminate + WaitFor without serving events
    // The thread is gone by now, so a higher count after the events are processed could come only
    // from a call left in the queue.
    const int servedAtEnd = served.load();
    QCoreApplication::processEvents();  // queued calls of the gone thread find nothing to do
    QCOMPARE(served.load(), servedAtEnd);
}

void TestTThread::stopFlagVisibleInsideThread() {
    std::atomic<bool> ready{false};
    // The two start values are the opposite of what is expected, so a body that never ran would
    // fail the checks.
    std::atomic<bool> seenBefore{true};
    std::atomic<bool> seenAfter{false};
    ScriptedThread thread([&](ScriptedThread&) {
        seenBefore = platform::ThreadStop::requested();
        ready = true;
        while (!platform::ThreadStop::requested()) {
            std::this_thread::yield();
        }
        seenAfter = true;
    });
    thread.Start();
    // Makes sure the thread has taken its first look at the flag before Terminate sets it.
    spinUntil(ready);
    thread.Terminate();
    thread.WaitFor();
    QVERIFY(!seenBefore.load());
    QVERIFY(seenAfter.load());
    QVERIFY(!platform::ThreadStop::requested());  // the flag belongs to that thread only
}

void TestTThread::createdSuspendedRunsOnlyAfterStart() {
    std::atomic<bool> ran{false};
    {
        ScriptedThread never([&](ScriptedThread&) { ran = true; });
        never.WaitFor();  // never started: returns at once
        // Finished tells that the body has run to its end, not merely that no thread is running.
        QVERIFY(!never.Finished());
    }
    // Checked after the block, so that it also covers the destructor, which terminates and waits
    // for a thread that never started.
    QVERIFY(!ran.load());
    ScriptedThread thread([&](ScriptedThread&) { ran = true; });
    thread.Start();
    thread.Start();  // a second start does nothing
    QTRY_VERIFY_WITH_TIMEOUT(ran.load(), Wait);
}

// An exception that escapes Execute() ends the thread, not the program.
void TestTThread::escapedExceptionEndsOnlyTheThread() {
    ScriptedThread thread([](ScriptedThread&) { throw std::runtime_error("lost"); });
    thread.Start();
    thread.WaitFor();
    // An exception counts as an end like any other: WaitFor returns and Finished is true.
    QVERIFY(thread.Finished());
}

// The dialog test needs a QApplication, which this macro creates and the guiless one does not.
QTEST_MAIN(TestTThread)
#include "tst_tthread.moc"

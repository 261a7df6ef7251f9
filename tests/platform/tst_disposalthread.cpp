/*
 * Tests that DisposalThread destroys handed-over objects on one other thread, in order, and that
 * draining an idle one returns. Watched objects write their number and thread id from their
 * destructors into locals of the test, which reads them only after drain() has returned.
 */
#include "platform/DisposalThread.h"
#include "support/DisposalThreadProbe.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Notes where and in which order it was destroyed; the first one can be held in its destructor.
struct Watched {
    std::vector<int>* order = nullptr;
    std::thread::id* destroyedOn = nullptr;
    std::shared_future<void> release;
    int number = 0;

    Watched(std::vector<int>* orderOut, std::thread::id* threadOut, std::shared_future<void> waitFor, int n)
        : order(orderOut), destroyedOn(threadOut), release(std::move(waitFor)), number(n) {}
    // Clearing the source keeps a moved-from temporary from recording a second destruction or
    // blocking the caller on the future.
    Watched(Watched&& other) noexcept
        : order(std::exchange(other.order, nullptr)),
          destroyedOn(std::exchange(other.destroyedOn, nullptr)),
          release(std::move(other.release)),
          number(other.number) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    Watched& operator=(Watched&&) = delete;
    ~Watched() {
        if (order == nullptr) {
            return;  // moved from
        }
        if (release.valid()) {
            release.wait();
        }
        *destroyedOn = std::this_thread::get_id();
        order->push_back(number);
    }
};

}  // namespace

class TestDisposalThread : public QObject {
    Q_OBJECT

private slots:
    void freesAsideInTheOrderHandedOver();
    void drainWithNothingHandedOverReturns();
};

void TestDisposalThread::freesAsideInTheOrderHandedOver() {
    std::vector<int> order;
    std::thread::id firstOn;
    std::thread::id secondOn;
    std::promise<void> release;
    // The first object's destructor blocks until released: handing it over must not wait for the freeing.
    platform::DisposalThread::dispose(Watched(&order, &firstOn, release.get_future().share(), 1));
    // The empty future is not valid, so this destructor does not wait; freed ahead of the first
    // object, it would make the order 2, 1.
    platform::DisposalThread::dispose(Watched(&order, &secondOn, {}, 2));
    // Reached only if both dispose() calls returned while the first destructor could not finish.
    // It has to precede drain(), which would otherwise wait for an object that is never released.
    release.set_value();
    DisposalThreadProbe::drain();

    QCOMPARE(order, (std::vector<int>{1, 2}));
    QVERIFY(firstOn != std::this_thread::get_id());
    QCOMPARE(secondOn, firstOn);
}

void TestDisposalThread::drainWithNothingHandedOverReturns() {
    DisposalThreadProbe::drain();
    DisposalThreadProbe::drain();
}

QTEST_GUILESS_MAIN(TestDisposalThread)
#include "tst_disposalthread.moc"

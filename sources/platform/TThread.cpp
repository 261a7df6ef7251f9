#include "platform/TThread.h"

#include "platform/ThreadStop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

// Qt's event queue hands a posted event to the main thread under a lock that the thread sanitizer cannot see;
// these annotations tell it about that hand-over, so that it still checks everything else.
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define VARNEL_HANDOVER_RELEASE(address) __tsan_release(address)
#define VARNEL_HANDOVER_ACQUIRE(address) __tsan_acquire(address)
#else
#define VARNEL_HANDOVER_RELEASE(address) static_cast<void>(address)
#define VARNEL_HANDOVER_ACQUIRE(address) static_cast<void>(address)
#endif

namespace platform {

TThread::SyncCancelled::SyncCancelled()
    : std::runtime_error("the thread is stopping; its call to the main thread was dropped") {}

// The meeting point of one thread and the main thread.
class SyncChannel {
public:
    enum class CallState { Pending, Running, Done, Cancelled };

    struct Call {
        std::function<void()> fn;
        CallState state = CallState::Pending;
        std::exception_ptr error;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::shared_ptr<Call>> queue;  // guarded by mutex
    bool stopping = false;                    // guarded by mutex
    bool finished = false;                    // guarded by mutex

    // Main thread: runs every call that is still pending.
    void serveQueued() {
        std::unique_lock lock(mutex);
        while (!queue.empty()) {
            std::shared_ptr<Call> call = queue.front();
            queue.pop_front();
            if (call->state != CallState::Pending) {
                continue;
            }
            call->state = CallState::Running;
            lock.unlock();
            try {
                call->fn();
            } catch (...) {
                call->error = std::current_exception();
            }
            lock.lock();
            call->state = CallState::Done;
            changed.notify_all();
        }
    }

    // With mutex held.
    bool hasPendingCall() const {
        for (const std::shared_ptr<Call>& call : queue) {
            if (call->state == CallState::Pending) {
                return true;
            }
        }
        return false;
    }

    // With mutex held: calls that have not begun will never run.
    void cancelPending() {
        for (const std::shared_ptr<Call>& call : queue) {
            if (call->state == CallState::Pending) {
                call->state = CallState::Cancelled;
                call->fn = nullptr;  // may hold references into the waiting thread's stack
            }
        }
        queue.clear();
    }
};

namespace {

// Posted to the receiver for each call; made while the channel's mutex is held, so that the main thread, which
// takes that mutex before anything else, sees it complete (also to the thread sanitizer, which cannot see Qt's
// own locks).
class SyncEvent : public QEvent {
public:
    static QEvent::Type type() {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }

    SyncEvent() : QEvent(type()) {}
};

// Lives on the main thread; its events run the queued calls there, from the main event loop or a modal one.
class SyncReceiver : public QObject {
public:
    explicit SyncReceiver(std::shared_ptr<SyncChannel> channel) : m_channel(std::move(channel)) {}

    bool event(QEvent* event) override {
        VARNEL_HANDOVER_ACQUIRE(m_channel.get());
        if (event->type() != SyncEvent::type()) {
            return QObject::event(event);
        }
        m_channel->serveQueued();
        return true;
    }

private:
    std::shared_ptr<SyncChannel> m_channel;
};

bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

TThread::TThread() : m_channel(std::make_shared<SyncChannel>()) {}

TThread::~TThread() {
    Terminate();
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();  // destroyed from its own Execute(): nobody is left to join it
    } else {
        WaitFor();
    }
    if (m_receiver != nullptr) {
        // Drops the calls still queued for it; it must go on its own thread.
        if (m_receiver->thread() == QThread::currentThread()) {
            delete m_receiver;
        } else {
            m_receiver->deleteLater();
        }
    }
}

void TThread::Start() {
    if (m_started) {
        return;
    }
    m_started = true;
    if (const QCoreApplication* app = QCoreApplication::instance()) {
        m_receiver = new SyncReceiver(m_channel);
        m_receiver->moveToThread(app->thread());
    }
    m_thread = std::thread([this] { run(); });
}

void TThread::Terminate() {
    m_terminated.store(true, std::memory_order_release);
    std::lock_guard lock(m_channel->mutex);
    m_channel->stopping = true;
    m_channel->cancelPending();
    m_channel->changed.notify_all();
}

void TThread::WaitFor() {
    if (!m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id()) {
        return;
    }
    if (onMainThread()) {
        // The thread may be waiting for us: serve its calls until it has finished.
        std::unique_lock lock(m_channel->mutex);
        while (!m_channel->finished) {
            m_channel->changed.wait(lock, [this] { return m_channel->finished || m_channel->hasPendingCall(); });
            if (!m_channel->finished) {
                lock.unlock();
                m_channel->serveQueued();
                lock.lock();
            }
        }
    }
    m_thread.join();
}

bool TThread::Finished() const {
    std::lock_guard lock(m_channel->mutex);
    return m_channel->finished;
}

void TThread::Synchronize(const std::function<void()>& fn) {
    if (onMainThread()) {
        fn();
        return;
    }
    if (m_receiver == nullptr) {
        throw std::logic_error("Synchronize needs an application object when the thread starts");
    }
    auto call = std::make_shared<SyncChannel::Call>();
    call->fn = fn;
    {
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->stopping) {
            throw SyncCancelled();
        }
        m_channel->queue.push_back(call);
        m_channel->changed.notify_all();  // a main thread inside WaitFor() serves it from there
        auto* event = new SyncEvent();
        VARNEL_HANDOVER_RELEASE(m_channel.get());
        QCoreApplication::postEvent(m_receiver, event);
    }

    std::unique_lock lock(m_channel->mutex);
    m_channel->changed.wait(lock, [&call] {
        return call->state == SyncChannel::CallState::Done || call->state == SyncChannel::CallState::Cancelled;
    });
    if (call->state == SyncChannel::CallState::Cancelled) {
        throw SyncCancelled();
    }
    if (call->error) {
        std::rethrow_exception(call->error);
    }
}

void TThread::run() {
    ThreadStop::install(&m_terminated);
    try {
        Execute();
    } catch (...) {
        // What escapes Execute() ends this thread only, never the program (std::terminate).
    }
    ThreadStop::install(nullptr);
    std::lock_guard lock(m_channel->mutex);
    m_channel->finished = true;
    m_channel->changed.notify_all();
}

}  // namespace platform

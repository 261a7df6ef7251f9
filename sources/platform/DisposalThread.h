#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

class DisposalThreadProbe;

namespace platform {

// Frees objects on a thread of its own. Freeing the 100,000 records of a large zone takes tens of milliseconds
// that the thread dropping them need not wait for. An object handed over must not be used by anyone any more.
class DisposalThread {
public:
    template <typename T>
    static void dispose(T&& object) {
        instance().enqueue(std::make_shared<std::decay_t<T>>(std::forward<T>(object)));
    }
    DisposalThread(const DisposalThread&) = delete;
    DisposalThread& operator=(const DisposalThread&) = delete;

private:
    // Tests wait through it (tests/support) until what they handed over is freed; the client never waits.
    friend class ::DisposalThreadProbe;

    // Returns once everything handed over so far is freed.
    static void drain();

    DisposalThread() = default;
    ~DisposalThread();  // frees what is left, then ends the thread

    static DisposalThread& instance();
    void enqueue(std::shared_ptr<void> object);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<void>> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace platform

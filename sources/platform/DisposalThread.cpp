/*
 * Frees objects on one background thread, started by the first enqueue(). Callers append under
 * m_mutex, run() takes the objects out in order, and m_changed signals both new work and finished
 * work. The destructor lets the queue empty before it joins.
 */
#include "platform/DisposalThread.h"

namespace platform {

DisposalThread& DisposalThread::instance() {
    static DisposalThread disposal;
    return disposal;
}

DisposalThread::~DisposalThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void DisposalThread::enqueue(std::shared_ptr<void> object) {
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable()) {
            m_thread = std::thread(&DisposalThread::run, this);
        }
        m_queue.push_back(std::move(object));
    }
    m_changed.notify_all();
}

void DisposalThread::drain() {
    DisposalThread& disposal = instance();
    std::unique_lock lock(disposal.m_mutex);
    disposal.m_changed.wait(lock, [&disposal] { return disposal.m_queue.empty() && !disposal.m_busy; });
}

void DisposalThread::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            return;  // stopping, and nothing is left
        }
        std::shared_ptr<void> object = std::move(m_queue.front());
        m_queue.pop_front();
        // Marks the object that has left the queue but is not freed yet, so that drain() does not
        // return too early.
        m_busy = true;
        // Freed without the lock, so that enqueue() does not wait for a long destructor.
        lock.unlock();
        object.reset();
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

}  // namespace platform

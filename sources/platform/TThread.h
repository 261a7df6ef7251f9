#pragma once

#include <QString>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

class QObject;

namespace platform {

class SyncChannel;

// A thread that is created suspended and started later, carries a stop request, and can run code on the main
// (GUI) thread while it waits. The main thread serves those calls from its event loop, so also while a modal
// dialog is open. Shutdown cannot deadlock: once Terminate() is set, a call that has not begun on the main thread
// is dropped (the thread gets SyncCancelled), so the main thread may Terminate() and WaitFor() without serving
// events. A QCoreApplication must exist while the thread runs.
class TThread {
public:
    // Thrown on the thread when its Synchronize call was dropped because the thread has been asked to stop.
    class SyncCancelled : public std::runtime_error {
    public:
        SyncCancelled();
    };

    TThread();
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    // Terminates and waits. A derived class whose Execute() uses its own members must do both in its own
    // destructor, before those members go.
    virtual ~TThread();

    // Runs Execute() on a new thread; later calls do nothing. A derived class that wants to run at once calls
    // Start() at the end of its own constructor, never earlier (Execute() is not there before).
    void Start();
    // Sets the stop request and drops a Synchronize call that is still waiting for the main thread.
    void Terminate();
    bool Terminated() const { return m_terminated.load(std::memory_order_acquire); }
    // Waits until Execute() has returned (at once when never started). On the main thread it keeps serving the
    // thread's Synchronize calls meanwhile.
    void WaitFor();
    bool Finished() const;

protected:
    virtual void Execute() = 0;

    // Runs fn on the main thread and waits for it; an exception thrown by fn is thrown here again. On the main
    // thread itself fn runs directly. Throws SyncCancelled when the stop request is or becomes set before fn began.
    void Synchronize(const std::function<void()>& fn);

private:
    void run();

    std::atomic<bool> m_terminated{false};
    std::shared_ptr<SyncChannel> m_channel;
    QObject* m_receiver = nullptr;  // lives on the main thread and serves the channel there; made by Start()
    std::thread m_thread;
    bool m_started = false;  // main-thread side only
};

}  // namespace platform

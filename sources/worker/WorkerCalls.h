#pragma once

#include <QString>

#include <functional>

class TDnsZone;

// What the worker's helpers may ask of the worker thread: which zone the window shows, to run code on the main thread
// while the worker waits, and to write the log. Called on the worker thread only.
class WorkerCalls {
public:
    enum class WriteKind { Save, Import };

    virtual ~WorkerCalls() = default;

    // The zone whose settings and records the window shows (TDnsThread::CurrentZone); nullptr when none.
    virtual const TDnsZone* shownZone() const = 0;
    // Runs fn on the main thread and waits for it; an exception fn throws is thrown here again.
    virtual void onMainThread(const std::function<void()>& fn) = 0;
    virtual void logText(const QString& text) = 0;
    // The log line, and the same text where the user looks.
    virtual void logProblem(const QString& text) = 0;
    // Whether the worker is connected for the request; when not, logs so ("Try ...: ...").
    virtual bool connectedFor(const QString& requestWords) = 0;
    // The last line logged.
    virtual QString lastLogged() const = 0;
    // Whether the worker is asked to stop: no further request is begun.
    virtual bool stopRequested() const = 0;
    // What the request being served does, in words, for the journal of the changes it makes.
    virtual void journalWords(const QString& words) = 0;
    // A DNSSEC change the server holds, into the journal (the component does not record those).
    virtual void journalDnssec(const QString& zone, const QString& words) = 0;
    // After a write that the server failed while busy and that was sent again: says so, before the line of success.
    void logSentAgain(const TDnsZone& zone, WriteKind kind);
};

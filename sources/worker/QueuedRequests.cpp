/*
 * Holds the window's requests until the worker serves them. The adding methods and anyPending take
 * no lock and count on the caller holding it; takeFront and takeBatch lock only while they lift
 * one request out. A request taken is checked with connectedFor and then passed to the object that
 * carries it out. Without a connection, DNSSEC and search requests still get a reply, while a
 * batch or a change is dropped with just the log line.
 */
#include "worker/QueuedRequests.h"

#include "worker/WorkerCalls.h"

#include <utility>

QueuedRequests::QueuedRequests(TDnsObj& dns, IMainView& view, RecordEditor& editor, WorkerCalls& calls,
                               ChangeRecorder& recorder, std::mutex& requestMutex)
    : m_calls(calls),
      m_requestMutex(requestMutex),
      m_dnssec(dns, view, calls),
      m_search(dns, view, calls),
      m_batches(dns, view, editor, calls),
      m_changes(dns, view, calls, recorder) {}

// Overwrites any serial the caller set. The first request gets 1, and searches count on their own,
// so a DNSSEC request and a search may bear the same number.
quint64 QueuedRequests::addDnssec(DnssecRequest request) {
    request.serial = ++m_dnssecSerial;
    m_dnssecQueue.push_back(std::move(request));
    return m_dnssecSerial;
}

quint64 QueuedRequests::addSearch(SearchRequest request) {
    request.serial = ++m_searchSerial;
    m_searchQueue.push_back(std::move(request));
    return m_searchSerial;
}

void QueuedRequests::setBatch(RecordBatchRequest request) {
    m_batchRequest = std::move(request);
}

void QueuedRequests::addChange(const ChangeRequest& request) {
    m_changeQueue.push_back(request);
}

bool QueuedRequests::anyPending() const {
    return !m_dnssecQueue.empty() || !m_searchQueue.empty() || m_batchRequest.has_value() || !m_changeQueue.empty();
}

// Once the worker is to stop, nothing is handed out and the requests stay queued. The lock ends on
// return, so the window can add more while this one is served.
template <class Request>
std::optional<Request> QueuedRequests::takeFront(std::deque<Request>& queue) {
    std::lock_guard lock(m_requestMutex);
    if (queue.empty() || m_calls.stopRequested()) {
        return std::nullopt;
    }
    Request request = std::move(queue.front());
    queue.pop_front();
    return request;
}

std::optional<RecordBatchRequest> QueuedRequests::takeBatch() {
    std::lock_guard lock(m_requestMutex);
    if (m_calls.stopRequested()) {
        return std::nullopt;
    }
    // Reading and emptying the slot under one lock means a batch is served at most once, and one
    // set afterwards is kept.
    return std::exchange(m_batchRequest, std::nullopt);
}

void QueuedRequests::serveDnssecAndSearches() {
    while (const std::optional<DnssecRequest> request = takeFront(m_dnssecQueue)) {
        if (m_calls.connectedFor(DnssecRequests::wordsOf(*request))) {
            m_dnssec.serve(*request);
        } else {
            m_dnssec.replyNotServed(*request, m_calls.lastLogged());  // the line connectedFor logged
        }
    }
    while (const std::optional<SearchRequest> request = takeFront(m_searchQueue)) {
        if (m_calls.connectedFor(SearchRequests::wordsOf(*request))) {
            m_search.serve(*request);
        } else {
            m_search.replyNotServed(*request, m_calls.lastLogged());
        }
    }
}

void QueuedRequests::serveBatch(TDnsZone* shownZone) {
    const std::optional<RecordBatchRequest> request = takeBatch();
    // The records are those of the zone shown, where the window found them.
    if (request && m_calls.connectedFor(BatchRequests::wordsOf(*request)) && shownZone != nullptr) {
        m_batches.serve(*shownZone, *request);
    }
}

std::optional<ChangeRequests::Outcome> QueuedRequests::serveNextChange() {
    const std::optional<ChangeRequest> request = takeFront(m_changeQueue);
    // A change taken without a connection has left the queue. The empty result also ends the
    // caller's loop, so the changes behind it wait for a later pass.
    if (!request || !m_calls.connectedFor(ChangeRequests::wordsOf(*request))) {
        return std::nullopt;
    }
    return m_changes.serve(*request);
}

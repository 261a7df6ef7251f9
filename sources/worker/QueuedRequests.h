#pragma once

#include "worker/BatchRequests.h"
#include "worker/ChangeRequests.h"
#include "worker/DnssecRequests.h"
#include "worker/SearchRequests.h"

#include <deque>
#include <mutex>
#include <optional>

class RecordEditor;
class TDnsObj;
class TDnsZone;
class WorkerCalls;
class IMainView;

// The window's requests that carry a whole request rather than a flag (a zone's DNSSEC, a search, a change of many
// records, taking a journaled change back): they wait here, in the order asked, until the worker serves them. The
// window adds them while holding the worker's request lock; the worker takes them one by one under the same lock and
// serves each without it.
class QueuedRequests {
public:
    QueuedRequests(TDnsObj& dns, IMainView& view, RecordEditor& editor, WorkerCalls& calls, ChangeRecorder& recorder,
                   std::mutex& requestMutex);

    // Called with the request lock held. The serials tell the window which reply answers which request.
    quint64 addDnssec(DnssecRequest request);
    quint64 addSearch(SearchRequest request);
    void setBatch(RecordBatchRequest request);  // a batch not served yet is replaced
    void addChange(const ChangeRequest& request);
    bool anyPending() const;

    // Called by the worker without the lock; each serves all that waits of its kind, while the worker runs on.
    void serveDnssecAndSearches();
    void serveBatch(TDnsZone* shownZone);
    // Serves the next change request, if any; what it did, for the worker to show.
    std::optional<ChangeRequests::Outcome> serveNextChange();

private:
    template <class Request>
    std::optional<Request> takeFront(std::deque<Request>& queue);
    std::optional<RecordBatchRequest> takeBatch();

    WorkerCalls& m_calls;
    std::mutex& m_requestMutex;
    DnssecRequests m_dnssec;
    SearchRequests m_search;
    BatchRequests m_batches;
    ChangeRequests m_changes;
    // Guarded by m_requestMutex.
    std::deque<DnssecRequest> m_dnssecQueue;
    quint64 m_dnssecSerial = 0;
    std::deque<SearchRequest> m_searchQueue;
    quint64 m_searchSerial = 0;
    std::optional<RecordBatchRequest> m_batchRequest;
    std::deque<ChangeRequest> m_changeQueue;
};

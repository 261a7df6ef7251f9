#pragma once

#include "worker/IMainView.h"
#include "worker/SearchReply.h"
#include "worker/SearchRequest.h"
#include "worker/WorkerCalls.h"

class TDnsObj;

// Searches over the server's zones, as the window asks for them: each is logged like the other operations and ends
// in one reply to the window, with the hits or the error. Runs on the worker.
class SearchRequests {
public:
    SearchRequests(TDnsObj& dns, IMainView& view, WorkerCalls& calls) : m_dns(dns), m_view(view), m_calls(calls) {}

    // What the request does, in the words of the log's "Error ..." and "Try ..." lines.
    static QString wordsOf(const SearchRequest& request);

    void serve(const SearchRequest& request);
    // The request could not be served (the worker is disconnected, which is logged already): the window is told.
    void replyNotServed(const SearchRequest& request, const QString& why);

private:
    void reply(SearchReply& reply);

    TDnsObj& m_dns;
    IMainView& m_view;
    WorkerCalls& m_calls;
};

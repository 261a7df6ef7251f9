/*
 * Runs one search or address lookup on the server connection and hands the outcome to the window.
 * serve fills a SearchReply with the result or, for an ApiError, with its message, logs a line and
 * passes the answer to reply, which brings it to the main thread. replyNotServed goes the same way
 * with a reason given by the caller.
 */
#include "worker/SearchRequests.h"

#include "api/ApiError.h"
#include "model/TDnsObj.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("SearchRequests", text);
}

}  // namespace

QString SearchRequests::wordsOf(const SearchRequest& request) {
    return request.address ? tr("find address") : tr("search");
}

void SearchRequests::serve(const SearchRequest& request) {
    SearchReply answer;
    answer.request = request;
    try {
        const std::shared_ptr<api::_Connection> connection = m_dns.Connection.DefaultInterface();
        if (request.address) {
            answer.result = connection->FindAddress(request.text, request.maxResults, request.groupId);
        } else {
            api::SearchQuery query;
            query.text = request.text;
            query.maxResults = request.maxResults;
            query.groupId = request.groupId;
            answer.result = connection->Search(query);
        }
        answer.ok = true;
        const QString count = QString::number(answer.result.hits.size());
        // Both values go in with one arg call, so a %2 typed into the search text stays as it is.
        m_calls.logText(request.address ? tr("Search of address \"%1\": %2 results").arg(request.text, count)
                                        : tr("Search of \"%1\": %2 results").arg(request.text, count));
    } catch (const api::ApiError& error) {
        m_dns.CheckConnectionLost(error.kind());
        answer.message = error.message();
        m_calls.logText(tr("Error %1: %2. %3").arg(wordsOf(request), request.text, error.message()));
    }
    reply(answer);
}

void SearchRequests::replyNotServed(const SearchRequest& request, const QString& why) {
    SearchReply answer;
    answer.request = request;
    // ok keeps its default of false, which marks the message as the reason for a failure.
    answer.message = why;
    reply(answer);
}

void SearchRequests::reply(SearchReply& reply) {
    // The lambda holds reply by reference, so it has to run before the caller's answer goes out of
    // scope.
    m_calls.onMainThread([this, &reply] { m_view.searchReplied(reply); });
}

#pragma once

#include "api/SearchTypes.h"
#include "worker/SearchRequest.h"

#include <QString>

// The worker's answer to a SearchRequest: the hits, or why there are none.
struct SearchReply {
    SearchRequest request;
    bool ok = false;
    QString message;  // why the search failed, in the component's words; empty when it was done
    api::SearchResult result;
};

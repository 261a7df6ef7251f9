#pragma once

#include "component/transport/HttpClient.h"

// What tests and benchmarks may do to the HTTP client that the client itself never does: shorten its limits, and
// count the requests it sends.
class HttpClientProbe {
public:
    // Period of the low-speed check; 0 restores the default.
    static void setTimeoutMs(int milliseconds) { component::HttpClient::setTimeoutMs(milliseconds); }
    // Largest answer taken; 0 restores the default.
    static void setAnswerLimit(qint64 bytes) { component::HttpClient::setAnswerLimit(bytes); }
    // Requests started by this process so far.
    static quint64 requestCount() { return component::HttpClient::requestCount(); }
    // The body size of the last request that sent a body.
    static qint64 lastRequestBodySize() { return component::HttpClient::lastRequestBodySize(); }
};

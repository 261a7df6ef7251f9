#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace component {

struct HttpRequest {
    QByteArray method;  // GET, POST, PUT, PATCH, DELETE
    QString url;
    QList<QByteArray> headers;  // "Name: value"
    QByteArray body;
    QString peer;  // "host:port" for messages; never holds a secret
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
};

// One HTTP exchange over libcurl. Gives up after a period without any traffic (timeoutMs) and when the calling
// thread is asked to stop (platform::ThreadStop), checking both about every 100 ms.
// Transport failures are thrown as api::ApiError; any HTTP status is returned.
class HttpClient {
public:
    static HttpResponse perform(const HttpRequest& request);

    // Inactivity limit; 0 restores the default (20 s, or VARNEL_HTTP_TIMEOUT_MS from the environment).
    static void setTimeoutMs(int milliseconds);
    static int timeoutMs();

    // Counters for tests and benchmarks: requests started, and the body size of the last one that sent a body.
    static quint64 requestCount();
    static qint64 lastRequestBodySize();

    static QString cancelledMessage();
};

}  // namespace component

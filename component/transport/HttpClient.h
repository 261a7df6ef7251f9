#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class HttpClientProbe;

namespace component {

struct HttpRequest {
    QByteArray method;  // GET, POST, PUT, PATCH, DELETE
    QString url;
    QList<QByteArray> headers;  // "Name: value"
    QByteArray body;
    QString peer;  // "host:port" for messages; never holds a secret
    // The server goes through a whole zone before it sends its first byte (a zone read, a change to a zone), which
    // takes it tens of seconds for a million records: it may stay silent for several timeout periods until then.
    bool slowStart = false;
};

struct HttpResponse {
    long status = 0;
    QByteArray body;
};

// One HTTP exchange over libcurl. Gives up when nothing moves for a period of timeoutMs (several periods before the
// first byte of a slow-start request), when the transfer is slower than any real server (less than a kilobyte a
// second over a period of timeoutMs), when it outlasts a deadline that grows with the bytes moved, when the answer
// is larger than answerLimit, and when the calling thread is asked to stop or to cancel its call
// (platform::ThreadStop), checking all of them about every 100 ms.
// Transport failures are thrown as api::ApiError, of kind CannotConnect when the server was not reached (or not
// securely) and Cancelled for a stop or cancel request; any HTTP status is returned. Nothing of a failed read is kept.
class HttpClient {
public:
    static HttpResponse perform(const HttpRequest& request);

    // Throws api::ApiError of kind Cancelled when the calling thread is asked to stop or to cancel its calls.
    static void throwIfStopRequested();
    static QString cancelledMessage();
    static QString disconnectedMessage();

private:
    // Tests and benchmarks shorten the limits and read the counters through it (tests/support); the client never.
    friend class ::HttpClientProbe;

    // Period of the low-speed check; 0 restores the default (20 s).
    static void setTimeoutMs(int milliseconds);
    static int timeoutMs();
    // Largest answer taken; 0 restores the default (4 GiB, some twenty times a zone of a million records).
    static void setAnswerLimit(qint64 bytes);
    static qint64 answerLimit();

    // Requests started, and the body size of the last one that sent a body.
    static quint64 requestCount();
    static qint64 lastRequestBodySize();
};

}  // namespace component

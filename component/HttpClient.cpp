/*
 * Carries out one HTTP request per call over libcurl and returns its status and body, or throws
 * api::ApiError. perform() makes a fresh easy handle, configure() points its callbacks at a
 * Transfer, and run() drives it through a multi handle, so that a stop request or a silent server
 * can end it between waits. appendReceived() gathers the body, while noteProgress() feeds the
 * inactivity check. An HTTP error status is no failure here: the caller finds it in the response.
 */
#include "HttpClient.h"

#include "api/ApiError.h"
#include "platform/ThreadStop.h"

#include <QElapsedTimer>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Limits the time without any bytes moving, not the length of the whole transfer.
constexpr int DefaultTimeoutMs = 20000;
// The longest single wait in run(), and so roughly how late a stop request is noticed on an idle
// connection.
constexpr int PollIntervalMs = 100;

// 0 means no override; the value holds for all threads of the process.
std::atomic<int> g_timeoutOverrideMs{0};
std::atomic<quint64> g_requestCount{0};
std::atomic<qint64> g_lastBodySize{0};

// Several threads may make their first request at once; call_once lets one initialise libcurl
// while the others wait.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A server's stated length is trusted only this far for reserving: a false one must not claim the memory.
constexpr curl_off_t LargestReservation = curl_off_t(256) * 1024 * 1024;

struct Transfer {
    CURL* easy = nullptr;
    QByteArray received;
    bool reserved = false;
    curl_off_t bytesMoved = 0;  // download + upload so far, updated by libcurl
};

// A zone of 100,000 records is some 15 MB: grown piece by piece, it would be copied over and over.
void reserveStatedLength(Transfer& transfer) {
    // Set before the length is known to be usable, so that a response without a stated length is
    // not queried again for each piece.
    transfer.reserved = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
        // A stated 15,000,000 bytes are reserved in full; a stated 1 GiB reserves 256 MiB, and
        // append() grows the buffer if more really arrives.
        transfer.received.reserve(static_cast<qsizetype>(std::min(length, LargestReservation)));
    }
}

// libcurl calls this for each piece of the body. Returning any other number than it passed in
// would abort the transfer as a write error.
size_t appendReceived(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    // The headers have been read by the first body piece, so the stated length is available now
    // and not earlier.
    if (!transfer->reserved) {
        reserveStatedLength(*transfer);
    }
    transfer->received.append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

int noteProgress(void* userData, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    static_cast<Transfer*>(userData)->bytesMoved = downloaded + uploaded;
    // A non-zero value would make libcurl abort the transfer; stopping is left to run().
    return 0;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

QString curlText(CURLcode code) {
    return QString::fromUtf8(curl_easy_strerror(code));
}

bool isConnectFailure(CURLcode code) {
    return code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY;
}

bool isTlsFailure(CURLcode code) {
    return code == CURLE_SSL_CONNECT_ERROR || code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_CERTPROBLEM ||
           code == CURLE_SSL_CACERT_BADFILE || code == CURLE_SSL_CIPHER;
}

// libcurl leaves the connect time at 0 until the connection stands, which tells an unreachable
// server from one that accepted and then fell silent.
bool hasConnected(CURL* easy) {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    return connectTime > 0;
}

// The TLS codes are tested before hasConnected(): a failed handshake follows a completed TCP
// connection and would otherwise be reported as a failed exchange.
[[noreturn]] void throwTransportFailure(CURL* easy, CURLcode code, const HttpRequest& request) {
    if (isConnectFailure(code)) {
        throw api::ApiError(u"Unable to connect to the server at %1 (%2)."_s.arg(request.peer, curlText(code)));
    }
    if (isTlsFailure(code)) {
        throw api::ApiError(
            u"Unable to connect securely to the server at %1 (%2)."_s.arg(request.peer, curlText(code)));
    }
    if (!hasConnected(easy)) {
        throw api::ApiError(u"Unable to connect to the server at %1 (%2)."_s.arg(request.peer, curlText(code)));
    }
    throw api::ApiError(u"The exchange with the server at %1 failed (%2)."_s.arg(request.peer, curlText(code)));
}

[[noreturn]] void throwTimeout(CURL* easy, const HttpRequest& request, int timeoutMs) {
    // Three significant digits without trailing zeros: 20000 gives "20", 1500 gives "1.5".
    const QString seconds = QString::number(timeoutMs / 1000.0, 'g', 3);
    if (!hasConnected(easy)) {
        throw api::ApiError(
            u"Unable to connect to the server at %1: no answer within %2 seconds."_s.arg(request.peer, seconds));
    }
    throw api::ApiError(
        u"The server at %1 accepted the connection but did not answer within %2 seconds."_s.arg(request.peer, seconds));
}

std::unique_ptr<curl_slist, HeaderListDeleter> headerList(const HttpRequest& request) {
    curl_slist* list = nullptr;
    for (const QByteArray& header : request.headers) {
        list = curl_slist_append(list, header.constData());
    }
    // A large body must not wait for a "100 Continue" that the server never sends.
    list = curl_slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, HeaderListDeleter>(list);
}

// libcurl copies the URL but keeps bare pointers to the header list, the body and the transfer, so
// these must outlive run(); perform() holds them until then.
void configure(CURL* easy, const HttpRequest& request, const QByteArray& url, curl_slist* headers, Transfer* transfer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");  // the server is addressed directly, never through a proxy
    // A redirect is returned to the caller as the response it is.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Requests run on several threads, where libcurl's use of signals for timeouts would be
    // unsafe.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendReceived);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    // Without this libcurl does not call noteProgress(), and bytesMoved would stay 0 through a
    // healthy download.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &noteProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        // Replaces only the method word of the request; the body is set below.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    if (!request.body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        // The explicit size lets a body contain zero bytes, where libcurl would otherwise measure
        // it with strlen.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
}

// Drives the transfer, checking for a stop request and for inactivity between short waits.
CURLcode run(CURL* easy, const HttpRequest& request, Transfer* transfer, int timeoutMs) {
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    curl_multi_add_handle(multi.get(), easy);
    QElapsedTimer sinceActivity;
    sinceActivity.start();
    curl_off_t lastMoved = 0;
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (!running) {
            break;
        }
        if (platform::ThreadStop::requested()) {
            // The easy handle belongs to perform() and outlives multi, so it is detached before
            // the exception destroys multi.
            curl_multi_remove_handle(multi.get(), easy);
            throw api::ApiError(HttpClient::cancelledMessage());
        }
        // Any movement restarts the clock: with a limit of 20 seconds a steady download may take
        // minutes, but more than 20 seconds without a byte ends it.
        if (transfer->bytesMoved != lastMoved) {
            lastMoved = transfer->bytesMoved;
            sinceActivity.restart();
        } else if (sinceActivity.elapsed() > timeoutMs) {
            curl_multi_remove_handle(multi.get(), easy);
            throwTimeout(easy, request, timeoutMs);
        }
        // Returns early when a socket is ready, so the interval does not slow down a busy
        // transfer.
        curl_multi_poll(multi.get(), nullptr, 0, PollIntervalMs, nullptr);
    }
    CURLcode result = CURLE_OK;
    int pending = 0;
    // The multi interface reports how a transfer ended only through this queue, not through
    // curl_multi_perform().
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

}  // namespace

HttpResponse HttpClient::perform(const HttpRequest& request) {
    initialiseCurlOnce();
    // Checked before counting, so a request refused during shutdown does not appear in
    // requestCount().
    if (platform::ThreadStop::requested()) {
        throw api::ApiError(cancelledMessage());
    }
    ++g_requestCount;
    // A request without a body leaves the size of the last one that had a body.
    if (!request.body.isEmpty()) {
        g_lastBodySize = request.body.size();
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        throw api::ApiError(u"The network library could not be started."_s);
    }
    const QByteArray url = request.url.toUtf8();
    const auto headers = headerList(request);
    Transfer transfer;
    transfer.easy = easy.get();
    configure(easy.get(), request, url, headers.get(), &transfer);

    const CURLcode result = run(easy.get(), request, &transfer, timeoutMs());
    if (result == CURLE_OPERATION_TIMEDOUT) {
        throwTimeout(easy.get(), request, timeoutMs());
    }
    if (result != CURLE_OK) {
        throwTransportFailure(easy.get(), result, request);
    }
    HttpResponse response;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.received);
    return response;
}

// Zero or a negative value lifts the override again.
void HttpClient::setTimeoutMs(int milliseconds) {
    g_timeoutOverrideMs = milliseconds;
}

// The override wins over the environment variable, and that over the default. A variable that is
// unset, not a number or not positive is ignored: "abc" and "-5" both give 20000.
int HttpClient::timeoutMs() {
    if (const int overridden = g_timeoutOverrideMs; overridden > 0) {
        return overridden;
    }
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("VARNEL_HTTP_TIMEOUT_MS", &ok);
    return ok && fromEnvironment > 0 ? fromEnvironment : DefaultTimeoutMs;
}

quint64 HttpClient::requestCount() {
    return g_requestCount;
}

qint64 HttpClient::lastRequestBodySize() {
    return g_lastBodySize;
}

QString HttpClient::cancelledMessage() {
    return u"Request cancelled: the client is shutting down"_s;
}

}  // namespace component

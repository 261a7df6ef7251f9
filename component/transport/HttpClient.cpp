#include "component/transport/HttpClient.h"

#include "api/ApiError.h"
#include "component/transport/TlsVerification.h"
#include "component/transport/TransientFailure.h"
#include "platform/ThreadStop.h"

#include <QElapsedTimer>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

using namespace Qt::StringLiterals;

namespace component {

namespace {

constexpr int DefaultTimeoutMs = 20000;
constexpr int PollIntervalMs = 100;
constexpr qint64 DefaultAnswerLimit = qint64(4) * 1024 * 1024 * 1024;
// Once bytes flow, fewer than this many a second over a whole timeout period mark a broken or hostile peer.
constexpr qint64 LowestBytesPerSecond = 1024;
// The whole exchange may take three timeout periods plus a second for every 64 KiB moved: a zone of a million
// records (150 MB) may take 40 minutes, a trickle just above the low-speed limit ends after about a minute.
constexpr int DeadlinePeriods = 3;
constexpr qint64 DeadlineBytesPerSecond = 64 * 1024;
// Before its first byte a server working through a whole zone may stay silent for this many periods (five minutes
// by default): time for some ten million records. The user's Disconnect ends the wait at any time.
constexpr int SlowStartPeriods = 15;

std::atomic<int> g_timeoutOverrideMs{0};
std::atomic<qint64> g_answerLimitOverride{0};
std::atomic<quint64> g_requestCount{0};
std::atomic<qint64> g_lastBodySize{0};

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A server's stated length is trusted only this far for reserving: a false one must not claim the memory.
constexpr curl_off_t LargestReservation = curl_off_t(256) * 1024 * 1024;

struct Transfer {
    CURL* easy = nullptr;
    QByteArray received;
    qint64 limit = 0;
    qint64 statedLength = -1;
    bool reserved = false;
    bool tooLarge = false;
    bool outOfMemory = false;
    curl_off_t bytesMoved = 0;             // download + upload so far, updated by libcurl
    curl_off_t bytesReceived = 0;          // download alone
    char errorText[CURL_ERROR_SIZE] = {};  // libcurl's own words on a failure, such as why a certificate failed
};

// A zone of 100,000 records is some 15 MB: grown piece by piece, it would be copied over and over.
void reserveStatedLength(Transfer& transfer) {
    transfer.reserved = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0) {
        if (length > transfer.limit) {
            transfer.tooLarge = true;
            return;
        }
        transfer.statedLength = length;
        transfer.received.reserve(static_cast<qsizetype>(std::min(length, LargestReservation)));
    }
}

// Past the first reservation the server has shown that its stated length is real: room for all of it at once
// spares copying a large answer over and over as it grows.
void growToStatedLength(Transfer& transfer, qsizetype adding) {
    if (transfer.received.size() + adding > transfer.received.capacity() &&
        transfer.statedLength > transfer.received.capacity()) {
        transfer.received.reserve(static_cast<qsizetype>(transfer.statedLength));
    }
}

// Returning less than was given ends the transfer (CURLE_WRITE_ERROR); the flags say why.
size_t appendReceived(char* data, size_t size, size_t count, void* userData) {
    auto* transfer = static_cast<Transfer*>(userData);
    const auto length = static_cast<qsizetype>(size * count);
    if (!transfer->reserved) {
        reserveStatedLength(*transfer);
    }
    if (transfer->tooLarge || transfer->received.size() + length > transfer->limit) {
        transfer->tooLarge = true;
        return 0;
    }
    try {
        growToStatedLength(*transfer, length);
        transfer->received.append(data, length);
    } catch (const std::bad_alloc&) {
        transfer->outOfMemory = true;
        return 0;
    }
    return size * count;
}

int noteProgress(void* userData, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    static_cast<Transfer*>(userData)->bytesMoved = downloaded + uploaded;
    static_cast<Transfer*>(userData)->bytesReceived = downloaded;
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

bool hasConnected(CURL* easy) {
    curl_off_t connectTime = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    return connectTime > 0;
}

bool isBrokenOff(CURLcode code) {
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING;
}

QString megabytes(qint64 bytes) {
    return QString::number(static_cast<double>(bytes) / 1048576.0, 'f', 1);
}

QString seconds(qint64 milliseconds) {
    return QString::number(static_cast<double>(milliseconds) / 1000.0, 'g', 3);
}

[[noreturn]] void throwTransportFailure(CURL* easy, CURLcode code, const HttpRequest& request,
                                        const Transfer& transfer) {
    using Kind = api::ApiError::Kind;
    if (isConnectFailure(code)) {
        throw api::ApiError(u"Unable to connect to the server at %1 (%2)."_s.arg(request.peer, curlText(code)),
                            Kind::CannotConnect);
    }
    if (TlsVerification::isTlsFailure(code)) {
        throw api::ApiError(TlsVerification::failureMessage(easy, code, transfer.errorText, request.peer),
                            Kind::CannotConnect);
    }
    if (!hasConnected(easy)) {
        throw api::ApiError(u"Unable to connect to the server at %1 (%2)."_s.arg(request.peer, curlText(code)),
                            Kind::CannotConnect);
    }
    if (isBrokenOff(code)) {
        throw api::ApiError(u"The server at %1 broke off the exchange before its answer was complete (%2)."_s.arg(
            request.peer, curlText(code)));
    }
    throw api::ApiError(u"The exchange with the server at %1 failed (%2)."_s.arg(request.peer, curlText(code)));
}

// A server busy with other work may answer in time later: the failure says it may pass.
[[noreturn]] void throwTimeout(CURL* easy, const HttpRequest& request, qint64 timeoutMs) {
    if (!hasConnected(easy)) {
        throw TransientFailure(u"Unable to connect to the server at %1: no answer within %2 seconds."_s.arg(
                                   request.peer, seconds(timeoutMs)),
                               api::ApiError::Kind::CannotConnect);
    }
    throw TransientFailure(u"The server at %1 accepted the connection but did not answer within %2 seconds."_s.arg(
        request.peer, seconds(timeoutMs)));
}

[[noreturn]] void throwTooSlow(const HttpRequest& request, int timeoutMs, qint64 moved) {
    throw api::ApiError(
        u"The server at %1 moved only %2 bytes in %3 seconds, slower than any working server; the request was "
        "given up."_s.arg(request.peer, QString::number(moved), seconds(timeoutMs)));
}

[[noreturn]] void throwPastDeadline(const HttpRequest& request, qint64 elapsedMs, qint64 moved) {
    throw api::ApiError(
        u"The exchange with the server at %1 took more than %2 seconds for %3 MB, slower than any working "
        "server; the request was given up."_s.arg(request.peer, seconds(elapsedMs), megabytes(moved)));
}

[[noreturn]] void throwTooLarge(const HttpRequest& request, qint64 limit) {
    throw api::ApiError(
        u"The server at %1 sent an answer larger than %2 MB, more than any zone holds; nothing of it was "
        "kept."_s.arg(request.peer, megabytes(limit)));
}

[[noreturn]] void throwOutOfMemory(const HttpRequest& request, qint64 received) {
    throw api::ApiError(
        u"The answer of the server at %1 did not fit into memory (%2 MB read); nothing of it was kept."_s.arg(
            request.peer, megabytes(received)));
}

void checkStopRequests(CURLM* multi, CURL* easy) {
    if (platform::ThreadStop::requested() || platform::ThreadStop::cancelRequested()) {
        curl_multi_remove_handle(multi, easy);
        HttpClient::throwIfStopRequested();
    }
}

// Watches the pace of a transfer: no traffic at all for a period, too few bytes over a period once the answer
// flows (a server thinking after our request is held to the first rule only), and the overall deadline.
class PaceWatch {
public:
    PaceWatch(int timeoutMs, bool slowStart)
        : m_timeoutMs(timeoutMs), m_slowStartMs(slowStart ? qint64(SlowStartPeriods) * timeoutMs : 0) {
        m_total.start();
        m_sinceActivity.start();
    }

    // Throws when the transfer has become too slow.
    void check(CURLM* multi, CURL* easy, const HttpRequest& request, const Transfer& transfer) {
        const curl_off_t moved = transfer.bytesMoved;
        const qint64 quietLimitMs =
            transfer.bytesReceived == 0 ? std::max<qint64>(m_timeoutMs, m_slowStartMs) : qint64(m_timeoutMs);
        if (moved != m_lastMoved) {
            m_lastMoved = moved;
            m_sinceActivity.restart();
        } else if (m_sinceActivity.elapsed() > quietLimitMs) {
            curl_multi_remove_handle(multi, easy);
            throwTimeout(easy, request, quietLimitMs);
        }
        if (!m_window.isValid() && transfer.bytesReceived > 0) {
            m_window.start();
            m_windowStart = transfer.bytesReceived;
        }
        if (m_window.isValid() && m_window.elapsed() >= m_timeoutMs) {
            const qint64 inWindow = transfer.bytesReceived - m_windowStart;
            if (inWindow < LowestBytesPerSecond * m_timeoutMs / 1000) {
                curl_multi_remove_handle(multi, easy);
                throwTooSlow(request, m_timeoutMs, inWindow);
            }
            m_window.restart();
            m_windowStart = transfer.bytesReceived;
        }
        const qint64 deadlineMs =
            qint64(DeadlinePeriods) * m_timeoutMs + m_slowStartMs + moved * 1000 / DeadlineBytesPerSecond;
        if (m_total.elapsed() > deadlineMs) {
            curl_multi_remove_handle(multi, easy);
            throwPastDeadline(request, m_total.elapsed(), moved);
        }
    }

private:
    int m_timeoutMs;
    qint64 m_slowStartMs;  // the silence allowed before the first byte; 0 for the usual one period
    QElapsedTimer m_total;
    QElapsedTimer m_sinceActivity;
    QElapsedTimer m_window;  // started with the answer's first byte; the low-speed check looks at one period at a time
    curl_off_t m_lastMoved = 0;
    curl_off_t m_windowStart = 0;
};

std::unique_ptr<curl_slist, HeaderListDeleter> headerList(const HttpRequest& request) {
    curl_slist* list = nullptr;
    for (const QByteArray& header : request.headers) {
        list = curl_slist_append(list, header.constData());
    }
    // A large body must not wait for a "100 Continue" that the server never sends.
    list = curl_slist_append(list, "Expect:");
    return std::unique_ptr<curl_slist, HeaderListDeleter>(list);
}

void configure(CURL* easy, const HttpRequest& request, const QByteArray& url, curl_slist* headers, Transfer* transfer) {
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");  // the server is addressed directly, never through a proxy
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendReceived);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &noteProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer->limit));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    if (request.url.startsWith(u"https://"_s)) {
        TlsVerification::configure(easy, request.peer);
    }
    if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    if (!request.body.isEmpty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
}

// Drives the transfer, checking for stop requests and for its pace between short waits.
CURLcode run(CURL* easy, const HttpRequest& request, Transfer* transfer, int timeoutMs) {
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    curl_multi_add_handle(multi.get(), easy);
    PaceWatch pace(timeoutMs, request.slowStart);
    int running = 1;
    while (running) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            break;
        }
        if (!running) {
            break;
        }
        checkStopRequests(multi.get(), easy);
        pace.check(multi.get(), easy, request, *transfer);
        curl_multi_poll(multi.get(), nullptr, 0, PollIntervalMs, nullptr);
    }
    CURLcode result = CURLE_OK;
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &pending)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
        }
    }
    curl_multi_remove_handle(multi.get(), easy);
    return result;
}

void throwUnlessComplete(CURL* easy, CURLcode result, const HttpRequest& request, const Transfer& transfer,
                         int timeoutMs) {
    if (transfer.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        throwTooLarge(request, transfer.limit);
    }
    if (transfer.outOfMemory) {
        throwOutOfMemory(request, transfer.received.size());
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        throwTimeout(easy, request, timeoutMs);
    }
    if (result != CURLE_OK) {
        throwTransportFailure(easy, result, request, transfer);
    }
}

}  // namespace

HttpResponse HttpClient::perform(const HttpRequest& request) {
    initialiseCurlOnce();
    throwIfStopRequested();
    ++g_requestCount;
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
    transfer.limit = answerLimit();
    configure(easy.get(), request, url, headers.get(), &transfer);

    const CURLcode result = run(easy.get(), request, &transfer, timeoutMs());
    throwUnlessComplete(easy.get(), result, request, transfer, timeoutMs());
    HttpResponse response;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(transfer.received);
    return response;
}

void HttpClient::setTimeoutMs(int milliseconds) {
    g_timeoutOverrideMs = milliseconds;
}

int HttpClient::timeoutMs() {
    const int overridden = g_timeoutOverrideMs;
    return overridden > 0 ? overridden : DefaultTimeoutMs;
}

void HttpClient::setAnswerLimit(qint64 bytes) {
    g_answerLimitOverride = bytes;
}

qint64 HttpClient::answerLimit() {
    const qint64 overridden = g_answerLimitOverride;
    return overridden > 0 ? overridden : DefaultAnswerLimit;
}

quint64 HttpClient::requestCount() {
    return g_requestCount;
}

qint64 HttpClient::lastRequestBodySize() {
    return g_lastBodySize;
}

void HttpClient::throwIfStopRequested() {
    if (platform::ThreadStop::requested()) {
        throw api::ApiError(cancelledMessage(), api::ApiError::Kind::Cancelled);
    }
    if (platform::ThreadStop::cancelRequested()) {
        throw api::ApiError(disconnectedMessage(), api::ApiError::Kind::Cancelled);
    }
}

QString HttpClient::cancelledMessage() {
    return u"Request cancelled: the client is shutting down"_s;
}

QString HttpClient::disconnectedMessage() {
    return u"Request cancelled: the connection is being closed"_s;
}

}  // namespace component

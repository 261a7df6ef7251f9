/*
 * Sets up a libcurl handle for a verified https exchange and turns a failed one into a message for
 * the user. configure must run before the transfer, because it sets the protocol, TLS version and
 * checks, and adds the user's CA file to the system's authorities. After a failure, isTlsFailure
 * sorts the result code, and failureMessage asks the same handle for its verification result, so
 * the handle must still hold the state of that transfer.
 */
#include "component/transport/TlsVerification.h"

#include "api/ApiError.h"
#include "platform/TrustedAuthorities.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// OpenSSL's verification results (X509_V_ERR_*) that libcurl reports; other TLS libraries report none.
constexpr long VerifiedOk = 0;
constexpr long NotYetKnown = 1;
constexpr long CertificateNotYetValid = 9;
constexpr long CertificateExpired = 10;
constexpr long HostNameMismatch = 62;
constexpr long IpAddressMismatch = 64;
constexpr long UntrustedIssuerResults[] = {2, 18, 19, 20, 21};

QString connectSecurelyPrefix(const QString& peer) {
    return u"Unable to connect securely to the server at %1: "_s.arg(peer);
}

// The system's authorities as libcurl would load them, so that the user's file adds to them instead of replacing.
QByteArray systemAuthorities(CURL* easy) {
#if LIBCURL_VERSION_NUM >= 0x075400
    const char* path = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &path) == CURLE_OK && path != nullptr) {
        QFile file(QString::fromLocal8Bit(path));
        if (file.open(QIODevice::ReadOnly)) {
            // The line break keeps the last certificate of this file apart from the first one
            // appended after it, should the file end without one.
            return file.readAll() + '\n';
        }
    }
#else
    Q_UNUSED(easy);
#endif
    return {};
}

void trustExtraAuthorities(CURL* easy, const QString& peer) {
    const QString extraFile = platform::TrustedAuthorities::extraFileOfThisThread();
    // Without an extra file the handle keeps libcurl's own default authorities.
    if (extraFile.isEmpty()) {
        return;
    }
    QString problem;
    const QByteArray extra = platform::TrustedAuthorities::readFile(extraFile, &problem);
    if (!problem.isEmpty()) {
        throw api::ApiError(connectSecurelyPrefix(peer) +
                                u"the CA file '%1' cannot be used (%2); nothing was sent."_s.arg(extraFile, problem),
                            api::ApiError::Kind::CannotConnect);
    }
    const QByteArray bundle = systemAuthorities(easy) + extra;
    // The bundle is a local that ends with this function, while the transfer runs later, so
    // libcurl has to take its own copy. The const_cast is there only because the blob's field is a
    // plain void pointer.
    curl_blob blob{const_cast<char*>(bundle.constData()), static_cast<size_t>(bundle.size()), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &blob);
}

bool isUntrustedIssuer(long result) {
    for (const long untrusted : UntrustedIssuerResults) {
        if (result == untrusted) {
            return true;
        }
    }
    return false;
}

// The verification result is asked first, as it is more exact than the transfer's code. Result 10
// gives "has expired" whatever the code is; result 0 with CURLE_SSL_CONNECT_ERROR matches no case
// and ends at the general handshake text.
QString reasonInWords(CURL* easy, CURLcode code) {
    long result = 0;
    curl_easy_getinfo(easy, CURLINFO_SSL_VERIFYRESULT, &result);
    if (result == CertificateExpired) {
        return u"its certificate has expired"_s;
    }
    if (result == CertificateNotYetValid) {
        return u"its certificate is not valid yet"_s;
    }
    if (isUntrustedIssuer(result)) {
        return u"its certificate was not issued by a trusted authority (the system's, or the CA file chosen in "
               "File > CA File)"_s;
    }
    // libcurl checks the name itself once the handshake (and so the chain) has verified, and then leaves the result
    // as it was before the check: OK, or its "not yet known".
    if (result == HostNameMismatch || result == IpAddressMismatch ||
        (code == CURLE_PEER_FAILED_VERIFICATION && (result == VerifiedOk || result == NotYetKnown))) {
        return u"its certificate is not made out for this address"_s;
    }
    if (code == CURLE_PEER_FAILED_VERIFICATION) {
        return u"its certificate did not verify"_s;
    }
    return u"the secure handshake failed"_s;
}

}  // namespace

void TlsVerification::configure(CURL* easy, const QString& peer) {
    // Once secure, always secure: no other protocol, no older TLS, no verification switched off.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https");
    // This sets the lowest version accepted; with no maximum given, later ones can still be
    // negotiated.
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl require that the certificate names the host being connected to;
    // VERIFYPEER alone checks only the chain.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    trustExtraAuthorities(easy, peer);
}

bool TlsVerification::isTlsFailure(CURLcode code) {
    switch (code) {
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return true;
        // Other failures, such as a refused connection or a timeout, are not counted here, even if
        // the time ran out during the handshake.
        default:
            return false;
    }
}

QString TlsVerification::failureMessage(CURL* easy, CURLcode code, const char* errorText, const QString& peer) {
    QString detail = QString::fromUtf8(errorText).trimmed();
    // The error text may be null or blank, and both end up empty here; libcurl's general text for
    // the code then takes its place.
    if (detail.isEmpty()) {
        detail = QString::fromUtf8(curl_easy_strerror(code));
    }
    return connectSecurelyPrefix(peer) + reasonInWords(easy, code) + u" ("_s + detail + u"). Nothing was sent to it."_s;
}

}  // namespace component

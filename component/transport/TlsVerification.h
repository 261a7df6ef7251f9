#pragma once

#include <QString>

#include <curl/curl.h>

namespace component {

// The rules of a secure (https://) exchange: TLS 1.2 or later, the server's certificate chain verified against the
// system's authorities plus the user's CA file (platform::TrustedAuthorities), the certificate made out for the
// address, and nothing but https. Verification is never switched off: a server that fails it gets no request, so
// neither the key nor anything else is sent to it.
class TlsVerification {
public:
    // Throws api::ApiError (CannotConnect), before any traffic, when the user's CA file cannot be read.
    static void configure(CURL* easy, const QString& peer);

    // The transfer failed in the handshake or its verification.
    static bool isTlsFailure(CURLcode code);
    // "Unable to connect securely ..." with the reason in the user's words, then libcurl's own.
    static QString failureMessage(CURL* easy, CURLcode code, const char* errorText, const QString& peer);
};

}  // namespace component

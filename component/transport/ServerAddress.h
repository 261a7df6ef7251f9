#pragma once

#include <QString>

namespace component {

// Where the API lives: the dotted IPv4 address of the server text (never a host name, so nothing is resolved),
// the port, and whether TLS is used (server text starting with "https://"). The text holds the address alone or
// after "http://" or "https://", with nothing else but a final slash.
class ServerAddress {
public:
    ServerAddress() = default;

    // Throws api::ApiError when the text is not such an address or the port is outside 1 to 65535.
    static ServerAddress fromText(const QString& serverText, qint32 port);

    bool isValid() const { return !m_host.isEmpty(); }
    const QString& host() const { return m_host; }
    // "127.0.0.1:8081", for messages.
    QString hostAndPort() const;
    // http(s)://HOST:PORT/api/v1/servers/localhost
    QString apiBaseUrl() const;

private:
    bool m_secure = false;
    QString m_host;
    int m_port = 0;
};

}  // namespace component

#include "component/transport/ServerAddress.h"

#include "api/ApiError.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The whole text: an optional http:// or https://, four dot-separated groups of digits, an optional final slash.
const QRegularExpression& serverTextPattern() {
    static const QRegularExpression pattern(
        u"^(?:(https?)://)?([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})/?$"_s,
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

QString normalisedAddress(const QRegularExpressionMatch& match) {
    QStringList groups;
    for (int i = 2; i <= 5; ++i) {
        const int value = match.captured(i).toInt();  // decimal, also with leading zeros
        if (value > 255) {
            return {};
        }
        groups << QString::number(value);
    }
    return groups.join(u'.');
}

}  // namespace

ServerAddress ServerAddress::fromText(const QString& serverText, qint32 port) {
    const QString text = serverText.trimmed();
    // Anything but the address and one of the two schemes is refused: a mistyped "https:/" taken as plain HTTP
    // would send the password in clear text.
    const QRegularExpressionMatch match = serverTextPattern().match(text);
    if (!match.hasMatch()) {
        throw api::ApiError(
            u"The server address \"%1\" is not an IPv4 address such as 127.0.0.1, alone or after exactly http:// "
            "or https://; nothing was sent. Host names, ports and other text are not taken."_s.arg(serverText));
    }
    ServerAddress address;
    address.m_secure = match.captured(1).compare(u"https"_s, Qt::CaseInsensitive) == 0;
    address.m_host = normalisedAddress(match);
    if (address.m_host.isEmpty()) {
        throw api::ApiError(
            u"The server address \"%1\" holds no IPv4 address such as 127.0.0.1 "
            "(each of its four numbers 0 to 255); host names are not looked up."_s.arg(serverText));
    }
    if (port < 1 || port > 65535) {
        throw api::ApiError(u"The port %1 is outside 1 to 65535."_s.arg(port));
    }
    address.m_port = port;
    return address;
}

QString ServerAddress::hostAndPort() const {
    return m_host + u':' + QString::number(m_port);
}

QString ServerAddress::apiBaseUrl() const {
    return (m_secure ? u"https://"_s : u"http://"_s) + hostAndPort() + u"/api/v1/servers/localhost"_s;
}

}  // namespace component

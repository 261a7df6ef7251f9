/*
 * Takes the first valid IPv4 address found anywhere in a text, checks the port given beside it and
 * builds the API's base URL from both. A port or path inside the text is ignored. Bad input
 * throws, so an address returned by the parser has both host and port.
 */
#include "ServerAddress.h"

#include "api/ApiError.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// Four dot-separated groups of digits that are not part of a longer run of digits.
const QRegularExpression& dottedAddressPattern() {
    static const QRegularExpression pattern(
        u"(?<![0-9])([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})(?![0-9])"_s);
    return pattern;
}

QString normalisedAddress(const QRegularExpressionMatch& match) {
    QStringList groups;
    for (int i = 1; i <= 4; ++i) {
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
    ServerAddress address;
    address.m_secure = text.startsWith(u"https://"_s, Qt::CaseInsensitive);

    auto matches = dottedAddressPattern().globalMatch(text);
    while (matches.hasNext() && address.m_host.isEmpty()) {
        address.m_host = normalisedAddress(matches.next());
    }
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

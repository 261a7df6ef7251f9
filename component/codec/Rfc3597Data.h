#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace component {

// RFC 3597 generic record data, "\# <length> <hex>": the form in which PowerDNS 4.7 stores types it cannot parse
// by name. The hex is written as one lowercase block, because PowerDNS refuses it split into several words.
class Rfc3597Data {
public:
    static QString format(const QByteArray& data);
    // The data bytes, or nothing when the text is not generic data or its length does not match the hex.
    static std::optional<QByteArray> parse(const QString& text);
    static bool looksGeneric(const QString& text);
};

}  // namespace component

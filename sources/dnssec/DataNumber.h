#pragma once

#include <QStringView>

#include <optional>

namespace dnssec {

// A field of DNSKEY or DS data that holds a whole number no larger than highest, written in decimal digits only.
inline std::optional<uint> dataNumberUpTo(QStringView text, uint highest) {
    bool ok = false;
    const uint number = text.toUInt(&ok);
    if (!ok || number > highest || !text.front().isDigit()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace dnssec

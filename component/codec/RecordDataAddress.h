#pragma once

#include <QString>

#include <array>
#include <optional>

namespace component {

// IP addresses in record data. PowerDNS refuses an IPv4 address with leading zeros, and A6 data carries the
// address in binary, so both directions are ours.
class RecordDataAddress {
public:
    using Ipv6 = std::array<quint8, 16>;

    // Dotted quad without leading zeros; throws RecordDataProblem.
    static QString ipv4FromField(const QString& field);
    static std::optional<Ipv6> parseIpv6(const QString& text);
    // RFC 5952: lowercase, the first longest run of two or more zero groups as "::".
    static QString formatIpv6(const Ipv6& address);

private:
    static std::optional<std::array<quint8, 4>> parseIpv4(const QString& text);
    static bool appendGroups(const QString& part, bool mayEndInIpv4, std::array<quint16, 8>& groups, int& count);
};

}  // namespace component

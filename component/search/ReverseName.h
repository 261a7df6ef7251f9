#pragma once

#include <QHostAddress>
#include <QString>

namespace component {

// The name under which the reverse tree holds an address: 4.3.2.1.in-addr.arpa for 1.2.3.4, the 32 nibbles of an
// IPv6 address in reverse under ip6.arpa. Without the final dot.
class ReverseName {
public:
    static QString of(const QHostAddress& address);
};

}  // namespace component

#pragma once

#include "dnsquery/DnsAnswer.h"

#include <QCoreApplication>
#include <QString>
#include <QStringView>

#include <chrono>

namespace dnsquery {

// One blocking DNS query, class IN, to an IPv4 or IPv6 address and port taken as given: the server's address is
// never looked up by name, and anything that is not an address is refused. Over UDP with the DO bit (so that
// signatures come along), again over TCP when the answer is truncated; each try waits its share of the timeout.
// Recursion is not asked for unless set (a query to a resolver asks for it). Each call uses sockets of its own, so
// any thread may call, several at once.
class DnsQuery {
    Q_DECLARE_TR_FUNCTIONS(DnsQuery)

public:
    DnsQuery(const QString& address, quint16 port);

    void setRecursionDesired(bool desired) { m_recursionDesired = desired; }
    // How long the query waits in all (2 s by default), spread over the tries (2 by default).
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void setTries(int tries) { m_tries = tries < 1 ? 1 : tries; }

    // name: absolute, with or without its final dot; type: a mnemonic ("DNSKEY") or "TYPEnnn".
    DnsAnswer ask(const QString& name, const QString& type) const;

    // Whether the text is an IPv4 address in dotted decimal or an IPv6 address, and nothing else.
    static bool isAddress(QStringView text);

private:
    QString where() const;

    QString m_address;
    quint16 m_port;
    bool m_recursionDesired = false;
    std::chrono::milliseconds m_timeout{2000};
    int m_tries = 2;
};

}  // namespace dnsquery

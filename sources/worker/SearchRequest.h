#pragma once

#include <QString>

#include <optional>

// A search over the server's zones that the window asks for, served by the worker (TDnsThread::QueueSearch): a
// query with the wildcards * and ?, or an address whose A, AAAA and PTR records are looked for.
struct SearchRequest {
    QString text;
    bool address = false;  // text is an IPv4 or IPv6 address: find its records and the missing halves of pairs
    qint32 maxResults = 100;
    std::optional<qint32> groupId;  // the zones of this group only; none for every zone
    quint64 serial = 0;             // given by QueueSearch: tells the replies apart
};

#pragma once

#include "worker/DnssecReply.h"
#include "worker/DnssecRequest.h"
#include "worker/IMainView.h"
#include "worker/WorkerCalls.h"

#include <QString>

class TDnsObj;

namespace api {
class _ZoneDnssec;
}

// The DNSSEC of a zone, as the window asks for it: its keys, signing and unsigning, NSEC or NSEC3, rectify. Each
// request is logged like the other operations and ends in one reply to the window that carries the zone's signing as
// the server holds it afterwards; a rollover's queries end in one reply that carries what was served. Runs on the
// worker. A private key is never logged.
class DnssecRequests {
public:
    DnssecRequests(TDnsObj& dns, IMainView& view, WorkerCalls& calls) : m_dns(dns), m_view(view), m_calls(calls) {}

    // What the request does, in the words of the log's "Error ..." and "Try ..." lines: "sign zone", "remove key".
    static QString wordsOf(const DnssecRequest& request);
    // Whether the request asks what is served (a DNS query, the records' TTLs) rather than the zone's signing.
    static bool isQuery(const DnssecRequest& request);

    void serve(const DnssecRequest& request);
    // The request could not be served (the worker is disconnected, which is logged already): the window is told.
    void replyNotServed(const DnssecRequest& request, const QString& why);

private:
    // A query's reply: what the name server or resolver answered, or the largest TTL; the signing is not read.
    void answerQuery(const DnssecRequest& request);
    qint32 largestTtl(const QString& zoneName) const;
    // Carries the action out; the log line of its success, empty for a read.
    QString act(api::_ZoneDnssec& zone, const DnssecRequest& request) const;
    QString keyChanged(const DnssecRequest& request) const;
    static QString signedWith(const api::SigningPlan& plan);
    // The zone's signing as the server holds it now, into the reply; the zone list's mark follows it.
    void readAfter(DnssecReply& reply);
    void followZone(const api::ZoneDnssec& state);
    void reply(DnssecReply& reply);

    TDnsObj& m_dns;
    IMainView& m_view;
    WorkerCalls& m_calls;
};

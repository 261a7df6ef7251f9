/*
 * Carries out what the window asks of a zone's DNSSEC and sends back a reply. Queries go to
 * answerQuery, which fills in only the served answer or the largest TTL. For the rest, act calls
 * the API and returns the log text of what was done; serve journals and logs it, readAfter reads
 * the zone's signing again, and reply hands the result to the main thread. readAfter has to come
 * after the action, whether that succeeded or not, so that the window shows the state the action
 * left behind. API errors are caught along the way and end up in the reply's message.
 */
#include "worker/DnssecRequests.h"

#include "api/ApiError.h"
#include "dnsquery/DnsQuery.h"
#include "dnssec/DnssecAlgorithm.h"
#include "dnssec/KeyLabel.h"
#include "model/TDnsObj.h"
#include "model/TDnsZone.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("DnssecRequests", text);
}

// "key 3 (KSK, ECDSAP256SHA256)"
QString keyInLog(const api::CryptoKey& key) {
    // Names a key by its number, role and algorithm only, so no key material gets into the log or
    // the journal.
    return tr("key %1 (%2, %3)")
        .arg(QString::number(key.id), dnssec::KeyLabel::roleName(key.role),
             dnssec::DnssecAlgorithm::mnemonic(key.algorithm));
}

}  // namespace

QString DnssecRequests::wordsOf(const DnssecRequest& request) {
    using Action = DnssecRequest::Action;
    switch (request.action) {
        case Action::Read:
            return tr("get DNSSEC");
        case Action::AddKey:
            // A private key sent along means that an existing key is imported; without one the key
            // is new.
            return request.newKey.privateKey.isEmpty() ? tr("add key") : tr("import key");
        case Action::SetKeyFlags:
            // The wanted flags are compared with the key as the user saw it. Going from inactive
            // to active with published unchanged gives "activate key"; if both flags differ, or
            // neither does, the words are "change key".
            if (request.active != request.key.active && request.published == request.key.published) {
                return request.active ? tr("activate key") : tr("deactivate key");
            }
            if (request.active == request.key.active && request.published != request.key.published) {
                return request.published ? tr("publish key") : tr("unpublish key");
            }
            return tr("change key");
        case Action::RemoveKey:
            return tr("remove key");
        case Action::Sign:
            return tr("sign zone");
        case Action::Unsign:
            return tr("unsign zone");
        case Action::SetNsec:
            return tr("set NSEC");
        case Action::Rectify:
            return tr("rectify zone");
        case Action::QueryDnskey:
            return tr("query DNSKEY");
        case Action::QueryParentDs:
            return tr("query DS");
        case Action::ReadLargestTtl:
            return tr("get TTLs");
    }
    return {};
}

bool DnssecRequests::isQuery(const DnssecRequest& request) {
    using Action = DnssecRequest::Action;
    return request.action == Action::QueryDnskey || request.action == Action::QueryParentDs ||
           request.action == Action::ReadLargestTtl;
}

void DnssecRequests::serve(const DnssecRequest& request) {
    if (isQuery(request)) {
        answerQuery(request);
        return;
    }
    DnssecReply answer;
    answer.request = request;
    // Only the reply's copy is cleared: act still needs the private key in request, and wordsOf
    // tells an import by it.
    answer.request.newKey.privateKey.clear();  // the window has no use for it once sent
    try {
        const std::shared_ptr<api::_ZoneDnssec> zone = m_dns.Connection.GetZoneDnssec(request.zone);
        const QString done = act(*zone, request);
        answer.ok = true;
        // act returns an empty text for Read, so a mere read is neither journaled nor logged.
        if (!done.isEmpty()) {
            m_calls.journalDnssec(request.zone, done);
            m_calls.logText(done);
        }
    } catch (const api::ApiError& error) {
        // Comes before readAfter, which goes by m_dns.Connected to decide whether the server can
        // still be asked.
        m_dns.CheckConnectionLost(error.kind());
        answer.message = error.message();
        m_calls.logText(tr("Error %1: %2. %3").arg(wordsOf(request), request.zone, error.message()));
    }
    readAfter(answer);
    reply(answer);
}

// Answers a request that was not carried out: ok and stateRead stay false and why is the message,
// so the window is not left waiting for this serial.
void DnssecRequests::replyNotServed(const DnssecRequest& request, const QString& why) {
    DnssecReply answer;
    answer.request = request;
    answer.request.newKey.privateKey.clear();
    answer.message = why;
    reply(answer);
}

// Like a read, a query is no operation of its own: nothing is logged but a failure of the API.
void DnssecRequests::answerQuery(const DnssecRequest& request) {
    DnssecReply answer;
    answer.request = request;
    if (request.action == DnssecRequest::Action::ReadLargestTtl) {
        try {
            answer.largestTtl = largestTtl(request.zone);
            answer.ok = true;
        } catch (const api::ApiError& error) {
            m_dns.CheckConnectionLost(error.kind());
            answer.message = error.message();
            m_calls.logText(tr("Error %1: %2. %3").arg(wordsOf(request), request.zone, error.message()));
        }
    } else {
        // This goes over DNS to the address in the request and does not use the API connection, so
        // a failure is told in the reply alone and CheckConnectionLost has no part in it.
        dnsquery::DnsQuery query(request.dnsAddress, request.dnsPort);
        // A resolver finds the parent's DS; the zone's own name server answers for the DNSKEY set by itself.
        query.setRecursionDesired(request.action == DnssecRequest::Action::QueryParentDs);
        answer.served =
            query.ask(request.zone, request.action == DnssecRequest::Action::QueryDnskey ? u"DNSKEY"_s : u"DS"_s);
        answer.ok = answer.served.ok();
        answer.message = answer.served.error;
    }
    reply(answer);
}

qint32 DnssecRequests::largestTtl(const QString& zoneName) const {
    const std::shared_ptr<api::_Zone> zone = m_dns.Connection.GetZone(zoneName);
    const std::shared_ptr<api::_RecordList> records = zone->get_Records();
    // A zone without records gives 0, which differs from the reply's default of -1 for a TTL that
    // was not read. TTLs of 300, 3600 and 60 give 3600.
    qint32 largest = 0;
    for (qint32 index = 0; index < records->get_Count(); ++index) {
        largest = std::max(largest, records->get_Item(index)->get_Ttl());
    }
    return largest;
}

// The text is built only after the API call has returned. An ApiError leaves this method before
// that and is caught in serve, so no change is journaled as done when its call failed.
QString DnssecRequests::act(api::_ZoneDnssec& zone, const DnssecRequest& request) const {
    using Action = DnssecRequest::Action;
    const QString name = request.zone;
    switch (request.action) {
        case Action::Read:
            return {};
        case Action::AddKey: {
            // The log text is made from the key returned, because the request's newKey is not yet
            // a key with a number.
            const api::CryptoKey made = zone.AddKey(request.newKey);
            return request.newKey.privateKey.isEmpty()
                       ? tr("Zone [%1]: %2 has been added").arg(name, keyInLog(made))
                       : tr("Zone [%1]: %2 has been imported").arg(name, keyInLog(made));
        }
        case Action::SetKeyFlags:
            zone.SetKeyFlags(request.key, request.active ? 1 : 0, request.published ? 1 : 0);
            return keyChanged(request);
        case Action::RemoveKey:
            zone.RemoveKey(request.key);
            return tr("Zone [%1]: %2 has been removed").arg(name, keyInLog(request.key));
        case Action::Sign:
            zone.Sign(request.plan);
            return tr("Zone [%1] has been signed (%2)").arg(name, signedWith(request.plan));
        case Action::Unsign:
            zone.Unsign(request.asSeen);
            return tr("Zone [%1] has been unsigned").arg(name);
        case Action::SetNsec:
            zone.SetNsec(request.asSeen, request.nsec3param, request.nsec3narrow ? 1 : 0);
            return request.nsec3param.isEmpty() ? tr("Zone [%1] now uses NSEC").arg(name)
                                                : tr("Zone [%1] now uses NSEC3 (%2)").arg(name, request.nsec3param);
        case Action::Rectify:
            zone.Rectify();
            return tr("Zone [%1] has been rectified").arg(name);
        case Action::QueryDnskey:
        case Action::QueryParentDs:
        case Action::ReadLargestTtl:
            break;  // answered by answerQuery
    }
    return {};
}

QString DnssecRequests::keyChanged(const DnssecRequest& request) const {
    QStringList changes;
    // Both flags can change at once: a key made active and no longer published reads "activated
    // and unpublished". Unlike wordsOf, this names each change.
    if (request.active != request.key.active) {
        changes << (request.active ? tr("activated") : tr("deactivated"));
    }
    if (request.published != request.key.published) {
        changes << (request.published ? tr("published") : tr("unpublished"));
    }
    if (changes.isEmpty()) {
        changes << tr("left as it was");
    }
    return tr("Zone [%1]: %2 has been %3").arg(request.zone, keyInLog(request.key), changes.join(tr(" and ")));
}

// "CSK, ECDSAP256SHA256, NSEC3" or "KSK and ZSK, RSASHA256 2048 bits, NSEC"
QString DnssecRequests::signedWith(const api::SigningPlan& plan) {
    const QString keys = plan.splitKeys ? tr("KSK and ZSK") : tr("CSK");
    // The size is named only when the plan gives one: 2048 reads "RSASHA256 2048 bits", while 0
    // leaves the algorithm alone.
    const QString algorithm =
        plan.bits > 0 ? tr("%1 %2 bits").arg(plan.algorithm, QString::number(plan.bits)) : plan.algorithm;
    const QString denial = plan.nsec3param.isEmpty() ? u"NSEC"_s : u"NSEC3"_s;
    return keys + u", "_s + algorithm + u", "_s + denial;
}

void DnssecRequests::readAfter(DnssecReply& reply) {
    if (!m_dns.Connected) {
        return;  // the action found the server gone: nothing more is asked of it
    }
    try {
        const std::shared_ptr<api::_ZoneDnssec> zone = m_dns.Connection.GetZoneDnssec(reply.request.zone);
        reply.state = zone->get_State();
        reply.parentDs = zone->get_ParentDs();
        // Set only after both reads. If the second one throws, state may already be filled, but
        // the window is not told to rely on it.
        reply.stateRead = true;
        followZone(reply.state);
    } catch (const api::ApiError& error) {
        m_dns.CheckConnectionLost(error.kind());
        const bool isRead = reply.request.action == DnssecRequest::Action::Read;
        // A Read that failed in serve has ok false and its error logged there. One that got
        // through serve and fails here has not been logged yet.
        if (!isRead || reply.ok) {  // a read that failed is logged once
            m_calls.logText(tr("Error %1: %2. %3").arg(tr("get DNSSEC"), reply.request.zone, error.message()));
        }
        // A failure that serve has already put in message is kept, since it tells why the action
        // itself failed.
        if (reply.ok) {
            reply.message = error.message();
        }
        // Has to stay last, as the tests above need the old value. After a Sign that worked, a
        // failed read leaves ok true with the read's error as message and stateRead false; for a
        // Read, ok becomes false.
        reply.ok = reply.ok && !isRead;  // a read is done only once the state is read
    }
}

void DnssecRequests::followZone(const api::ZoneDnssec& state) {
    // Keeps the worker's own list of zones in step with the signing just read. A zone not in that
    // list is passed over.
    const int position = m_dns.Zones.indexOfName(state.zone);
    if (position < 0) {
        return;
    }
    TDnsZone* zone = m_dns.Zones.at(position);
    zone->Dnssec = state.isSigned;
    zone->Nsec3Param = state.nsec3param;
}

void DnssecRequests::reply(DnssecReply& reply) {
    // The reply is passed by reference to an object on the caller's stack, so onMainThread must
    // not return before the window has taken it.
    m_calls.onMainThread([this, &reply] { m_view.dnssecReplied(reply); });
}

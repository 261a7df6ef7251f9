/*
 * Sends one DNS question to a numeric address and turns the reply into a DnsAnswer, blocking the
 * caller until it is done. ask() refuses a bad address, type or name before it opens a socket,
 * builds the message with ldns and hands it to overUdp(); a truncated reply is dropped and the
 * same octets go out again through overTcp(). Both return an Exchange, so ask() words the failures
 * in one place. Only a reply that passed isReplyTo() reaches the ldns parser and readRecords().
 */
#include "dnsquery/DnsQuery.h"

#include "dnsname/DnsName.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpSocket>
#include <QUdpSocket>

#include <ldns/ldns.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace dnsquery {

namespace {

constexpr quint16 EdnsPayloadSize = 1232;  // fits any path without fragments (DNS flag day 2020)
// The fixed DNS header; a message this long has the id and flag octets that isReplyTo() and ask()
// read by index.
constexpr int HeaderSize = 12;
constexpr int LengthPrefixSize = 2;

// Frees the packet with the records it owns, the question's name included, so a Packet needs no
// other cleanup on early returns.
struct PacketFree {
    void operator()(ldns_pkt* packet) const { ldns_pkt_free(packet); }
};
using Packet = std::unique_ptr<ldns_pkt, PacketFree>;

// ldns hands out texts in malloc'ed buffers.
QString takeText(char* text) {
    // Takes over the buffer: it is copied and then freed, so the caller must not use it again.
    // Null gives an empty text, and free() accepts null.
    const QString taken = text != nullptr ? QString::fromUtf8(text) : QString();
    std::free(text);
    return taken;
}

// Joins the fields with single blanks, the separator that the parsers of DNSKEY and DS data split
// at.
QString rdataText(const ldns_rr* rr) {
    QStringList fields;
    for (size_t i = 0; i < ldns_rr_rd_count(rr); ++i) {
        fields << takeText(ldns_rdf2str(ldns_rr_rdf(rr, i)));
    }
    return fields.join(u' ');
}

// Three significant digits without trailing zeros: 2000 ms gives "2", 1500 ms gives "1.5".
QString seconds(std::chrono::milliseconds duration) {
    return QString::number(static_cast<double>(duration.count()) / 1000.0, 'g', 3);
}

// Reads two octets in network order: 0x12 0x34 gives 0x1234. The casts keep an octet above 0x7F
// from turning negative where char is signed. The caller makes sure that there are two octets;
// overTcp() also reads the length prefix with it.
quint16 idOf(const QByteArray& message) {
    return static_cast<quint16>((static_cast<unsigned char>(message[0]) << 8) | static_cast<unsigned char>(message[1]));
}

// The size is tested first, as the other tests index into the message. The reply bit (QR) tells an
// answer from a query that carries the same id.
bool isReplyTo(const QByteArray& message, quint16 id) {
    constexpr unsigned char ReplyBit = 0x80;
    return message.size() >= HeaderSize && idOf(message) == id && (static_cast<unsigned char>(message[2]) & ReplyBit);
}

// Where the query goes, and how long each try waits.
struct Target {
    QHostAddress address;
    quint16 port = 0;
    // The wait for one try, not for all: 2000 ms over 2 tries gives 1000 ms here.
    std::chrono::milliseconds perTry{};
    int tries = 1;
};

// What one exchange of messages gave: the reply, or the reason there is none.
struct Exchange {
    // reply is filled only with None. NoAnswer and Refused get their own wording in ask(), while
    // Other is reported with detail.
    enum class Failure { None, NoAnswer, Refused, Other };
    QByteArray reply;
    Failure failure = Failure::None;
    QString detail;
};

// Sends the same message once per try until a matching reply comes. As the id stays the same, a
// late reply to the first try still counts during the second.
Exchange overUdp(const Target& target, const QByteArray& query, quint16 id) {
    QUdpSocket socket;
    // Connecting a UDP socket sends nothing, but it limits the socket to datagrams from this
    // address and port and lets a "port unreachable" come back as ConnectionRefusedError.
    socket.connectToHost(target.address, target.port);
    if (!socket.waitForConnected(static_cast<int>(target.perTry.count()))) {
        return {{}, Exchange::Failure::Other, socket.errorString()};
    }
    for (int attempt = 0; attempt < target.tries; ++attempt) {
        if (socket.write(query) != query.size()) {
            return {{}, Exchange::Failure::Other, socket.errorString()};
        }
        // One deadline spans the whole try, so datagrams that do not match cannot prolong it.
        const QDeadlineTimer deadline(target.perTry);
        while (!deadline.hasExpired()) {
            const bool readable = socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
            // Tested before readable, since a refusal also makes the wait fail; otherwise it would
            // pass for silence and end as NoAnswer.
            if (socket.error() == QAbstractSocket::ConnectionRefusedError) {
                return {{}, Exchange::Failure::Refused, socket.errorString()};
            }
            if (!readable) {
                break;
            }
            while (socket.hasPendingDatagrams()) {
                QByteArray datagram(socket.pendingDatagramSize(), Qt::Uninitialized);
                datagram.resize(socket.readDatagram(datagram.data(), datagram.size()));
                // Anything else that arrives is dropped and the wait goes on for what is left of
                // the try.
                if (isReplyTo(datagram, id)) {
                    return {datagram, Exchange::Failure::None, {}};
                }
            }
        }
    }
    return {{}, Exchange::Failure::NoAnswer, {}};
}

// Collects size octets, however TCP splits them, and leaves later ones in the socket for the next
// call. It returns fewer when the deadline passes or the connection ends, so callers must compare
// the size.
QByteArray readExactly(QTcpSocket& socket, qint64 size, const QDeadlineTimer& deadline) {
    QByteArray data;
    while (data.size() < size && !deadline.hasExpired()) {
        // Octets already buffered are taken without waiting, because waitForReadyRead() waits for
        // new ones to arrive.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        data += socket.read(size - data.size());
    }
    return data;
}

// Makes a new connection for each try, with one deadline for connecting and both reads. A refusal
// ends it at once; other failures lead to the next try, and last keeps the reason to report if
// none succeeds.
Exchange overTcp(const Target& target, const QByteArray& query, quint16 id) {
    Exchange last{{}, Exchange::Failure::NoAnswer, {}};
    for (int attempt = 0; attempt < target.tries; ++attempt) {
        QTcpSocket socket;
        const QDeadlineTimer deadline(target.perTry);
        socket.connectToHost(target.address, target.port);
        if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            if (socket.error() == QAbstractSocket::ConnectionRefusedError) {
                return {{}, Exchange::Failure::Refused, socket.errorString()};
            }
            continue;
        }
        QByteArray framed;
        // Over TCP a message follows its length in two octets, high one first: 300 octets are
        // announced as 0x01 0x2C.
        framed.append(static_cast<char>(query.size() >> 8)).append(static_cast<char>(query.size() & 0xFF));
        socket.write(framed + query);
        const QByteArray length = readExactly(socket, LengthPrefixSize, deadline);
        if (length.size() < LengthPrefixSize) {
            continue;
        }
        const QByteArray reply = readExactly(socket, idOf(length), deadline);
        // A reply shorter than announced and one that does not belong to the query are treated
        // alike: the try failed.
        if (reply.size() == idOf(length) && isReplyTo(reply, id)) {
            return {reply, Exchange::Failure::None, {}};
        }
        last = {{}, Exchange::Failure::Other, DnsQuery::tr("the answer over TCP was cut short")};
    }
    return last;
}

// Sorts the answer section into records and the signatures over them; other types, such as a CNAME
// on the way, are left out. When RRSIG itself is asked for, the first branch takes them all and
// signatures stays empty.
void readRecords(const ldns_pkt* packet, ldns_rr_type type, DnsAnswer& answer) {
    const ldns_rr_list* records = ldns_pkt_answer(packet);
    for (size_t i = 0; records != nullptr && i < ldns_rr_list_rr_count(records); ++i) {
        const ldns_rr* rr = ldns_rr_list_rr(records, i);
        const DnsAnswer::Record record{rdataText(rr), ldns_rr_ttl(rr)};
        if (ldns_rr_get_type(rr) == type) {
            answer.records << record;
        } else if (ldns_rr_get_type(rr) == LDNS_RR_TYPE_RRSIG && ldns_rr_rrsig_typecovered(rr) != nullptr &&
                   ldns_rdf2rr_type(ldns_rr_rrsig_typecovered(rr)) == type) {
            answer.signatures << record;
        }
    }
}

}  // namespace

DnsQuery::DnsQuery(const QString& address, quint16 port) : m_address(address), m_port(port) {}

// A colon decides for IPv6, which QHostAddress parses. IPv4 is checked by hand and needs exactly
// four groups, so "10.1.2" is refused.
bool DnsQuery::isAddress(QStringView text) {
    if (text.contains(u':')) {
        QHostAddress address;
        return address.setAddress(text.toString()) && address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    const QList<QStringView> groups = text.split(u'.');
    if (groups.size() != 4) {
        return false;
    }
    for (const QStringView group : groups) {
        bool ok = false;
        const uint value = group.toUInt(&ok);
        // The digit test refuses a sign that toUInt() would accept, as in "+1"; the range test
        // refuses "256".
        if (!ok || group.isEmpty() || group.size() > 3 || value > 255 || !group.front().isDigit()) {
            return false;
        }
    }
    return true;
}

QString DnsQuery::where() const {
    return tr("%1 port %2").arg(m_address).arg(m_port);
}

// Every failure returns early with error set. An answer with an rcode such as NXDOMAIN is no
// failure here: error stays empty, and the caller has to look at rcode.
DnsAnswer DnsQuery::ask(const QString& name, const QString& type) const {
    DnsAnswer answer;
    if (!isAddress(m_address)) {
        answer.error = tr("“%1” is not an IPv4 or IPv6 address; a DNS query is sent only to an address as such, never "
                          "to a name that would have to be looked up.")
                           .arg(m_address);
        return answer;
    }
    const ldns_rr_type rrType = ldns_get_rr_type_by_name(type.toUtf8().constData());
    if (rrType == 0) {
        answer.error = tr("“%1” is no record type.").arg(type);
        return answer;
    }
    // A name ending in an escaped dot still gets the final one. The empty name is caught on the
    // next line, as with the dot added it would ask for the root.
    const QString absolute = DnsName::endsWithUnescapedDot(name) ? name : name + u'.';
    ldns_rdf* owner = name.isEmpty() ? nullptr : ldns_dname_new_frm_str(absolute.toUtf8().constData());
    if (owner == nullptr) {
        answer.error = tr("“%1” is no domain name.").arg(name);
        return answer;
    }
    // The packet takes over owner, which is why it is not freed here.
    const Packet query(ldns_pkt_query_new(owner, rrType, LDNS_RR_CLASS_IN, m_recursionDesired ? LDNS_RD : 0));
    // The bound is exclusive, so the id covers all of 0 to 65535.
    const auto id = static_cast<quint16>(QRandomGenerator::system()->bounded(0x10000));
    ldns_pkt_set_id(query.get(), id);
    ldns_pkt_set_edns_udp_size(query.get(), EdnsPayloadSize);
    ldns_pkt_set_edns_do(query.get(), true);
    uint8_t* wire = nullptr;
    size_t wireSize = 0;
    if (ldns_pkt2wire(&wire, query.get(), &wireSize) != LDNS_STATUS_OK) {
        std::free(wire);
        answer.error = tr("the query for %1 %2 could not be made").arg(name, type);
        return answer;
    }
    const QByteArray message(reinterpret_cast<const char*>(wire), static_cast<qsizetype>(wireSize));
    std::free(wire);

    // setTries() keeps m_tries at 1 or more, so the division cannot be by zero.
    const Target target{QHostAddress(m_address), m_port, m_timeout / m_tries, m_tries};
    Exchange exchange = overUdp(target, message, id);
    // The failure is tested first, because without a reply there is no third octet to read. The
    // TCP result replaces the truncated one even when TCP fails.
    if (exchange.failure == Exchange::Failure::None && (static_cast<unsigned char>(exchange.reply[2]) & 0x02) != 0) {
        exchange = overTcp(target, message, id);  // truncated (TC)
        answer.overTcp = true;
    }
    switch (exchange.failure) {
        case Exchange::Failure::None:
            break;
        case Exchange::Failure::NoAnswer:
            answer.error = tr("no answer from %1 within %2 s").arg(where(), seconds(m_timeout));
            return answer;
        case Exchange::Failure::Refused:
            answer.error = tr("%1 refused the query: nothing answers DNS there").arg(where());
            return answer;
        case Exchange::Failure::Other:
            answer.error = tr("the query to %1 failed: %2").arg(where(), exchange.detail);
            return answer;
    }

    ldns_pkt* parsed = nullptr;
    const ldns_status status = ldns_wire2pkt(&parsed, reinterpret_cast<const uint8_t*>(exchange.reply.constData()),
                                             static_cast<size_t>(exchange.reply.size()));
    // Owns the packet before the status is looked at, so both paths free it.
    const Packet reply(parsed);
    if (status != LDNS_STATUS_OK || !reply) {
        answer.error = tr("the answer from %1 could not be read: %2")
                           .arg(where(), QString::fromUtf8(ldns_get_errorstr_by_id(status)));
        return answer;
    }
    answer.rcode = ldns_pkt_get_rcode(reply.get());
    answer.rcodeName = takeText(ldns_pkt_rcode2str(ldns_pkt_get_rcode(reply.get())));
    answer.authoritative = ldns_pkt_aa(reply.get());
    answer.authenticData = ldns_pkt_ad(reply.get());
    readRecords(reply.get(), rrType, answer);
    return answer;
}

}  // namespace dnsquery

#pragma once

#include "ComponentTestSupport.h"

#include <QString>

// A zone of every awkward case for master files, for the zone-file tests against a real server.
namespace componenttest {

using namespace Qt::StringLiterals;

inline const QString AwkwardZone = u"export.test"_s;

// What a careless writer or reader of master files would spoil: several strings with quotes, backslashes, an escaped
// ";" and UTF-8 in TXT, a NAPTR with a backslash in its regular expression, the root as target, a wildcard, generic
// data, and a record of every type of the catalogue.
inline QString awkwardZoneText() {
    return uR"($ORIGIN export.test.
$TTL 3600
@         IN SOA ns1.export.test. host\.master.export.test. 2024010101 7200 900 1209600 300
@         IN NS  ns1.export.test.
@         IN MX  0 .
ns1       IN A   192.0.2.53
multi     IN TXT "first string" "second string" "third"
quotes    IN TXT "say \"hi\"" "back\\slash" "semi\;colon" "semi;plain"
utf8      IN TXT "café ✓" "caf\195\169"
long      IN TXT "LONG"
straddle  IN TXT "STRADDLE"
empty     IN TXT ""
naptr     IN NAPTR 100 10 "u" "E2U+sip" "!^\\+1(.*)$!sip:\\1@export.test!" .
naptr2    IN NAPTR 102 10 "S" "SIP+D2T" "" _sip._tcp.export.test.
_sip._tcp IN SRV 0 0 5060 .
srv       IN SRV 10 60 5060 sip.export.test.
root      IN CNAME .
*.wild    IN A   192.0.2.80
*         IN TXT "wildcard at the apex"
generic   IN TYPE65226 \# 3 abcdef
a         IN A   192.0.2.10
aaaa      IN AAAA 2001:db8::1
afsdb     IN AFSDB 1 afs.export.test.
atma      IN TYPE34 \# 21 0047000580ffff0000003210999911112222333344
caa       IN CAA 0 issue "ca.example.net"
caa2      IN CAA 0 tbs "a \"q\" b\\c \195\169"
cname     IN CNAME www.export.test.
dname     IN DNAME other.test.
ds        IN DS  60485 5 1 2BB183AF5F22588179A53B0A98631FAD1A292118
hinfo     IN HINFO "Intel x86" "Linux 6"
https     IN HTTPS 1 . alpn=h2 ipv6hint=2001:db8::1
loc       IN LOC 52 22 23.000 N 4 53 32.000 E -2.00m 1.00m 10000.00m 10.00m
mb        IN MB  mail.export.test.
mg        IN MG  member.export.test.
minfo     IN MINFO john\.doe.export.test. errors.export.test.
mr        IN MR  renamed.export.test.
mx        IN MX  10 MX.Export.Test.
ns        IN NS  ns.elsewhere.test.
ptr       IN PTR host.export.test.
rp        IN RP  john\.doe.export.test. txt.export.test.
spf       IN SPF "v=spf1 ip4:192.0.2.0/24 -all"
sshfp     IN SSHFP 4 2 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
svcb      IN SVCB 1 svc.export.test. port=8443 alpn=h2,h3 ipv4hint=192.0.2.1 key65333="a b"
tlsa      IN TLSA 3 1 1 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef
uri       IN URI 10 1 "https://www.export.test/path?q=\"x\""
x25       IN TYPE19 \# 13 0c333131303631373030393536
two       IN A   192.0.2.1
two       IN A   192.0.2.2
two  7200 IN AAAA 2001:db8::2
)"_s.replace(u"LONG"_s, QString(300, u'b'))
        .replace(u"STRADDLE"_s, QString(254, u'b') + u"é and more"_s);
}

// Loads the awkward zone into the server, with the types its zone loader does not read by name added as the client
// adds them.
inline bool loadAwkwardZone(PdnsServer& server, component::PowerDnsConnection& connection, QString* error) {
    if (!server.loadZone(AwkwardZone, awkwardZoneText(), u"0"_s, error)) {
        return false;
    }
    const auto zone = connection.GetZone(AwkwardZone);
    const auto add = [&zone](const QString& label, const QString& type, const QStringList& fields) {
        zone->get_Records()->Add(label + u'.' + AwkwardZone, type, sixFrom(fields));
    };
    add(u"a6"_s, u"A6"_s, {u"64"_s, u"::1:2:3:4"_s, u"prefix.export.test"_s});
    add(u"isdn"_s, u"ISDN"_s, {u"150862028003217"_s, u"004"_s});
    add(u"nsap"_s, u"NSAP"_s, {u"0x47.0005.80.005a00.0000.0001.e133.ffffff000161.00"_s});
    add(u"rt"_s, u"RT"_s, {u"10"_s, u"relay.export.test"_s});
    add(u"atma2"_s, u"ATMA"_s, {u"0"_s, u"47.0005.80FFFF0000003210999911112222333344"_s});
    connection.UpdateZone(zone, api::UpdateAllChanges);
    return true;
}

}  // namespace componenttest

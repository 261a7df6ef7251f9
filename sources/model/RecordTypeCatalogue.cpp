#include "RecordTypeCatalogue.h"

#include <array>

namespace {

QStringList captions(std::initializer_list<const char16_t*> texts) {
    QStringList result;
    for (const char16_t* text : texts) {
        result << QString::fromUtf16(text);
    }
    return result;
}

const std::array<RecordTypeInfo, 33>& table() {
    static const std::array<RecordTypeInfo, 33> rows{{
        {QStringLiteral("A"), captions({u"IP address"})},
        {QStringLiteral("A6"), captions({u"Prefix length(0-128)", u"IPv6 address", u"Prefix name (FQDN)"})},
        {QStringLiteral("AAAA"), captions({u"IP address"})},
        {QStringLiteral("AFSDB"), captions({u"Sub type (0-32767)", u"Host name (FQDN)"})},
        {QStringLiteral("ATMA"),
         captions({u"ATM address format (0=AESA, 1=E164)", u"Hexadecimal or decimal ATM address"})},
        {QStringLiteral("CAA"),
         captions({u"Flags (0-255, 128 = critical)", u"Property tag (issue, issuewild, iodef)", u"Property value"})},
        {QStringLiteral("CNAME"), captions({u"Alias name (FQDN)"})},
        {QStringLiteral("DNAME"), captions({u"Target name (FQDN)"})},
        {QStringLiteral("DS"),
         captions({u"Key tag (0-65535)", u"Algorithm (0-255)", u"Digest type (0-255)", u"Digest (hexadecimal)"})},
        {QStringLiteral("HINFO"), captions({u"Host CPU", u"Host operating system"})},
        {QStringLiteral("HTTPS"),
         captions({u"Priority value (0-65535, 0 = alias)", u"Target name (FQDN, . = this name)",
                   u"Service parameters (key=value ...)"})},
        {QStringLiteral("ISDN"), captions({u"ISDN phone number", u"Hexadecimal ISDN sub-address"})},
        {QStringLiteral("LOC"),
         captions({u"Latitude in master file format (DDD MM SS.SSS {N|S})",
                   u"Longitude in master file format (DDD MM SS.SSS {E|W})", u"Altitude in meters",
                   u"The diameter of a sphere enclosing the described entity in meters",
                   u"The horizontal precision of the data in meters",
                   u"The vertical precision of the data in meters"})},
        {QStringLiteral("MB"), captions({u"Mailbox host (FQDN)"})},
        {QStringLiteral("MG"), captions({u"Member mailbox (e-mail address)"})},
        {QStringLiteral("MINFO"),
         captions({u"Responsible person (e-mail address)", u"Error mailbox (e-mail address)"})},
        {QStringLiteral("MR"), captions({u"New mailbox name (e-mail address)"})},
        {QStringLiteral("MX"), captions({u"Preference value (0-32767)", u"Mail server host name (FQDN)"})},
        {QStringLiteral("NAPTR"), captions({u"Order value (0-65535)", u"Preference value (0-65535)", u"Flags",
                                            u"Services", u"Regular expression", u"Replacement name (FQDN)"})},
        {QStringLiteral("NS"), captions({u"DNS server host name (FQDN)"})},
        {QStringLiteral("NSAP"), captions({u"Hexadecimal NSAP address"})},
        {QStringLiteral("PTR"), captions({u"Pointer domain name (FQDN)"})},
        {QStringLiteral("RP"), captions({u"Mailbox name (e-mail address)", u"Name of TXT-record (FQDN)"})},
        {QStringLiteral("RT"), captions({u"Preference value (0-32767)", u"Name of intermediate host (FQDN)"})},
        {QStringLiteral("SOA"),
         captions({u"Name of primary DNS server for zone (FQDN)", u"Person responsible for zone (e-mail address)",
                   u"Serial number of zone", u"Zone refresh interval in seconds", u"Zone retry interval in seconds",
                   u"Zone expire interval in seconds", u"Zone minimum TTL value in seconds"})},
        {QStringLiteral("SRV"), captions({u"Priority value (0-65535)", u"Weight value (0-65535)",
                                          u"Port number (0-65535)", u"Target host (FQDN)"})},
        {QStringLiteral("SPF"), captions({u"The SPF data string"})},
        {QStringLiteral("SSHFP"),
         captions({u"Algorithm (0-255)", u"Fingerprint type (0-255)", u"Fingerprint (hexadecimal)"})},
        {QStringLiteral("SVCB"), captions({u"Priority value (0-65535, 0 = alias)", u"Target name (FQDN, . = this name)",
                                           u"Service parameters (key=value ...)"})},
        {QStringLiteral("TLSA"), captions({u"Certificate usage (0-255)", u"Selector (0-255)", u"Matching type (0-255)",
                                           u"Certificate association data (hexadecimal)"})},
        {QStringLiteral("TXT"), captions({u"Text values"})},
        {QStringLiteral("URI"), captions({u"Priority value (0-65535)", u"Weight value (0-65535)", u"Target URI"})},
        {QStringLiteral("X25"), captions({u"PSDN address"})},
    }};
    return rows;
}

}  // namespace

std::span<const RecordTypeInfo> RecordTypeCatalogue::rows() {
    return table();
}

const RecordTypeInfo* RecordTypeCatalogue::find(const QString& type) {
    for (const RecordTypeInfo& row : table()) {
        if (row.type == type) {
            return &row;
        }
    }
    return nullptr;
}

RecordFieldKind RecordTypeCatalogue::fieldKind(const QString& type, int field) {
    struct NameField {
        const char16_t* type;
        int field;
        RecordFieldKind kind;
    };
    // The fields whose text the server takes as a domain name, whatever the caption says.
    static constexpr NameField nameFields[]{
        {u"A6", 2, RecordFieldKind::DomainName},    {u"AFSDB", 1, RecordFieldKind::DomainName},
        {u"CNAME", 0, RecordFieldKind::DomainName}, {u"DNAME", 0, RecordFieldKind::DomainName},
        {u"HTTPS", 1, RecordFieldKind::DomainName}, {u"MB", 0, RecordFieldKind::DomainName},
        {u"MX", 1, RecordFieldKind::DomainName},    {u"NAPTR", 5, RecordFieldKind::DomainNameOrRoot},
        {u"NS", 0, RecordFieldKind::DomainName},    {u"PTR", 0, RecordFieldKind::DomainName},
        {u"RP", 1, RecordFieldKind::DomainName},    {u"RT", 1, RecordFieldKind::DomainName},
        {u"SOA", 0, RecordFieldKind::DomainName},   {u"SRV", 3, RecordFieldKind::DomainName},
        {u"SVCB", 1, RecordFieldKind::DomainName},
    };
    for (const NameField& entry : nameFields) {
        if (entry.field == field && type == QStringView(entry.type)) {
            return entry.kind;
        }
    }
    return RecordFieldKind::Other;
}

const RecordTypeInfo& RecordTypeCatalogue::outsideCatalogue() {
    static const RecordTypeInfo row{QString(), captions({u"Data"})};
    return row;
}

const QStringList& AddableRecordTypes() {
    static const QStringList types = [] {
        QStringList result;
        for (const RecordTypeInfo& row : table()) {
            // SOA records come only from the server; nobody adds one.
            if (row.type != u"SOA") {
                result << row.type;
            }
        }
        return result;
    }();
    return types;
}

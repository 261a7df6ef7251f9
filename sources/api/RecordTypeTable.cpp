/*
 * Describes the data fields of each DNS record type the client knows: one row per mnemonic,
 * holding for each field a label to show and the syntax its text follows. A single constant table,
 * built on first use, serves both ways in: rows() exposes all of it in table order, and find()
 * picks one row by mnemonic. Both hand out views into that table and copy nothing, so callers may
 * keep them while the program runs.
 */
#include "api/RecordTypeTable.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace api {

namespace {

// Fields stand in the order the record's data has in a master file, so their position carries
// meaning: MX has the preference first and the host second. Swapping two entries would attach
// labels and syntaxes to the wrong values. The SOA row is the longest, with seven fields.
const std::vector<RecordTypeRow>& table() {
    using S = FieldSyntax;
    // Being a function-local static, the vector is built once, even if several threads make the
    // first call together. The ranges in the labels are only words: MX says 0-32767 and SRV says
    // 0-65535, yet both use Number16, so the syntax alone does not tell them apart.
    static const std::vector<RecordTypeRow> rows{
        {u"A"_s, {{u"IP address"_s, S::Ipv4Address}}},
        {u"A6"_s,
         {{u"Prefix length(0-128)"_s, S::Word},
          {u"IPv6 address"_s, S::Ipv6Address},
          {u"Prefix name (FQDN)"_s, S::DomainName}}},
        {u"AAAA"_s, {{u"IP address"_s, S::Ipv6Address}}},
        {u"AFSDB"_s, {{u"Sub type (0-32767)"_s, S::Number16}, {u"Host name (FQDN)"_s, S::DomainName}}},
        {u"ATMA"_s,
         {{u"ATM address format (0=AESA, 1=E164)"_s, S::Word}, {u"Hexadecimal or decimal ATM address"_s, S::Word}}},
        {u"CAA"_s,
         {{u"Flags (0-255, 128 = critical)"_s, S::Word},
          {u"Property tag (issue, issuewild, iodef)"_s, S::Word},
          {u"Property value"_s, S::CharacterString}}},
        {u"CNAME"_s, {{u"Alias name (FQDN)"_s, S::DomainName}}},
        {u"DNAME"_s, {{u"Target name (FQDN)"_s, S::DomainName}}},
        {u"DS"_s,
         {{u"Key tag (0-65535)"_s, S::Number16},
          {u"Algorithm (0-255)"_s, S::Word},
          {u"Digest type (0-255)"_s, S::Word},
          {u"Digest (hexadecimal)"_s, S::Word}}},
        {u"HINFO"_s, {{u"Host CPU"_s, S::CharacterString}, {u"Host operating system"_s, S::CharacterString}}},
        {u"HTTPS"_s,
         {{u"Priority value (0-65535, 0 = alias)"_s, S::Number16},
          {u"Target name (FQDN, . = this name)"_s, S::DomainName},
          {u"Service parameters (key=value ...)"_s, S::Word}}},
        {u"ISDN"_s,
         {{u"ISDN phone number"_s, S::CharacterString}, {u"Hexadecimal ISDN sub-address"_s, S::CharacterString}}},
        {u"LOC"_s,
         {{u"Latitude in master file format (DDD MM SS.SSS {N|S})"_s, S::Latitude},
          {u"Longitude in master file format (DDD MM SS.SSS {E|W})"_s, S::Longitude},
          {u"Altitude in meters"_s, S::Altitude},
          {u"The diameter of a sphere enclosing the described entity in meters"_s, S::LocSize},
          {u"The horizontal precision of the data in meters"_s, S::LocHorizontalPrecision},
          {u"The vertical precision of the data in meters"_s, S::LocVerticalPrecision}}},
        {u"MB"_s, {{u"Mailbox host (FQDN)"_s, S::DomainName}}},
        {u"MG"_s, {{u"Member mailbox (e-mail address)"_s, S::Mailbox}}},
        {u"MINFO"_s,
         {{u"Responsible person (e-mail address)"_s, S::Mailbox}, {u"Error mailbox (e-mail address)"_s, S::Mailbox}}},
        {u"MR"_s, {{u"New mailbox name (e-mail address)"_s, S::Mailbox}}},
        {u"MX"_s, {{u"Preference value (0-32767)"_s, S::Number16}, {u"Mail server host name (FQDN)"_s, S::DomainName}}},
        {u"NAPTR"_s,
         {{u"Order value (0-65535)"_s, S::Number16},
          {u"Preference value (0-65535)"_s, S::Number16},
          {u"Flags"_s, S::NaptrFlags},
          {u"Services"_s, S::CharacterString},
          {u"Regular expression"_s, S::NaptrRegexp},
          {u"Replacement name (FQDN)"_s, S::DomainNameOrRoot}}},
        {u"NS"_s, {{u"DNS server host name (FQDN)"_s, S::DomainName}}},
        {u"NSAP"_s, {{u"Hexadecimal NSAP address"_s, S::Word}}},
        {u"PTR"_s, {{u"Pointer domain name (FQDN)"_s, S::DomainName}}},
        {u"RP"_s, {{u"Mailbox name (e-mail address)"_s, S::Mailbox}, {u"Name of TXT-record (FQDN)"_s, S::DomainName}}},
        {u"RT"_s,
         {{u"Preference value (0-32767)"_s, S::Number16}, {u"Name of intermediate host (FQDN)"_s, S::DomainName}}},
        {u"SOA"_s,
         {{u"Name of primary DNS server for zone (FQDN)"_s, S::DomainName},
          {u"Person responsible for zone (e-mail address)"_s, S::Mailbox},
          {u"Serial number of zone"_s, S::Number32},
          {u"Zone refresh interval in seconds"_s, S::Number32},
          {u"Zone retry interval in seconds"_s, S::Number32},
          {u"Zone expire interval in seconds"_s, S::Number32},
          {u"Zone minimum TTL value in seconds"_s, S::Number32}}},
        {u"SRV"_s,
         {{u"Priority value (0-65535)"_s, S::Number16},
          {u"Weight value (0-65535)"_s, S::Number16},
          {u"Port number (0-65535)"_s, S::Number16},
          {u"Target host (FQDN)"_s, S::DomainName}}},
        {u"SPF"_s, {{u"The SPF data string"_s, S::TextData}}},
        {u"SSHFP"_s,
         {{u"Algorithm (0-255)"_s, S::Word},
          {u"Fingerprint type (0-255)"_s, S::Word},
          {u"Fingerprint (hexadecimal)"_s, S::Word}}},
        {u"SVCB"_s,
         {{u"Priority value (0-65535, 0 = alias)"_s, S::Number16},
          {u"Target name (FQDN, . = this name)"_s, S::DomainName},
          {u"Service parameters (key=value ...)"_s, S::Word}}},
        {u"TLSA"_s,
         {{u"Certificate usage (0-255)"_s, S::Word},
          {u"Selector (0-255)"_s, S::Word},
          {u"Matching type (0-255)"_s, S::Word},
          {u"Certificate association data (hexadecimal)"_s, S::Word}}},
        {u"TXT"_s, {{u"Text values"_s, S::TextData}}},
        {u"URI"_s,
         {{u"Priority value (0-65535)"_s, S::Number16},
          {u"Weight value (0-65535)"_s, S::Number16},
          {u"Target URI"_s, S::CharacterString}}},
        {u"X25"_s, {{u"PSDN address"_s, S::CharacterString}}},
    };
    return rows;
}

}  // namespace

// The span points into the static vector, so it stays usable after the call; its order is the
// order of the rows above, which is not strictly alphabetical (SRV comes before SPF).
std::span<const RecordTypeRow> RecordTypeTable::rows() {
    return table();
}

// Looks through the rows from the top and stops at the first equal mnemonic, so a second row for
// the same type would never be found. The comparison is exact and case-sensitive: "MX" passes the
// rows from A to MR and returns the row with two fields, while "mx" matches nothing.
const RecordTypeRow* RecordTypeTable::find(const QString& mnemonic) {
    const std::vector<RecordTypeRow>& rows = table();
    const auto it =
        std::find_if(rows.cbegin(), rows.cend(), [&](const RecordTypeRow& row) { return row.mnemonic == mnemonic; });
    // An unknown or empty mnemonic gives null, which callers must test for before use. Otherwise
    // the address of the element itself is returned; it stays valid because the constant vector
    // never grows or moves its rows.
    return it == rows.cend() ? nullptr : &*it;
}

}  // namespace api

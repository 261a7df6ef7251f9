#pragma once

#include <QByteArrayView>
#include <QString>

namespace component {

// How PowerDNS spells what the component reads and writes, in one place: names with and without their final dot,
// the SOA's data fields, the zone kinds, the primaries' addresses and the zone metadata of our own.
class PowerDnsNaming {
public:
    // The SOA's data fields in the order of its master-file form.
    enum SoaField : int {
        SoaNameServer = 0,
        SoaHostmaster = 1,
        SoaSerial = 2,
        SoaMinimumTtl = 6,
        SoaFieldCount = 7,
    };

    // A name as the client shows it: without the final dot. The root "." stays as it is.
    static QString withoutTrailingDot(const QString& name);
    static QByteArrayView withoutTrailingDot(QByteArrayView name);
    // A name as the API takes it: absolute, with its final dot.
    static QString absoluteName(const QString& name);
    // A zone name as typed, without blanks around it or its final dot. Throws api::ApiError for an empty name and
    // for an empty label, which is no domain name and would also change the path of a request ("..").
    static QString zoneName(const QString& typed);

    // PowerDNS names a secondary zone "Slave" (older) or "Secondary".
    static bool isSecondaryKind(const QString& kind);
    // The address of a primary written as "ip", "ip:port", "[ipv6]:port" or "ipv6", without its port.
    static QString addressWithoutPort(const QString& primary);

    // Whether a zone with this account belongs to the group: the account is the group's decimal text; group 0
    // also holds the zones without an account.
    static bool accountInGroup(QStringView account, qint32 groupId);

    // The zone metadata kinds of our own: the zone's comment and its default TTL.
    static QString commentKind();
    static QString defaultTtlKind();
};

}  // namespace component

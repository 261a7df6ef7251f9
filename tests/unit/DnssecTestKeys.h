/*
 * Supplies DNSSEC fixtures: DNSKEY and DS texts, and small builders that turn them into api types.
 * ksk(), csk() and zsk() fix the role and pass the rest to key(), whose results zone() gathers
 * under example.com. The builders keep no state and do not check that a DS belongs to its key, so
 * the caller has to pair them.
 */
#pragma once

#include "api/DnssecTypes.h"

#include <QString>

#include <initializer_list>

// Real keys of example.com (made with dnssec-keygen; DS records by dnssec-dsfromkey), so that key tags and DS
// digests are those a name server and a parent would serve.
namespace testkeys {

using namespace Qt::StringLiterals;

// The fields are flags, protocol, algorithm and public key, parted by single blanks, because key()
// finds the algorithm by its position.
inline const QString KskA =
    u"257 3 13 u9y2ehbWeo/vZrZD3TSM6pIxSv4fxsQS+yS8dl1e6m+wD0FI7jyTlv6DBzC6u9twiG5EgdLuJl4V77DDD/i0gQ=="_s;
inline const QString KskADs = u"14461 13 2 cdd2921e09118e420113c5f9e32e37853e715f770ca371c4886f1c08d1a5376d"_s;
// The same key as in KskADs, hence the same tag 14461, but with digest type 4 (SHA-384) instead of
// 2 (SHA-256).
inline const QString KskADsSha384 =
    u"14461 13 4 EC4BFD91068B25570EE349AEC7774AC59BC811F7518215E2FA652C76FADEF5336DA728D5074392BA24904DAD97D5740A"_s;
inline const QString KskB =
    u"257 3 13 er2Ruu2+wYGjwo2ZZWuYZZfZgKwC6rlBQvCFUvjTBIAD8MNh0v9P0SgSZ82nYZih12nwZxhCCQOaTn1jRTz21A=="_s;
inline const QString KskBDs = u"32796 13 2 7ead05fff488247d4a94bd46c3e7760bd0690f59e566c552df04e467d6ae2adb"_s;
inline const QString ZskA =
    u"256 3 13 ettDY+Q1PpOYoQEJtwX6rDwjwOWSROh26YFmQ4KnJkPwmlW4r4bwx/PrluJlWZwvK2WIcT/tCSps/+MLBXXiFw=="_s;
inline const QString ZskB =
    u"256 3 13 kPzIq68Rdi4sa37S04jKZlpHPa1iTiKSS2zqoiDGVzwf6vMV4mVMYCI0bPe/+tOG/JAcNMLTBV3l+1Imc1Xgmw=="_s;
inline const QString ZskC =
    u"256 3 13 fkfRDLJ2Jg1wJ0WRhXQqfNpwg+tqdL8WCA9hv1jkXutODItZewlagAKiYnQJAdoQ2buDDPCCZunKrGmbzw+hdw=="_s;
// The pieces join into one string. The blank after the 8 must stay: without it key() would read
// algorithm and key data as one field, and toInt() would give 0.
inline const QString RsaKsk =
    u"257 3 8 "
    u"AwEAAZ0jyjPE9UDjhdEsVv9UyWdFYnS+/vtbIy35y+bVwyoEUWKzj6GHycOuvf/bS7q8DQg9VVLs6rk+5naq0jCE3bPbio0PlJ5WrQemTJbK"
    "ONG1Zr983RBRiZJTmFpi/ChyyYV7bZlXfcES5fZIQdpZH4t42KLqTIxeQJrEYa4MzYMfmkCKe8quoOuR9lJV0aMwgFG/MJByZgfjaQGuEDPNWbQU"
    "Q9o4B3rdP17r6jqBl/g9/3NaJ/ftk4KT25Mzk6z3si/8pE0FtmuKcIY5ze/SHHHSqVJCktbwe7aFY9ayRZfcNj4nJFdVAR4woUaY1DDfjn+Q4Kw5"
    "0xM4MFVA2BQkPoE="_s;
inline const QString RsaKskDs = u"52346 8 2 277c332458340c3e9ea74d4b0de48e442f97a0b1214bde8d07f4baa57c2ddbbd"_s;
inline const QString RsaZsk =
    u"256 3 8 "
    u"AwEAAfa+PBdZ4Ycq81SZh08UidkJ9vHQUe5PiAbPO472L0Hwo1QgDJQfrNsp18bg8/d+gtJSmf1EXh3epnR769DmjOcUfExirwggOjORve"
    "ExZWPKseEbk2uVVaaN3s6ug//KGToWwPcjiTQ3tfPunGWMmaKy5w7rN0+z9NhOTXIdQE6mHh+cgW+bJd1xTMp27g+rokWVOXVeh28CNkWjPLiklI"
    "Ag9NUhivgbsRzkt4crx+D7ZBV2aHqO31TcMCoKVB1Z5WHFqzPiL1Z6sUp60W32XmuXEQUVkCXNQR6LWHkj1dKngKgRNHKQbpzBuIFT+O1aQQ3pGl"
    "XLaZSg3280AYW10NU="_s;

enum Flags { Inactive = 0, Active = 1, Published = 2, Live = Active | Published };

// Algorithm and size follow from the text: the third field of KskA gives 13 and so 256 bits, that
// of RsaKsk gives 8 and so 2048.
inline api::CryptoKey key(qint32 id, api::KeyRole role, const QString& dnskey, int flags, const QString& ds = {}) {
    api::CryptoKey made;
    made.id = id;
    made.role = role;
    made.algorithm = dnskey.section(u' ', 2, 2).toInt();
    made.bits = made.algorithm == 8 ? 2048 : 256;
    made.active = (flags & Active) != 0;
    made.published = (flags & Published) != 0;
    made.dnskey = dnskey;
    // Without a DS the list stays empty rather than holding a blank entry, which is what zsk()
    // relies on.
    if (!ds.isEmpty()) {
        made.ds << ds;
    }
    return made;
}

inline api::CryptoKey ksk(qint32 id, const QString& dnskey, int flags, const QString& ds) {
    return key(id, api::KeyRole::Ksk, dnskey, flags, ds);
}
inline api::CryptoKey csk(qint32 id, const QString& dnskey, int flags, const QString& ds) {
    return key(id, api::KeyRole::Csk, dnskey, flags, ds);
}
inline api::CryptoKey zsk(qint32 id, const QString& dnskey, int flags) {
    return key(id, api::KeyRole::Zsk, dnskey, flags);
}

inline api::ZoneDnssec zone(std::initializer_list<api::CryptoKey> keys) {
    api::ZoneDnssec made;
    made.zone = u"example.com"_s;
    made.keys = keys;
    // One active key is enough to make the zone signed; a key that is only Published does not
    // count.
    for (const api::CryptoKey& each : keys) {
        made.isSigned = made.isSigned || each.active;
    }
    return made;
}

}  // namespace testkeys

/*
 * Builds the reverse lookup name of an address, least significant part first, in lower case and
 * without a trailing dot.
 */
#include "component/search/ReverseName.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace component {

QString ReverseName::of(const QHostAddress& address) {
    QStringList labels;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 value = address.toIPv4Address();
        for (int shift = 0; shift < 32; shift += 8) {
            labels << QString::number((value >> shift) & 0xffU);
        }
        labels << u"in-addr"_s;
    } else {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int i = 15; i >= 0; --i) {
            // The low half goes before the high one: a last byte of 0x1f gives "f.1".
            labels << QString::number(bytes[i] & 0x0fU, 16) << QString::number(bytes[i] >> 4U, 16);
        }
        labels << u"ip6"_s;
    }
    labels << u"arpa"_s;
    return labels.join(u'.');
}

}  // namespace component

/*
 * Converts names, zone kinds and primary addresses between PowerDNS's spelling and the client's.
 * The functions are static and keep no state; DnsName decides what counts as a final dot, and
 * zoneName relies on withoutTrailingDot before it checks what was typed.
 */
#include "component/serverapi/PowerDnsNaming.h"

#include "api/ApiError.h"
#include "api/ChangeTypes.h"
#include "dnsname/DnsName.h"

using namespace Qt::StringLiterals;

namespace component {

QString PowerDnsNaming::withoutTrailingDot(const QString& name) {
    const QStringView shown = DnsName::withoutFinalDot(name);
    // Equal sizes mean no dot was cut, so the string itself is returned and shares its data.
    return shown.size() == name.size() ? name : shown.toString();
}

QByteArrayView PowerDnsNaming::withoutTrailingDot(QByteArrayView name) {
    return DnsName::withoutFinalDot(name);
}

QString PowerDnsNaming::absoluteName(const QString& name) {
    // A dot escaped as "\." belongs to the label, so such a name still gets its final dot.
    return DnsName::endsWithUnescapedDot(name) ? name : name + u'.';
}

QString PowerDnsNaming::zoneName(const QString& typed) {
    const QString name = withoutTrailingDot(typed.trimmed());
    if (name.isEmpty()) {
        throw api::ApiError(u"A zone name is needed."_s);
    }
    if (name.startsWith(u'.') || name.contains(u".."_s)) {
        throw api::ApiError(u"The zone name \"%1\" is not a valid domain name."_s.arg(typed));
    }
    return name;
}

bool PowerDnsNaming::accountInGroup(QStringView account, qint32 groupId) {
    const QStringView trimmed = account.trimmed();
    // The comparison is textual: "07" does not match group 7.
    return trimmed == QString::number(groupId) || (groupId == 0 && trimmed.isEmpty());
}

bool PowerDnsNaming::isSecondaryKind(const QString& kind) {
    return kind.compare(u"Slave"_s, Qt::CaseInsensitive) == 0 || kind.compare(u"Secondary"_s, Qt::CaseInsensitive) == 0;
}

QString PowerDnsNaming::addressWithoutPort(const QString& primary) {
    if (primary.startsWith(u'[')) {
        return primary.mid(1, primary.indexOf(u']') - 1);
    }
    // A single colon can only precede a port; a bare IPv6 address has at least two and passes
    // unchanged.
    if (primary.count(u':') == 1) {
        return primary.section(u':', 0, 0);
    }
    return primary;
}

QString PowerDnsNaming::commentKind() {
    return QString::fromUtf16(api::CommentSettingKind);
}

QString PowerDnsNaming::defaultTtlKind() {
    return QString::fromUtf16(api::DefaultTtlSettingKind);
}

}  // namespace component

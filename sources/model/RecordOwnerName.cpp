/*
 * Reduces a typed name to its form relative to the zone, checks that form label by label, joins it
 * with the zone and checks the total length. The results are stored only after the last check.
 * Until then the problem stays BadName, so an early return reports that unless it has set another.
 */
#include "model/RecordOwnerName.h"

#include "dnsname/DnsName.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype MaxLabelOctets = 63;
constexpr qsizetype MaxNameOctets = 253;  // in text form without the final dot: 255 octets on the wire

bool isLetterDigitOrHyphen(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

}  // namespace

RecordOwnerName::RecordOwnerName(const QString& typed, const QString& zone) {
    QString relative = typed;
    if (DnsName::endsWithUnescapedDot(typed) && !isApex(typed)) {
        const DnsName absolute(typed);
        const DnsName zoneName(zone);
        if (!absolute.isPartOf(zoneName)) {
            // Only a well-formed name can be said to lie outside the zone.
            m_problem = isValidRelative(absolute.withoutDot()) ? Problem::OutsideZone : Problem::BadName;
            return;
        }
        relative = absolute == zoneName ? u"@"_s : absolute.relativeTo(zoneName);
        if (relative.isEmpty()) {
            return;  // an empty label in front of the zone (".example.com."), not its apex
        }
    }
    if (!isApex(relative) && !isValidRelative(relative)) {
        return;
    }
    const QString full = join(relative, zone);
    // Labels that each pass can still be too long together: four of 63 octets with three dots make
    // 255, over the limit of 253.
    if (full.toUtf8().size() > MaxNameOctets) {
        return;
    }
    m_problem = Problem::None;
    m_fullName = full;
    m_hostPart = isApex(relative) ? u"@"_s : relative;
}

QString RecordOwnerName::join(const QString& host, const QString& zone) {
    if (isApex(host)) {
        return zone;
    }
    if (DnsName::endsWithUnescapedDot(host)) {
        return DnsName(host).withoutDot();
    }
    return host + u'.' + zone;
}

QString RecordOwnerName::hostOf(const QString& fullName, const QString& zone) {
    const DnsName name(fullName);
    const DnsName zoneName(zone);
    if (name == zoneName) {
        return u"@"_s;
    }
    if (name.isPartOf(zoneName)) {
        return name.relativeTo(zoneName);
    }
    // The final dot makes join() take the text as absolute and give fullName back instead of
    // appending the zone.
    return fullName + u'.';
}

bool RecordOwnerName::isApex(const QString& typed) {
    return typed.isEmpty() || typed == u"@"_s;
}

bool RecordOwnerName::isValidRelative(const QString& relative) {
    // This splits at escaped dots too, but the backslash left in the label then fails
    // isValidLabel(), so no escape gets through.
    const QStringList labels = relative.split(u'.');
    for (qsizetype i = 0; i < labels.size(); ++i) {
        if (!isValidLabel(labels.at(i), i == 0)) {
            return false;
        }
    }
    return true;
}

bool RecordOwnerName::isValidLabel(const QString& label, bool first) {
    if (label.isEmpty() || label.toUtf8().size() > MaxLabelOctets) {
        return false;
    }
    if (label == u"*"_s) {
        return first;
    }
    // One leading underscore is skipped: "_dmarc" is checked as "dmarc", while "_" alone and "__x"
    // fail.
    const QStringView rest = label.startsWith(u'_') ? QStringView(label).mid(1) : QStringView(label);
    return !rest.isEmpty() && std::all_of(rest.cbegin(), rest.cend(), isLetterDigitOrHyphen);
}

/*
 * Works out once, in the constructor, which name the typed text stands for; each early return
 * leaves m_singleLabel false, and refused text leaves m_stored empty too.
 */
#include "model/DataFieldName.h"

#include "dnsname/DnsName.h"
#include "platform/ControlTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool isBlankOrQuote(QChar c) {
    return c.unicode() <= 32 || c == u'"';
}

}  // namespace

DataFieldName::DataFieldName(const QString& typed, const QString& zone, bool emptyIsRoot)
    : m_label(platform::trimControlCharacters(typed)), m_zone(zone) {
    if (m_label.isEmpty()) {
        m_stored = emptyIsRoot ? u"."_s : QString();
        return;
    }
    if (m_label == u"."_s) {
        m_stored = m_label;
        return;
    }
    if (std::any_of(m_label.cbegin(), m_label.cend(), isBlankOrQuote) || DnsName::hasEmptyLabel(m_label)) {
        return;
    }
    const bool absolute = DnsName::endsWithUnescapedDot(m_label);
    m_stored = absolute ? m_label : m_label + u'.';
    // True when the first label runs to the end of the text: "mail3" counts, "mail.example" and
    // "mail3." do not.
    m_singleLabel = !absolute && DnsName::labelEnd(m_label, 0) == m_label.size();
}

QString DataFieldName::zoneRelativeName() const {
    // The zone is joined as given and the final dot added here: "mail3" in "example.com" gives
    // "mail3.example.com.".
    return m_singleLabel ? m_label + u'.' + m_zone + u'.' : QString();
}

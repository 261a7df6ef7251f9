#include "DataFieldName.h"

#include "platform/ControlTrim.h"

#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The same reading of escapes as the record data codec: "\." is a dot inside a label, "\\" a backslash.
bool endsWithUnescapedDot(const QString& name) {
    if (!name.endsWith(u'.')) {
        return false;
    }
    qsizetype backslashes = 0;
    for (qsizetype i = name.size() - 2; i >= 0 && name.at(i) == u'\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 0;
}

// Label boundaries: the positions of the dots that are not escaped.
QList<qsizetype> unescapedDots(const QString& name) {
    QList<qsizetype> dots;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == u'\\') {
            ++i;
        } else if (name.at(i) == u'.') {
            dots.append(i);
        }
    }
    return dots;
}

bool hasEmptyLabel(const QString& name) {
    qsizetype labelStart = 0;
    for (const qsizetype dot : unescapedDots(name)) {
        if (dot == labelStart) {
            return true;
        }
        labelStart = dot + 1;
    }
    return false;
}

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
    if (std::any_of(m_label.cbegin(), m_label.cend(), isBlankOrQuote) || hasEmptyLabel(m_label)) {
        return;
    }
    const bool absolute = endsWithUnescapedDot(m_label);
    m_stored = absolute ? m_label : m_label + u'.';
    m_singleLabel = !absolute && unescapedDots(m_label).isEmpty();
}

QString DataFieldName::zoneRelativeName() const {
    return m_singleLabel ? m_label + u'.' + m_zone + u'.' : QString();
}

#include "app/recordlist/RecordTextFilter.h"

RecordTextFilter::RecordTextFilter(const QString& text) : m_matcher(text, Qt::CaseInsensitive) {}

bool RecordTextFilter::matches(const IMainView::RecordRow& row) const {
    // An empty text is found in every row. A record out of service is marked so, and found by that word too.
    return m_matcher.indexIn(row.name) >= 0 || m_matcher.indexIn(row.type) >= 0 || m_matcher.indexIn(row.data) >= 0 ||
           (row.disabled && m_matcher.indexIn(disabledMark()) >= 0);
}

const QString& RecordTextFilter::disabledMark() {
    static const QString mark = QStringLiteral("disabled");
    return mark;
}

bool RecordTextFilter::narrows(const RecordTextFilter& previous) const {
    return text().contains(previous.text(), Qt::CaseInsensitive);
}

#pragma once

#include "worker/IMainView.h"

#include <QString>
#include <QStringMatcher>

// Which rows of the record list a filter text lets through: those whose name, type or data holds the text, without
// regard to case, and the records out of service for the word "disabled". The text is plain text, not a pattern. An
// empty text lets every row through.
class RecordTextFilter {
public:
    explicit RecordTextFilter(const QString& text = {});

    QString text() const { return m_matcher.pattern(); }
    bool isEmpty() const { return m_matcher.pattern().isEmpty(); }
    bool matches(const IMainView::RecordRow& row) const;
    // True when every row that this filter lets through, previous lets through too: this text holds previous's.
    bool narrows(const RecordTextFilter& previous) const;

    static const QString& disabledMark();

private:
    QStringMatcher m_matcher;
};

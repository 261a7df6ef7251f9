/*
 * Wraps QRegularExpression: the setters only mark the compiled expression as stale, and the next
 * Exec() builds it again before it searches and keeps the matched text for Match().
 */
#include "platform/TRegExpr.h"

namespace platform {

TRegExpr::TRegExpr(const QString& expression) : m_expression(expression) {}

void TRegExpr::setExpression(const QString& expression) {
    m_expression = expression;
    m_compiled = false;
}

void TRegExpr::setModifierI(bool caseInsensitive) {
    m_caseInsensitive = caseInsensitive;
    m_compiled = false;
}

void TRegExpr::compile() {
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    if (m_caseInsensitive) {
        options |= QRegularExpression::CaseInsensitiveOption;
    }
    m_regex = QRegularExpression(m_expression, options);
    m_compiled = true;
}

bool TRegExpr::Exec(const QString& text) {
    if (!m_compiled) {
        compile();
    }
    // Cleared first, so that after a failed search Match() does not return the text of an earlier
    // one.
    m_lastMatch.clear();
    const QRegularExpressionMatch match = m_regex.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    m_lastMatch = match.captured(0);
    return true;
}

}  // namespace platform

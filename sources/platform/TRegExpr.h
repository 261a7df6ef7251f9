#pragma once

#include <QRegularExpression>
#include <QString>

namespace platform {

// Search a text for a regular expression, with an optional case-insensitive modifier.
// The expression is compiled lazily and cached until Expression or ModifierI changes.
class TRegExpr {
public:
    TRegExpr() = default;
    explicit TRegExpr(const QString& expression);

    QString expression() const { return m_expression; }
    void setExpression(const QString& expression);
    bool modifierI() const { return m_caseInsensitive; }
    void setModifierI(bool caseInsensitive);

    // True when the expression matches anywhere in text (no implicit anchors).
    bool Exec(const QString& text);
    // The matched text of the last successful Exec, empty otherwise.
    QString Match() const { return m_lastMatch; }

private:
    void compile();

    QString m_expression;
    bool m_caseInsensitive = false;
    bool m_compiled = false;
    QRegularExpression m_regex;
    QString m_lastMatch;
};

}  // namespace platform

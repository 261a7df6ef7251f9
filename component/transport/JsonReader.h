#pragma once

#include <QByteArrayView>
#include <QString>

#include <stdexcept>

namespace component {

// A pull reader over JSON text, for answers too large to build a document of first (a zone of 100,000
// records). It checks the syntax of everything it passes, including skipped values. Object keys are handed
// out raw (as the text spells them), which suits the plain keys of the server's answers.
class JsonReader {
public:
    class SyntaxError : public std::runtime_error {
    public:
        SyntaxError(const char* what, qsizetype offset) : std::runtime_error(what), m_offset(offset) {}
        qsizetype offset() const { return m_offset; }

    private:
        qsizetype m_offset;
    };

    explicit JsonReader(QByteArrayView text) : m_text(text) {}

    bool peekObject() { return peek() == '{'; }
    bool peekArray() { return peek() == '['; }
    void enterObject() {
        expect('{');
        m_first = true;
    }
    // The next key of the current object, or false when the object ends (its closing brace is consumed).
    bool nextKey(QByteArrayView* key) {
        if (!nextMember('}')) {
            return false;
        }
        bool escaped = false;
        *key = readRawString(&escaped);
        expect(':');
        return true;
    }
    void enterArray() {
        expect('[');
        m_first = true;
    }
    // True when the current array has another element; false when it ends (its closing bracket is consumed).
    bool nextElement() { return nextMember(']'); }

    QString readString();
    // A string's bytes between its quotes, as written; escaped tells whether they hold escapes (see unescape).
    QByteArrayView readRawString(bool* escaped);
    // The text of a raw string (from readRawString) with its escapes resolved.
    QString unescape(QByteArrayView raw) const;
    qint64 readInteger();
    bool readBool();
    void skipValue();
    // After the top-level value only blanks may follow.
    void finish();

private:
    // Small and called for every token: kept inline.
    void skipBlanks() {
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                return;
            }
            ++m_pos;
        }
    }
    char peek() {
        skipBlanks();
        if (m_pos >= m_text.size()) {
            fail("unexpected end");
        }
        return m_text[m_pos];
    }
    void expect(char c) {
        if (peek() != c) {
            fail("unexpected character");
        }
        ++m_pos;
    }
    // Steps over the comma before a member, or over the closer (then false).
    bool nextMember(char closer) {
        if (peek() == closer) {
            ++m_pos;
            m_first = false;
            return false;
        }
        if (!m_first) {
            expect(',');
        }
        m_first = false;
        return true;
    }
    QString decodeEscaped(qsizetype start, qsizetype end) const;
    void skipString();
    void skipNumber();
    void skipLiteral(const char* literal);
    [[noreturn]] void fail(const char* what) const;

    QByteArrayView m_text;
    qsizetype m_pos = 0;
    bool m_first = false;  // the next element or key is the first of its container
};

}  // namespace component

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

    bool peekObject();  // the next value is an object
    bool peekArray();   // the next value is an array
    void enterObject();
    // The next key of the current object, or false when the object ends (its closing brace is consumed).
    bool nextKey(QByteArrayView* key);
    void enterArray();
    // True when the current array has another element; false when it ends (its closing bracket is consumed).
    bool nextElement();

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
    char peek();
    void expect(char c);
    void skipBlanks();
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

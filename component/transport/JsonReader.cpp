/*
 * Reads JSON directly from a byte buffer, moving m_pos forward as values are read or skipped,
 * without building a tree. readRawString finds the end of a string for both readString and
 * skipString; decodeEscaped runs only when escapes have to be resolved. Syntax errors are thrown
 * as SyntaxError with a position in the text. After the last value, finish checks that only blanks
 * remain.
 */
#include "component/transport/JsonReader.h"

#include <cstring>

namespace component {

namespace {

// Sets the size of the bracket array in skipValue, which refuses the 257th open level.
constexpr int MaxDepth = 256;

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

void JsonReader::fail(const char* what) const {
    throw SyntaxError(what, m_pos);
}

// Returns the bytes between the quotes as a view into m_text, still escaped, and leaves m_pos
// after the closing quote. The flag tells the caller whether decoding is needed.
QByteArrayView JsonReader::readRawString(bool* escaped) {
    expect('"');
    const qsizetype start = m_pos;
    *escaped = false;
    const char* data = m_text.data();
    const qsizetype size = m_text.size();
    while (m_pos < size) {
        // Jump to the next quote, then look back for escapes only when there was a backslash.
        const void* quote = std::memchr(data + m_pos, '"', static_cast<size_t>(size - m_pos));
        if (!quote) {
            break;
        }
        const qsizetype end = static_cast<const char*>(quote) - data;
        if (!*escaped && std::memchr(data + m_pos, '\\', static_cast<size_t>(end - m_pos)) == nullptr) {
            m_pos = end + 1;
            return m_text.sliced(start, end - start);
        }
        *escaped = true;
        // Count the backslashes right before the quote: an odd number escapes it.
        qsizetype backslashes = 0;
        // In a\"b" the first quote has one backslash before it and is skipped; in a\\" there are
        // two, which form an escaped backslash, so the quote ends the string. The bound at start
        // keeps the count inside the string.
        while (end - 1 - backslashes >= start && data[end - 1 - backslashes] == '\\') {
            ++backslashes;
        }
        m_pos = end + 1;
        if (backslashes % 2 == 0) {
            return m_text.sliced(start, end - start);
        }
    }
    fail("unterminated string");
}

QString JsonReader::readString() {
    bool escaped = false;
    const QByteArrayView raw = readRawString(&escaped);
    if (!escaped) {
        return QString::fromUtf8(raw);
    }
    const qsizetype start = raw.data() - m_text.data();
    return decodeEscaped(start, start + raw.size());
}

// The argument must be a view into m_text, such as readRawString returns, because its offset comes
// from subtracting the two data pointers.
QString JsonReader::unescape(QByteArrayView raw) const {
    const qsizetype start = raw.data() - m_text.data();
    return decodeEscaped(start, start + raw.size());
}

// Works on offsets into m_text, so that the position in an error refers to the whole text. Plain
// bytes gather in utf8 and are converted together, since converting byte by byte would break
// multi-byte characters.
QString JsonReader::decodeEscaped(qsizetype start, qsizetype end) const {
    QByteArray utf8;
    utf8.reserve(end - start);
    QString text;
    auto flush = [&] {
        text += QString::fromUtf8(utf8);
        utf8.clear();
    };
    for (qsizetype i = start; i < end; ++i) {
        const char c = m_text[i];
        if (c != '\\') {
            utf8 += c;
            continue;
        }
        if (++i >= end) {
            throw SyntaxError("bad escape", i);
        }
        switch (m_text[i]) {
            case '"':
                utf8 += '"';
                break;
            case '\\':
                utf8 += '\\';
                break;
            case '/':
                utf8 += '/';
                break;
            case 'b':
                utf8 += '\b';
                break;
            case 'f':
                utf8 += '\f';
                break;
            case 'n':
                utf8 += '\n';
                break;
            case 'r':
                utf8 += '\r';
                break;
            case 't':
                utf8 += '\t';
                break;
            case 'u': {
                // The four digits are at i + 1 to i + 4 and must all lie before end.
                if (i + 4 >= end) {
                    throw SyntaxError("bad unicode escape", i);
                }
                int unit = 0;
                for (int k = 1; k <= 4; ++k) {
                    const int digit = hexValue(m_text[i + k]);
                    if (digit < 0) {
                        throw SyntaxError("bad unicode escape", i);
                    }
                    // For "00e9" the value goes 0, 0, 14, then 14 * 16 + 9 = 233.
                    unit = unit * 16 + digit;
                }
                i += 4;
                // Bytes gathered before the escape must enter the text first, or the characters
                // would change order.
                flush();
                text += QChar(static_cast<char16_t>(unit));  // surrogate halves pair up in the QString
                break;
            }
            default:
                throw SyntaxError("bad escape", i);
        }
    }
    flush();
    return text;
}

qint64 JsonReader::readInteger() {
    skipBlanks();
    const qsizetype start = m_pos;
    skipNumber();
    bool ok = false;
    const qint64 value = m_text.sliced(start, m_pos - start).toLongLong(&ok);
    if (!ok) {
        // A fraction, an exponent or a value outside 64 bits fails the conversion; going back
        // makes the error point to the start of the number.
        m_pos = start;
        fail("integer expected");
    }
    return value;
}

bool JsonReader::readBool() {
    if (peek() == 't') {
        skipLiteral("true");
        return true;
    }
    skipLiteral("false");
    return false;
}

void JsonReader::skipLiteral(const char* literal) {
    const auto length = static_cast<qsizetype>(std::strlen(literal));
    // The length is checked first so that memcmp cannot read past the end of the text.
    if (m_text.size() - m_pos < length || std::memcmp(m_text.data() + m_pos, literal, static_cast<size_t>(length))) {
        fail("unexpected word");
    }
    m_pos += length;
}

// Takes a run of number characters without checking their order; readInteger leaves that to
// toLongLong. An empty run fails, which is how skipValue rejects a character that cannot start a
// value.
void JsonReader::skipNumber() {
    const qsizetype start = m_pos;
    while (m_pos < m_text.size()) {
        const char c = m_text[m_pos];
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')) {
            break;
        }
        ++m_pos;
    }
    if (m_pos == start) {
        fail("value expected");
    }
}

void JsonReader::skipString() {
    bool escaped = false;
    readRawString(&escaped);
}

// Each pass of the outer loop skips a scalar or opens a container. For {"a":[1]} it opens "{",
// skips the key, opens "[", skips 1, and the inner loop then closes both brackets.
void JsonReader::skipValue() {
    // Iterative, so that deep nesting cannot exhaust the stack: closers holds the brackets still to close.
    char closers[MaxDepth];
    int depth = 0;
    for (;;) {
        // A value starts here.
        const char c = peek();
        bool opened = false;
        if (c == '{' || c == '[') {
            // Checked before the write below, which would otherwise run past the array.
            if (depth == MaxDepth) {
                fail("nesting too deep");
            }
            ++m_pos;
            closers[depth++] = c == '{' ? '}' : ']';
            opened = true;
        } else if (c == '"') {
            skipString();
        } else if (c == 't') {
            skipLiteral("true");
        } else if (c == 'f') {
            skipLiteral("false");
        } else if (c == 'n') {
            skipLiteral("null");
        } else {
            skipNumber();
        }
        // An empty container has no first member, so it falls through to the closing loop, which
        // takes its bracket.
        if (opened && peek() != closers[depth - 1]) {
            if (closers[depth - 1] == '}') {
                skipString();
                expect(':');
            }
            continue;  // the first member's value
        }
        // The value (or an empty container) ends here: close what ends, or go on to the next member.
        bool more = false;
        while (depth > 0 && !more) {
            if (peek() == closers[depth - 1]) {
                ++m_pos;
                --depth;
                continue;
            }
            // After a comma another member must follow: in [1,] the next pass finds "]" where a
            // value should start and fails.
            expect(',');
            if (closers[depth - 1] == '}') {
                skipString();
                expect(':');
            }
            more = true;
        }
        if (!more) {
            break;
        }
    }
    m_first = false;
}

void JsonReader::finish() {
    skipBlanks();
    if (m_pos != m_text.size()) {
        fail("text after the end");
    }
}

}  // namespace component

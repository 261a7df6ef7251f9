#include "app/recordlist/SortKeyBuilder.h"

#include "dnsname/DnsName.h"

#include <QChar>

#include <algorithm>

namespace {

// Byte values below every character's encoding: the end of the compared text, and the end of one label.
constexpr char EndOfText = 0x00;
constexpr char EndOfLabel = 0x01;
constexpr char32_t LowestCharacter = 0x02;
// A digit run sorts where its first digit would among the characters: after "-" and before letters.
constexpr char NumberMark = '0';

bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

char32_t foldedCase(char32_t c) {
    if (c < 0x80) {
        return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
    }
    return QChar::toCaseFolded(c);
}

// UTF-8 keeps the order of code points, and ASCII text stays one byte a character.
void appendUtf8(char32_t c, std::string& key) {
    if (c < 0x80) {
        key.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        key.push_back(static_cast<char>(0xC0 | (c >> 6)));
        key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        key.push_back(static_cast<char>(0xE0 | (c >> 12)));
        key.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        key.push_back(static_cast<char>(0xF0 | (c >> 18)));
        key.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        key.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// A longer number is a larger one, so the count of digits goes first; counts from 255 on take five bytes.
void appendDigitCount(qsizetype count, std::string& key) {
    if (count < 0xFF) {
        key.push_back(static_cast<char>(count));
        return;
    }
    const auto wide = static_cast<quint32>(std::min<qsizetype>(count, 0xFFFFFFFF));
    key.push_back(static_cast<char>(0xFF));
    for (int shift = 24; shift >= 0; shift -= 8) {
        key.push_back(static_cast<char>((wide >> shift) & 0xFF));
    }
}

}  // namespace

void SortKeyBuilder::appendText(QStringView text, std::string& key) {
    appendPrimary(text, key);
    appendTieBreak(key);
}

void SortKeyBuilder::appendDnsName(QStringView name, std::string& key) {
    name = DnsName::withoutFinalDot(name);
    findLabels(name);
    for (auto end = m_labelEnds.size(); end-- > 0;) {
        const qsizetype start = end == 0 ? 0 : m_labelEnds[end - 1] + 1;
        appendPrimary(name.sliced(start, m_labelEnds[end] - start), key);
        key.push_back(EndOfLabel);
    }
    appendTieBreak(key);
}

void SortKeyBuilder::appendPrimary(QStringView text, std::string& key) {
    for (qsizetype i = 0; i < text.size();) {
        i = isAsciiDigit(text[i]) ? appendNumber(text, i, key) : appendCharacter(text, i, key);
    }
}

// Returns where the digit run that starts at start ends.
qsizetype SortKeyBuilder::appendNumber(QStringView text, qsizetype start, std::string& key) {
    qsizetype end = start;
    while (end < text.size() && isAsciiDigit(text[end])) {
        ++end;
    }
    qsizetype firstSignificant = start;
    while (firstSignificant < end && text[firstSignificant] == u'0') {
        ++firstSignificant;
    }
    key.push_back(NumberMark);
    appendDigitCount(end - firstSignificant, key);
    for (qsizetype i = firstSignificant; i < end; ++i) {
        key.push_back(static_cast<char>(text[i].unicode()));
    }
    m_tieBreak.push_back(static_cast<char>(std::min<qsizetype>(firstSignificant - start, 0xFF)));
    return end;
}

// Returns where the next character starts; a surrogate pair is one character.
qsizetype SortKeyBuilder::appendCharacter(QStringView text, qsizetype start, std::string& key) {
    const char16_t unit = text[start].unicode();
    char32_t c = unit;
    qsizetype next = start + 1;
    if (QChar::isHighSurrogate(unit) && next < text.size() && text[next].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(unit, text[next].unicode());
        ++next;
    }
    appendUtf8(std::max(foldedCase(c), LowestCharacter), key);
    return next;
}

void SortKeyBuilder::appendTieBreak(std::string& key) {
    key.push_back(EndOfText);
    key.append(m_tieBreak);
    m_tieBreak.clear();
}

void SortKeyBuilder::findLabels(QStringView name) {
    m_labelEnds.clear();
    for (qsizetype end = DnsName::labelEnd(name, 0);; end = DnsName::labelEnd(name, end + 1)) {
        m_labelEnds.push_back(end);
        if (end == name.size()) {
            return;
        }
    }
}

#include "dnsname/DnsName.h"

#include <QHashFunctions>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// What an OctetReader gives besides octets (0 to 255).
constexpr int LabelEnd = -1;
constexpr int NameEnd = -2;
constexpr int HighestEscape = 255;

// The code units of a text: UTF-16 for a QStringView, UTF-8 for a QByteArrayView. The rules only look at ASCII.
char32_t unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
char32_t unitAt(QByteArrayView text, qsizetype i) {
    return static_cast<unsigned char>(text[i]);
}

bool isDigit(char32_t unit) {
    return unit >= u'0' && unit <= u'9';
}

int asciiLower(int octet) {
    return octet >= 'A' && octet <= 'Z' ? octet - 'A' + 'a' : octet;
}

template <typename View>
bool containsBackslash(View text) {
    if constexpr (std::is_same_v<View, QStringView>) {
        return text.contains(u'\\');
    } else {
        return text.contains('\\');
    }
}

template <typename View>
bool endsWithUnescapedDotIn(View text) {
    if (text.isEmpty() || unitAt(text, text.size() - 1) != u'.') {
        return false;
    }
    qsizetype backslashes = 0;
    for (qsizetype i = text.size() - 2; i >= 0 && unitAt(text, i) == u'\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 0;
}

template <typename View>
View withoutFinalDotIn(View text) {
    return text.size() > 1 && endsWithUnescapedDotIn(text) ? text.chopped(1) : text;
}

template <typename View>
qsizetype labelEndIn(View text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (unitAt(text, i) == u'\\') {
            ++i;
        } else if (unitAt(text, i) == u'.') {
            return i;
        }
    }
    return text.size();
}

// A name's labels as text (without the final dot), and whether it is the root.
template <typename View>
struct Labels {
    View text;
    bool root = false;

    static Labels written(View text) {
        if (text.size() == 1 && unitAt(text, 0) == u'.') {
            return {View(), true};
        }
        return {withoutFinalDotIn(text), false};
    }
    bool isName() const { return root || !text.isEmpty(); }
};

template <typename View>
qsizetype labelCountIn(View labels) {
    if (labels.isEmpty()) {
        return 0;
    }
    qsizetype count = 1;
    for (qsizetype end = labelEndIn(labels, 0); end < labels.size(); end = labelEndIn(labels, end + 1)) {
        ++count;
    }
    return count;
}

// Reads a name's labels as the octets they hold, letters in lower case, with LabelEnd after each label and NameEnd
// after the last. Escapes read as the record data codec reads them: "\DDD" up to 255 is that octet, a backslash
// before any other character stands for the character, a backslash at the end for itself.
template <typename View>
class OctetReader {
public:
    explicit OctetReader(View labels) : m_text(labels), m_done(labels.isEmpty()) {}

    int next() {
        if (m_pendingOctets > 0) {
            --m_pendingOctets;
            return static_cast<int>(0x80 | ((m_character >> (6 * m_pendingOctets)) & 0x3F));
        }
        if (m_done) {
            return NameEnd;
        }
        if (m_position == m_text.size()) {
            m_done = true;
            return LabelEnd;
        }
        char32_t unit = unitAt(m_text, m_position++);
        if (unit == u'.') {
            return LabelEnd;
        }
        if (unit == u'\\' && m_position < m_text.size()) {
            if (const int escaped = decimalEscape(); escaped >= 0) {
                return asciiLower(escaped);
            }
            unit = unitAt(m_text, m_position++);
        }
        return octetsOf(unit);
    }

    void skipLabels(qsizetype count) {
        while (count > 0) {
            const int octet = next();
            if (octet == NameEnd) {
                return;
            }
            count -= octet == LabelEnd ? 1 : 0;
        }
    }

private:
    int decimalEscape() {
        if (m_position + 3 > m_text.size()) {
            return -1;
        }
        int value = 0;
        for (qsizetype i = m_position; i < m_position + 3; ++i) {
            if (!isDigit(unitAt(m_text, i))) {
                return -1;
            }
            value = value * 10 + static_cast<int>(unitAt(m_text, i) - u'0');
        }
        if (value > HighestEscape) {
            return -1;
        }
        m_position += 3;
        return value;
    }

    // A character beyond ASCII in a QString counts as its UTF-8 octets; a UTF-8 text holds them already.
    int octetsOf(char32_t unit) {
        if constexpr (std::is_same_v<View, QStringView>) {
            if (unit >= 0x80) {
                if (QChar::isHighSurrogate(unit) && m_position < m_text.size() &&
                    QChar::isLowSurrogate(unitAt(m_text, m_position))) {
                    unit = QChar::surrogateToUcs4(static_cast<char16_t>(unit),
                                                  static_cast<char16_t>(unitAt(m_text, m_position++)));
                }
                return utf8(unit);
            }
        }
        return asciiLower(static_cast<int>(unit));
    }

    // Returns the first octet; next() gives the others.
    int utf8(char32_t code) {
        m_character = code;
        m_pendingOctets = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
        const char32_t lead = m_pendingOctets == 1 ? 0xC0 : m_pendingOctets == 2 ? 0xE0 : 0xF0;
        return static_cast<int>(lead | (code >> (6 * m_pendingOctets)));
    }

    View m_text;
    qsizetype m_position = 0;
    bool m_done;
    char32_t m_character = 0;  // beyond ASCII, read as UTF-8
    int m_pendingOctets = 0;   // of m_character, still to give
};

// Compares what two readers give up to the first end (a LabelEnd or NameEnd).
template <typename View>
std::weak_ordering compareUpToEnd(OctetReader<View>& a, OctetReader<View>& b) {
    for (;;) {
        const int x = a.next();
        const int y = b.next();
        if (x < 0 || y < 0) {
            return x < 0 && y < 0 ? std::weak_ordering::equivalent
                                  : (x < 0 ? std::weak_ordering::less : std::weak_ordering::greater);
        }
        if (x != y) {
            return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
        }
    }
}

template <typename View>
bool sameOctets(OctetReader<View> a, OctetReader<View> b) {
    for (;;) {
        const int x = a.next();
        if (x != b.next()) {
            return false;
        }
        if (x == NameEnd) {
            return true;
        }
    }
}

// Without escapes near it, the end of the name's text is the octets it stands for, and its dots end labels: the
// zone's text, without escapes too, compares with it directly. That is the usual case, and a zone of a million names
// goes through it; nullopt when escapes need the octets read.
template <typename View>
std::optional<bool> plainSuffixMatch(View name, View zone) {
    if (containsBackslash(zone)) {
        return std::nullopt;
    }
    const qsizetype start = name.size() - zone.size();
    if (start < 0) {
        return false;
    }
    // An escape ("\X" or "\DDD") reaches at most three characters past its backslash.
    if (containsBackslash(name.sliced(std::max<qsizetype>(0, start - 4)))) {
        return std::nullopt;
    }
    if (start > 0 && unitAt(name, start - 1) != u'.') {
        return false;
    }
    for (qsizetype i = 0; i < zone.size(); ++i) {
        const auto a = static_cast<int>(unitAt(name, start + i));
        const auto b = static_cast<int>(unitAt(zone, i));
        if (a != b && asciiLower(a) != asciiLower(b)) {
            return false;
        }
    }
    return true;
}

template <typename View>
bool isPartOfIn(const Labels<View>& name, const Labels<View>& zone) {
    if (!name.isName() || !zone.isName()) {
        return false;
    }
    if (zone.root) {
        return true;
    }
    if (const std::optional<bool> plain = plainSuffixMatch(name.text, zone.text)) {
        return *plain;
    }
    const qsizetype nameLabels = labelCountIn(name.text);
    const qsizetype zoneLabels = labelCountIn(zone.text);
    if (zoneLabels > nameLabels) {
        return false;
    }
    OctetReader<View> below(name.text);
    below.skipLabels(nameLabels - zoneLabels);
    return sameOctets(below, OctetReader<View>(zone.text));
}

// Where each label of the text starts.
using LabelStarts = QVarLengthArray<qsizetype, 32>;
LabelStarts labelStartsOf(QStringView labels) {
    LabelStarts starts;
    if (!labels.isEmpty()) {
        starts.append(0);
        for (qsizetype end = labelEndIn(labels, 0); end < labels.size(); end = labelEndIn(labels, end + 1)) {
            starts.append(end + 1);
        }
    }
    return starts;
}

QStringView labelAt(QStringView labels, const LabelStarts& starts, qsizetype index) {
    const qsizetype end = index + 1 < starts.size() ? starts[index + 1] - 1 : labels.size();
    return labels.sliced(starts[index], end - starts[index]);
}

}  // namespace

DnsName::DnsName(QStringView text) {
    const auto labels = Labels<QStringView>::written(text);
    m_text = labels.text.toString();
    m_root = labels.root;
}

qsizetype DnsName::labelCount() const {
    return labelCountIn(QStringView(m_text));
}

QString DnsName::withoutDot() const {
    return m_root ? u"."_s : m_text;
}

QString DnsName::withDot() const {
    return m_root ? u"."_s : m_text.isEmpty() ? QString() : m_text + u'.';
}

QString DnsName::relativeTo(const DnsName& zone) const {
    if (!isPartOf(zone)) {
        return {};
    }
    qsizetype end = -1;
    for (qsizetype below = labelCount() - zone.labelCount(); below > 0; --below) {
        end = labelEndIn(QStringView(m_text), end + 1);
    }
    return end < 0 ? QString() : m_text.left(end);
}

bool DnsName::isPartOf(const DnsName& zone) const {
    return isPartOfIn(Labels<QStringView>{m_text, m_root}, Labels<QStringView>{zone.m_text, zone.m_root});
}

QByteArray DnsName::canonicalWire() const {
    constexpr qsizetype LongestLabel = 63;
    constexpr qsizetype LongestName = 255;
    if (isEmpty()) {
        return {};
    }
    QByteArray wire;
    QByteArray label;
    OctetReader<QStringView> reader(m_text);
    for (int octet = reader.next(); octet != NameEnd; octet = reader.next()) {
        if (octet != LabelEnd) {
            label.append(static_cast<char>(octet));
            continue;
        }
        if (label.isEmpty() || label.size() > LongestLabel) {
            return {};
        }
        wire.append(static_cast<char>(label.size())).append(label);
        label.clear();
    }
    wire.append('\0');
    return wire.size() <= LongestName ? wire : QByteArray();
}

bool operator==(const DnsName& a, const DnsName& b) {
    return a.m_root == b.m_root && sameOctets(OctetReader<QStringView>(a.m_text), OctetReader<QStringView>(b.m_text));
}

std::weak_ordering operator<=>(const DnsName& a, const DnsName& b) {
    // No name first, then the root (no labels either), then the names with labels.
    const auto rank = [](const DnsName& name) { return name.isEmpty() ? 0 : name.m_root ? 1 : 2; };
    if (rank(a) != rank(b)) {
        return rank(a) <=> rank(b);
    }
    const LabelStarts left = labelStartsOf(a.m_text);
    const LabelStarts right = labelStartsOf(b.m_text);
    for (qsizetype i = 1; i <= left.size() && i <= right.size(); ++i) {
        OctetReader<QStringView> x(labelAt(a.m_text, left, left.size() - i));
        OctetReader<QStringView> y(labelAt(b.m_text, right, right.size() - i));
        if (const std::weak_ordering order = compareUpToEnd(x, y); order != 0) {
            return order;
        }
    }
    return left.size() <=> right.size();
}

size_t qHash(const DnsName& name, size_t seed) {
    OctetReader<QStringView> reader(name.m_text);
    size_t octets = name.m_root ? 1 : 0;
    for (int octet = reader.next(); octet != NameEnd; octet = reader.next()) {
        octets = octets * 31 + static_cast<size_t>(octet - NameEnd);
    }
    return qHash(octets, seed);
}

bool DnsName::endsWithUnescapedDot(QStringView text) {
    return endsWithUnescapedDotIn(text);
}

bool DnsName::endsWithUnescapedDot(QByteArrayView utf8) {
    return endsWithUnescapedDotIn(utf8);
}

QStringView DnsName::withoutFinalDot(QStringView text) {
    return withoutFinalDotIn(text);
}

QByteArrayView DnsName::withoutFinalDot(QByteArrayView utf8) {
    return withoutFinalDotIn(utf8);
}

qsizetype DnsName::labelEnd(QStringView text, qsizetype from) {
    return labelEndIn(text, from);
}

bool DnsName::hasEmptyLabel(QStringView text) {
    qsizetype labelStart = 0;
    for (qsizetype dot = labelEnd(text, 0); dot < text.size(); dot = labelEnd(text, dot + 1)) {
        if (dot == labelStart) {
            return true;
        }
        labelStart = dot + 1;
    }
    return false;
}

bool DnsName::isPartOf(QStringView name, QStringView zone) {
    return isPartOfIn(Labels<QStringView>::written(name), Labels<QStringView>::written(zone));
}

bool DnsName::isPartOf(QByteArrayView utf8Name, QByteArrayView utf8Zone) {
    return isPartOfIn(Labels<QByteArrayView>::written(utf8Name), Labels<QByteArrayView>::written(utf8Zone));
}

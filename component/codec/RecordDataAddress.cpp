/*
 * Parses IPv4 and IPv6 text strictly and writes addresses back in one uniform spelling. IPv6 text
 * is split at "::" into a head and a tail; one helper reads both into 16-bit groups, which are
 * then placed at the two ends of an eight-group array with zeros between. The parsers answer bad
 * input with an empty optional, while the reader for an IPv4 field throws a RecordDataProblem with
 * a message for the user.
 */
#include "component/codec/RecordDataAddress.h"

#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

std::optional<std::array<quint8, 4>> RecordDataAddress::parseIpv4(const QString& text) {
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<quint8, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        const QString& part = parts.at(i);
        // The split keeps empty parts, so "1.2.3." gets this far and fails here. Three digits at
        // most keep toInt far from overflow, and the explicit range refuses signs, spaces and
        // digits of other scripts.
        if (part.isEmpty() || part.size() > 3 ||
            !std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
            return std::nullopt;
        }
        const int value = part.toInt();
        if (value > 255) {
            return std::nullopt;
        }
        octets[static_cast<size_t>(i)] = static_cast<quint8>(value);
    }
    return octets;
}

QString RecordDataAddress::ipv4FromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    if (text.isEmpty()) {
        throw RecordDataProblem{u"an IPv4 address is required"_s};
    }
    const std::optional<std::array<quint8, 4>> octets = parseIpv4(text);
    if (!octets) {
        throw RecordDataProblem{u"\"%1\" is not an IPv4 address like 192.0.2.1"_s.arg(text)};
    }
    return u"%1.%2.%3.%4"_s.arg((*octets)[0]).arg((*octets)[1]).arg((*octets)[2]).arg((*octets)[3]);
}

bool RecordDataAddress::appendGroups(const QString& part, bool mayEndInIpv4, std::array<quint16, 8>& groups,
                                     int& count) {
    // An empty side is valid, as in "::1". A wholly empty text also passes here but is refused by
    // parseIpv6, which then counts 0 groups where 8 are needed.
    if (part.isEmpty()) {
        return true;
    }
    const QStringList words = part.split(u':');
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words.at(i);
        if (mayEndInIpv4 && i == words.size() - 1 && word.contains(u'.')) {
            const std::optional<std::array<quint8, 4>> octets = parseIpv4(word);
            if (!octets || count > 6) {
                return false;
            }
            groups[static_cast<size_t>(count++)] = static_cast<quint16>((*octets)[0] << 8 | (*octets)[1]);
            groups[static_cast<size_t>(count++)] = static_cast<quint16>((*octets)[2] << 8 | (*octets)[3]);
            continue;
        }
        const bool hexDigits = std::all_of(word.cbegin(), word.cend(), [](QChar c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
        // An empty word comes from a stray colon, as in "1:" or ":::". The count test keeps the
        // write below inside the eight groups.
        if (word.isEmpty() || word.size() > 4 || !hexDigits || count > 7) {
            return false;
        }
        groups[static_cast<size_t>(count++)] = static_cast<quint16>(word.toUInt(nullptr, 16));
    }
    return true;
}

std::optional<RecordDataAddress::Ipv6> RecordDataAddress::parseIpv6(const QString& text) {
    const QStringList halves = text.split(u"::"_s);
    // A second "::" would leave open how many zeros each one stands for.
    if (halves.size() > 2) {
        return std::nullopt;
    }
    std::array<quint16, 8> head{};
    std::array<quint16, 8> tail{};
    int headCount = 0;
    int tailCount = 0;
    const bool compressed = halves.size() == 2;
    // Dotted IPv4 may stand only at the very end of the address, so the head may hold it only when
    // there is no "::".
    if (!appendGroups(halves.at(0), !compressed, head, headCount)) {
        return std::nullopt;
    }
    if (compressed && !appendGroups(halves.at(1), true, tail, tailCount)) {
        return std::nullopt;
    }
    // "::" must stand for at least one group: seven written groups with it are accepted, eight are
    // not. Without it, exactly eight are needed.
    if (compressed ? headCount + tailCount > 7 : headCount != 8) {
        return std::nullopt;
    }
    std::array<quint16, 8> groups{};
    std::copy_n(head.begin(), headCount, groups.begin());
    // The tail is aligned to the end: in "2001:db8::1" the head fills groups 0 and 1, the tail
    // group 7, and groups 2 to 6 stay zero.
    std::copy_n(tail.begin(), tailCount, groups.end() - tailCount);
    Ipv6 address{};
    for (size_t i = 0; i < 8; ++i) {
        address[2 * i] = static_cast<quint8>(groups[i] >> 8);
        address[2 * i + 1] = static_cast<quint8>(groups[i] & 0xff);
    }
    return address;
}

QString RecordDataAddress::formatIpv6(const Ipv6& address) {
    std::array<quint16, 8> groups{};
    for (size_t i = 0; i < 8; ++i) {
        groups[i] = static_cast<quint16>(address[2 * i] << 8 | address[2 * i + 1]);
    }
    int bestStart = -1;
    int bestLength = 1;  // a single zero group is never compressed
    for (int i = 0; i < 8;) {
        int length = 0;
        while (i + length < 8 && groups[static_cast<size_t>(i + length)] == 0) {
            ++length;
        }
        // The strict comparison keeps the first of equally long runs: 2001:db8:0:0:1:0:0:1 becomes
        // 2001:db8::1:0:0:1.
        if (length > bestLength) {
            bestStart = i;
            bestLength = length;
        }
        // Skips the run just measured, or one group when there was none; without the minimum of 1
        // the loop would never end.
        i += std::max(length, 1);
    }
    QString text;
    for (int i = 0; i < 8; ++i) {
        if (i == bestStart) {
            text += u"::"_s;
            // One less than the run's length, because the loop's own increment adds the last step.
            i += bestLength - 1;
            continue;
        }
        // No colon is added right after "::", which already separates the groups.
        if (!text.isEmpty() && !text.endsWith(u':')) {
            text += u':';
        }
        text += QString::number(groups[static_cast<size_t>(i)], 16);
    }
    return text;
}

}  // namespace component

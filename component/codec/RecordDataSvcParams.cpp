/*
 * Rewrites service parameters typed in any order into one canonical line. canonical drives the
 * work: split cuts the text into keys and raw values, keyNumber turns each key into its number,
 * and keyName and valueText write the pair again. Working by number brings different spellings of
 * one key together and gives the output its order. Each kind of value has its own check, and a
 * problem found there gets the name of its parameter in front on the way out. No state is kept
 * between calls.
 */
#include "component/codec/RecordDataSvcParams.h"

#include "component/codec/RecordDataAddress.h"
#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataText.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace component {

namespace {

// The keys PowerDNS 4.7 knows by name, at their numbers; any other is written keyNNNNN.
const std::array<QString, 7> KeyNames{u"mandatory"_s, u"alpn"_s, u"no-default-alpn"_s, u"port"_s,
                                      u"ipv4hint"_s,  u"ech"_s,  u"ipv6hint"_s};
// These constants are also indexes into KeyNames, which keyNumber and keyName rely on; the two
// must be changed together.
constexpr int Mandatory = 0;
constexpr int Alpn = 1;
constexpr int NoDefaultAlpn = 2;
constexpr int Port = 3;
constexpr int Ipv4Hint = 4;
constexpr int Ech = 5;
constexpr int Ipv6Hint = 6;
constexpr int InvalidKey = 65535;  // reserved as "invalid" by RFC 9460

bool isBlank(QChar c) {
    return c.unicode() <= 32;
}

// The blank counts as printable here, so a value that must not hold one has to exclude it itself.
bool isPrintableAscii(QChar c) {
    return c.unicode() >= 0x20 && c.unicode() < 0x7f;
}

// Puts back the backslashes that split removed: a"b is written "a\"b". Without them the inner
// quote would end the value early.
QString quotedAscii(const QString& text) {
    QString escaped;
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            escaped += u'\\';
        }
        escaped += c;
    }
    return u'"' + escaped + u'"';
}

}  // namespace

QString RecordDataSvcParams::canonical(const QString& text) {
    // The map keeps its entries sorted by key number, so "port=443 alpn=h2" (keys 3 and 1) comes
    // out as "alpn=h2 port=443".
    QMap<int, QString> byNumber;
    for (const Param& param : split(text)) {
        try {
            const int number = keyNumber(param.key);
            // Comparing numbers also catches one key under two names, such as port and key3.
            // Without this check the later entry would silently replace the earlier one.
            if (byNumber.contains(number)) {
                throw RecordDataProblem{u"it is given twice"_s};
            }
            byNumber.insert(number, keyName(number) + valueText(number, param));
        } catch (RecordDataProblem& problem) {
            // The problem is caught by reference, so the bare throw passes on the extended text.
            // Problems from split arise outside this try and name their parameter themselves.
            problem.text = u"parameter \"%1\": "_s.arg(param.key) + problem.text;
            throw;
        }
    }
    return QStringList(byNumber.cbegin(), byNumber.cend()).join(u' ');
}

// Keeps "port" and "port=" apart through hasValue: the first has no value, the second an empty
// one. Keys are not checked here; "=x" yields an empty key, which keyNumber then refuses.
QList<RecordDataSvcParams::Param> RecordDataSvcParams::split(const QString& text) {
    QList<Param> params;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size) {
        if (isBlank(text.at(i))) {
            ++i;
            continue;
        }
        Param param;
        const qsizetype start = i;
        while (i < size && !isBlank(text.at(i)) && text.at(i) != u'=') {
            ++i;
        }
        param.key = text.mid(start, i - start);
        if (i < size && text.at(i) == u'=') {
            param.hasValue = true;
            ++i;
            if (i < size && text.at(i) == u'"') {
                ++i;
                // Blanks and equals signs inside the quotes belong to the value, which is why the
                // text cannot simply be split at blanks. An escaped character is stored without
                // its backslash.
                while (i < size && text.at(i) != u'"') {
                    if (text.at(i) == u'\\' && i + 1 < size) {
                        ++i;  // a quote or backslash inside the quotes
                    }
                    param.value += text.at(i++);
                }
                // The end of the text was reached while still inside the quotes.
                if (i >= size) {
                    throw RecordDataProblem{
                        u"parameter \"%1\": the quoted value has no closing quote"_s.arg(param.key)};
                }
                ++i;
            } else {
                const qsizetype valueStart = i;
                // An unquoted value runs to the next blank and keeps its backslashes and later
                // equals signs as they are.
                while (i < size && !isBlank(text.at(i))) {
                    ++i;
                }
                param.value = text.mid(valueStart, i - valueStart);
            }
        }
        params.append(param);
    }
    return params;
}

// Accepts a known name or "key" with one to five digits, in upper or lower case. "KEY00003" gives
// 3, which keyName later writes as "port".
int RecordDataSvcParams::keyNumber(const QString& key) {
    const QString name = key.toLower();
    const auto known = std::find(KeyNames.cbegin(), KeyNames.cend(), name);
    if (known != KeyNames.cend()) {
        return static_cast<int>(known - KeyNames.cbegin());
    }
    const QStringView digits = QStringView(name).mid(3);
    bool ok = name.startsWith(u"key"_s) && !digits.isEmpty() && digits.size() <= 5 &&
              std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    const int number = ok ? digits.toInt(&ok) : -1;
    // Five digits can reach 99999, so the range needs its own test; 65534 is the highest number
    // that passes.
    if (!ok || number >= InvalidKey) {
        throw RecordDataProblem{
            u"no such key; the keys are mandatory, alpn, no-default-alpn, port, ipv4hint, ech, "
            u"ipv6hint and key0 to key65534"_s};
    }
    return number;
}

QString RecordDataSvcParams::keyName(int number) {
    return number < static_cast<int>(KeyNames.size()) ? KeyNames.at(static_cast<size_t>(number))
                                                      : u"key"_s + QString::number(number);
}

// Gives the text after the key, equals sign included, or an empty string for the key that stands
// alone.
QString RecordDataSvcParams::valueText(int number, const Param& param) {
    if (number == NoDefaultAlpn) {
        // Even "no-default-alpn=" is refused, because the equals sign alone sets hasValue.
        if (param.hasValue) {
            throw RecordDataProblem{u"it takes no value"_s};
        }
        return {};
    }
    if (!param.hasValue) {
        throw RecordDataProblem{u"a value is required, as in key=value"_s};
    }
    switch (number) {
        case Mandatory:
            return u'=' + mandatoryValue(param.value);
        case Alpn:
            return u'=' + alpnValue(param.value);
        case Port:
            return u'=' + RecordDataText::numberFromField(param.value, RecordDataText::MaxUint16);
        case Ipv4Hint:
            return u'=' + hintValue(param.value, false);
        case Ech:
            return u'=' + echValue(param.value);
        case Ipv6Hint:
            return u'=' + hintValue(param.value, true);
        default:
            return u'=' + genericValue(param.value);
    }
}

QString RecordDataSvcParams::mandatoryValue(const QString& value) {
    QList<int> numbers;
    for (const QString& key : value.split(u',')) {
        const int number = keyNumber(key);
        // The list may not name mandatory itself nor one key twice; numbers are compared, so
        // "port,key3" counts as a repeat.
        if (number == Mandatory || numbers.contains(number)) {
            throw RecordDataProblem{u"\"%1\" cannot be listed here"_s.arg(value)};
        }
        numbers.append(number);
    }
    // Listed keys follow numeric order too: "port,alpn" becomes "alpn,port".
    std::sort(numbers.begin(), numbers.end());
    QStringList names;
    for (const int number : numbers) {
        names.append(keyName(number));
    }
    return names.join(u',');
}

QString RecordDataSvcParams::alpnValue(const QString& value) {
    const QStringList ids = value.split(u',');
    for (const QString& id : ids) {
        // Splitting an empty value gives one empty id, so this also refuses "alpn=" and stray
        // commas. Backslashes are refused, so a comma cannot be escaped and always separates two
        // ids. The order of the ids is kept.
        if (id.isEmpty() || !std::all_of(id.cbegin(), id.cend(), [](QChar c) {
                return isPrintableAscii(c) && c != u' ' && c != u'"' && c != u'\\';
            })) {
            throw RecordDataProblem{u"\"%1\" is not a list of protocol ids like h2,h3"_s.arg(value)};
        }
    }
    return ids.join(u',');
}

QString RecordDataSvcParams::hintValue(const QString& value, bool ipv6) {
    if (value == u"auto"_s) {
        return value;  // the server fills the hints from the target's addresses
    }
    QStringList addresses;
    for (const QString& text : value.split(u',')) {
        if (!ipv6) {
            addresses.append(RecordDataAddress::ipv4FromField(text));
            continue;
        }
        const auto address = RecordDataAddress::parseIpv6(text);
        if (!address) {
            throw RecordDataProblem{u"\"%1\" is not an IPv6 address like 2001:db8::1"_s.arg(text)};
        }
        // Parsing and formatting again gives different spellings of one address the same text.
        addresses.append(RecordDataAddress::formatIpv6(*address));
    }
    return addresses.join(u',');
}

QString RecordDataSvcParams::echValue(const QString& value) {
    const auto decoded = QByteArray::fromBase64Encoding(value.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Data that decodes to nothing is refused like faulty base64. The characters are tested on the
    // original text, since the conversion to Latin-1 cannot carry every character.
    if (!decoded || decoded.decoded.isEmpty() || !std::all_of(value.cbegin(), value.cend(), isPrintableAscii)) {
        throw RecordDataProblem{u"\"%1\" is not base64 data"_s.arg(value)};
    }
    // The value is encoded anew from the decoded bytes, so the output does not depend on how it
    // was typed.
    return u'"' + QString::fromLatin1(decoded.decoded.toBase64()) + u'"';
}

QString RecordDataSvcParams::genericValue(const QString& value) {
    if (!std::all_of(value.cbegin(), value.cend(), isPrintableAscii)) {
        throw RecordDataProblem{u"only printable ASCII characters are allowed in \"%1\""_s.arg(value)};
    }
    // Values of keys without a rule of their own are written in quotes even when they hold no
    // blank; an empty one becomes "".
    return quotedAscii(value);
}

}  // namespace component

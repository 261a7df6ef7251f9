/*
 * Converts record content between the quoted, escaped text that PowerDNS prints, the field a user
 * edits, and raw or wire bytes. Towards the user, a value is decoded, tested by plainText and
 * shown without quotes where the bare text can restore it; otherwise it stays quoted. On the way
 * back a field is trimmed first, then taken as a quoted string or escaped and quoted, and checked
 * against the DNS size limits. Names and mailboxes take their own path, in which nameToWire
 * doubles as the length check. The functions share no state.
 */
#include "component/codec/RecordDataText.h"

#include "component/codec/RecordDataProblem.h"
#include "dnsname/DnsName.h"
#include "platform/ControlTrim.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace component {

namespace {

constexpr qsizetype MaxCharacterString = 255;

// Control characters below the space count as blank too, so tabs and line breaks also separate
// words.
bool isBlank(QChar c) {
    return c.unicode() <= 32;
}

bool isControl(char32_t c) {
    return c < 32 || c == 127;
}

bool isControl(QChar c) {
    return isControl(char32_t{c.unicode()});
}

// Text that stands for itself between quotes: nothing to escape, and no surrogate that UTF-8 could not carry
// unchanged. Most record data is like this, so it skips the general path that unescapes and compares.
bool needsNoEscapes(QStringView text) {
    return std::none_of(text.cbegin(), text.cend(),
                        [](QChar c) { return c == u'"' || c == u'\\' || isControl(c) || c.isSurrogate(); });
}

bool hasOuterBlank(QStringView text) {
    return !text.isEmpty() && (isBlank(text.front()) || isBlank(text.back()));
}

// Counts the UTF-8 bytes of one UTF-16 unit: é gives 2, € gives 3. Half a surrogate pair would
// also count 3, so callers must exclude surrogates or count a pair as 4 themselves.
qsizetype utf8Size(QChar c) {
    return c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

}  // namespace

// A quote opens a string just at the start of a word: a"b c" gives a"b and c", while "a"b gives
// "a" and b although no blank separates them.
QStringList RecordDataText::splitWords(const QString& content) {
    QStringList words;
    qsizetype i = 0;
    const qsizetype size = content.size();
    while (i < size) {
        if (isBlank(content.at(i))) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        if (content.at(i) == u'"') {
            ++i;
            while (i < size && content.at(i) != u'"') {
                // Steps over a backslash together with the character after it, so that \" does not
                // end the string.
                i += content.at(i) == u'\\' ? 2 : 1;
            }
            // An unclosed string runs to the end of the text, and a final backslash there moves i
            // beyond it; the cap brings i back.
            i = std::min(i + 1, size);
        } else {
            while (i < size && !isBlank(content.at(i))) {
                ++i;
            }
        }
        words.append(content.mid(start, i - start));
    }
    return words;
}

// Works on UTF-8 bytes because a decimal escape names a byte, not a character: \195\169 yields the
// two bytes of é. A malformed escape gives nothing, an empty text an empty array.
std::optional<QByteArray> RecordDataText::unescape(const QString& inner) {
    const QByteArray utf8 = inner.toUtf8();
    QByteArray bytes;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8.at(i) != '\\') {
            bytes.append(utf8.at(i));
            continue;
        }
        if (i + 1 >= utf8.size()) {
            return std::nullopt;
        }
        // Must be tried before the single-character escape, or \065 would be read as an escaped 0
        // followed by 65.
        if (i + 3 < utf8.size() && isDigit(utf8.at(i + 1)) && isDigit(utf8.at(i + 2)) && isDigit(utf8.at(i + 3))) {
            const int value = (utf8.at(i + 1) - '0') * 100 + (utf8.at(i + 2) - '0') * 10 + (utf8.at(i + 3) - '0');
            if (value > 255) {
                return std::nullopt;
            }
            bytes.append(static_cast<char>(value));
            i += 3;
        } else if (isDigit(utf8.at(i + 1))) {
            return std::nullopt;  // "\1" or "\12": a decimal escape needs three digits
        } else {
            // Of a multi-byte character this takes the first byte; the loop then copies the others
            // as ordinary bytes.
            bytes.append(utf8.at(++i));
        }
    }
    return bytes;
}

// Callers dereference unescape() of the inner text without a test once this has returned true, so
// it must refuse whatever unescape refuses.
bool RecordDataText::isQuotedString(const QString& word) {
    if (word.size() < 2 || !word.startsWith(u'"') || !word.endsWith(u'"')) {
        return false;
    }
    const qsizetype last = word.size() - 1;
    for (qsizetype i = 1; i < last; ++i) {
        if (word.at(i) == u'\\') {
            ++i;
        } else if (word.at(i) == u'"') {
            return false;
        }
    }
    // An escape that swallowed the closing quote leaves the string open.
    qsizetype backslashes = 0;
    // An odd run of backslashes means the last quote is itself escaped: "a\\" is closed, "a\" is
    // still open.
    for (qsizetype i = last - 1; i >= 1 && word.at(i) == u'\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 0 && unescape(word.mid(1, last - 1)).has_value();
}

// All or nothing: a single unquoted or malformed word rejects the whole text, as does a text
// without words. The words keep their quotes.
std::optional<QStringList> RecordDataText::quotedStrings(const QString& text) {
    const QStringList words = splitWords(text);
    if (words.isEmpty() || !std::all_of(words.cbegin(), words.cend(), &RecordDataText::isQuotedString)) {
        return std::nullopt;
    }
    return words;
}

std::optional<QString> RecordDataText::plainText(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    // Decoding puts replacement characters in place of invalid bytes, so encoding again gives
    // different bytes and reveals the loss.
    if (text.toUtf8() != bytes) {
        return std::nullopt;  // not UTF-8: only the escaped form shows it
    }
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return isControl(c); })) {
        return std::nullopt;
    }
    // A leading quote or "\#" would be read back as master-file or generic data; outer blanks would be trimmed.
    if (text.startsWith(u'"') || text.startsWith(u"\\#"_s)) {
        return std::nullopt;
    }
    if (hasOuterBlank(text)) {
        return std::nullopt;
    }
    return text;
}

QString RecordDataText::escapedByte(quint8 byte) {
    // Pads to three digits, so 7 becomes \007, because unescape refuses shorter decimal escapes.
    return u'\\' + QString::number(byte).rightJustified(3, u'0');
}

// fieldFromQuoted and fieldFromTextData compare their input with this spelling, so a change here
// also changes which values are shown without quotes.
QString RecordDataText::escapeText(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            escaped += u'\\' + c;
        } else if (isControl(c)) {
            escaped += escapedByte(static_cast<quint8>(c.unicode()));
        } else {
            escaped += c;
        }
    }
    return escaped;
}

// For bytes that are not UTF-8: whatever lies outside printable ASCII becomes a decimal escape, so
// the bytes C3 28 give \195(.
QString RecordDataText::escapeBytes(const QByteArray& bytes) {
    QString escaped;
    for (const char ch : bytes) {
        const auto byte = static_cast<quint8>(ch);
        if (byte == '"' || byte == '\\') {
            escaped += u'\\' + QChar(char16_t{byte});
        } else if (byte < 32 || byte >= 127) {
            escaped += escapedByte(byte);
        } else {
            escaped += QChar(char16_t{byte});
        }
    }
    return escaped;
}

QString RecordDataText::fieldFromQuoted(const QString& word) {
    const QStringView innerView = QStringView(word).mid(1, word.size() - 2);
    // The size test keeps a lone quote, which is both first and last character, from passing as a
    // string. Without escapes the inner text is already its decoded form.
    if (word.size() >= 2 && word.startsWith(u'"') && word.endsWith(u'"') && needsNoEscapes(innerView)) {
        return hasOuterBlank(innerView) ? word : innerView.toString();
    }
    if (!isQuotedString(word)) {
        return word;
    }
    const QString inner = word.mid(1, word.size() - 2);
    const std::optional<QString> plain = plainText(*unescape(inner));
    // Drops the quotes just when escaping the plain text again restores the same spelling. "\097"
    // decodes to a, which would come back as "a", so that word stays unchanged.
    return plain && escapeText(*plain) == inner ? *plain : word;
}

QString RecordDataText::quotedFromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    const QString word = isQuotedString(text) ? text : quoted(escapeText(text));
    // The limit applies to decoded bytes: \255 counts as one, é as two. The dereference holds
    // because the word either passed isQuotedString or was built by escapeText.
    if (unescape(word.mid(1, word.size() - 2))->size() > MaxCharacterString) {
        throw RecordDataProblem{u"the text is longer than 255 bytes"_s};
    }
    return word;
}

QString RecordDataText::fieldFromBytes(const QByteArray& bytes) {
    if (const std::optional<QString> plain = plainText(bytes)) {
        return *plain;
    }
    return quotedFromBytes(bytes);
}

QString RecordDataText::quotedFromBytes(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    return quoted(text.toUtf8() == bytes ? escapeText(text) : escapeBytes(bytes));
}

// A backslash in unquoted text is an ordinary character: \065 typed bare gives four bytes, but one
// byte when typed in quotes.
QByteArray RecordDataText::bytesFromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    const QByteArray bytes = isQuotedString(text) ? *unescape(text.mid(1, text.size() - 2)) : text.toUtf8();
    if (bytes.size() > MaxCharacterString) {
        throw RecordDataProblem{u"the text is longer than 255 bytes"_s};
    }
    return bytes;
}

QString RecordDataText::fieldFromTextData(const QString& content) {
    const QStringView innerView = QStringView(content).mid(1, content.size() - 2);
    if (content.size() >= 2 && content.startsWith(u'"') && content.endsWith(u'"') && needsNoEscapes(innerView)) {
        // Surrogates are excluded here, so a UTF-16 unit takes at most 3 bytes and up to 85 units
        // (85 * 3 = 255) fit without counting. Longer text is summed exactly.
        const bool fits =
            innerView.size() * 3 <= MaxCharacterString ||
            std::accumulate(innerView.cbegin(), innerView.cend(), qsizetype{0},
                            [](qsizetype sum, QChar c) { return sum + utf8Size(c); }) <= MaxCharacterString;
        return fits && !hasOuterBlank(innerView) ? innerView.toString() : content;
    }
    const std::optional<QStringList> strings = quotedStrings(content);
    // Several strings stay in quoted form, since a bare text could not show where each one ends.
    if (!strings || strings->size() != 1) {
        return content;
    }
    const QString inner = strings->first().mid(1, strings->first().size() - 2);
    const QByteArray bytes = *unescape(inner);
    const std::optional<QString> plain = plainText(bytes);
    // A string over 255 bytes keeps its quotes, because as plain text it would be split on the way
    // back.
    if (plain && bytes.size() <= MaxCharacterString && escapeText(*plain) == inner) {
        return *plain;
    }
    return content;
}

QString RecordDataText::textDataFromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    QStringList strings;
    if (text.startsWith(u'"')) {
        // If a word is not a proper quoted string the list stays empty and the whole text counts
        // as plain: "a" b becomes the one string "\"a\" b".
        strings = quotedStrings(text).value_or(QStringList());
    }
    if (strings.isEmpty()) {
        // An empty field yields one empty chunk, and so the content "" instead of no string at
        // all.
        for (const QString& chunk : plainTextChunks(text)) {
            strings.append(quoted(escapeText(chunk)));
        }
    }
    const qsizetype wireSize = textDataWireSize(strings);
    if (wireSize > MaxRecordData) {
        throw RecordDataProblem{
            u"the text takes %1 octets in DNS, more than the %2 a record can hold and still be "
            "served"_s.arg(wireSize)
                .arg(MaxRecordData)};
    }
    return strings.join(u' ');
}

qsizetype RecordDataText::textDataWireSize(const QStringList& quotedStrings) {
    qsizetype size = 0;
    for (const QString& word : quotedStrings) {
        // The server sends a longer string as several of 255 bytes, each with its length octet.
        const qsizetype length = unescape(word.mid(1, word.size() - 2))->size();
        // Rounds up to the number of 255-byte pieces, with one length octet even for an empty
        // string: 0 bytes take 1 octet, 255 take 256, and 256 take 258.
        size += length + std::max<qsizetype>(1, (length + MaxCharacterString - 1) / MaxCharacterString);
    }
    return size;
}

QStringList RecordDataText::plainTextChunks(const QString& text) {
    // Split between code points so that no string ends inside a UTF-8 sequence; an escape is one byte on the wire.
    QStringList chunks{QString()};
    qsizetype chunkBytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype bytes = pair ? 4 : isControl(text.at(i)) ? 1 : utf8Size(text.at(i));
        // Opens a new chunk before a character that would not fit: after 254 ASCII bytes, é needs
        // two more and moves on, leaving the first chunk at 254.
        if (chunkBytes + bytes > MaxCharacterString) {
            chunks.append(QString());
            chunkBytes = 0;
        }
        chunks.last() += text.mid(i, pair ? 2 : 1);
        chunkBytes += bytes;
        // The low surrogate was copied together with its partner and must not be counted again.
        i += pair ? 1 : 0;
    }
    return chunks;
}

// Backslashes pair up, so an even run at the end consists of escaped backslashes, while an odd run
// leaves the last one open.
bool RecordDataText::endsInOpenEscape(const QString& text) {
    qsizetype backslashes = 0;
    for (qsizetype i = text.size() - 1; i >= 0 && text.at(i) == u'\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

QString RecordDataText::fieldFromName(const QString& name) {
    const QStringView shown = DnsName::withoutFinalDot(name);
    return shown.size() == name.size() ? name : shown.toString();  // a relative name is not copied
}

QString RecordDataText::nameFromField(const QString& field, bool emptyIsRoot) {
    const QString name = platform::trimControlCharacters(field);
    if (name.isEmpty()) {
        if (emptyIsRoot) {
            return u"."_s;
        }
        throw RecordDataProblem{u"a domain name is required"_s};
    }
    if (std::any_of(name.cbegin(), name.cend(), isBlank)) {
        throw RecordDataProblem{u"\"%1\" is not a domain name: it contains blanks"_s.arg(name)};
    }
    if (name.contains(u'"')) {
        throw RecordDataProblem{u"\"%1\" is not a domain name: it contains a quote"_s.arg(name)};
    }
    // Must come before the final dot is added: that dot would turn a trailing backslash into \.,
    // part of the label, and the name would not be absolute.
    if (endsInOpenEscape(name)) {
        throw RecordDataProblem{u"\"%1\" ends in a backslash that escapes nothing"_s.arg(name)};
    }
    if (name != u"."_s && DnsName::hasEmptyLabel(name)) {
        throw RecordDataProblem{u"\"%1\" is not a domain name: it has an empty label"_s.arg(name)};
    }
    const QString absolute = DnsName::endsWithUnescapedDot(name) ? name : name + u'.';
    // Called for its exceptions; the bytes are dropped.
    nameToWire(absolute);  // labels of at most 63 bytes, at most 255 in all
    return absolute;
}

QString RecordDataText::fieldFromMailbox(const QString& name) {
    const qsizetype dot = DnsName::labelEnd(name, 0);  // the end of the local part
    // Without a domain after the first label nothing could stand behind an @, so the name is shown
    // as a name.
    if (name == u"."_s || dot >= name.size() - 1) {
        return fieldFromName(name);
    }
    QString local = name.left(dot);
    // Only "\." changes: other escapes of the local part stay as they are, so the way back is exact.
    QString shown;
    for (qsizetype i = 0; i < local.size(); ++i) {
        if (local.at(i) == u'\\' && i + 1 < local.size()) {
            if (local.at(i + 1) != u'.') {
                shown += u'\\';
            }
            shown += local.at(++i);
        } else {
            shown += local.at(i);
        }
    }
    return shown + u'@' + fieldFromName(name.mid(dot + 1));
}

QString RecordDataText::mailboxFromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    // The last @ divides the address, so the local part may contain others. Text without one is
    // read as a mailbox already in domain-name form.
    const qsizetype at = text.lastIndexOf(u'@');
    if (at < 0) {
        return nameFromField(text);
    }
    const QString local = text.left(at);
    if (local.isEmpty() || at == text.size() - 1) {
        throw RecordDataProblem{u"\"%1\" is not an e-mail address like user@example.com"_s.arg(text)};
    }
    if (std::any_of(local.cbegin(), local.cend(), isBlank)) {
        throw RecordDataProblem{u"\"%1\" is not an e-mail address: it contains blanks"_s.arg(text)};
    }
    if (local.contains(u'"')) {
        throw RecordDataProblem{u"\"%1\" is not an e-mail address: it contains a quote"_s.arg(text)};
    }
    if (endsInOpenEscape(local)) {
        throw RecordDataProblem{u"\"%1\" has a backslash before the @ that escapes nothing"_s.arg(text)};
    }
    QString escaped;
    for (qsizetype i = 0; i < local.size(); ++i) {
        if (local.at(i) == u'\\' && i + 1 < local.size()) {
            escaped += local.at(i);
            escaped += local.at(++i);
        } else if (local.at(i) == u'.') {
            escaped += u"\\."_s;
        } else {
            escaped += local.at(i);
        }
    }
    const QString mailbox = escaped + u'.' + nameFromField(text.mid(at + 1));
    // The domain was checked alone; with the local part in front, the first label may exceed 63
    // bytes or the name 255. A root domain fails here too, because it leaves an empty label.
    nameToWire(mailbox);
    return mailbox;
}

// Writes each label behind its length byte and ends with a zero: ab.c. becomes 2 a b 1 c 0, six
// bytes.
QByteArray RecordDataText::nameToWire(const QString& absoluteName) {
    if (absoluteName == u"."_s) {
        return QByteArray(1, '\0');
    }
    const QByteArray utf8 = absoluteName.toUtf8();
    QByteArray wire;
    QByteArray label;
    const auto endLabel = [&] {
        // An empty label has to be refused, because its length byte of 0 would end the name early.
        if (label.isEmpty()) {
            throw RecordDataProblem{u"\"%1\" is not a domain name: it has an empty label"_s.arg(absoluteName)};
        }
        if (label.size() > 63) {
            throw RecordDataProblem{u"\"%1\" has a label longer than 63 bytes"_s.arg(absoluteName)};
        }
        wire.append(static_cast<char>(label.size())).append(label);
        label.clear();
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // Escaped dots do not get here, since the branches below consume the character after a
        // backslash: a\.b. is one label of three bytes.
        if (c == '.') {
            endLabel();
        } else if (c == '\\' && i + 3 < utf8.size() && isDigit(utf8.at(i + 1)) && isDigit(utf8.at(i + 2)) &&
                   isDigit(utf8.at(i + 3))) {
            const int value = utf8.mid(i + 1, 3).toInt();
            if (value > 255) {
                throw RecordDataProblem{u"\"%1\" has an escape above \\255"_s.arg(absoluteName)};
            }
            label.append(static_cast<char>(value));
            i += 3;
        } else if (c == '\\' && i + 1 < utf8.size()) {
            label.append(utf8.at(++i));
        } else {
            label.append(c);
        }
    }
    // Without a final dot the last label is still pending.
    if (!label.isEmpty()) {
        endLabel();
    }
    wire.append('\0');
    // The limit includes the length bytes and the final zero.
    if (wire.size() > 255) {
        throw RecordDataProblem{u"\"%1\" is longer than 255 bytes"_s.arg(absoluteName)};
    }
    return wire;
}

// Stops at the first zero length byte or at the end of the data and ignores what follows. Dots and
// backslashes inside a label are escaped so that they do not read as separators; a space becomes
// \032. Empty data gives the root name.
QString RecordDataText::nameFromWire(const QByteArray& wire) {
    QString name;
    qsizetype i = 0;
    while (i < wire.size()) {
        const auto length = static_cast<quint8>(wire.at(i++));
        if (length == 0) {
            break;
        }
        for (const char ch : wire.mid(i, length)) {
            const auto byte = static_cast<quint8>(ch);
            if (byte == '.' || byte == '\\') {
                name += u'\\' + QChar(char16_t{byte});
            } else if (byte <= 32 || byte >= 127) {
                name += escapedByte(byte);
            } else {
                name += QChar(char16_t{byte});
            }
        }
        name += u'.';
        i += length;
    }
    return name.isEmpty() ? u"."_s : name;
}

QString RecordDataText::numberFromField(const QString& field, quint64 max) {
    const QString text = platform::trimControlCharacters(field);
    const QString problem = u"\"%1\" is not a whole number from 0 to %2"_s.arg(text).arg(max);
    if (text.isEmpty()) {
        throw RecordDataProblem{u"a number from 0 to %1 is required"_s.arg(max)};
    }
    // Refuses signs, inner blanks and non-ASCII digits before the conversion.
    if (!std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        throw RecordDataProblem{problem};
    }
    QString digits = text;
    // Keeps the last digit, so 000 becomes 0 and 007 becomes 7. This must precede the length test
    // below, which would otherwise reject a small number with many leading zeros.
    while (digits.size() > 1 && digits.front() == u'0') {
        digits.remove(0, 1);
    }
    bool ok = false;
    const quint64 value = digits.toULongLong(&ok);
    if (!ok || digits.size() > 19 || value > max) {
        throw RecordDataProblem{problem};
    }
    return QString::number(value);
}

}  // namespace component

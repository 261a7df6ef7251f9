/*
 * Checks the flags and regexp fields of a NAPTR record and gives them back as quoted words. Both
 * functions first let RecordDataText build the quoted word, then decode that word to bytes and
 * apply the rules to the bytes, so the check covers what the returned word holds. The word is
 * returned unchanged when the rules hold. An empty field passes both checks.
 */
#include "component/codec/RecordDataNaptr.h"

#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

bool isAlphanumeric(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isAllowedDelimiter(char c) {
    // A plain char may be signed, which would make bytes above 127 negative; the cast gives the
    // range test the same meaning on every platform.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 32 && byte < 127 && !(c >= '0' && c <= '9') && c != '\\' && c != 'i';
}

// Positions of the delimiter outside escapes (a backslash escapes the next character).
QList<qsizetype> delimiterPositions(const QByteArray& regexp, char delimiter) {
    // In "!a\!b!c!i" the delimiter counts at 0, 5 and 7; the one at 3 follows a backslash and is
    // skipped.
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < regexp.size(); ++i) {
        if (regexp.at(i) == '\\') {
            ++i;
        } else if (regexp.at(i) == delimiter) {
            positions.append(i);
        }
    }
    return positions;
}

}  // namespace

QString RecordDataNaptr::flagsFromField(const QString& field) {
    const QString word = RecordDataText::quotedFromField(field);
    const QByteArray flags = RecordDataText::bytesFromField(word);
    // The test also holds for no bytes at all, so empty flags are accepted.
    if (!std::all_of(flags.cbegin(), flags.cend(), isAlphanumeric)) {
        throw RecordDataProblem{u"\"%1\" holds other characters than the letters and digits of flags"_s.arg(
            platform::trimControlCharacters(field))};
    }
    return word;
}

QString RecordDataNaptr::regexpFromField(const QString& field) {
    const QString word = RecordDataText::quotedFromField(field);
    const QByteArray regexp = RecordDataText::bytesFromField(word);
    if (regexp.isEmpty()) {
        return word;
    }
    const QString shown = platform::trimControlCharacters(field);
    const char delimiter = regexp.at(0);
    if (!isAllowedDelimiter(delimiter)) {
        throw RecordDataProblem{
            u"\"%1\" does not start with a delimiter such as ! (a digit, a backslash or i cannot be one)"_s.arg(shown)};
    }
    const QList<qsizetype> positions = delimiterPositions(regexp, delimiter);
    // The first byte is itself the first of the three, so two more must follow: one ends the
    // pattern and one ends the replacement.
    if (positions.size() != 3) {
        throw RecordDataProblem{
            u"\"%1\" is not of the form %2pattern%2replacement%2flags: it holds the delimiter "
            "%2 %3 times instead of 3"_s.arg(shown, QChar::fromLatin1(delimiter))
                .arg(positions.size())};
    }
    // What follows the third delimiter is the flags; nothing or a single lowercase i passes, while
    // "ii" or "I" is refused.
    const QByteArray flags = regexp.mid(positions.last() + 1);
    if (!flags.isEmpty() && flags != "i") {
        throw RecordDataProblem{u"\"%1\" ends in the flags \"%2\"; only i (ignore case) is allowed"_s.arg(
            shown, QString::fromLatin1(flags))};
    }
    return word;
}

}  // namespace component

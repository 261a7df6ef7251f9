/*
 * Builds the server's text for a CAA record by checking its three fields in order and joining the
 * results with blanks.
 */
#include "component/codec/RecordDataCaa.h"

#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataQuotedValue.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

constexpr qsizetype MaxTagLength = 255;  // the tag's length is one octet on the wire

// ASCII ranges spelled out, because QChar's own letter test would also accept letters such as ä.
bool isLetterOrDigit(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// Trims the field before checking it; the letters keep the case they were typed in.
QString tagFromField(const QString& field) {
    const QString tag = platform::trimControlCharacters(field);
    if (tag.isEmpty()) {
        throw RecordDataProblem{u"a tag such as issue, issuewild or iodef is required"_s};
    }
    if (tag.size() > MaxTagLength || !std::all_of(tag.cbegin(), tag.cend(), isLetterOrDigit)) {
        throw RecordDataProblem{u"\"%1\" is not a tag: only letters and digits are allowed"_s.arg(tag)};
    }
    return tag;
}

}  // namespace

QString RecordDataCaa::write(const QStringList& fields) {
    const QString flags =
        withField(0, [&] { return RecordDataText::numberFromField(fields.at(0), RecordDataText::MaxUint8); });
    const QString tag = withField(1, [&] { return tagFromField(fields.at(1)); });
    const QString value = withField(2, [&] { return RecordDataQuotedValue::fromField(fields.at(2)); });
    // The tag cannot contain a blank, so the value begins right after the second word, where the
    // reader used for CAA, readAfterTwoWords, expects it.
    return flags + u' ' + tag + u' ' + value;
}

}  // namespace component

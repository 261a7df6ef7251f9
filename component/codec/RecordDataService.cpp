/*
 * Writes SVCB and URI content from three fields each and splits SVCB content back into its fields.
 * The writers encode the fields from left to right inside withField, so the first faulty field is
 * the one reported with its index. The parts are then joined with single blanks. Reading takes two
 * words and leaves the remainder whole for the parameter field. Both writers index three fields
 * without a size check, so the caller must supply them.
 */
#include "component/codec/RecordDataService.h"

#include "component/codec/RecordDataProblem.h"
#include "component/codec/RecordDataQuotedValue.h"
#include "component/codec/RecordDataSvcParams.h"
#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace component {

namespace {

bool isBlank(QChar c) {
    return c.unicode() <= 32;
}

// The first count blank-separated words and the rest of the content, as it stands.
std::optional<QStringList> leadingWordsAndRest(const QString& content, int count) {
    QStringList parts;
    qsizetype i = 0;
    for (int word = 0; word < count; ++word) {
        while (i < content.size() && isBlank(content.at(i))) {
            ++i;
        }
        const qsizetype start = i;
        while (i < content.size() && !isBlank(content.at(i))) {
            ++i;
        }
        // No characters were taken, so the content ended before the wanted number of words. An
        // empty rest, by contrast, is accepted.
        if (i == start) {
            return std::nullopt;
        }
        parts.append(content.mid(start, i - start));
    }
    parts.append(platform::trimControlCharacters(content.mid(i)));
    return parts;
}

QString svcbTargetFromField(const QString& field) {
    if (platform::trimControlCharacters(field).isEmpty()) {
        throw RecordDataProblem{u"a target name is required (\".\" stands for the record's own name)"_s};
    }
    return RecordDataText::nameFromField(field);
}

QString uriTargetFromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    if (text.isEmpty() || text == u"\"\""_s) {
        throw RecordDataProblem{u"a target URI is required"_s};
    }
    // The text is already trimmed, so a blank found here lies inside it. Quoted input is exempt,
    // since blanks may separate its strings.
    if (!text.startsWith(u'"') && std::any_of(text.cbegin(), text.cend(), isBlank)) {
        throw RecordDataProblem{u"\"%1\" is not a URI: it contains blanks (write them as %20)"_s.arg(text)};
    }
    return RecordDataQuotedValue::fromField(text);
}

}  // namespace

QString RecordDataService::writeSvcb(const QStringList& fields) {
    const QString priority =
        withField(0, [&] { return RecordDataText::numberFromField(fields.at(0), RecordDataText::MaxUint16); });
    const QString target = withField(1, [&] { return svcbTargetFromField(fields.at(1)); });
    const QString params = withField(2, [&] { return RecordDataSvcParams::canonical(fields.at(2)); });
    if (priority == u"0"_s && !params.isEmpty()) {
        // This rule spans two fields and runs outside withField, so it names the parameter field,
        // 2, itself.
        throw RecordDataProblem{u"a record of priority 0 (an alias) takes no parameters"_s, 2};
    }
    const QString head = priority + u' ' + target;
    // Without parameters the content ends at the target, with no blank after it.
    return params.isEmpty() ? head : head + u' ' + params;
}

std::optional<QStringList> RecordDataService::readSvcb(const QString& content) {
    std::optional<QStringList> parts = leadingWordsAndRest(content, 2);
    // Only the target is converted for display; priority and parameters stay as the content has
    // them.
    if (parts) {
        (*parts)[1] = RecordDataText::fieldFromName(parts->at(1));
    }
    return parts;
}

// The target becomes a quoted value after two plain words, the shape that
// RecordDataQuotedValue::readAfterTwoWords takes apart.
QString RecordDataService::writeUri(const QStringList& fields) {
    const QString priority =
        withField(0, [&] { return RecordDataText::numberFromField(fields.at(0), RecordDataText::MaxUint16); });
    const QString weight =
        withField(1, [&] { return RecordDataText::numberFromField(fields.at(1), RecordDataText::MaxUint16); });
    const QString target = withField(2, [&] { return uriTargetFromField(fields.at(2)); });
    return priority + u' ' + weight + u' ' + target;
}

}  // namespace component

/*
 * Converts one long quoted value between its content words and an editable field. Text made up
 * wholly of quoted strings is kept as typed; other text is encoded from its UTF-8 bytes.
 */
#include "component/codec/RecordDataQuotedValue.h"

#include "component/codec/RecordDataText.h"
#include "platform/ControlTrim.h"

#include <algorithm>

namespace component {

QString RecordDataQuotedValue::fromField(const QString& field) {
    const QString text = platform::trimControlCharacters(field);
    const QStringList words = RecordDataText::splitWords(text);
    // Every word must be quoted: "a" "b" stays as it is, while "a" b is encoded whole as plain
    // text, quotes included.
    if (text.startsWith(u'"') && !words.isEmpty() &&
        std::all_of(words.cbegin(), words.cend(), &RecordDataText::isQuotedString)) {
        return words.join(u' ');
    }
    return RecordDataText::quotedFromBytes(text.toUtf8());
}

QString RecordDataQuotedValue::toField(const QStringList& words) {
    // Several strings keep their quotes, so fromField can recognize them again.
    return words.size() == 1 ? RecordDataText::fieldFromQuoted(words.first()) : words.join(u' ');
}

std::optional<QStringList> RecordDataQuotedValue::readAfterTwoWords(const QString& content) {
    const QStringList words = RecordDataText::splitWords(content);
    if (words.size() < 3) {
        return std::nullopt;
    }
    return QStringList{words.at(0), words.at(1), toField(words.mid(2))};
}

}  // namespace component

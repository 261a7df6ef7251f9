/*
 * Raises a failed strict conversion to a 32-bit integer as an exception that quotes the text, its
 * message held as std::string for what() and as QString for the user.
 */
#include "worker/ConvertError.h"

#include "platform/StrictInt32.h"

using namespace Qt::StringLiterals;

namespace {

QString invalidIntegerMessage(const QString& text) {
    return u"'"_s + text + u"' is not a valid integer value"_s;
}

}  // namespace

ConvertError::ConvertError(const QString& text)
    : std::runtime_error(invalidIntegerMessage(text).toStdString()), m_message(invalidIntegerMessage(text)) {}

qint32 ConvertError::toInt32(const QString& text) {
    const std::optional<qint32> value = platform::strictInt32(text);
    if (!value) {
        throw ConvertError(text);
    }
    return *value;
}

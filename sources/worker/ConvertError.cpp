#include "ConvertError.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString invalidIntegerMessage(const QString& text) {
    return u"'"_s + text + u"' is not a valid integer value"_s;
}

}  // namespace

ConvertError::ConvertError(const QString& text)
    : std::runtime_error(invalidIntegerMessage(text).toStdString()), m_message(invalidIntegerMessage(text)) {}

qint32 ConvertError::toInt32(const QString& text) {
    qsizetype pos = 0;
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+')) {
        pos = 1;
    }
    if (pos == text.size()) {
        throw ConvertError(text);
    }
    qint64 magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const QChar ch = text.at(pos);
        if (ch < u'0' || ch > u'9') {
            throw ConvertError(text);
        }
        magnitude = magnitude * 10 + (ch.unicode() - u'0');
        if (magnitude > qint64(std::numeric_limits<qint32>::max()) + 1) {
            throw ConvertError(text);
        }
    }
    const qint64 value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<qint32>::max()) {
        throw ConvertError(text);
    }
    return static_cast<qint32>(value);
}

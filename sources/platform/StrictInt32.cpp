/*
 * Reads the text digit by digit and gives up at the first character or value that does not fit.
 */
#include "platform/StrictInt32.h"

namespace platform {

std::optional<qint32> strictInt32(const QString& text) {
    qsizetype position = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        position = 1;
    }
    // Catches an empty text and a lone sign.
    if (position == text.size()) {
        return std::nullopt;
    }
    // The negative side reaches one further: -2147483648 passes, 2147483648 is refused at its last
    // digit.
    const qint64 limit = negative ? qint64(1) << 31 : (qint64(1) << 31) - 1;
    qint64 value = 0;
    for (; position < text.size(); ++position) {
        const char16_t c = text.at(position).unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (c - u'0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    return static_cast<qint32>(negative ? -value : value);
}

}  // namespace platform

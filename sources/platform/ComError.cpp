/*
 * Keeps the message twice: as UTF-8 for what(), as QString for message().
 */
#include "platform/ComError.h"

namespace platform {

ComError::ComError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

}  // namespace platform

#pragma once

#include <QString>

#include <optional>

namespace platform {

// A signed 32-bit decimal number with an optional sign and nothing else: blanks, other digits than 0-9 and
// hexadecimal notation are refused, so that what the user typed is exactly the number used.
std::optional<qint32> strictInt32(const QString& text);

}  // namespace platform

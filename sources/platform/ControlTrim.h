#pragma once

#include <QString>

namespace platform {

// The text without leading and trailing characters of code 32 or less: blanks and the control characters below
// them. Unlike QString::trimmed(), it leaves non-breaking and other Unicode spaces alone.
inline QString trimControlCharacters(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32) {
        ++begin;
    }
    while (end > begin && text.at(end - 1).unicode() <= 32) {
        --end;
    }
    return text.mid(begin, end - begin);
}

}  // namespace platform

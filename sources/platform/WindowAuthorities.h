#pragma once

#include <QString>

#include <mutex>

namespace platform {

// The CA file that the connections of one window trust besides the system's authorities. Each window keeps its
// own, so that a window opened on one server never trusts what the user chose for another. Thread-safe: the window
// sets it on the main thread, the calls of its worker read it.
class WindowAuthorities {
public:
    // An empty path trusts the system's authorities alone.
    void setExtraFile(const QString& path);
    QString extraFile() const;

private:
    mutable std::mutex m_mutex;
    QString m_extraFile;  // guarded by m_mutex
};

}  // namespace platform

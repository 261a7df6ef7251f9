#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace platform {
class WindowAuthorities;
}

// The CA file that one window's secure connections trust besides the system's authorities: the one remembered from
// an earlier run, one given for this run only, or one the user chooses in the window, which is checked, used at once
// and remembered. Each window has its own; the worker of the window trusts authorities().
class CaFileChoice {
public:
    // Starts with the remembered file, if any.
    CaFileChoice();

    // What the window's worker trusts; follows every change made here.
    std::shared_ptr<const platform::WindowAuthorities> authorities() const;

    // For this run only; the remembered choice stays.
    void applyForThisRun(const QString& path);
    // Back to the remembered choice (none: the system's authorities alone).
    void applyRemembered();
    // Asks for a file, starting at the one in use. A file that cannot serve is refused with a message box and
    // changes nothing. True when a file was taken.
    bool choose(QWidget* parent);
    // Back to the system's authorities alone, now and in later runs.
    void forget();

    // The file in use; empty when the system's authorities alone are trusted.
    QString current() const;
    // A line for the log that says what is trusted.
    QString describe() const;

private:
    std::shared_ptr<platform::WindowAuthorities> m_authorities;
};

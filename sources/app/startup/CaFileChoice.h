#pragma once

#include <QString>

class QWidget;

// The CA file that secure connections trust besides the system's authorities: the one remembered from an earlier
// run, one given for this run only, or one the user chooses in the window, which is checked, used at once and
// remembered.
class CaFileChoice {
public:
    // Trusts the remembered file, if any; on start-up, before the command line has its say.
    static void applyRemembered();
    // For this run only; the remembered choice stays.
    static void applyForThisRun(const QString& path);
    // Asks for a file, starting at the one in use. A file that cannot serve is refused with a message box and
    // changes nothing. True when a file was taken.
    static bool choose(QWidget* parent);
    // Back to the system's authorities alone, now and in later runs.
    static void forget();

    // The file in use; empty when the system's authorities alone are trusted.
    static QString current();
    // A line for the log that says what is trusted.
    static QString describe();
};

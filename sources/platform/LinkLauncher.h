#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// Opens a web link in the user's browser. Only http:// and https:// links are started, as one argument of the
// browser launcher: no shell sees the text, and a link can never be taken for an option.
class LinkLauncher {
public:
    using Launcher = std::function<void(const QString& program, const QStringList& args)>;

    // The address to hand to the browser, or an empty text when caption is not an acceptable web link.
    static QString AcceptedUrl(const QString& caption);

    // Starts the browser with the trimmed caption and ignores whether it could be started. False when the caption
    // was refused and nothing was started.
    static bool LaunchLink(const QString& caption);

    // Replaces the starting of a program (tests record the call instead of opening a browser); an empty function
    // restores the real one.
    static void setLauncherForTests(Launcher launcher);
};

}  // namespace platform

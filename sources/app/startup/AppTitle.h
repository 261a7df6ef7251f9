#pragma once

#include <QCoreApplication>
#include <QString>

namespace AppTitle {

// The application title: the main window's caption and the caption of the application's error boxes.
inline QString text() {
    return QStringLiteral("Varnel Client");
}

// A main window's caption: the application title with the server profile the window works with, if any, and
// whether the window writes nothing.
inline QString forWindow(const QString& profile, bool readOnly) {
    if (profile.isEmpty()) {
        return readOnly ? QCoreApplication::translate("AppTitle", "%1 (read-only)").arg(text()) : text();
    }
    return readOnly ? QCoreApplication::translate("AppTitle", "%1 - %2 (read-only)").arg(text(), profile)
                    : QCoreApplication::translate("AppTitle", "%1 - %2").arg(text(), profile);
}

}  // namespace AppTitle

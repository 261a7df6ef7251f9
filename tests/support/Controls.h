#pragma once

#include <QString>
#include <QWidget>
#include <QtGlobal>

// A control of a window, found by its objectName as an accessibility tool or a user's script finds it. A test names
// only controls that exist: a missing one ends the run with its name rather than a crash somewhere later.
template <class T>
T* control(const QWidget& window, const char* name) {
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("%s has no control \"%s\" of the type the test expects", qPrintable(window.objectName()), name);
    }
    return found;
}

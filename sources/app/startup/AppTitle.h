#pragma once

#include <QString>

namespace AppTitle {

// The application title: the main window's caption and the caption of the application's error boxes.
inline QString text() {
    return QStringLiteral("Varnel Client");
}

}  // namespace AppTitle

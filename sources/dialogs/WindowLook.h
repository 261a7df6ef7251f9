#pragma once

#include <QFont>
#include <Qt>

// What every window of the client shares: the face and size it is laid out for, and for the dialogs a fixed size
// with a title bar, a system menu and a close button.
namespace WindowLook {

// Tahoma at 11 pixels. Where Tahoma is missing, a plain sans-serif face of similar width stands in.
QFont font();
Qt::WindowFlags dialogFlags();

}  // namespace WindowLook

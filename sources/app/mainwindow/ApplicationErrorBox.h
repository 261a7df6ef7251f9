#pragma once

#include <QString>

class QWidget;

// The application's default error box: what an error raised by a handler on the main thread ends in.
namespace ApplicationErrorBox {

// The box's text: the message with a full stop added when it does not end in one.
QString textFor(const QString& message);
// Shows a modal error box with a stop icon, an OK button and the application's title as its caption.
void show(QWidget* parent, const QString& message);

}  // namespace ApplicationErrorBox

#pragma once

#include <QFont>
#include <QString>
#include <Qt>

class QDialog;

// What every window of the client shares: the face and size it is laid out for, and for the dialogs a fixed size
// with a title bar, a system menu and a close button.
namespace WindowLook {

// Tahoma at 11 pixels. Where Tahoma is missing, a plain sans-serif face of similar width stands in.
QFont font();
// The flags a dialog is made with.
Qt::WindowFlags dialogFlags();
// Names the dialog (its objectName too), gives it its caption and the font.
void setUpDialog(QDialog& dialog, const QString& objectName, const QString& caption);

}  // namespace WindowLook

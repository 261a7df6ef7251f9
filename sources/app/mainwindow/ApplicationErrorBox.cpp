/*
 * Runs a stack-built message box modally, so show returns only after the user closes it; "Disk
 * full" appears as "Disk full." and "Done." stays unchanged.
 */
#include "app/mainwindow/ApplicationErrorBox.h"

#include "app/startup/AppTitle.h"

#include <QMessageBox>

namespace ApplicationErrorBox {

QString textFor(const QString& message) {
    if (message.endsWith(u'.')) {
        return message;
    }
    return message + u'.';
}

void show(QWidget* parent, const QString& message) {
    QMessageBox box(QMessageBox::Critical, AppTitle::text(), textFor(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ApplicationErrorBox"));
    box.exec();
}

}  // namespace ApplicationErrorBox

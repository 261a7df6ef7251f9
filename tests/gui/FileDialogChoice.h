#pragma once

#include "DialogAnswer.h"

#include <QAction>
#include <QFileDialog>
#include <QString>

// Triggers the action and, in the file dialog it opens, chooses path as a user would. Returns whether the dialog came
// and took the name; a dialog that does not take it (a folder, a file that must exist and does not) is closed.
inline bool chooseFileThrough(QAction& action, const QString& path) {
    bool taken = false;
    const DialogAnswer<QFileDialog> answer([path, &taken](QFileDialog& dialog) {
        // The dialog leaves its name box alone while that box has the focus, and the window may have been activated
        // (giving it the focus) before this runs; without the focus the name is always put in.
        if (QWidget* focused = dialog.focusWidget()) {
            focused->clearFocus();
        }
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();
        taken = dialog.result() == QDialog::Accepted;
        if (!taken) {
            dialog.reject();
        }
    });
    action.trigger();
    return answer.appeared() && taken;
}

/*
 * Supplies the font and window flags that dialogs are built with, and applies name, caption and
 * font in one call.
 */
#include "dialogs/WindowLook.h"

#include <QDialog>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace WindowLook {

QFont font() {
    // A static local runs its initialiser once, so later calls do not register the substitutes
    // again.
    static const bool substituted = [] {
        QFont::insertSubstitutions(u"Tahoma"_s, {u"Verdana"_s, u"DejaVu Sans"_s, u"Liberation Sans"_s});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont tahoma(u"Tahoma"_s);
    tahoma.setPixelSize(11);
    return tahoma;
}

Qt::WindowFlags dialogFlags() {
    return Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

void setUpDialog(QDialog& dialog, const QString& objectName, const QString& caption) {
    dialog.setObjectName(objectName);
    dialog.setWindowTitle(caption);
    dialog.setFont(font());
}

}  // namespace WindowLook

/*
 * Judges each key press by the text it carries and swallows the press, by returning true, when
 * that text holds a printable character other than 0 to 9.
 */
#include "app/mainwindow/DigitsOnlyFilter.h"

#include <QKeyEvent>

DigitsOnlyFilter::DigitsOnlyFilter(QObject* parent) : QObject(parent) {}

bool DigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QObject::eventFilter(watched, event);
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Shortcuts (Ctrl+C, Ctrl+V, ...) carry text too; they are not typed characters.
    if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = keyEvent->text();
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar ch : text) {
        // Backspace, Tab and Enter carry control characters, which are not printable, so they
        // pass.
        if (ch.isPrint() && !(ch >= u'0' && ch <= u'9')) {
            return true;
        }
    }
    return false;
}

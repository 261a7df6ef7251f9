/*
 * Builds a tinted strip with an icon, a text, an optional button and a close button, and hides it
 * when the user moves on. showMessage stores a callback next to the text; a click on the optional
 * button goes to runAction, which empties the strip before it calls the callback. The two
 * dismissOn methods connect controls of a window to dismiss, and they reach just those that exist
 * at the time of the call.
 */
#include "app/mainwindow/MessageBar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The error colour of the desktop's message bars, blended into the window's own background.
const QColor ErrorColour(218, 68, 83);

// share is the weight of tint, from 0 for pure base to 1 for pure tint. A channel of 240 under a
// tint of 218 at 0.2 becomes 240 * 0.8 + 218 * 0.2 = 235.6.
QColor blend(const QColor& base, const QColor& tint, double share) {
    return QColor::fromRgbF(static_cast<float>(base.redF() * (1 - share) + tint.redF() * share),
                            static_cast<float>(base.greenF() * (1 - share) + tint.greenF() * share),
                            static_cast<float>(base.blueF() * (1 - share) + tint.blueF() * share));
}

}  // namespace

MessageBar::MessageBar(QWidget* parent) : QFrame(parent) {
    setObjectName(u"frmMessageBar"_s);
    const QColor background = blend(palette().color(QPalette::Window), ErrorColour, 0.2);
    // The object name in the selector keeps the border off the labels inside: QLabel is a QFrame
    // too and would match a plain QFrame rule.
    setStyleSheet(u"QFrame#frmMessageBar { background-color: %1; border: 1px solid %2; border-radius: 4px; }"_s.arg(
        background.name(), ErrorColour.name()));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 4, 4);
    row->setSpacing(6);
    lblMessageIcon = new QLabel(this);
    lblMessageIcon->setObjectName(u"lblMessageIcon"_s);
    const int iconSize = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    lblMessageIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize, iconSize));
    row->addWidget(lblMessageIcon, 0, Qt::AlignTop);

    lblMessageText = new QLabel(this);
    lblMessageText->setObjectName(u"lblMessageText"_s);
    lblMessageText->setWordWrap(true);
    // Plain text, so that characters such as < in a message appear as written instead of being
    // read as markup.
    lblMessageText->setTextFormat(Qt::PlainText);
    lblMessageText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(lblMessageText, 1);

    btnMessageAction = new QPushButton(this);
    btnMessageAction->setObjectName(u"btnMessageAction"_s);
    connect(btnMessageAction, &QPushButton::clicked, this, &MessageBar::runAction);
    row->addWidget(btnMessageAction, 0, Qt::AlignVCenter);

    btnMessageClose = new QToolButton(this);
    btnMessageClose->setObjectName(u"btnMessageClose"_s);
    btnMessageClose->setAutoRaise(true);
    btnMessageClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    btnMessageClose->setToolTip(tr("Close"));
    connect(btnMessageClose, &QToolButton::clicked, this, &MessageBar::dismiss);
    row->addWidget(btnMessageClose, 0, Qt::AlignTop);

    // Without this the bar would appear together with its parent, still empty.
    hide();
}

void MessageBar::showMessage(const QString& text, const QString& actionText, std::function<void()> action) {
    lblMessageText->setText(text);
    // Replaces the callback of an earlier message too, so that the button cannot run an action
    // that belongs to a text no longer shown.
    m_action = std::move(action);
    btnMessageAction->setText(actionText);
    // The button needs both a caption and a callback; with one of them missing it stays away.
    btnMessageAction->setVisible(!actionText.isEmpty() && m_action);
    setVisible(!text.isEmpty());
}

void MessageBar::dismiss() {
    hide();
    lblMessageText->clear();
    m_action = nullptr;
}

QString MessageBar::text() const {
    return lblMessageText->text();
}

void MessageBar::runAction() {
    // The bar goes first: what the action shows may be a new problem.
    const std::function<void()> action = std::exchange(m_action, nullptr);
    // dismiss clears m_action, which is why the callback was moved out first.
    dismiss();
    if (action) {
        action();
    }
}

void MessageBar::dismissOnActionsIn(const QWidget& window, std::initializer_list<QAbstractItemView*> views) {
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        // The bar's own buttons are left out: runAction is connected first, so a second slot on
        // the same click would hide a message that the action has just shown.
        if (!isAncestorOf(button)) {
            connect(button, &QPushButton::clicked, this, &MessageBar::dismiss);
        }
    }
    for (QAction* action : window.findChildren<QAction*>()) {
        connect(action, &QAction::triggered, this, &MessageBar::dismiss);
    }
    for (QAbstractItemView* view : views) {
        connect(view, &QAbstractItemView::pressed, this, &MessageBar::dismiss);
    }
}

void MessageBar::dismissOnKeysIn(const QWidget& window, std::initializer_list<QLineEdit*> edits) {
    for (QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        connect(shortcut, &QShortcut::activated, this, &MessageBar::dismiss);
    }
    for (QLineEdit* edit : edits) {
        connect(edit, &QLineEdit::returnPressed, this, &MessageBar::dismiss);
    }
}

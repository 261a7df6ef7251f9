#pragma once

#include <QFrame>

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// A bar above the record list that tells why something the user asked for did not happen: an icon, the text, an
// optional button that offers the way forward, and a close button. Not modal; hidden while it has nothing to say.
class MessageBar : public QFrame {
    Q_OBJECT

public:
    explicit MessageBar(QWidget* parent = nullptr);

    // Shows text; with actionText, also a button that hides the bar and runs action.
    void showMessage(const QString& text, const QString& actionText = {}, std::function<void()> action = {});
    void dismiss();
    QString text() const;

    // The bar goes at the user's next action: a button of window outside the bar, one of its menu items, a press on
    // one of views. Connected before the handlers, so that what a handler itself shows stays.
    void dismissOnActionsIn(const QWidget& window, std::initializer_list<QAbstractItemView*> views);
    // Keys that act as a button does (save, remove, connect) count as the next action too: the window's shortcuts
    // and Return in edits.
    void dismissOnKeysIn(const QWidget& window, std::initializer_list<QLineEdit*> edits);

    QLabel* lblMessageIcon = nullptr;
    QLabel* lblMessageText = nullptr;
    QPushButton* btnMessageAction = nullptr;
    QToolButton* btnMessageClose = nullptr;

private:
    void runAction();

    std::function<void()> m_action;
};

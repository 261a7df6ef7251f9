#pragma once

#include <QFrame>

#include <functional>

class QLabel;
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

    QLabel* lblMessageIcon = nullptr;
    QLabel* lblMessageText = nullptr;
    QPushButton* btnMessageAction = nullptr;
    QToolButton* btnMessageClose = nullptr;

private:
    void runAction();

    std::function<void()> m_action;
};

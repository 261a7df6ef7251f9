/*
 * Looks for a modal message box every 10 ms, notes its title, text, icon and default button, and
 * then presses the chosen button. One object answers one box. The results sit in a shared Seen,
 * which the timer's callback holds together with a guarded pointer to the timer, so the callback
 * never needs the ModalAnswer itself.
 */
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <memory>

// Answers the next message box that opens modally, as a user would, and keeps what it showed. Arm it before the
// action that opens the box; the action's own modal loop runs the check.
class ModalAnswer {
public:
    struct Seen {
        bool shown = false;
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    explicit ModalAnswer(QMessageBox::StandardButton answer) : m_seen(std::make_shared<Seen>()) {
        // Belongs to the application object, which must therefore exist before a ModalAnswer is
        // made.
        m_timer = new QTimer(qApp);
        m_timer->setInterval(10);
        QPointer<QTimer> timer = m_timer;
        std::shared_ptr<Seen> seen = m_seen;
        QObject::connect(m_timer, &QTimer::timeout, qApp, [timer, seen, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no modal window, or one of another type, the timer keeps running and looks
            // again.
            if (box == nullptr || timer == nullptr) {
                return;
            }
            // Stopped before the click, since the click may lead to another box that this object
            // must not answer.
            timer->stop();
            seen->shown = true;
            seen->title = box->windowTitle();
            seen->text = box->text();
            seen->icon = box->icon();
            QAbstractButton* defaultButton = box->defaultButton();
            seen->defaultButton = defaultButton != nullptr ? box->standardButton(defaultButton) : QMessageBox::NoButton;
            QAbstractButton* button = box->button(answer);
            if (button != nullptr) {
                button->click();
            } else {
                // A box without the wanted button is closed all the same, so that its modal loop
                // ends and the test can go on.
                box->reject();
            }
        });
        m_timer->start();
    }
    // The guarded pointer is null if the application has already deleted the timer, and deleting
    // null does nothing.
    ~ModalAnswer() { delete m_timer; }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    const Seen& seen() const { return *m_seen; }

private:
    QPointer<QTimer> m_timer;
    std::shared_ptr<Seen> m_seen;
};

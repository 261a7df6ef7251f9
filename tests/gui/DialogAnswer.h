#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>

// Acts on a dialog of type Dialog as soon as it is the active modal window, as a user would, and notes that it
// appeared. Arm it before the click that opens the dialog; the dialog's own modal loop runs the timer.
template <typename Dialog>
class DialogAnswer {
public:
    explicit DialogAnswer(std::function<void(Dialog&)> act) : m_state(std::make_shared<State>()) {
        m_state->act = std::move(act);
        m_timer.setInterval(10);
        std::shared_ptr<State> state = m_state;
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [state, timer = &m_timer] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible()) {
                return;
            }
            timer->stop();
            state->appeared = true;
            state->act(*dialog);
        });
        m_timer.start();
    }

    bool appeared() const { return m_state->appeared; }

private:
    struct State {
        std::function<void(Dialog&)> act;
        bool appeared = false;
    };
    std::shared_ptr<State> m_state;
    QTimer m_timer;
};

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <memory>

// Answers the next message boxes that open modally, one after the other, with the buttons given in order, and keeps
// what each showed. Arm it before the action that opens the first box. A box beyond the answers given is left open.
class MessageBoxAnswers {
public:
    struct Seen {
        QString name;  // the box's objectName
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    explicit MessageBoxAnswers(QList<QMessageBox::StandardButton> answers) : m_state(std::make_shared<State>()) {
        m_state->answers = std::move(answers);
        m_timer = new QTimer(qApp);
        m_timer->setInterval(10);
        std::shared_ptr<State> state = m_state;
        QObject::connect(m_timer, &QTimer::timeout, qApp, [state] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || box == state->last || state->seen.size() >= state->answers.size()) {
                return;
            }
            state->last = box;
            QAbstractButton* defaultButton = box->defaultButton();
            state->seen.append({box->objectName(), box->text(),
                                defaultButton != nullptr ? box->standardButton(defaultButton) : QMessageBox::NoButton});
            QAbstractButton* button = box->button(state->answers.at(state->seen.size() - 1));
            if (button != nullptr) {
                button->click();
            } else {
                box->reject();
            }
        });
        m_timer->start();
    }
    ~MessageBoxAnswers() { delete m_timer; }
    MessageBoxAnswers(const MessageBoxAnswers&) = delete;
    MessageBoxAnswers& operator=(const MessageBoxAnswers&) = delete;

    const QList<Seen>& seen() const { return m_state->seen; }

private:
    struct State {
        QList<QMessageBox::StandardButton> answers;
        QList<Seen> seen;
        QPointer<QMessageBox> last;
    };
    QPointer<QTimer> m_timer;
    std::shared_ptr<State> m_state;
};

#pragma once

#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>

// Answers message boxes for a test: while it lives, a queued timer looks for the active modal widget; when that is
// a message box, it notes what the box said and closes it with its OK button (or rejects it when it has none).
class MessageBoxWatcher : public QObject {
public:
    struct Seen {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxWatcher() {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxWatcher::answerOpenBox);
        m_timer.start();
    }

    const QList<Seen>& seen() const { return m_seen; }
    QStringList texts() const {
        QStringList result;
        for (const Seen& box : m_seen) {
            result.append(box.text);
        }
        return result;
    }

private:
    void answerOpenBox() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            return;
        }
        m_seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();
        }
    }

    QTimer m_timer;
    QList<Seen> m_seen;
};

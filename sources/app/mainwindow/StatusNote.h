#pragma once

#include <QTimer>

class QLabel;
class QString;

// A short note in the status bar on what a key or menu item did not do, and why; it goes after a few seconds.
class StatusNote {
public:
    explicit StatusNote(QLabel& label);

    void show(const QString& note);

private:
    QLabel& m_label;
    QTimer m_timer;
};

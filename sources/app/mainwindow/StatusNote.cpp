/*
 * Shows a note in a label and clears it after eight seconds.
 */
#include "app/mainwindow/StatusNote.h"

#include <QLabel>

namespace {

constexpr int StatusNoteMs = 8000;

}  // namespace

StatusNote::StatusNote(QLabel& label) : m_label(label) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(StatusNoteMs);
    QObject::connect(&m_timer, &QTimer::timeout, &m_label, &QLabel::clear);
}

void StatusNote::show(const QString& note) {
    m_label.setText(note);
    // Starting a running timer restarts it, so a newer note gets its full time.
    m_timer.start();
}

/*
 * Counts a wait down against a deadline, while the timer only triggers ticked(), so late ticks do
 * not stretch the wait. A static scale shortens the real time, and secondsLeft() converts back to
 * unscaled seconds.
 */
#include "app/dnssec/RolloverCountdown.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

double RolloverCountdown::s_scale = 1.0;

RolloverCountdown::RolloverCountdown(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &RolloverCountdown::tick);
}

void RolloverCountdown::start(qint64 seconds) {
    m_seconds = std::max<qint64>(seconds, 0);
    m_started = true;
    m_deadline = QDeadlineTimer(static_cast<qint64>(std::ceil(static_cast<double>(m_seconds) * 1000.0 * s_scale)));
    // A tick per second as the user counts them, though not so often that a shortened wait floods the window.
    m_timer.start(std::max(50, static_cast<int>(1000.0 * s_scale)));
    // Reports at once instead of after the first interval. A wait of 0 seconds is over here
    // already: the timer stops and ticked() comes once.
    tick();
}

void RolloverCountdown::stop() {
    m_timer.stop();
    m_started = false;
    m_seconds = 0;
}

qint64 RolloverCountdown::secondsLeft() const {
    if (!m_started) {
        return 0;
    }
    const double left = static_cast<double>(m_deadline.remainingTime()) / 1000.0 / s_scale;
    // Rounding the deadline up to whole milliseconds can give more than was asked for under a
    // small scale, hence the cap. At scale 0.01, 600 seconds last 6000 ms, and 3000 ms left read
    // as 300.
    return std::min(m_seconds, static_cast<qint64>(std::ceil(left)));
}

// Hours are not split into days: 90000 seconds give "25:00:00".
QString RolloverCountdown::format(qint64 seconds) {
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const QString secondsText = u"%1"_s.arg(static_cast<qlonglong>(seconds % 60), 2, 10, QChar(u'0'));
    if (hours > 0) {
        return u"%1:%2:%3"_s.arg(hours).arg(static_cast<qlonglong>(minutes), 2, 10, QChar(u'0')).arg(secondsText);
    }
    return u"%1:%2"_s.arg(minutes).arg(secondsText);
}

// To be set before start(): a running deadline keeps its old scale, while secondsLeft() divides by
// the current one.
void RolloverCountdown::setScaleForTests(double scale) {
    s_scale = scale > 0 ? scale : 1.0;
}

// The timer stops before the signal, so a slot that starts a new wait from ticked() keeps its
// timer running.
void RolloverCountdown::tick() {
    if (over()) {
        m_timer.stop();
    }
    emit ticked();
}

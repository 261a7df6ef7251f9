/*
 * Measures gaps in the event loop: each tick compares the clock with the tick before, and start
 * has to come before stop.
 */
#include "StallWatch.h"

#include <algorithm>

namespace bench {

StallWatch::StallWatch() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
}

void StallWatch::start() {
    m_longest = 0;
    m_clock.start();
    m_last = 0;
    m_timer.start();
}

double StallWatch::stop() {
    // Counts the gap still open since the last firing.
    tick();
    m_timer.stop();
    return m_longest;
}

void StallWatch::tick() {
    const double now = static_cast<double>(m_clock.nsecsElapsed()) / 1e6;
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
}

}  // namespace bench

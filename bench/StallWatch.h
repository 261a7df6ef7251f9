#pragma once

#include <QElapsedTimer>
#include <QTimer>

namespace bench {

// The longest time the main thread went without serving its event loop: a timer that should fire every
// millisecond notes the longest gap between two of its firings.
class StallWatch {
public:
    StallWatch();

    void start();
    // Stops watching; the longest gap in milliseconds.
    double stop();

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    double m_longest = 0;
};

}  // namespace bench

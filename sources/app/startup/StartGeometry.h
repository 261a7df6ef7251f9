#pragma once

#include <QSize>

// The main window's size at a first start: a large share of the screen, so that a larger screen shows more of a
// zone, never less than the designed size unless the screen itself is smaller, and always inside the screen with
// room for the window frame.
class StartGeometry {
public:
    // available: the screen's room for windows; designed: the smallest size the window is laid out for.
    static QSize windowSize(const QSize& available, const QSize& designed);

    // What the title bar and the borders take at most, besides the size asked for.
    static constexpr QSize FrameAllowance{16, 48};
    static constexpr int SharePercent = 85;
};

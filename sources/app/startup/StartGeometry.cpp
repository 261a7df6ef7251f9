/*
 * Computes the first window size in whole pixels: the frame's room comes off first, then the share
 * is taken, then the two limits apply.
 */
#include "app/startup/StartGeometry.h"

#include <algorithm>

QSize StartGeometry::windowSize(const QSize& available, const QSize& designed) {
    const QSize room = (available - FrameAllowance).expandedTo(QSize(0, 0));
    const QSize share(room.width() * SharePercent / 100, room.height() * SharePercent / 100);
    // The bound comes last, so the room wins over the designed size. An available 1920 x 1080
    // leaves 1904 x 1032, whose share is 1618 x 877.
    return share.expandedTo(designed).boundedTo(room);
}

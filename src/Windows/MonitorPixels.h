#pragma once

#include <QPoint>
#include <QRect>

namespace quorrin {

// How the toolkit lays a monitor's device pixels out in its plane: the
// monitor's origin stays at its first pixel and distances from it are
// divided by the monitor's scale.
struct MonitorPixels {
    QPoint origin;
    double scale = 1;

    bool operator==(const MonitorPixels&) const = default;
};

// The toolkit rectangle (`points`, read on monitor `from`) of the same device
// pixels read on monitor `to`: where the toolkit has a window it takes to
// another monitor without moving it on the screen.
QRect samePixelsOn(const QRect& points, const MonitorPixels& from, const MonitorPixels& to);

} // namespace quorrin

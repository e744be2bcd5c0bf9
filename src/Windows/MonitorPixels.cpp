/*
 * Converts a toolkit rectangle read on one monitor into the same device pixels read on another.
 */
#include "Windows/MonitorPixels.h"

#include <QRectF>

namespace quorrin {

QRect samePixelsOn(const QRect& points, const MonitorPixels& from, const MonitorPixels& to)
{
    if (from == to)
        return points;
    // Example: from origin (0,0) at scale 2, point (10,10) is pixel (20,20), which is (20,20) on a
    // scale-1 monitor at (0,0).
    const QPointF pixel = QPointF(from.origin) + QPointF(points.topLeft() - from.origin) * from.scale;
    const QPointF topLeft = QPointF(to.origin) + (pixel - QPointF(to.origin)) / to.scale;
    const QSizeF size = QSizeF(points.size()) * from.scale / to.scale;
    return QRectF(topLeft, size).toRect();
}

} // namespace quorrin

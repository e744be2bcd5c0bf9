#pragma once

#include "Domain/WindowFrame.h"

#include <QList>
#include <QRectF>

#include <optional>

namespace quorrin::WindowGeometry {

// Height of a collapsed note window.
inline constexpr double collapsedHeight = 55;
// The smallest expanded note window.
inline constexpr double minimumWidth = 250;
inline constexpr double minimumExpandedHeight = 160;

// A frame grown to the smallest expanded window, keeping its top-left corner.
QRectF clampedToMinimum(const QRectF& expandedFrame);

// One device pixel in points, for a window drawn at `backingScale` device
// pixels per point: the most a frame may move when the window system rounds
// it to whole pixels.
double pixelTolerance(double backingScale);

// Whether two frames agree within `tolerance` in position and size.
bool sameFrame(const QRectF& a, const QRectF& b, double tolerance);

// Brings a saved frame back within reach: a frame whose title strip (its top
// 24 pt) can be grabbed on some screen is kept; any other is moved wholly onto
// the screen it overlaps most, else onto the screen whose extent (the part of
// the plane that is the screen's, ScreenProvider::extents, in the same order;
// the visible frames where none are given) holds most of it, else onto the
// one whose extent's centre is nearest, without changing its size.
// Model coordinates: origin bottom left, y up.
QRectF recoveredFrame(const QRectF& frame, const QList<QRectF>& visibleFrames, const QList<QRectF>& extents = {});

// Brings a note and the notes docked to it (`members`, laid out around it)
// back within reach together: when any of their title strips is out of
// reach, the whole group moves wholly onto the screen it overlaps most, as
// far as it fits, and the lead's new frame is answered; otherwise the lead's
// frame. With no members it is recoveredFrame.
QRectF recoveredGroupLead(const QRectF& lead, const QList<QRectF>& members, const QList<QRectF>& visibleFrames,
                          const QList<QRectF>& extents = {});

// Where a window that the window system keeps elsewhere than `expected`
// stands: `expected` moved so that its top-left corner is `shown`'s, keeping
// its size (a window's report may carry a size from a screen in between);
// nothing when the corners are within `tolerance`. Model coordinates.
std::optional<QRectF> keptElsewhere(const QRectF& expected, const QRectF& shown, double tolerance);

// A stored frame as a rectangle and back; both in model coordinates.
inline QRectF rectOf(const WindowFrame& frame)
{
    return {frame.x, frame.y, frame.width, frame.height};
}

inline WindowFrame frameOf(const QRectF& rect)
{
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

// The window frame of a collapsed note: same left edge, top edge and width.
QRectF collapsedFrame(const QRectF& expandedFrame);

} // namespace quorrin::WindowGeometry

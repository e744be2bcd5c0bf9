#include "Windows/WindowGeometry.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace quorrin::WindowGeometry {

namespace {

constexpr double titleStripHeight = 24;
constexpr double reachableHeight = 12;
constexpr double reachableWidth = 80;

struct Overlap {
    double width = 0;
    double height = 0;
    bool meets = false;
};

// Rectangles that only touch meet with a zero extent; apart they do not meet.
Overlap overlap(const QRectF& a, const QRectF& b)
{
    const double left = std::max(a.left(), b.left());
    const double right = std::min(a.right(), b.right());
    const double bottom = std::max(a.top(), b.top()); // QRectF's top() is the model's minY
    const double top = std::min(a.bottom(), b.bottom());
    if (right < left || top < bottom)
        return {};
    return {right - left, top - bottom, true};
}

double area(const Overlap& o) { return o.meets ? o.width * o.height : 0; }

double centreDistance(const QRectF& a, const QRectF& b)
{
    const QPointF d = a.center() - b.center();
    return std::hypot(d.x(), d.y());
}

bool titleStripReachable(const QRectF& frame, const QList<QRectF>& visibleFrames)
{
    const double maxY = frame.y() + frame.height();
    const QRectF strip(frame.x(), maxY - titleStripHeight, frame.width(), titleStripHeight);
    const double neededWidth = std::min(reachableWidth, frame.width());
    return std::any_of(visibleFrames.begin(), visibleFrames.end(), [&](const QRectF& screen) {
        const Overlap o = overlap(strip, screen);
        return o.meets && o.height >= reachableHeight && o.width >= neededWidth;
    });
}

// The screen a frame out of reach belongs to: the one showing most of it,
// then the one whose extent holds most of it, then the one whose extent's
// centre is nearest; ties keep the earlier screen. Its visible frame.
QRectF bestScreen(const QRectF& frame, const QList<QRectF>& visibleFrames, const QList<QRectF>& extents)
{
    const auto extentOf = [&](qsizetype i) { return i < extents.size() ? extents[i] : visibleFrames[i]; };
    const auto rank = [&](qsizetype i) {
        return std::tuple(area(overlap(frame, visibleFrames[i])), area(overlap(frame, extentOf(i))),
                          -centreDistance(extentOf(i), frame));
    };
    qsizetype chosen = 0;
    for (qsizetype i = 1; i < visibleFrames.size(); ++i) {
        if (rank(i) > rank(chosen))
            chosen = i;
    }
    return visibleFrames[chosen];
}

// Moves `rect` onto `screen` without changing its size: one wider than the
// screen lines up with its left edge; one taller keeps its top at the
// screen's top and runs below the bottom.
QRectF placedOn(const QRectF& rect, const QRectF& screen)
{
    const double screenMaxX = screen.x() + screen.width();
    const double screenMaxY = screen.y() + screen.height();
    const double x = std::min(std::max(rect.x(), screen.x()), std::max(screen.x(), screenMaxX - rect.width()));
    const double y = std::min(std::max(rect.y(), screen.y()), screenMaxY - rect.height());
    return {x, y, rect.width(), rect.height()};
}

} // namespace

QRectF recoveredFrame(const QRectF& frame, const QList<QRectF>& visibleFrames, const QList<QRectF>& extents)
{
    if (visibleFrames.isEmpty() || titleStripReachable(frame, visibleFrames))
        return frame;
    return placedOn(frame, bestScreen(frame, visibleFrames, extents));
}

QRectF recoveredGroupLead(const QRectF& lead, const QList<QRectF>& members, const QList<QRectF>& visibleFrames,
                          const QList<QRectF>& extents)
{
    const auto reachable = [&](const QRectF& frame) { return titleStripReachable(frame, visibleFrames); };
    if (visibleFrames.isEmpty() || (reachable(lead) && std::all_of(members.begin(), members.end(), reachable)))
        return lead;
    QRectF group = lead;
    for (const QRectF& member : members)
        group |= member;
    const QRectF placed = placedOn(group, bestScreen(group, visibleFrames, extents));
    return lead.translated(placed.topLeft() - group.topLeft());
}

std::optional<QRectF> keptElsewhere(const QRectF& expected, const QRectF& shown, double tolerance)
{
    const QPointF offset(shown.x() - expected.x(), shown.bottom() - expected.bottom()); // bottom(): the model's maxY
    const double limit = tolerance + 1e-9;
    if (std::abs(offset.x()) <= limit && std::abs(offset.y()) <= limit)
        return std::nullopt;
    return expected.translated(offset);
}

QRectF collapsedFrame(const QRectF& expandedFrame)
{
    const double maxY = expandedFrame.y() + expandedFrame.height();
    return {expandedFrame.x(), maxY - collapsedHeight, expandedFrame.width(), collapsedHeight};
}

QRectF clampedToMinimum(const QRectF& expandedFrame)
{
    const double width = std::max(expandedFrame.width(), minimumWidth);
    const double height = std::max(expandedFrame.height(), minimumExpandedHeight);
    const double top = expandedFrame.y() + expandedFrame.height();
    return {expandedFrame.x(), top - height, width, height};
}

double pixelTolerance(double backingScale)
{
    return 1 / std::max(backingScale, 1.0);
}

bool sameFrame(const QRectF& a, const QRectF& b, double tolerance)
{
    // A pixel at a fractional scale is no exact number of points: a size a
    // whole pixel short (374 / 1.5) must not miss by a rounding error.
    const double limit = tolerance + 1e-9;
    return std::abs(a.x() - b.x()) <= limit && std::abs(a.y() - b.y()) <= limit
        && std::abs(a.width() - b.width()) <= limit && std::abs(a.height() - b.height()) <= limit;
}

} // namespace quorrin::WindowGeometry

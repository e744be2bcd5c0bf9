#pragma once

#include "Windows/DockingLayout.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QUuid>

namespace quorrin::shownlayout {

// Where the windows of a solved layout stand on the screens of now: each
// group (an undocked note and the notes docked to it) that the screens leave
// out of reach is brought wholly within reach together
// (WindowGeometry::recoveredGroupLead over `visibleFrames` and `extents`),
// and every other frame stays as laid out. The layout, and so the store,
// keeps the places the user gave the notes: on screens of another scale or
// size they hold what they held when the user placed them.
QHash<QUuid, QRectF> withinReach(const DockingGraph& graph, const QHash<QUuid, QRectF>& displayed,
                                 const QList<QRectF>& visibleFrames, const QList<QRectF>& extents);

} // namespace quorrin::shownlayout

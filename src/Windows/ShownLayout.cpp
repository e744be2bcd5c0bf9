/*
 * For each live group root found in displayed, moves the root and its descendants by the offset
 * recoveredGroupLead gives the root's frame, so a group moves as one; other frames are copied
 * unchanged.
 */
#include "Windows/ShownLayout.h"

#include "Windows/WindowGeometry.h"

namespace quorrin::shownlayout {

QHash<QUuid, QRectF> withinReach(const DockingGraph& graph, const QHash<QUuid, QRectF>& displayed,
                                 const QList<QRectF>& visibleFrames, const QList<QRectF>& extents)
{
    QHash<QUuid, QRectF> shown = displayed;
    for (const DockNode& node : graph.nodes()) {
        const DockNode* target = node.docking ? graph.find(node.docking->targetID) : nullptr;
        // A root is a live node docked to nothing, or to a target missing from the graph or
        // deleted.
        const bool root = !node.deleted && (!target || target->deleted);
        const auto lead = displayed.constFind(node.id);
        if (!root || lead == displayed.cend())
            continue;
        const QSet<QUuid> group = graph.descendants(node.id);
        QList<QRectF> members;
        for (const QUuid& member : group) {
            if (const auto frame = displayed.constFind(member); frame != displayed.cend())
                members.append(*frame);
        }
        const QPointF offset =
            WindowGeometry::recoveredGroupLead(*lead, members, visibleFrames, extents).topLeft() - lead->topLeft();
        // A zero offset means the group is already within reach.
        if (offset.isNull())
            continue;
        shown[node.id].translate(offset);
        for (const QUuid& member : group) {
            // Descendants with no displayed frame are skipped, not created.
            if (shown.contains(member))
                shown[member].translate(offset);
        }
    }
    return shown;
}

} // namespace quorrin::shownlayout

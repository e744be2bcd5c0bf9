/*
 * Checks that shownlayout::withinReach moves each docking group that is out of reach onto the
 * screen as one piece. Notes that are already within reach keep their laid-out frames. A deleted
 * note is left where it was laid out.
 */
#include "Windows/ShownLayout.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

DockNode node(const QUuid& id, QRectF frame, std::optional<QUuid> target = std::nullopt)
{
    DockNode n;
    n.id = id;
    n.frame = frame;
    // The optional target docks the new node below that note.
    if (target)
        n.docking = NoteDock{*target, DockEdge::Below};
    return n;
}

TEST(ShownLayout, AGroupOutOfReachShowsWithinReachTogetherAndOthersStayAsLaidOut)
{
    const QUuid lead = QUuid::createUuid();
    const QUuid below = QUuid::createUuid();
    const QUuid alone = QUuid::createUuid();
    const QUuid gone = QUuid::createUuid();
    const QUuid orphan = QUuid::createUuid();
    std::vector<DockNode> nodes{node(lead, {600, 1300, 300, 250}), node(below, {600, 1050, 300, 250}, lead),
                                node(alone, {100, 100, 300, 250}), node(gone, {100, 2000, 300, 250}),
                                node(orphan, {1500, 3000, 300, 250}, gone)};
    // Marking gone as deleted means it is left as laid out, although it lies far above the screen.
    nodes[3].deleted = true;
    const DockingGraph graph(nodes);
    QHash<QUuid, QRectF> laidOut;
    // The layout passed in is the nodes' own frames, so every change in the result comes from
    // withinReach.
    for (const DockNode& n : nodes)
        laidOut.insert(n.id, n.frame);
    const QList<QRectF> screen{QRectF(0, 0, 1920, 1080)};

    const QHash<QUuid, QRectF> shown = shownlayout::withinReach(graph, laidOut, screen, screen);
    // The group is lowered by 470, so the lead's top edge (830 + 250) meets the screen's top at
    // 1080. The member keeps its 250 below.
    EXPECT_EQ(shown.value(lead), QRectF(600, 830, 300, 250));
    EXPECT_EQ(shown.value(below), QRectF(600, 580, 300, 250));
    EXPECT_EQ(shown.value(alone), laidOut.value(alone));
    // Docked to a deleted note, it leads a group of its own.
    EXPECT_EQ(shown.value(orphan), QRectF(1500, 830, 300, 250));
    EXPECT_EQ(shown.value(gone), laidOut.value(gone));
}

} // namespace
} // namespace quorrin

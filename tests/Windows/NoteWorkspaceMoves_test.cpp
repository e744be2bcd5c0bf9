/*
 * Tests the docking rules for note windows, first as bare functions, then through a workspace
 * driving fake windows. GroupMove decides when a dragged note latches onto a snap candidate and
 * how strongly the seam lights, and SeamResize decides which edges a resize moved and what height
 * a neighbour may give up; both are checked with tables of numbers. The fixture adds notes to a
 * store, presents them, and opens sessions in a fixed order: beginMove, then updateMove or
 * followNativeMove steps, then finishMove or cancelMove; and beginUserResize, then
 * geometryChanged, then finishUserResize or cancelUserResize. The tests read the shared state from
 * each fake window's shownFrame and snap fields, and from the store's records and commit count.
 */
#include "WorkspaceTest.h"

#include "Windows/GroupMove.h"
#include "Windows/SeamResize.h"

#include "Support/DatabaseHeldElsewhere.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <QTest>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

// Turns a stored WindowFrame into a QRectF so that a stored frame and a window's shownFrame
// compare in one EXPECT_EQ.
QRectF rectOf(const WindowFrame& frame)
{
    return {frame.x, frame.y, frame.width, frame.height};
}

// Only the distance is set; the other fields stay default, since the latch table below varies
// nothing else.
SnapCandidate candidateAt(double distance)
{
    SnapCandidate candidate;
    candidate.distance = distance;
    return candidate;
}

TEST(GroupMoveTest, LatchAndReleaseRadiiAndFeedbackStrength)
{
    struct Case {
        double distance;
        bool sameLink;
        bool latched;
    };
    // The rows bracket two radii: without the same link a note latches at 12 but not at 13, while
    // with the same link it still latches at 13 and 24 but lets go at 24.5.
    const Case cases[] = {{12, false, true}, {13, false, false}, {24, true, true}, {24.5, true, false}, {13, true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(GroupMove::latches(candidateAt(c.distance), c.sameLink), c.latched) << c.distance;
    // With no candidate at all there is nothing to latch onto, even with the same link.
    EXPECT_FALSE(GroupMove::latches(std::nullopt, true));
    // A latched note lights at 0.85 whatever the distance. Unlatched, the strength is 0.35 + 0.35
    // × (1 − d/32), floored at 0.35: 0.70 at 0, 0.525 at 16, and 0.35 at 40.
    EXPECT_DOUBLE_EQ(GroupMove::feedbackStrength(true, 10), 0.85);
    EXPECT_DOUBLE_EQ(GroupMove::feedbackStrength(false, 0), 0.70);
    EXPECT_DOUBLE_EQ(GroupMove::feedbackStrength(false, 16), 0.525);
    EXPECT_DOUBLE_EQ(GroupMove::feedbackStrength(false, 40), 0.35);
}

TEST(SeamResizeTest, EdgesMoveBeyondHalfAPointAndNeighboursKeepTheMinimum)
{
    // The model's y grows upwards, so the top edge is y + height. Growing the height by 30 with y
    // kept raises the top; lowering y by 30 while growing by 30 moves only the bottom.
    const QRectF start(100, 300, 300, 200);
    EXPECT_TRUE(SeamResize::movedEdges(start, QRectF(100, 300, 300, 230)).top);
    EXPECT_TRUE(SeamResize::movedEdges(start, QRectF(100, 270, 300, 230)).bottom);
    EXPECT_TRUE(SeamResize::movedEdges(start, QRectF(50, 300, 350, 200)).left);
    // Shifts of 0.4 and 0.5 stay within half a point, so no edge counts as moved.
    const SeamResize::MovedEdges tiny = SeamResize::movedEdges(start, QRectF(99.6, 300, 300.4, 200.5));
    EXPECT_FALSE(tiny.left || tiny.top || tiny.bottom);
    // Here the top rises by 20 and the bottom drops by 10. When both of them move, neither is
    // flagged.
    const SeamResize::MovedEdges both = SeamResize::movedEdges(start, QRectF(100, 290, 300, 230));
    EXPECT_FALSE(both.top || both.bottom);
    // The flag picks the sign of the change: +30 with true and −30 with false both take 300 down
    // to 270. From 180, taking 40 would leave 140, which is below the minimum, so nullopt comes
    // back; taking 20 leaves 160, which passes.
    EXPECT_EQ(SeamResize::neighbourHeight(300, 30, true), 270);
    EXPECT_EQ(SeamResize::neighbourHeight(300, -30, false), 270);
    EXPECT_EQ(SeamResize::neighbourHeight(180, 40, true), std::nullopt);
    EXPECT_EQ(SeamResize::neighbourHeight(180, 20, true), 160);
}

class NoteWorkspaceMovesTest : public WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // Counts the store's commits, so a test can assert that a whole session is saved exactly
        // once or not at all.
        store->setOnCommit([this] { ++commits; });
    }

    // A root with one note docked to its right and one below it.
    void makeGroup()
    {
        // beside docks at (400, 500) and under at (100, 200), because Below means a lower y in the
        // model.
        leader = addNote(NoteSetup().at({100, 500, 300, 300}));
        beside = addNote(NoteSetup().dock(leader, DockEdge::Right));
        under = addNote(NoteSetup().dock(leader, DockEdge::Below));
        workspace->presentAll(std::nullopt, false, false);
    }

    // A note to dock to and a free note to drag next to it.
    void makePair()
    {
        target = addNote(NoteSetup().at({1000, 500, 300, 300}));
        dragged = addNote(NoteSetup().at({100, 100, 250, 200}));
        workspace->presentAll(std::nullopt, false, false);
    }

    // Drags `dragged` by its header so that it would stand at x with its top
    // at 800 (the target's top).
    void dragTo(double x)
    {
        // The press at (200, 290) sits 100 points right of dragged's left edge (x 100) and 190
        // above its bottom (y 100). Pointer x = x + 100 puts the left edge at x, and pointer y =
        // 790 moves the frame up by 500 to y 600, so its top is at 800. For example, dragTo(1310)
        // sends the pointer to (1410, 790).
        workspace->updateMove(dragged, QRectF(), QPointF(200 + (x - 100), 290 + 500));
    }

    QUuid leader, beside, under, target, dragged;
    int commits = 0;
};

// The pointer goes from (200, 790) to (260, 740), a step of (+60, −50), and every member of the
// group takes that same step. The store is committed only when finishMove runs.
TEST_F(NoteWorkspaceMovesTest, AGroupFollowsItsLeaderAndIsSavedOnceAtTheEnd)
{
    makeGroup();
    ASSERT_EQ(window(beside)->shownFrame, QRectF(400, 500, 300, 300));
    commits = 0;
    workspace->beginMove(leader, QPointF(200, 790), false, 1);
    EXPECT_TRUE(workspace->isMovingFollower(beside));
    EXPECT_FALSE(workspace->isMovingFollower(leader));
    workspace->updateMove(leader, QRectF(), QPointF(260, 740));
    EXPECT_EQ(window(leader)->shownFrame, QRectF(160, 450, 300, 300));
    EXPECT_EQ(window(beside)->shownFrame, QRectF(460, 450, 300, 300));
    EXPECT_EQ(window(under)->shownFrame, QRectF(160, 150, 300, 300));
    EXPECT_EQ(commits, 0);

    workspace->finishMove();
    EXPECT_FALSE(workspace->movingNote());
    EXPECT_FALSE(workspace->isMovingFollower(beside));
    EXPECT_EQ(commits, 1);
    EXPECT_EQ(rectOf(stored(beside).frame), QRectF(460, 450, 300, 300));
    EXPECT_EQ(stored(beside).docking, (NoteDock{leader, DockEdge::Right}));
    EXPECT_TRUE(workspace->managedMoveIDs().contains(under));
}

// The application's store, writing in the background.
class NoteWorkspaceMovesInBackgroundTest : public NoteWorkspaceMovesTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so the setup it does already takes it into account.
        writeInBackground = true;
        NoteWorkspaceMovesTest::SetUp();
    }
};

// A move ended while another program holds the database is saved without
// waiting for it: the frames stay in the notes, the failure is told as
// changes that wait, and the frames are written once the database is free.
TEST_F(NoteWorkspaceMovesInBackgroundTest, AMoveWhileTheDatabaseIsHeldIsKeptAndWrittenLater)
{
    makeGroup();
    const auto storedDocking = [&](const QUuid& id) {
        // Reads the record from the database file on disk, not from the store in memory, so it
        // shows what the background writer has actually written.
        const std::optional<Note> note = storedRecord(directory.storePath(), id);
        return note ? note->docking : std::nullopt;
    };
    // Waits until the group's docking is on disk before the database is held, so the one failure
    // expected later can only come from the move.
    ASSERT_TRUE(eventually([&] { return storedDocking(under) == NoteDock{leader, DockEdge::Below}; }));
    int errors = 0;
    store->setOnError([&](std::exception_ptr) { ++errors; });
    // While the holder lives, writes to the store's database fail.
    DatabaseHeldElsewhere holder(directory.storePath());

    workspace->beginMove(leader, QPointF(200, 790), false, 1);
    workspace->updateMove(leader, QRectF(), QPointF(260, 740));
    workspace->finishMove();
    EXPECT_FALSE(store->lastError()); // not waited for
    EXPECT_EQ(rectOf(stored(beside).frame), QRectF(460, 450, 300, 300));
    // The background write fails and reports a single error within 20 seconds; the frame in memory
    // stays at the moved place.
    ASSERT_TRUE(eventually([&] { return errors == 1; }, std::chrono::seconds(20)));
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    EXPECT_EQ(rectOf(stored(beside).frame), QRectF(460, 450, 300, 300));

    // Once the database is free, firing the retry writes the pending frames in one commit, and no
    // second error follows.
    holder.release();
    const int before = commits;
    directory.retry->fire();
    ASSERT_TRUE(eventually([&] { return commits == before + 1; }));
    EXPECT_EQ(rectOf(storedRecord(directory.storePath(), beside)->frame), QRectF(460, 450, 300, 300));
    EXPECT_EQ(rectOf(storedRecord(directory.storePath(), leader)->frame), QRectF(160, 450, 300, 300));
    EXPECT_EQ(errors, 1);
}

TEST_F(NoteWorkspaceMovesTest, AStepWithinOnePointIsNoMove)
{
    makeGroup();
    commits = 0;
    workspace->beginMove(leader, QPointF(200, 790), false, 1);
    // A step of half a point on each axis leaves the leader where it was, so finishing the session
    // commits nothing.
    workspace->updateMove(leader, QRectF(), QPointF(200.5, 790.5));
    EXPECT_EQ(window(leader)->shownFrame, QRectF(100, 500, 300, 300));
    workspace->finishMove();
    EXPECT_EQ(commits, 0);
}

TEST_F(NoteWorkspaceMovesTest, CancellingPutsTheWholeGroupBackAndSaves)
{
    makeGroup();
    commits = 0;
    workspace->beginMove(leader, QPointF(200, 790), false, 1);
    // Cancelling restores all three frames to where they were at beginMove and still commits once,
    // so the store holds those frames.
    workspace->updateMove(leader, QRectF(), QPointF(600, 400));
    workspace->cancelMove();
    EXPECT_EQ(window(leader)->shownFrame, QRectF(100, 500, 300, 300));
    EXPECT_EQ(window(beside)->shownFrame, QRectF(400, 500, 300, 300));
    EXPECT_EQ(window(under)->shownFrame, QRectF(100, 200, 300, 300));
    EXPECT_EQ(rectOf(stored(leader).frame), QRectF(100, 500, 300, 300));
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(workspace->movingNote());
}

// A docked note dragged away by its header leaves its dock; Escape gives the
// dock back with the place.
TEST_F(NoteWorkspaceMovesTest, CancellingADockedNotesDragGivesItsDockBack)
{
    makeGroup();
    workspace->beginMove(beside, QPointF(500, 790), false, 1);
    // Two steps take beside far from the leader, which breaks its dock; cancelMove must restore
    // both the dock and the frame.
    workspace->updateMove(beside, QRectF(), QPointF(1500, 400));
    workspace->updateMove(beside, QRectF(), QPointF(1600, 300));
    workspace->cancelMove();
    EXPECT_EQ(stored(beside).docking, (NoteDock{leader, DockEdge::Right}));
    EXPECT_EQ(window(beside)->shownFrame, QRectF(400, 500, 300, 300));
    EXPECT_EQ(rectOf(stored(beside).frame), QRectF(400, 500, 300, 300));
}

TEST_F(NoteWorkspaceMovesTest, LatchingTakesTheTargetsHeightAndReleaseStoresTheDock)
{
    makePair();
    workspace->beginMove(dragged, QPointF(200, 290), false, 7);
    // The target's right edge is at 1300 and dragged's left edge would be at 1310. That distance
    // of 10 is within the latch radius of 12, so the note jumps to x 1300 and takes the target's y
    // of 500 and height of 300.
    dragTo(1310); // 10 points from the target's right edge
    EXPECT_EQ(window(dragged)->shownFrame, QRectF(1300, 500, 250, 300));
    // Both light the seam: the dragged note its left side, the target its right.
    EXPECT_EQ(window(dragged)->snapEdge, DockEdge::Left);
    EXPECT_DOUBLE_EQ(window(dragged)->snapStrength, 0.85);
    EXPECT_EQ(window(target)->snapEdge, DockEdge::Right);
    EXPECT_FALSE(stored(dragged).docking); // nothing docked until the release

    workspace->finishMove();
    EXPECT_EQ(stored(dragged).docking, (NoteDock{target, DockEdge::Right}));
    EXPECT_EQ(rectOf(stored(dragged).frame), QRectF(1300, 500, 250, 300));
    EXPECT_EQ(window(target)->role, std::make_pair(false, true));
    // The feedback stays a moment after the release.
    EXPECT_EQ(window(dragged)->snapEdge, DockEdge::Left);
    // The feedback clears on its own after the release; the wait allows up to ten seconds for
    // that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window(dragged)->snapEdge; }, 10000));
    EXPECT_EQ(window(target)->snapStrength, 0);
}

TEST_F(NoteWorkspaceMovesTest, ALatchHoldsUpToTheReleaseRadiusThenPullsMagnetically)
{
    makePair();
    workspace->beginMove(dragged, QPointF(200, 290), false, 7);
    dragTo(1310);
    // A distance of 20 is still inside the held radius of 24, so the latched frame stays.
    dragTo(1320);
    EXPECT_EQ(window(dragged)->shownFrame, QRectF(1300, 500, 250, 300));
    // At 24.5 the latch lets go. The pull is 0.375 × min(24.5, 7) = 2.625, so 1324.5 − 2.625 gives
    // 1321.875, and the note gets back its own y of 600 and height of 200.
    dragTo(1324.5);
    // Pulled 0.375 of the way (at most 7 points) towards the docked place.
    EXPECT_EQ(window(dragged)->shownFrame, QRectF(1321.875, 600, 250, 200));
    EXPECT_NEAR(window(dragged)->snapStrength, 0.35 + 0.35 * (1 - 24.5 / 32), 1e-9);
    // At 13 the fresh-latch radius of 12 is passed, so the note is only pulled and keeps its own
    // height.
    dragTo(1313); // 13 points: pulled, not latched
    EXPECT_EQ(window(dragged)->shownFrame.height(), 200);

    // Cancelling from an unlatched pull returns the note to its start, stores no dock, and clears
    // the target's snap feedback.
    workspace->cancelMove();
    EXPECT_EQ(window(dragged)->shownFrame, QRectF(100, 100, 250, 200));
    EXPECT_FALSE(stored(dragged).docking);
    EXPECT_EQ(window(target)->snapEdge, std::nullopt);
}

TEST_F(NoteWorkspaceMovesTest, ANewPressFinishesTheRunningDragTheSamePressDoesNot)
{
    makePair();
    workspace->beginMove(dragged, QPointF(200, 290), false, 7);
    dragTo(600);
    // The same last argument of 7 counts as the same press, so the running drag goes on and keeps
    // the place that dragTo(600) gave it.
    workspace->beginMove(dragged, QPointF(700, 790), false, 7);
    EXPECT_EQ(window(dragged)->shownFrame, QRectF(600, 600, 250, 200));
    EXPECT_EQ(workspace->movingNote(), dragged);
    commits = 0;
    // A different last argument (8 instead of 7) is a new press: the running drag is committed
    // before the new one begins.
    workspace->beginMove(dragged, QPointF(700, 790), false, 8);
    EXPECT_EQ(commits, 1); // the first drag was committed
    EXPECT_EQ(workspace->movingNote(), dragged);
    workspace->finishMove();
}

TEST_F(NoteWorkspaceMovesTest, ADragTheWindowManagerRunsIsFollowedUntilTheButtonIsReleased)
{
    makeGroup();
    mouseDown = true;
    // No press point is given and the window manager moves the window; the followers leave the
    // managed set for as long as the session runs.
    workspace->beginMove(leader, std::nullopt, true, std::nullopt);
    EXPECT_FALSE(workspace->managedMoveIDs().contains(beside));
    window(leader)->shownFrame.translate(30, -10); // the window manager moves it
    // Each call applies the leader's shift of (+30, −10) to its followers.
    workspace->followNativeMove();
    EXPECT_EQ(window(beside)->shownFrame, QRectF(430, 490, 300, 300));
    EXPECT_EQ(window(under)->shownFrame, QRectF(130, 190, 300, 300));

    // With the button up, the next followNativeMove ends the session, stores the leader's frame,
    // and returns the followers to the managed set.
    mouseDown = false;
    workspace->followNativeMove();
    EXPECT_FALSE(workspace->movingNote());
    EXPECT_EQ(rectOf(stored(leader).frame), QRectF(130, 490, 300, 300));
    EXPECT_TRUE(workspace->managedMoveIDs().contains(beside));
}

// Moved from the keyboard (the window manager's move command and arrows),
// no button is down: the move lasts as long as the window manager holds the
// window, its group following step by step.
TEST_F(NoteWorkspaceMovesTest, AKeyboardMoveOfTheWindowManagerLastsWhileItHoldsTheWindow)
{
    makeGroup();
    mouseDown = false;
    // No button is down here, but this flag keeps the session open through each step.
    window(leader)->movedByWindowManager = true;
    workspace->beginMove(leader, std::nullopt, true, std::nullopt);
    for (int step = 1; step <= 2; ++step) {
        window(leader)->shownFrame.translate(10, 0);
        workspace->followNativeMove();
        ASSERT_EQ(workspace->movingNote(), leader) << step;
        EXPECT_EQ(window(beside)->shownFrame, QRectF(400 + 10 * step, 500, 300, 300)) << step;
    }
    // Once the window manager lets go, the session ends and the leader's frame is stored with its
    // two steps of 10.
    window(leader)->movedByWindowManager = false;
    workspace->followNativeMove();
    EXPECT_FALSE(workspace->movingNote());
    EXPECT_EQ(rectOf(stored(leader).frame), QRectF(120, 500, 300, 300));
}

TEST_F(NoteWorkspaceMovesTest, AWindowManagerDragReportedOnlyOnceOverIsKeptWithItsGroup)
{
    // X11 window managers report the move they ran once the button is up:
    // the window already stands at its new place when the session begins.
    makeGroup();
    // The group is managed before the window moves, so when the session begins with the button
    // already up, the first followNativeMove both ends it and shifts the group by the leader's
    // (+30, −10).
    workspace->addManagedMoves(workspace->component(leader));
    window(leader)->shownFrame.translate(30, -10);
    mouseDown = false;
    workspace->beginMove(leader, std::nullopt, true, std::nullopt);
    workspace->followNativeMove();
    EXPECT_FALSE(workspace->movingNote());
    EXPECT_EQ(window(leader)->shownFrame, QRectF(130, 490, 300, 300));
    EXPECT_EQ(rectOf(stored(leader).frame), QRectF(130, 490, 300, 300));
    EXPECT_EQ(window(beside)->shownFrame, QRectF(430, 490, 300, 300));
    EXPECT_EQ(window(under)->shownFrame, QRectF(130, 190, 300, 300));
    // Kept: a later report of the same place puts nothing back.
    EXPECT_FALSE(workspace->reconcileServerMove(leader));
}

TEST_F(NoteWorkspaceMovesTest, AScreenChangeDuringADragIsHandledWhenItEnds)
{
    makePair();
    workspace->beginMove(dragged, QPointF(200, 290), false, 7);
    // A screen change during a drag only marks recovery as pending; ending the drag, even by
    // cancelling, clears that mark.
    workspace->screensChanged();
    EXPECT_TRUE(workspace->isScreenRecoveryPending());
    workspace->cancelMove();
    EXPECT_FALSE(workspace->isScreenRecoveryPending());
}

TEST_F(NoteWorkspaceMovesTest, MovingTheSeamGivesOrTakesTheNeighboursHeightDownToTheMinimum)
{
    const QUuid upper = addNote(NoteSetup().at({100, 500, 300, 300}));
    const QUuid lower = addNote(NoteSetup().at({0, 0, 300, 200}).dock(upper, DockEdge::Below));
    workspace->presentAll(std::nullopt, false, false);
    // lower is docked below upper, so its top edge (300 + 200 = 500) meets upper's bottom edge,
    // and that shared edge is the seam.
    ASSERT_EQ(window(lower)->shownFrame, QRectF(100, 300, 300, 200));
    const auto resizeTo = [&](QRectF frame) {
        window(lower)->shownFrame = frame;
        window(lower)->saveFrame();
        workspace->geometryChanged(lower, true);
    };

    workspace->beginUserResize(lower, QRectF(100, 300, 300, 200));
    // Raising lower's top by 30 takes 30 from upper, which becomes 270 high with its bottom at
    // 530, so the seam stays shared.
    resizeTo(QRectF(100, 300, 300, 230)); // top edge up by 30
    EXPECT_EQ(rectOf(stored(upper).frame), QRectF(100, 530, 300, 270));
    resizeTo(QRectF(100, 300, 300, 170)); // down by 30
    EXPECT_EQ(rectOf(stored(upper).frame), QRectF(100, 470, 300, 330));
    // A lower height of 350 would leave upper at 150, below the minimum, so upper keeps its last
    // frame.
    resizeTo(QRectF(100, 300, 300, 350)); // would leave 150
    EXPECT_EQ(rectOf(stored(upper).frame), QRectF(100, 470, 300, 330));
    workspace->finishUserResize(lower);
    EXPECT_EQ(window(upper)->shownFrame, QRectF(100, 470, 300, 330));
}

TEST_F(NoteWorkspaceMovesTest, ResizingByTheLeftEdgeKeepsTheColumnsRightEdge)
{
    const QUuid upper = addNote(NoteSetup().at({100, 500, 300, 300}));
    const QUuid lower = addNote(NoteSetup().at({0, 0, 300, 200}).dock(upper, DockEdge::Below));
    workspace->presentAll(std::nullopt, false, false);
    workspace->beginUserResize(lower, QRectF(100, 300, 300, 200));
    // Only lower's left edge moves, by 50. upper is given the same x of 50 and a width of 350, so
    // the column's right edge stays at 400.
    window(lower)->shownFrame = QRectF(50, 300, 350, 200);
    window(lower)->saveFrame();
    workspace->geometryChanged(lower, true);
    workspace->finishUserResize(lower);
    EXPECT_EQ(rectOf(stored(upper).frame), QRectF(50, 500, 350, 300));
    EXPECT_EQ(window(lower)->shownFrame, QRectF(50, 300, 350, 200));
}

TEST_F(NoteWorkspaceMovesTest, TwoNotesDockedAboveGiveNoSeamNeighbour)
{
    const QUuid base = addNote(NoteSetup().at({100, 300, 300, 200}));
    // With two notes docked above base, no single note shares base's top seam, so a resize gives
    // height to neither.
    const QUuid first = addNote(NoteSetup().dock(base, DockEdge::Above));
    const QUuid second = addNote(NoteSetup().dock(base, DockEdge::Above));
    workspace->presentAll(std::nullopt, false, false);
    const WindowFrame before = stored(first).frame;
    workspace->beginUserResize(base, QRectF(100, 300, 300, 200));
    window(base)->shownFrame = QRectF(100, 300, 300, 240);
    workspace->geometryChanged(base, true);
    EXPECT_EQ(stored(first).frame.height, before.height);
    EXPECT_EQ(stored(second).frame.height, before.height);
    workspace->cancelUserResize(base);
}

TEST_F(NoteWorkspaceMovesTest, LinksFollowTheDockingChainAndAreDetachedAroundAResize)
{
    const QUuid a = addNote(NoteSetup().at({100, 500, 300, 300}));
    const QUuid b = addNote(NoteSetup().dock(a, DockEdge::Below));
    const QUuid c = addNote(NoteSetup().dock(b, DockEdge::Below));
    const QUuid x = addNote(NoteSetup().at({900, 100, 300, 300}));
    const QUuid y = addNote(NoteSetup().dock(x, DockEdge::Right));
    // x and y are docked to each other, which forms a loop, so neither gets a link parent.
    Note looped = stored(x);
    looped.docking = NoteDock{y, DockEdge::Left};
    store->update(looped, false, false);
    workspace->presentAll(std::nullopt, false, false);

    EXPECT_EQ(workspace->linkParent(b), a);
    EXPECT_EQ(workspace->linkParent(c), b); // its direct target, not the chain's head
    EXPECT_EQ(window(c)->linkParent, window(b));
    // Presented after their targets, they are above them already.
    EXPECT_EQ(window(b)->linkRaises + window(c)->linkRaises, 0);
    EXPECT_FALSE(workspace->linkParent(x));
    EXPECT_FALSE(workspace->linkParent(y));

    // A user resize detaches the resized note and its dependents, and syncNativeLinks makes no
    // links while the resize runs.
    workspace->beginUserResize(b, window(b)->shownFrame);
    EXPECT_FALSE(workspace->linkParent(b));
    EXPECT_FALSE(workspace->linkParent(c));
    workspace->syncNativeLinks(); // nothing while the resize runs
    EXPECT_FALSE(workspace->linkParent(c));
    // After the resize, c is linked to b again; this time the link comes outside a presentation,
    // so it raises c once.
    workspace->finishUserResize(b);
    EXPECT_EQ(workspace->linkParent(c), b);
    EXPECT_EQ(window(c)->linkRaises, 1); // linked again outside a presentation

    // Hiding a unlinks b from it, while c keeps its link to b.
    Note hidden = stored(a);
    hidden.isHidden = true;
    store->update(hidden, false, false);
    workspace->syncNativeLinks();
    EXPECT_FALSE(workspace->linkParent(b));
    EXPECT_EQ(window(b)->linkParent, nullptr);
    EXPECT_EQ(workspace->linkParent(c), b);

    workspace->reset();
    EXPECT_FALSE(workspace->linkParent(c));
}

TEST_F(NoteWorkspaceMovesTest, BecomingKeyEndsTheOtherNotesSelections)
{
    makePair();
    // The note named here keeps its selection; each other note's selection is collapsed once.
    workspace->clearSelections(target);
    EXPECT_EQ(window(target)->selectionsCollapsed, 0);
    EXPECT_EQ(window(dragged)->selectionsCollapsed, 1);
}

} // namespace

/*
 * Tests the note workspace end to end against fake windows, fake screens and a real store opened
 * in a temporary directory. The tests cover presenting, settling and switching window layers, and
 * docking roles. They also cover how frames are recorded on attach and how notes are placed again
 * after screen changes, mouse-held delays and gradual launch. Each test adds notes through the
 * fixture, drives the workspace, then compares the fake windows' recorded levels, frames, stamps
 * and counters with what the store holds. Asynchronous work such as screen passes and gradual
 * presentation is awaited through the Qt event loop, or fired by hand with an injected timer.
 */
#include "WorkspaceTest.h"

#include "Core/Screens/ScreenProvider.h"
#include "Core/Storage/Sqlite.h"
#include "Windows/DesktopWindowPolicy.h"
#include "Windows/GradualPresentation.h"
#include "Windows/NoteWorkspace.h"
#include "Windows/WorkspaceHost.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

// Expected level for a raised or always-on-top window; the checks below compare window, panel and
// reminder levels against it.
constexpr int top = windowLevel::floating;
// Expected level for a settled note that is not always on top.
constexpr int desktop = DesktopWindowPolicy::desktopLevel;

// Adds nothing of its own to WorkspaceTest; the helpers used below, such as addNote, window and
// stored, and the host, store and screens, are reached through it.
class NoteWorkspaceTest : public WorkspaceTest {};

TEST_F(NoteWorkspaceTest, PresentingLeavesHiddenNotesAloneUnlessAskedAndThenUnhidesThem)
{
    const QUuid shown = addNote(NoteSetup());
    const QUuid hidden = addNote(NoteSetup().hide());

    // The third argument is false here, so the hidden note gets no window and its stored hidden
    // flag stays set.
    workspace->presentAll(std::nullopt, false, false);
    EXPECT_TRUE(window(shown)->visible);
    EXPECT_EQ(window(shown)->windowLevelValue, top);
    EXPECT_TRUE(window(shown)->raised);
    EXPECT_EQ(window(hidden), nullptr);
    EXPECT_TRUE(stored(hidden).isHidden);
    EXPECT_TRUE(workspace->isRaised());

    // With the third argument true, the hidden note gets a window and its stored flag is cleared.
    workspace->presentAll(std::nullopt, false, true);
    ASSERT_NE(window(hidden), nullptr);
    EXPECT_TRUE(window(hidden)->visible);
    EXPECT_EQ(window(hidden)->windowLevelValue, top);
    EXPECT_FALSE(stored(hidden).isHidden);
    // Two windows in all: the shown note's window from the first call is reused rather than made
    // again.
    EXPECT_EQ(host.made, 2);
}

TEST_F(NoteWorkspaceTest, OnlyAPresentedFocusNoteEndsOnTopAndOnlyWithActivationBecomesKey)
{
    const QUuid first = addNote(NoteSetup());
    const QUuid second = addNote(NoteSetup());
    const QUuid hidden = addNote(NoteSetup().hide());
    struct Case {
        const char* name;
        std::optional<QUuid> focus;
        bool activate;
        std::optional<QUuid> expectedTop;
        std::optional<QUuid> expectedKey;
    };
    // Without a usable focus, the note added last ends in front and no window becomes key. A
    // hidden note or an id never added, such as uuid(404), counts as no focus.
    const Case cases[] = {
        {"no focus", std::nullopt, true, second, std::nullopt},
        {"first, activating", first, true, first, first},
        {"first, not activating", first, false, first, std::nullopt},
        {"hidden note is no focus", hidden, true, second, std::nullopt},
        {"unknown note is no focus", uuid(404), true, second, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Key is cleared before each case so a key window left from an earlier case cannot satisfy
        // the check.
        for (const auto& made : host.windows)
            made->key = false;
        workspace->presentAll(c.focus, c.activate, false);
        // Whichever window was ordered front later carries the larger frontStamp and is taken as
        // the top one.
        const FakeWorkspaceWindow* front = window(first)->frontStamp > window(second)->frontStamp ? window(first)
                                                                                                  : window(second);
        EXPECT_EQ(front->id, c.expectedTop);
        for (const QUuid& id : {first, second})
            EXPECT_EQ(window(id)->key, c.expectedKey == id);
        EXPECT_EQ(window(hidden), nullptr);
    }
}

TEST_F(NoteWorkspaceTest, AttachingWhileRaisedFloatsAndAfterSettlingEachNoteHasItsOwnLevel)
{
    const QUuid onTop = addNote(NoteSetup().top());
    const QUuid plain = addNote(NoteSetup());
    workspace->presentAll(std::nullopt, false, false);

    // Added after the present call, so its window is made while the workspace is still raised.
    const QUuid late = addNote(NoteSetup());
    host.ensureController(late);
    EXPECT_EQ(window(late)->windowLevelValue, top);
    EXPECT_TRUE(window(late)->raised);

    // Settling drops the raise. Each note then goes back to its own level: the always-on-top note
    // stays at the floating level, the others go to the desktop level, and the format panel
    // follows the window.
    workspace->settleAll();
    EXPECT_FALSE(workspace->isRaised());
    const struct {
        QUuid id;
        int level;
        int reminder;
    } expected[] = {{onTop, top, 4}, {plain, desktop, 4}, {late, desktop, 4}};
    for (const auto& e : expected) {
        EXPECT_EQ(window(e.id)->windowLevelValue, e.level);
        EXPECT_EQ(window(e.id)->formatPanelLevel, e.level);
        EXPECT_EQ(window(e.id)->reminderPanelLevel, e.reminder);
        EXPECT_FALSE(window(e.id)->raised);
    }

    // A window made after settling starts at the desktop level, not the floating one.
    const QUuid afterSettling = addNote(NoteSetup());
    host.ensureController(afterSettling);
    EXPECT_EQ(window(afterSettling)->windowLevelValue, desktop);
}

TEST_F(NoteWorkspaceTest, ReminderPanelsStayAboveTheirNoteAndNeverBelowTheFloatingBand)
{
    // Pairs of note level and expected reminder panel level. The desktop level, 0 and the floating
    // level all give 4, while from 4 upward the panel is one level higher, so 4 gives 5 and 20
    // gives 21.
    for (const auto& [note, reminder] : {std::pair{desktop, 4}, {0, 4}, {top, 4}, {4, 5}, {20, 21}})
        EXPECT_EQ(DesktopWindowPolicy::reminderPanelLevel(note), reminder) << note;
}

TEST_F(NoteWorkspaceTest, SwitchingTheLayerMovesEveryWindowAndRefreshesIt)
{
    const QUuid a = addNote(NoteSetup());
    const QUuid b = addNote(NoteSetup().top());
    // Deleted before presenting; only the two remaining notes are checked in the loop.
    const QUuid gone = addNote(NoteSetup());
    store->deleteNote(gone);
    workspace->presentAll(std::nullopt, false, false);

    // Runs true then false, so note b, which starts on top, and note a, which does not, both end
    // up at the same level each time.
    for (const bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        workspace->setLayerForAll(onTop);
        EXPECT_FALSE(workspace->isRaised());
        // The layer is written both to the preferences and to each note's own flag.
        EXPECT_EQ(store->preferences().alwaysOnTop, onTop);
        for (const QUuid& id : {a, b}) {
            EXPECT_EQ(window(id)->windowLevelValue, onTop ? top : desktop);
            EXPECT_EQ(window(id)->reminderPanelLevel, 4);
            EXPECT_FALSE(window(id)->raised);
            EXPECT_EQ(stored(id).alwaysOnTop, onTop);
        }
    }
    // One refresh per setLayerForAll call over the two passes of the loop.
    EXPECT_EQ(window(a)->refreshes, 2);
}

// A layer the store cannot save yet is kept like any command: every window
// takes it at once, and the store writes it once it can.
TEST_F(NoteWorkspaceTest, ALayerTheStoreCannotSaveYetIsAppliedAndWrittenLater)
{
    const QUuid a = addNote(NoteSetup());
    workspace->presentAll(std::nullopt, false, false);

    // An open read transaction elsewhere keeps the commit from happening.
    SqliteDatabase reader(directory.storePath(), SqliteDatabase::Mode::ReadOnly);
    // SQLite's BEGIN is deferred and takes no lock by itself. The statement stepped below starts
    // the read that holds the database.
    reader.execute(QStringLiteral("BEGIN"));
    std::optional<SqliteStatement> reading = reader.prepare(QStringLiteral("SELECT count(*) FROM NoteRecord"));
    // Stepping once leaves the read open, so the store's later commit cannot complete while it
    // lasts.
    ASSERT_TRUE(reading->step());

    workspace->setLayerForAll(true);
    EXPECT_FALSE(workspace->isRaised());
    EXPECT_FALSE(window(a)->raised);
    EXPECT_EQ(window(a)->windowLevelValue, top);
    EXPECT_EQ(window(a)->refreshes, 1);
    // stored reads the open store, which already has the new layer, while storedRecord reads the
    // file at storePath, which does not.
    EXPECT_TRUE(stored(a).alwaysOnTop);
    // The failed commit is reported as unsaved changes rather than lost.
    EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
    EXPECT_FALSE(storedRecord(directory.storePath(), a)->alwaysOnTop);

    // The statement is released and the read transaction ended before save, so the commit can then
    // go through.
    reading.reset();
    reader.execute(QStringLiteral("COMMIT"));
    store->save();
    EXPECT_TRUE(storedRecord(directory.storePath(), a)->alwaysOnTop);
}

TEST_F(NoteWorkspaceTest, RolesFollowTheDockingAndIgnoreHiddenAndDeletedDependants)
{
    const QUuid root = addNote(NoteSetup());
    const QUuid lonely = addNote(NoteSetup());
    const QUuid hiddenRoot = addNote(NoteSetup());
    const QUuid deletedRoot = addNote(NoteSetup());
    // The only visible dependant: it makes root one kind of docked note and itself the other.
    const QUuid child = addNote(NoteSetup().dock(root, DockEdge::Right));
    // A hidden dependant does not count, so hiddenRoot keeps the empty role of a lone note.
    addNote(NoteSetup().hide().dock(hiddenRoot, DockEdge::Below));
    // The dependant is deleted right after it is added, so deletedRoot also keeps the empty role.
    ASSERT_TRUE(store->deleteNote(addNote(NoteSetup().dock(deletedRoot, DockEdge::Left))));
    workspace->presentAll(std::nullopt, false, false);

    const struct {
        QUuid id;
        NoteRole role;
    } expected[] = {
        {root, {false, true}},        {lonely, {false, false}}, {hiddenRoot, {false, false}},
        {deletedRoot, {false, false}}, {child, {true, false}}};
    for (const auto& e : expected) {
        EXPECT_EQ(workspace->noteRole(e.id), e.role);
        // The window receives the same two flags as a pair, secondary first.
        EXPECT_EQ(window(e.id)->role, std::pair(e.role.secondary, e.role.primary));
    }
    // An id with no note gives the default role.
    EXPECT_EQ(workspace->noteRole(uuid(404)), NoteRole{});
}

TEST_F(NoteWorkspaceTest, AttachingAnUndockedNoteRecordsTheWindowsFrame)
{
    const QUuid expanded = addNote(NoteSetup().at({10, 20, 300, 300}));
    const QUuid collapsed = addNote(NoteSetup().collapse().at({10, 20, 300, 300}));
    const QUuid docked = addNote(NoteSetup().dock(expanded, DockEdge::Right));

    FakeWorkspaceWindow movedExpanded(expanded, QRectF(50, 60, 320, 280));
    workspace->attach(movedExpanded);
    // An expanded, undocked note stores the window's rectangle as it is.
    EXPECT_EQ(stored(expanded).frame, (WindowFrame{50, 60, 320, 280}));

    // A collapsed window is its top strip: the stored height hangs from its top.
    FakeWorkspaceWindow movedStrip(collapsed, QRectF(40, 500, 280, 55));
    workspace->attach(movedStrip);
    // Worked example: the strip's top edge is at 500 + 55 = 555. Keeping the stored height of 300,
    // the stored y is 555 - 300 = 255, while x and width come from the window (40, 280).
    EXPECT_EQ(stored(collapsed).frame, (WindowFrame{40, 255, 280, 300}));

    const WindowFrame dockedBefore = stored(docked).frame;
    FakeWorkspaceWindow movedDocked(docked, QRectF(900, 900, 100, 100));
    workspace->attach(movedDocked);
    // A docked note's frame is not taken from its window on attach, though the window is still
    // hooked to the workspace.
    EXPECT_EQ(stored(docked).frame, dockedBefore);
    EXPECT_EQ(movedDocked.workspace, workspace.get());
}

TEST_F(NoteWorkspaceTest, ANoteOnARemovedScreenComesBackInOneMergedPass)
{
    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000), QRectF(1600, 0, 1600, 1000)});
    const QUuid onSecond = addNote(NoteSetup().at({2000, 300, 300, 300}));
    const QUuid onFirst = addNote(NoteSetup().at({100, 300, 300, 300}));
    // Docked to the right of onSecond, so the group spans x 2000 to 2600 on the second screen.
    const QUuid docked = addNote(NoteSetup().at({2300, 300, 300, 300}).dock(onSecond, DockEdge::Right));
    workspace->presentAll(std::nullopt, false, false);

    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000)});
    // Three announcements in a row; the test name says they are merged into one pass run later.
    for (int change = 0; change < 3; ++change)
        workspace->screenParametersChanged();
    // Nothing is saved inside the announcing calls; the pass runs from the event loop.
    EXPECT_EQ(window(onSecond)->frameSaves, 0); // not within the announcing call

    // Waits up to 5000 ms while the event loop runs for the pass to finish.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->isScreenPassDue(); }, 5000));
    // The group comes back together: its docked note beside it, on the screen too.
    EXPECT_EQ(window(onSecond)->shownFrame, QRectF(1000, 300, 300, 300));
    EXPECT_EQ(stored(onSecond).frame, (WindowFrame{1000, 300, 300, 300}));
    EXPECT_EQ(window(onFirst)->shownFrame, QRectF(100, 300, 300, 300));
    EXPECT_EQ(window(docked)->shownFrame, QRectF(1300, 300, 300, 300));
    // Docked notes follow their root through the layout, not one by one.
    EXPECT_EQ(window(docked)->frameSaves, 0);
}

TEST_F(NoteWorkspaceTest, ARunOfScreenChangesPlacesTheNotesOnTheScreensItEndsWith)
{
    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000), QRectF(1600, 0, 1600, 1000)});
    const QUuid onSecond = addNote(NoteSetup().at({2000, 300, 300, 300}));
    workspace->presentAll(std::nullopt, false, false);

    // Both monitors switched to a lower resolution, one after the other:
    // for a moment the first one is alone.
    const QList<QList<QRectF>> run{{QRectF(0, 0, 1000, 600)}, {QRectF(0, 0, 1000, 600), QRectF(1000, 0, 1000, 600)}};
    // First a lone 1000-wide screen, then two side by side spanning 0 to 2000.
    for (const QList<QRectF>& step : run) {
        screens.setVisibleFrames(step);
        workspace->screenParametersChanged();
        // Lets any pass queued by this step run before the next change arrives.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !workspace->isScreenPassDue(); }, 5000));
    // Matches the final layout: the right edge 2000 less the width 300 gives 1700. The lone screen
    // of the first step would only have allowed up to 700.
    EXPECT_EQ(window(onSecond)->shownFrame, QRectF(1700, 300, 300, 300));
    EXPECT_EQ(stored(onSecond).frame, (WindowFrame{1700, 300, 300, 300}));
}

TEST_F(NoteWorkspaceTest, OnceTheScreensSettleANoteTheWindowSystemKeptElsewhereIsStoredWhereItShows)
{
    const QUuid kept = addNote(NoteSetup().at({100, 400, 300, 300}));
    const QUuid below = addNote(NoteSetup().at({100, 100, 300, 300}).dock(kept, DockEdge::Below));
    const QUuid within = addNote(NoteSetup().at({600, 400, 300, 300}));
    workspace->presentAll(std::nullopt, false, false);
    // The last report carries a size from a screen in between; its top-left
    // corner is where the window is.
    window(kept)->shownFrame = QRectF(50, 550, 150, 150);
    // A half-point shift from the stored x of 600.
    window(within)->shownFrame = QRectF(600.5, 400, 300, 300);

    workspace->storeWhereScreensSettled();
    // Keeps the shown top edge at 700 with the stored size, 400 + 300 = 700, and takes x from the
    // shown frame.
    EXPECT_EQ(stored(kept).frame, (WindowFrame{50, 400, 300, 300}));
    // The note docked below moves with its root by the same x shift, 100 to 50, and keeps its y.
    EXPECT_EQ(stored(below).frame, (WindowFrame{50, 100, 300, 300}));
    // The half-point difference still leaves 600 stored.
    EXPECT_EQ(stored(within).frame, (WindowFrame{600, 400, 300, 300}));
}

TEST_F(NoteWorkspaceTest, AScreenChangeStartsFromTheStoredPlaceAndStoresOnlyWhatItMoved)
{
    // The window manager acted first: the note that left the screen shows a
    // sliver of its strip at the new bottom edge, the one still in reach was
    // pulled wholly onto the screen.
    const QUuid offScreen = addNote(NoteSetup().at({100, 600, 300, 300}));
    const QUuid inReach = addNote(NoteSetup().at({650, 150, 300, 300}));
    workspace->presentAll(std::nullopt, false, false);
    screens.setVisibleFrames({QRectF(0, 0, 800, 500)});
    // Shown top edge at -276 + 300 = 24, so only a 24 pt sliver of the strip is on the 500-high
    // screen.
    window(offScreen)->shownFrame = QRectF(100, -276, 300, 300);
    window(inReach)->shownFrame = QRectF(500, 150, 300, 300);

    // Worked example: starting from the stored y of 600, the note is brought down until its top
    // edge meets the screen top at 500, so 500 - 300 = 200.
    workspace->screensChanged();
    EXPECT_EQ(window(offScreen)->shownFrame, QRectF(100, 200, 300, 300));
    EXPECT_EQ(stored(offScreen).frame, (WindowFrame{100, 200, 300, 300}));
    // The window manager's pull to x 500 is undone: the note returns to its stored 650, and
    // frameSaves stays 0 because nothing changed in the store.
    EXPECT_EQ(window(inReach)->shownFrame, QRectF(650, 150, 300, 300));
    EXPECT_EQ(stored(inReach).frame, (WindowFrame{650, 150, 300, 300}));
    EXPECT_EQ(window(inReach)->frameSaves, 0);
}

// Two monitors drawing at scale 2: a note placed at scale 1 on the left
// one's pixels past its 960 pt, and a pair docked above the top.
TEST_F(NoteWorkspaceTest, NotesOutOfReachAtLaunchShowWithinReachOnTheirMonitorAndKeepTheirStoredFrames)
{
    // Visible frames are 960 wide, while the extents below span 1920 by 2160 on each monitor.
    screens.setVisibleFrames({QRectF(0, 0, 960, 1080), QRectF(1920, 0, 960, 1080)});
    screens.setExtents({QRectF(0, -1080, 1920, 2160), QRectF(1920, -1080, 1920, 2160)});
    // The host is given the same fake screens as the workspace.
    host.screens = &screens;
    const QUuid beyond = addNote(NoteSetup().at({1300, 330, 310, 330}));
    const QUuid high = addNote(NoteSetup().at({2000, 1800, 310, 330}));
    const QUuid below = addNote(NoteSetup().at({2000, 1470, 310, 330}).dock(high, DockEdge::Below));
    workspace->presentAll(std::nullopt, false, false);

    // Worked example: 1300 + 310 passes the monitor's 960, so the note shows at 960 - 310 = 650.
    EXPECT_EQ(window(beyond)->shownFrame, QRectF(650, 330, 310, 330));
    // 1800 + 330 passes the 1080 top, so the note shows at 1080 - 330 = 750. The note docked below
    // follows at 750 - 330 = 420.
    EXPECT_EQ(window(high)->shownFrame, QRectF(2000, 750, 310, 330));
    EXPECT_EQ(window(below)->shownFrame, QRectF(2000, 420, 310, 330));
    // Only the shown frames move; the stored frames stay as they were.
    EXPECT_EQ(stored(beyond).frame, (WindowFrame{1300, 330, 310, 330}));
    EXPECT_EQ(stored(high).frame, (WindowFrame{2000, 1800, 310, 330}));
    EXPECT_EQ(stored(below).frame, (WindowFrame{2000, 1470, 310, 330}));
}

TEST_F(NoteWorkspaceTest, NotesTheDesktopLeftInPlaceKeepTheirPlacesWhenTheScreensLowestEdgeMoves)
{
    // The model's y grows from the lowest screen edge: when the screen gets
    // 300 pt lower, a window that stays where it is has a y 300 smaller.
    screens.setDesktopTop(1000);
    // A fresh workspace over the same host and screens, made once the desktop top is 1000.
    workspace = std::make_unique<NoteWorkspace>(host, screens, [this] { return mouseDown; });
    host.workspace = workspace.get();
    const QUuid root = addNote(NoteSetup().at({100, 310, 300, 300}));
    const QUuid below = addNote(NoteSetup().at({100, 10, 300, 300}).dock(root, DockEdge::Below));
    workspace->presentAll(std::nullopt, false, false);
    screens.setVisibleFrames({QRectF(0, 0, 800, 700)});
    screens.setDesktopTop(700);
    // A stored y of 310 less the 300 drop gives 10: the root window has not moved.
    window(root)->shownFrame = QRectF(100, 10, 300, 300);
    // Its top edge is at -290 + 300 = 10, so 10 pt of the docked note's strip is on the screen.
    window(below)->shownFrame = QRectF(100, -290, 300, 300);
    const int applied = window(root)->frameApplications;

    workspace->screensChanged();
    // The docked note's strip is 10 pt high on the screen now: the pair
    // comes up together.
    EXPECT_EQ(stored(root).frame, (WindowFrame{100, 300, 300, 300}));
    EXPECT_EQ(stored(below).frame, (WindowFrame{100, 0, 300, 300}));
    EXPECT_EQ(window(below)->shownFrame, QRectF(100, 0, 300, 300));
    // Exactly one frame request for the root during that change.
    EXPECT_EQ(window(root)->frameApplications, applied + 1);

    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000)});
    screens.setDesktopTop(1000);
    // The desktop top grows by 300, so unmoved windows read 300 higher: 300 becomes 600 and 0
    // becomes 300.
    window(root)->shownFrame = QRectF(100, 600, 300, 300);
    window(below)->shownFrame = QRectF(100, 300, 300, 300);
    workspace->screensChanged();
    EXPECT_EQ(stored(root).frame, (WindowFrame{100, 600, 300, 300}));
    EXPECT_EQ(stored(below).frame, (WindowFrame{100, 300, 300, 300}));
    // Those places are stored as shown and no further frame request is made.
    EXPECT_EQ(window(root)->frameApplications, applied + 1);
}

TEST_F(NoteWorkspaceTest, WhileTheScreensSettleOnlyThePlaceTheUserHadBeforeIsTakenFromTheWindowManager)
{
    const QUuid root = addNote(NoteSetup().at({100, 400, 300, 300}));
    const QUuid right = addNote(NoteSetup().at({400, 400, 300, 300}).dock(root, DockEdge::Right));
    workspace->presentAll(std::nullopt, false, false);
    FakeWorkspaceWindow& moved = *window(root);

    // Before any screen change a window manager's move is not the user's.
    moved.shownFrame = QRectF(500, 100, 300, 300);
    // Before any screen change the move is not stored.
    workspace->reconcileServerMove(root);
    EXPECT_EQ(stored(root).frame, (WindowFrame{100, 400, 300, 300}));
    moved.shownFrame = QRectF(100, 400, 300, 300);

    // A smaller screen: the pair comes down into view.
    screens.setVisibleFrames({QRectF(0, 0, 800, 500)});
    workspace->screensChanged();
    ASSERT_TRUE(workspace->areScreensSettling());
    // Brought down into the 500-high screen: its top edge 400 + 300 = 700 becomes 500, so y is
    // 200.
    EXPECT_EQ(stored(root).frame, (WindowFrame{100, 200, 300, 300}));
    // Moved elsewhere by the window manager on its own: undone.
    moved.shownFrame = QRectF(300, 100, 300, 300);
    // Returns true and puts the window back at the place stored during the settling.
    EXPECT_TRUE(workspace->reconcileServerMove(root));
    EXPECT_EQ(moved.shownFrame, QRectF(100, 200, 300, 300));
    EXPECT_EQ(stored(root).frame, (WindowFrame{100, 200, 300, 300}));

    // The screen grows back and the window manager puts the note where the
    // user had it: stored, and the docked note follows.
    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000)});
    workspace->screensChanged();
    moved.shownFrame = QRectF(100, 400, 300, 300);
    // A move back to the user's earlier place is accepted and stored; the docked note at the right
    // keeps its place beside the root.
    EXPECT_TRUE(workspace->reconcileServerMove(root));
    EXPECT_EQ(stored(root).frame, (WindowFrame{100, 400, 300, 300}));
    EXPECT_EQ(window(right)->shownFrame, QRectF(400, 400, 300, 300));
}

TEST_F(NoteWorkspaceTest, APlaceTheWindowSystemRefusedInSilenceIsAskedForAgainWhenTheScreensChange)
{
    const QUuid root = addNote(NoteSetup().at({100, 400, 300, 300}));
    const QUuid below = addNote(NoteSetup().at({100, 100, 300, 300}).dock(root, DockEdge::Below));
    workspace->presentAll(std::nullopt, false, false);
    FakeWorkspaceWindow& follower = *window(below);
    // Pulled onto the root by the window manager, which then keeps it there
    // and never answers a request.
    follower.shownFrame = QRectF(100, 400, 300, 300);
    // From here the fake window records requests but never moves or answers.
    follower.refusesSilently = true;

    workspace->reflow();
    EXPECT_EQ(follower.frameApplications, 1);
    workspace->reflow();
    // A second reflow asks again, so an unanswered request is not counted as granted.
    EXPECT_EQ(follower.frameApplications, 2) << "a refused request counted as granted";
    // The window manager then tells where it keeps the window: that is final.
    workspace->reconcileServerMove(below);
    workspace->reflow();
    EXPECT_EQ(follower.frameApplications, 2);

    follower.refusesSilently = false;
    // A screen change asks again for the stored place below the root, and the window now takes it.
    workspace->screensChanged();
    EXPECT_EQ(follower.shownFrame, QRectF(100, 100, 300, 300));
}

TEST_F(NoteWorkspaceTest, AScreenChangeWhileTheButtonIsHeldWaitsForTheRelease)
{
    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000), QRectF(1600, 0, 1600, 1000)});
    const QUuid onSecond = addNote(NoteSetup().at({2000, 300, 300, 300}));
    workspace->presentAll(std::nullopt, false, false);
    screens.setVisibleFrames({QRectF(0, 0, 1600, 1000)});

    // mouseDown is read by the callback the workspace was made with.
    mouseDown = true;
    workspace->screensChanged();
    EXPECT_TRUE(workspace->isScreenRecoveryPending());
    EXPECT_EQ(window(onSecond)->frameSaves, 0);
    // A quarter second with the button still held brings no save.
    QTest::qWait(250);
    EXPECT_EQ(window(onSecond)->frameSaves, 0);

    mouseDown = false;
    // After release, waits up to 10 s for the deferred recovery; the note ends at 1600 - 300 =
    // 1300.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workspace->isScreenRecoveryPending(); }, 10000));
    EXPECT_EQ(stored(onSecond).frame, (WindowFrame{1300, 300, 300, 300}));
    EXPECT_EQ(window(onSecond)->shownFrame, QRectF(1300, 300, 300, 300));
}

TEST_F(NoteWorkspaceTest, DetachingAllClearsEveryDockingAndKeepsTheFrames)
{
    const QUuid root = addNote(NoteSetup());
    const QUuid child = addNote(NoteSetup().at({400, 100, 300, 300}).dock(root, DockEdge::Right));
    EXPECT_TRUE(workspace->hasConnection(root));
    workspace->detachAll();
    // The docking is removed, while the child keeps the frame it had.
    EXPECT_FALSE(stored(child).docking);
    EXPECT_EQ(stored(child).frame, (WindowFrame{400, 100, 300, 300}));
    EXPECT_FALSE(workspace->hasConnection(root));
}

TEST_F(NoteWorkspaceTest, WithoutAStoreEveryOperationDoesNothing)
{
    const QUuid a = addNote(NoteSetup());
    host.ensureController(a);
    const int levelBefore = window(a)->windowLevelValue;
    // From here the workspace sees no store.
    host.store = nullptr;
    workspace->presentAll(a, true, true);
    workspace->setLayerForAll(true);
    workspace->screensChanged();
    // The level is unchanged, no window became key, nothing was saved, and the role is the
    // default.
    EXPECT_EQ(window(a)->windowLevelValue, levelBefore);
    EXPECT_FALSE(window(a)->key);
    EXPECT_EQ(window(a)->frameSaves, 0);
    EXPECT_EQ(workspace->noteRole(a), NoteRole{});
}

TEST_F(NoteWorkspaceTest, WindowsOutlivingTheWorkspaceLoseTheirHost)
{
    const QUuid a = addNote(NoteSetup());
    host.ensureController(a);
    EXPECT_EQ(window(a)->workspace, workspace.get());
    workspace.reset();
    // Once the workspace is gone, a surviving window's hook to it is null.
    host.workspace = nullptr;
    EXPECT_EQ(window(a)->workspace, nullptr);
}

// The launch makes the windows over several turns, those on the screens
// first; its final pass leaves the windows stacked in the order they were
// made (store order among those on the screens), the note brought forward
// meanwhile on top, each window at the top level. Windows already standing in
// that order are not ordered front again.
TEST_F(NoteWorkspaceTest, TheLaunchEndsStackedInStoreOrderOrderingFrontOnlyWhatIsOutOfPlace)
{
    // Eight more notes than the immediate limit, so some windows are made on later turns.
    const int count = int(GradualPresentation::immediateLimit) + 8;
    struct Case {
        const char* name;
        bool firstOffScreen = false;
        bool hiddenNote = false;
        // Called once the first window shows, before the others are made.
        std::function<void(const std::vector<QUuid>& notes)> meanwhile;
        // Index of the note expected on top; the last one when none.
        std::optional<int> top;
        // Whether windows in order were left alone (each ordered front once).
        bool orderedOnce = true;
    };
    const Case cases[] = {
        {"nothing happens meanwhile", false, false, {}, std::nullopt, true},
        {"the first note lies off the screens, made last", true, false, {}, 0, true},
        {"a note is brought forward meanwhile", false, false,
         [&](const std::vector<QUuid>& notes) { workspace->presentAll(notes[0], true, false); }, 0, false},
        {"the notes settle meanwhile", false, false, [&](const std::vector<QUuid>&) { workspace->settleAll(); },
         std::nullopt, false},
        {"every note is shown meanwhile, the hidden one too", false, true,
         [&](const std::vector<QUuid>&) { workspace->presentAll(std::nullopt, true, true); }, std::nullopt, false},
    };
    std::vector<std::unique_ptr<StoreDirectory>> directories;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over in a store of its own.
        workspace.reset();
        host.windows.clear();
        store.reset();
        // Each case's directory is kept in the vector, so its store files outlive the case.
        store = directories.emplace_back(std::make_unique<StoreDirectory>())->open();
        host.store = store.get();
        workspace = std::make_unique<NoteWorkspace>(host, screens, [this] { return mouseDown; });
        host.workspace = workspace.get();
        std::vector<QUuid> notes;
        for (int index = 0; index < count; ++index) {
            NoteSetup setup;
            if (index == 0 && c.firstOffScreen)
                setup.at(WindowFrame{-3000, 100, 300, 300});
            // Only the last case hides a note; its meanwhile call shows hidden notes too, so every
            // note still gets a window.
            if (index == 5 && c.hiddenNote)
                setup.hide();
            notes.push_back(addNote(setup));
        }
        bool finished = false;
        workspace->presentAllGradually([&] { finished = true; });
        // Presentation is gradual: it has not finished when the call returns.
        ASSERT_FALSE(finished);
        if (c.meanwhile)
            c.meanwhile(notes);
        // Up to 1000 turns of the event loop for the launch to complete.
        for (int turn = 0; turn < 1000 && !finished; ++turn)
            QCoreApplication::processEvents();
        ASSERT_TRUE(finished);

        // Expected stacking: store order, with the top note moved to the end, which is the front.
        std::vector<QUuid> expected = notes;
        const QUuid topNote = notes[size_t(c.top.value_or(count - 1))];
        std::erase(expected, topNote);
        expected.push_back(topNote);
        std::vector<FakeWorkspaceWindow*> stacked;
        for (const auto& made : host.windows)
            stacked.push_back(made.get());
        // Sorting by frontStamp gives back-to-front order.
        std::sort(stacked.begin(), stacked.end(),
                  [](const FakeWorkspaceWindow* a, const FakeWorkspaceWindow* b) { return a->frontStamp < b->frontStamp; });
        std::vector<QUuid> stacking;
        for (const FakeWorkspaceWindow* made : stacked) {
            stacking.push_back(made->id);
            EXPECT_TRUE(made->visible);
            EXPECT_EQ(made->windowLevelValue, top);
        }
        EXPECT_EQ(stacking, expected);
        // Only where nothing disturbed the order is each window ordered front exactly once.
        if (c.orderedOnce) {
            for (const FakeWorkspaceWindow* made : stacked)
                EXPECT_EQ(made->frontOrders, 1);
        }
    }
}

} // namespace

namespace {

TEST_F(NoteWorkspaceTest, ABurstOfPresentationsBringsEachFocusForwardAtOnceAndEveryNoteOnceAtItsEnd)
{
    // The burst-end timer is injected so the test can fire it by hand.
    auto timer = std::make_unique<ManualRestartableTimer>();
    ManualRestartableTimer& burstEnd = *timer;
    workspace = std::make_unique<NoteWorkspace>(host, screens, [] { return false; }, std::move(timer));
    host.workspace = workspace.get();
    const QUuid others[] = {addNote(NoteSetup()), addNote(NoteSetup())};
    const QUuid hidden = addNote(NoteSetup().hide());
    const QUuid first = addNote(NoteSetup());
    const QUuid second = addNote(NoteSetup());
    // These two get their windows now; the other notes have none until the burst ends.
    for (const QUuid& handed : {first, second})
        host.ensureController(handed);

    // The first request also asks for hidden notes (third argument true); the pass that would show
    // them waits for the burst end.
    workspace->presentAllForBurst(first, true, true);
    workspace->presentAllForBurst(second, true, false);
    EXPECT_EQ(window(others[0]), nullptr) << "the pass over every note waits for the burst to end";
    for (const QUuid& handed : {first, second}) {
        // Each focus is ordered front once at once and raised to the floating level.
        EXPECT_EQ(window(handed)->frontOrders, 1);
        EXPECT_EQ(window(handed)->windowLevelValue, top);
    }
    EXPECT_TRUE(window(first)->key) << "the burst's first request takes the keyboard at once";
    EXPECT_FALSE(window(second)->key) << "a later one with the burst's pass";
    EXPECT_EQ(burstEnd.lastDelay, NoteWorkspace::burstQuiet);
    // Each request restarts the quiet timer with burstQuiet, which gives two starts.
    EXPECT_EQ(burstEnd.starts, 2);

    // Ending the burst runs one pass over every note, the hidden one included.
    burstEnd.fire();
    for (const QUuid& id : {others[0], others[1], hidden, first, second}) {
        ASSERT_NE(window(id), nullptr);
        EXPECT_TRUE(window(id)->visible);
        EXPECT_EQ(window(id)->windowLevelValue, top);
    }
    EXPECT_FALSE(stored(hidden).isHidden) << "one request of the burst asked for the hidden notes";
    // The last focus of the burst ends in front of the others and becomes key with that pass.
    EXPECT_GT(window(second)->frontStamp, window(others[1])->frontStamp) << "the last focus ends on top";
    EXPECT_TRUE(window(second)->key);
    // The other notes are ordered front only once, in the final pass.
    EXPECT_EQ(window(others[0])->frontOrders, 1);
    EXPECT_FALSE(workspace->isBurstPending());
}

} // namespace

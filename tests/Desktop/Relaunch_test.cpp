#include "Desktop/DesktopTest.h"

#include <algorithm>
#include <functional>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

class Relaunch : public DesktopTest {
protected:
    // The window's states apart from the focus, in a fixed order.
    QStringList lastingStates(WindowId window)
    {
        QStringList states;
        for (const QString& state : x().states(window)) {
            if (state != QStringLiteral("_NET_WM_STATE_FOCUSED"))
                states << state;
        }
        states.sort();
        return states;
    }
    bool hasState(WindowId window, const QString& state)
    {
        const std::vector<QString> states = x().states(window);
        return std::find(states.begin(), states.end(), state) != states.end();
    }
};

// Every stored note comes back on screen at launch, none of them focused
// and none asking for attention.
TEST_F(Relaunch, EveryNoteIsShownUnfocusedAndAsksForNothing)
{
    std::vector<WindowId> made;
    ASSERT_NO_FATAL_FAILURE(makeNotes({QStringLiteral("一 one"), QStringLiteral("二 two"), QStringLiteral("三 three")}, made));
    ASSERT_NO_FATAL_FAILURE(quitAndRelaunch());

    ASSERT_TRUE(waitFor([&] { return app().noteWindows().size() == 3; }))
        << "the launch showed " << app().noteWindows().size() << " of 3 notes";
    for (const auto& note : app().noteWindows()) {
        restingGeometry(note.window);
        EXPECT_FALSE(hasState(note.window, QStringLiteral("_NET_WM_STATE_HIDDEN"))) << describe(note.window).toStdString();
        EXPECT_FALSE(hasState(note.window, QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")))
            << describe(note.window).toStdString();
    }
    const std::vector<WindowId> notes = noteWindowIds();
    EXPECT_EQ(std::find(notes.begin(), notes.end(), x().activeWindow()), notes.end())
        << "a note took the focus at launch: " << describe(x().activeWindow()).toStdString();
}

// A closed terminal or an ending session hangs the application up: it quits
// as the user quits, saving what was just typed, and ends by itself.
TEST_F(Relaunch, AHangUpSavesWhatWasJustTypedAndEndsInOrder)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    ASSERT_TRUE(input().type(QStringLiteral("typed before the hang-up")));

    ASSERT_TRUE(app().hangUp()) << "SIGHUP did not end quorrin within ten seconds";
    EXPECT_FALSE(app().crashed()) << "killed by the signal instead of quitting";
    EXPECT_EQ(app().exitCode(), 0);
    const std::optional<Note> saved = stored(id);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(blockTexts(*saved), QStringList{QStringLiteral("typed before the hang-up")});
}

// A docked pair comes back at launch without either note taking the
// keyboard, also with the pointer resting on one of them: keys typed before
// the first click go into no note. Showing every note activates the note it
// was asked from, and a note hidden and shown again comes back with the
// window states it had at launch and asks for no attention.
TEST_F(Relaunch, ADockedPairTakesNoKeysTheUserDidNotDirect)
{
    DockedPair pair;
    ASSERT_NO_FATAL_FAILURE(makeDockedPair(pair));
    ASSERT_NO_FATAL_FAILURE(quitAndRelaunch());
    WindowId target = 0;
    WindowId docked = 0;
    ASSERT_TRUE(waitFor([&] {
        target = app().windowOf(pair.targetId);
        docked = app().windowOf(pair.dockedId);
        return target && docked && x().viewable(target) && x().viewable(docked);
    })) << "the pair did not come back";
    restingGeometry(target);
    restingGeometry(docked);
    const QStringList launchStates = lastingStates(docked);
    const auto activeNote = [&] {
        const std::vector<WindowId> notes = noteWindowIds();
        return std::find(notes.begin(), notes.end(), x().activeWindow()) != notes.end();
    };
    const auto holds = [&](const QUuid& id, const QString& text) {
        return stored(id) && blockTexts(*stored(id)).join(u'\n').contains(text);
    };

    ASSERT_TRUE(input().moveTo(firstLinePoint(docked)));
    EXPECT_FALSE(waitFor(activeNote, 1500ms)) << "a note took the focus: " << describe(x().activeWindow()).toStdString();
    ASSERT_TRUE(input().type(QStringLiteral("乙")));
    EXPECT_FALSE(waitFor([&] { return holds(pair.targetId, QStringLiteral("乙")) || holds(pair.dockedId, QStringLiteral("乙")); },
                         1500ms))
        << "keys typed before the first click went into a note";

    // ⋯ → 显示全部便笺 from the note clicked into: it keeps the keyboard.
    clickIntoText(target);
    ASSERT_NE(openNoteMenu(target), 0u);
    ASSERT_TRUE(chooseMenuRow(13));
    ASSERT_TRUE(waitForActive(target)) << "active: " << describe(x().activeWindow()).toStdString();
    EXPECT_TRUE(staysActive(target, 1s)) << "then active: " << describe(x().activeWindow()).toStdString();
    ASSERT_TRUE(input().type(QStringLiteral("丙")));
    EXPECT_TRUE(waitForStored(pair.targetId, [](const Note& note) {
        return blockTexts(note).join(u'\n').contains(QStringLiteral("丙"));
    })) << "the note the user worked in did not take the keys";
    EXPECT_FALSE(holds(pair.dockedId, QStringLiteral("丙")));

    // ⋯ → 隐藏这张便笺 on the docked note, then 显示全部便笺 again.
    ASSERT_NE(openNoteMenu(docked), 0u);
    ASSERT_TRUE(chooseMenuRow(2));
    ASSERT_TRUE(waitForGone(docked));
    // The keyboard is back in the note left, and the user goes on a moment
    // later: mutter drops a click that follows the one before it too closely.
    ASSERT_TRUE(waitForActive(target)) << "active: " << describe(x().activeWindow()).toStdString();
    ASSERT_TRUE(staysActive(target, 500ms)) << "then active: " << describe(x().activeWindow()).toStdString();
    ASSERT_NE(openNoteMenu(target), 0u);
    ASSERT_TRUE(chooseMenuRow(13));
    ASSERT_TRUE(waitFor([&] {
        docked = app().windowOf(pair.dockedId);
        return docked && x().viewable(docked);
    })) << "the hidden note did not come back";
    restingGeometry(docked);
    EXPECT_TRUE(waitFor([&] { return lastingStates(docked) == launchStates; }))
        << "shown again with " << lastingStates(docked).join(u' ').toStdString() << ", at launch "
        << launchStates.join(u' ').toStdString();
    EXPECT_FALSE(hasState(docked, QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION")));
}

// Two notes, the second over the first, hidden both at once (Ctrl+H) and
// then one by one (⋯ → 隐藏这张便笺): launching quorrin again brings them back
// with the note that was in front still in front, and that note takes the
// keys typed at a person's pace, visibly, while the note under it stores
// nothing.
TEST_F(Relaunch, NotesHiddenAndLaunchedAgainGiveTheKeyboardToTheNoteInFront)
{
    std::vector<WindowId> made;
    ASSERT_NO_FATAL_FAILURE(makeNotes({QStringLiteral("first note"), QStringLiteral("second note")}, made));
    const WindowId under = made[0];
    const WindowId over = made[1];
    const QUuid underId = app().noteOf(under);
    const QUuid overId = app().noteOf(over);
    if (!restingGeometry(over).intersects(restingGeometry(under))) {
        ASSERT_NO_FATAL_FAILURE(dragByHeader(over, geometry(under).topLeft() + QPoint(60, 80) - geometry(over).topLeft()));
    }
    ASSERT_TRUE(restingGeometry(over).intersects(restingGeometry(under)));
    ASSERT_TRUE(waitFor([&] { return isAbove(over, under); })) << "the second note is not over the first";
    const auto texts = [&](const QUuid& id) { return stored(id) ? blockTexts(*stored(id)).join(u'\n') : QString(); };

    const auto hideAll = [&] { return input().key(QStringLiteral("ctrl+h")); };
    const auto hideOneByOne = [&] {
        for (const WindowId note : {over, under}) {
            if (openNoteMenu(note) == 0 || !chooseMenuRow(2) || !waitForGone(note))
                return false;
        }
        return true;
    };
    const struct {
        const char* how;
        std::function<bool()> hide;
        QStringList keys;
        QString typed;
    } ways[] = {
        {"Ctrl+H", hideAll, {QStringLiteral("z"), QStringLiteral("y")}, QStringLiteral("zy")},
        {"each note's menu", hideOneByOne, {QStringLiteral("x"), QStringLiteral("w")}, QStringLiteral("xw")},
    };
    QString inFront = QStringLiteral("second note");
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ASSERT_TRUE(way.hide());
        ASSERT_TRUE(waitForGone(under) && waitForGone(over)) << "the notes did not hide";

        const std::optional<int> exit = app().launchAgain(20s);
        ASSERT_TRUE(exit.has_value()) << "the second launch did not end";
        EXPECT_EQ(*exit, 0);
        ASSERT_TRUE(waitFor([&] { return x().viewable(under) && x().viewable(over); })) << "the notes did not come back";
        restingGeometry(under);
        restingGeometry(over);
        EXPECT_TRUE(isAbove(over, under)) << "the note in front came back under the other";
        ASSERT_TRUE(waitForActive(over)) << "active: " << describe(x().activeWindow()).toStdString();
        ASSERT_TRUE(staysActive(over, 1s)) << "then active: " << describe(x().activeWindow()).toStdString();

        ASSERT_TRUE(input().keyAtAPersonsPace(way.keys));
        inFront += way.typed;
        EXPECT_TRUE(waitForStored(overId, [&](const Note& note) { return blockTexts(note).join(u'\n') == inFront; })) << "the note in front holds \"" << texts(overId).toStdString() << "\"";
        EXPECT_EQ(texts(underId), QStringLiteral("first note"));
        EXPECT_TRUE(isAbove(over, under)) << "the keys brought the note behind to the front";
        EXPECT_EQ(x().activeWindow(), over) << "active: " << describe(x().activeWindow()).toStdString();
    }
}

// A frame the window manager imposes at launch (pulling a note that sits
// partly off the screen onto it, or placing windows its own way) is where the
// note shows, but the stored frame stays the user's until the user moves the
// note.
TEST_F(Relaunch, AFrameTheWindowManagerImposesIsNotStoredUntilTheUserMovesTheNote)
{
    const WindowId note = firstNoteWindow();
    const QUuid id = app().noteOf(note);
    clickIntoText(note);
    typeAndWaitStored(id, QStringLiteral("半在屏幕外"));
    // Dragged partly below the bottom edge of the screen, its title strip on
    // it (some window managers keep it on the screen even so).
    const QSize screen = x().screenSize();
    const QPoint partlyOff(screen.width() - 520, screen.height() - 300);
    const QPoint grip = headerPoint(note);
    ASSERT_TRUE(input().drag(grip, grip + partlyOff - geometry(note).topLeft()));
    const QRect placed = restingGeometry(note);
    // The drag ended with the button: the pointer moving on takes the note
    // nowhere.
    ASSERT_TRUE(input().moveTo(headerPoint(note) - QPoint(300, 300)));
    expectStaysAt(note, placed.topLeft(), 500ms);
    // Stored where the user dragged it, or where the window manager let it go.
    ASSERT_TRUE(waitForStored(id, [&](const Note&) {
        return storedRect(id).topLeft() == partlyOff || storedRect(id) == placed;
    })) << "stored at " << storedRect(id).x() << "," << storedRect(id).y();
    const QRect stored = storedRect(id);

    ASSERT_NO_FATAL_FAILURE(quitAndRelaunch());
    const WindowId again = app().windowOf(id);
    ASSERT_NE(again, 0u);
    const QRect shown = restingGeometry(again);
    EXPECT_FALSE(waitForStored(id, [&](const Note&) { return storedRect(id) != stored; }, 3s))
        << "with no input the stored frame became " << storedRect(id).x() << "," << storedRect(id).y()
        << "; the window shows at " << shown.x() << "," << shown.y();

    // The user moves the note: now its frame is the one stored.
    ASSERT_NO_FATAL_FAILURE(dragByHeader(again, QPoint(-300, -200)));
    const QPoint moved = geometry(again).topLeft();
    EXPECT_TRUE(waitForStored(id, [&](const Note&) { return storedRect(id).topLeft() == moved; }))
        << "stored at " << storedRect(id).x() << "," << storedRect(id).y();
}

} // namespace
} // namespace quorrin::desktop

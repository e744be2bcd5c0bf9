#include "Desktop/DesktopTest.h"
#include "Desktop/Monitors.h"

#include <QStandardPaths>

#include <map>

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A large desktop (a 4K screen, or two monitors side by side) whose screens
// change while quorrin runs, as a user's do when a monitor is unplugged, a
// laptop's lid closed or another resolution chosen.
class ScreenChanges : public DesktopTest {
protected:
    QSize serverScreen() const override { return QSize(3840, 2160); }

    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xrandr")).isEmpty())
            GTEST_SKIP() << "xrandr is not installed";
        DesktopTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_monitors = std::make_unique<Monitors>(session().environment());
    }

    Monitors& monitors() { return *m_monitors; }

    // Places the note with its top-left corner at `place` by dragging its header.
    void dragTo(WindowId note, QPoint place)
    {
        ASSERT_NO_FATAL_FAILURE(dragByHeader(note, place - geometry(note).topLeft()));
    }

    // A note holding text, the first one or a new one from Ctrl+N, dragged
    // to `place`.
    void noteAt(QPoint place, const QString& content, WindowId& note, QUuid& id)
    {
        note = m_notesMade++ == 0 ? firstNoteWindow() : newNoteFromKeyboard();
        ASSERT_NE(note, 0u);
        id = app().noteOf(note);
        clickIntoText(note);
        typeAndWaitStored(id, content);
        ASSERT_NO_FATAL_FAILURE(dragTo(note, place));
        ASSERT_TRUE(waitForStored(id, [&](const Note&) { return storedRect(id).topLeft() == place; }))
            << "stored at " << text(storedRect(id)).toStdString();
    }

private:
    std::unique_ptr<Monitors> m_monitors;
    int m_notesMade = 0;
};

// A note the smaller screen leaves out of reach shows wholly on it, title and
// text, whatever the window manager did with it first; that place is stored.
TEST_F(ScreenChanges, ANoteTheShrinkLeftOutOfReachComesWhollyIntoViewAndIsStoredThere)
{
    WindowId note = 0;
    QUuid id;
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(2600, 1500), QStringLiteral("在屏幕外"), note, id));

    ASSERT_TRUE(monitors().setMode(QSize(1920, 1080)));
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_TRUE(waitFor([&] { return screen.contains(geometry(note)); }))
        << "the note shows at " << text(geometry(note)).toStdString();
    const QRect shown = restingGeometry(note);
    EXPECT_TRUE(screen.contains(shown)) << text(shown).toStdString();
    EXPECT_TRUE(waitForStored(id, [&](const Note&) { return storedRect(id) == shown; }))
        << "stored at " << text(storedRect(id)).toStdString() << ", shown at " << text(shown).toStdString();
}

// A docked pair below the smaller screen's bottom comes into view together,
// one below the other as stored, and stays so when the screen grows back.
TEST_F(ScreenChanges, ADockedNoteIsNeverDrawnOnTheNoteItDocksToAsTheScreenShrinksAndGrows)
{
    WindowId target = 0;
    WindowId follower = 0;
    QUuid targetId;
    QUuid followerId;
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(1000, 1300), QStringLiteral("上"), target, targetId));
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(2000, 1300), QStringLiteral("下"), follower, followerId));
    ASSERT_NO_FATAL_FAILURE(dockBelow(target, follower, targetId, followerId));

    ASSERT_TRUE(monitors().setMode(QSize(1920, 1080)));
    const QRect screen(0, 0, 1920, 1080);
    EXPECT_TRUE(waitFor([&] {
        return screen.contains(geometry(target)) && screen.contains(geometry(follower)) && standsBelow(follower, target);
    })) << describe(target).toStdString() << " / " << describe(follower).toStdString();
    restingGeometry(follower);
    EXPECT_TRUE(standsBelow(follower, target)) << describe(target).toStdString() << " / "
                                               << describe(follower).toStdString();

    ASSERT_TRUE(monitors().setMode(QSize(3840, 2160)));
    restingGeometry(target);
    restingGeometry(follower);
    EXPECT_TRUE(standsBelow(follower, target)) << describe(target).toStdString() << " / "
                                               << describe(follower).toStdString();
    EXPECT_TRUE(waitForStored(followerId, [&](const Note&) {
        return storedRect(followerId) == geometry(follower) && storedRect(targetId) == geometry(target);
    })) << "stored " << text(storedRect(targetId)).toStdString() << " / " << text(storedRect(followerId)).toStdString();
}

// Whatever the window manager does with the notes while the screen is small
// and when it grows back (some put them back where they were), once the
// screens settle each note is stored where it shows, and opens there again.
TEST_F(ScreenChanges, AfterAShrinkAndAGrowEachNoteIsStoredWhereItShowsAndReopensThere)
{
    WindowId low = 0;
    WindowId high = 0;
    QUuid lowId;
    QUuid highId;
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(1000, 1500), QStringLiteral("低"), low, lowId));
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(2600, 300), QStringLiteral("右"), high, highId));

    ASSERT_TRUE(monitors().setMode(QSize(1920, 1080)));
    const QRect small(0, 0, 1920, 1080);
    EXPECT_TRUE(waitFor([&] { return small.contains(geometry(low)) && small.intersects(geometry(high)); }))
        << describe(low).toStdString() << " / " << describe(high).toStdString();
    ASSERT_TRUE(monitors().setMode(QSize(3840, 2160)));
    std::map<QUuid, QRect> shown;
    // Settled: neither window has moved for a while.
    for (int round = 0; round < 2; ++round) {
        shown[lowId] = restingGeometry(low);
        shown[highId] = restingGeometry(high);
    }
    for (const auto& [id, rect] : shown) {
        EXPECT_TRUE(waitForStored(id, [&, id = id, rect = rect](const Note&) { return storedRect(id) == rect; }))
            << "stored " << text(storedRect(id)).toStdString() << ", shown " << text(rect).toStdString();
    }

    ASSERT_NO_FATAL_FAILURE(quitAndRelaunch());
    for (const auto& [id, rect] : shown) {
        // A relaunch shows its notes a few at a time.
        WindowId again = 0;
        ASSERT_TRUE(waitFor([&, id = id] { return (again = app().windowOf(id)) != 0; }));
        EXPECT_EQ(restingGeometry(again), rect) << describe(again).toStdString();
    }
}

// Two monitors of the same height; making the other one primary moves no
// note, stores nothing new, and the notes reopen where they were once the
// first is primary again.
TEST_F(ScreenChanges, AChangeOfThePrimaryMonitorAloneMovesNoNoteAndChangesWhereNoneReopens)
{
    if (const std::string why = cannotHoldOn(
            {"xfwm4"},
            "xfwm4 moves every program's windows when only the primary monitor changes on Xvfb's monitors "
            "(xrandr --setmonitor over one output): once the right monitor is primary it sets _NET_WORKAREA to the "
            "left monitor alone (0,0 1920x2160), pulls another program's window (xmessage) from x 2505 to 1896 and "
            "refuses to move it back onto the right monitor");
        !why.empty())
        GTEST_SKIP() << why;
    using Monitor = Monitors::Monitor;
    const QRect left(0, 0, 1920, 2160);
    const QRect right(1920, 0, 1920, 2160);
    // The left monitor shows the output and is the primary one.
    ASSERT_TRUE(monitors().setOutputPrimary(true));
    ASSERT_TRUE(monitors().set({Monitor{QStringLiteral("L"), left, false, true}, Monitor{QStringLiteral("R"), right, true}}));
    WindowId onLeft = 0;
    WindowId onRight = 0;
    QUuid leftId;
    QUuid rightId;
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(200, 300), QStringLiteral("左"), onLeft, leftId));
    ASSERT_NO_FATAL_FAILURE(noteAt(QPoint(2500, 300), QStringLiteral("右"), onRight, rightId));
    const std::optional<Note> leftBefore = stored(leftId);
    const std::optional<Note> rightBefore = stored(rightId);

    ASSERT_TRUE(monitors().setOutputPrimary(false));
    expectStaysAt(onLeft, QPoint(200, 300), 1500ms);
    expectStaysAt(onRight, QPoint(2500, 300), 500ms);
    EXPECT_FALSE(waitForStored(leftId, [&](const Note& note) {
        return note.frame != leftBefore->frame || stored(rightId)->frame != rightBefore->frame;
    }, 1500ms)) << "stored x " << stored(leftId)->frame.x << " and " << stored(rightId)->frame.x;

    ASSERT_TRUE(input().key(QStringLiteral("ctrl+q")));
    ASSERT_TRUE(app().waitForExit(15s)) << "Ctrl+Q did not end quorrin";
    ASSERT_TRUE(monitors().setOutputPrimary(true));
    ASSERT_TRUE(relaunch());
    for (const auto& [id, place] : {std::pair{leftId, QPoint(200, 300)}, std::pair{rightId, QPoint(2500, 300)}}) {
        // A relaunch shows its notes a few at a time.
        WindowId again = 0;
        ASSERT_TRUE(waitFor([&, id = id] { return (again = app().windowOf(id)) != 0; }));
        EXPECT_EQ(restingGeometry(again).topLeft(), place) << describe(again).toStdString();
    }
}

// The toolkit drawing every point at one and a half device pixels.
class ScaledDesktop : public DesktopTest {
protected:
    void prepare(QuorrinApp& app) override { app.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5")); }
};

// A window manager that keeps a window's size to even device pixels shows a
// new note's 310 x 330 pt as 464 x 494 pixels, a third of a point short each
// way: the note's size stays what it is, for the first note and a new one.
TEST_F(ScaledDesktop, ANotesSizeSurvivesAFractionalScaleUnchanged)
{
    const WindowId first = firstNoteWindow();
    const QUuid firstId = app().noteOf(first);
    clickIntoText(first);
    typeAndWaitStored(firstId, QStringLiteral("一点五倍"));
    const WindowId second = newNoteFromKeyboard();
    ASSERT_NE(second, 0u);
    const QUuid secondId = app().noteOf(second);
    typeAndWaitStored(secondId, QStringLiteral("第二"));
    restingGeometry(second);
    for (const QUuid& id : {firstId, secondId}) {
        const std::optional<Note> note = stored(id);
        ASSERT_TRUE(note);
        EXPECT_EQ(QSizeF(note->frame.width, note->frame.height), QSizeF(310, 330))
            << "stored " << note->frame.width << "x" << note->frame.height;
    }
}

} // namespace
} // namespace quorrin::desktop

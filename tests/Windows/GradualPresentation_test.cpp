/*
 * Tests presentationOrder, GradualPresentation and orderedPrefixLength. GradualPresentation takes
 * the ids, a callback for each id and a finish callback. start handles a list of at most
 * immediateLimit ids at once; for a longer list it makes one window and the rest on later
 * event-loop turns, which the tests drive with processEvents under a capped number of turns. Hold,
 * resume, cancel and a start from inside a step are each checked for how many windows get made and
 * that finish runs at most once.
 */
#include "Windows/GradualPresentation.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace quorrin {
namespace {

// Every note is 200 by 150, so only the position decides whether it reaches a screen.
Note noteAt(double x, double y)
{
    Note note;
    note.frame = WindowFrame{x, y, 200, 150};
    return note;
}

TEST(PresentationOrderTest, ShownNotesOnTheScreensComeFirstInStoreOrder)
{
    Note offLeft = noteAt(-900, 10);
    Note first = noteAt(10, 10);
    Note hidden = noteAt(20, 20);
    hidden.isHidden = true;
    Note deleted = noteAt(30, 30);
    deleted.deletedAt = Date{1};
    Note collapsedOff = noteAt(100, 1100); // its full frame would not reach the screen either
    collapsedOff.isCollapsed = true;
    // It spans x 1500 to 1700 and y 900 to 1050, overlapping the second screen's y 0 to 1000 by
    // 100.
    Note second = noteAt(1500, 900); // partly on the second screen
    const QList<QRectF> screens{QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1000, 1000)};

    // On-screen notes come first in store order, then offLeft (x -900 to -700, left of 0) and
    // collapsedOff; hidden and deleted notes are dropped.
    EXPECT_EQ(presentationOrder({offLeft, first, hidden, deleted, collapsedOff, second}, screens),
              (std::vector<QUuid>{first.id, second.id, offLeft.id, collapsedOff.id}));
    // With no screens given, the store order is kept.
    EXPECT_EQ(presentationOrder({first, second}, {}), (std::vector<QUuid>{first.id, second.id}));
}

std::vector<QUuid> ids(size_t count)
{
    std::vector<QUuid> result(count);
    for (QUuid& id : result)
        id = QUuid::createUuid();
    return result;
}

TEST(GradualPresentationTest, AShortListIsDoneAtOnce)
{
    // Exactly immediateLimit ids is still short: every window is made inside start, and finish
    // runs once.
    const std::vector<QUuid> notes = ids(GradualPresentation::immediateLimit);
    std::vector<QUuid> made;
    int finished = 0;
    GradualPresentation presentation(notes, [&](const QUuid& id) { made.push_back(id); }, [&] { ++finished; });
    presentation.start();
    EXPECT_EQ(made, notes);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(presentation.isRunning());
}

TEST(GradualPresentationTest, ALongListShowsOneWindowThenTheRestOnLaterTurns)
{
    const std::vector<QUuid> notes = ids(GradualPresentation::immediateLimit + 30);
    std::vector<QUuid> made;
    int finished = 0;
    GradualPresentation presentation(notes, [&](const QUuid& id) { made.push_back(id); }, [&] { ++finished; });
    presentation.start();
    // Only the first window is made before start returns.
    EXPECT_EQ(made.size(), 1u);
    EXPECT_TRUE(presentation.isRunning());
    // The cap of 1000 turns bounds the test if the run never ends.
    for (int turn = 0; turn < 1000 && presentation.isRunning(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(made, notes);
    EXPECT_EQ(finished, 1);
}

TEST(GradualPresentationTest, CancellingStopsWithoutFinishing)
{
    const std::vector<QUuid> notes = ids(GradualPresentation::immediateLimit + 30);
    size_t made = 0;
    int finished = 0;
    GradualPresentation presentation(notes, [&](const QUuid&) { ++made; }, [&] { ++finished; });
    presentation.start();
    // Cancelling right after start makes nothing more and never calls finish.
    presentation.cancel();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(made, 1u);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(presentation.isRunning());
}

TEST(GradualPresentationTest, AHeldPresentationMakesNothingUntilResumedThenFinishesOnce)
{
    const std::vector<QUuid> notes = ids(GradualPresentation::immediateLimit + 30);
    std::vector<QUuid> made;
    int finished = 0;
    GradualPresentation presentation(notes, [&](const QUuid& id) { made.push_back(id); }, [&] { ++finished; });
    presentation.start();
    // hold stops further steps without ending the run, so isRunning stays true.
    presentation.hold();
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(made.size(), 1u);
    EXPECT_TRUE(presentation.isRunning());

    presentation.resume();
    for (int turn = 0; turn < 1000 && presentation.isRunning(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(made, notes);
    EXPECT_EQ(finished, 1);
}

TEST(GradualPresentationTest, AStepThatStartsAgainEndsTheEarlierRun)
{
    const std::vector<QUuid> notes = ids(3);
    std::vector<QUuid> made;
    int finished = 0;
    GradualPresentation presentation(
        notes,
        [&](const QUuid& id) {
            made.push_back(id);
            // The first step starts again from inside its own callback. The restart makes all 3
            // windows and the earlier run makes nothing more, which gives 1 + 3 = 4 makes and one
            // finish.
            if (made.size() == 1)
                presentation.start();
        },
        [&] { ++finished; });
    presentation.start();
    EXPECT_EQ(made.size(), 1 + notes.size());
    EXPECT_EQ(finished, 1);
}

TEST(OrderedPrefixTest, CountsTheWindowsAlreadyStackedInOrderFromTheBottom)
{
    // The counted prefix runs from the front while stamps are nonzero and strictly rising. Traces:
    // {1, 3, 2, 4} stops at 2 and gives 2; {0, 1, 2} stops at once and gives 0; {1, 1} stops at
    // the repeat and gives 1.
    const struct {
        const char* name;
        std::vector<quint64> stamps;
        size_t expected;
    } cases[] = {
        {"none", {}, 0},
        {"all in order", {1, 2, 3}, 3},
        {"in order with gaps", {2, 5, 9}, 3},
        {"one out of order", {1, 3, 2, 4}, 2},
        {"never ordered front", {0, 1, 2}, 0},
        {"a window to order front anyway", {1, 2, 0, 3}, 2},
        {"the same stamp twice", {1, 1}, 1},
        {"reversed", {3, 2, 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orderedPrefixLength(c.stamps), c.expected);
    }
}

} // namespace
} // namespace quorrin

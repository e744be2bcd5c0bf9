#include "Editor/ArchiveStrip.h"
#include "Editor/EditorAnimations.h"

#include "EditorTestSupport.h"

#include <QPointer>
#include <QTest>
#include <QUndoStack>

namespace quorrin {
namespace {

using namespace quorrin::testing;

TEST(ArchiveStripRules, StripBelowAndSlivers)
{
    const auto geometry = archivestrip::geometry(QRectF(40, 100, 200, 20), 150, 300, 400);
    // The strip's bottom edge, 98 + 61 = 159, is where the band below starts, and that band's
    // height of 241 takes it down to the 400 passed as the last argument.
    EXPECT_EQ(geometry.strip, QRectF(0, 98, 300, 61));
    EXPECT_EQ(geometry.below, QRectF(0, 159, 300, 241));
    // A line at y 380 with height 20 ends at 400, the same as the last argument, so nothing is
    // left below and the band's height is zero.
    EXPECT_EQ(archivestrip::geometry(QRectF(0, 380, 10, 20), 400, 300, 400).below.height(), 0);

    EXPECT_EQ(archivestrip::sliverCount(50), 20);  // narrow strips still break into 20
    EXPECT_EQ(archivestrip::sliverCount(150), 50);
    EXPECT_EQ(archivestrip::sliverCount(1000), 90);
    // A width of 200 in 20 slivers gives slots of 10, so sliver 3 starts at 30; its frame is
    // expected half a point wider than its slot.
    EXPECT_EQ(archivestrip::sliverFrame(3, 20, QSizeF(200, 30)), QRectF(30, 0, 10.5, 30));
    // The source side splits 400 into 20 slots of 20, so the last one, index 19, starts at 380.
    EXPECT_EQ(archivestrip::sliverSource(19, 20, QSizeF(400, 60)), QRectF(380, 0, 20, 60));
    // Both easing curves are pinned at their ends; at the midpoint easeInOut passes through 0.5
    // and easeOut runs ahead of linear.
    EXPECT_DOUBLE_EQ(archivestrip::easeInOut(0), 0);
    EXPECT_NEAR(archivestrip::easeInOut(0.5), 0.5, 1e-3);
    EXPECT_DOUBLE_EQ(archivestrip::easeOut(1), 1);
    EXPECT_GT(archivestrip::easeOut(0.5), 0.5);
}

class AnimationTest : public EditorFixture {
protected:
    // Seconds on the fake clock handed to EditorAnimations; tests move it and then call a tick by
    // hand.
    double now = 0;
    EditorAnimations* animations = nullptr;
    // Pairs of note id and block id that editor->alarmCenter reports as ringing.
    std::vector<std::pair<QUuid, QUuid>> alarms;

    void openWith(std::vector<Block> blocks)
    {
        open(std::move(blocks));
        // Reduced motion is off so the animated paths run; tests that want it on replace this
        // lambda afterwards.
        editor->prefersReducedMotion = [] { return false; };
        // Replaces the editor's own animations with ones on a clock of the test's.
        animations = new EditorAnimations(*editor, [this] { return now; });
        editor->alarmCenter = [this] { return alarms; };
    }
};

TEST_F(AnimationTest, TheRevealGrowsTheIndentOver022Seconds)
{
    Block line = makeBlock(BlockKind::Paragraph, QStringLiteral("行"));
    openWith({line});
    editor->convert(line.id, BlockKind::Todo);
    EXPECT_EQ(editor->revealProgress.at(line.id), 0);
    EXPECT_TRUE(animations->isRevealRunning());
    now = 0.11;
    animations->revealTick();
    EXPECT_NEAR(editor->revealProgress.at(line.id), 0.5, 1e-9);
    now = 0.22;
    animations->revealTick();
    // At the full 0.22 s the entry is removed from revealProgress rather than left at 1, and the
    // reveal timer stops.
    EXPECT_FALSE(editor->revealProgress.count(line.id));
    EXPECT_FALSE(animations->isRevealRunning());

    // A new conversion ends a running reveal first.
    editor->convert(line.id, BlockKind::Paragraph);
    editor->convert(line.id, BlockKind::Todo);
    EXPECT_TRUE(animations->isRevealRunning());
    editor->history()->undo(); // the todo is gone: the reveal ends
    EXPECT_FALSE(animations->isRevealRunning());
    EXPECT_TRUE(editor->revealProgress.empty());
}

TEST_F(AnimationTest, ThePulseBreathesWhileAnAlarmRingsAndRestsAfterwards)
{
    Block todo = makeBlock(BlockKind::Todo, QStringLiteral("响"));
    openWith({todo});
    alarms = {{noteID, todo.id}};
    editor->refreshAlarmVisuals();
    EXPECT_TRUE(animations->isPulseRunning());
    // The pulse is expected to start at 0.51 and, over two seconds of ticks at 30 per second, to
    // stay within 0.12 to 0.90.
    EXPECT_NEAR(editor->alarmPulse(), 0.51, 1e-9);
    for (now = 0; now < 2; now += 1.0 / 30) {
        animations->pulseTick();
        EXPECT_GE(editor->alarmPulse(), 0.12 - 1e-9);
        EXPECT_LE(editor->alarmPulse(), 0.90 + 1e-9);
    }
    // The same block id under another note's id leaves this editor with no ringing alarm, so the
    // next tick stops the pulse and rests it at 1.
    alarms = {{QUuid::createUuid(), todo.id}}; // another note's alarm
    animations->pulseTick();
    EXPECT_FALSE(animations->isPulseRunning());
    EXPECT_EQ(editor->alarmPulse(), 1);

    alarms = {{noteID, todo.id}};
    // With reduced motion a ringing alarm shows as a still value of 0.75 with no timer; clearing
    // the alarms brings it back to 1.
    editor->prefersReducedMotion = [] { return true; };
    editor->refreshAlarmVisuals();
    EXPECT_FALSE(animations->isPulseRunning());
    EXPECT_EQ(editor->alarmPulse(), 0.75);
    alarms.clear();
    editor->refreshAlarmVisuals();
    EXPECT_EQ(editor->alarmPulse(), 1);

    // Turning off the store's animations preference gives the same still 0.75, even with reduced
    // motion off.
    store->preferences_.animations = false;
    editor->prefersReducedMotion = [] { return false; };
    alarms = {{noteID, todo.id}};
    editor->refreshAlarmVisuals();
    EXPECT_FALSE(animations->isPulseRunning());
    EXPECT_EQ(editor->alarmPulse(), 0.75);
}

// Uses the editor's own EditorAnimations rather than the fixture's, and watches it through a
// QPointer to see that it is destroyed with the editor.
TEST_F(AnimationTest, TimersStopWhenTheEditorGoes)
{
    Block todo = makeBlock(BlockKind::Todo, QStringLiteral("响"));
    Block line = makeBlock(BlockKind::Paragraph, QStringLiteral("行"));
    open({todo, line});
    editor->prefersReducedMotion = [] { return false; };
    editor->alarmCenter = [this, id = todo.id] { return std::vector{std::pair{noteID, id}}; };
    editor->refreshAlarmVisuals();
    editor->convert(line.id, BlockKind::Todo);
    QPointer<EditorAnimations> own = editor->animations();
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->isPulseRunning());
    EXPECT_TRUE(own->isRevealRunning());
    // Destroying the editor must take its EditorAnimations with it; the wait then runs the event
    // loop so any tick still queued would fire.
    editor.reset();
    EXPECT_FALSE(own);
    QTest::qWait(50); // no tick reaches a gone editor
}

class ArchiveTest : public EditorFixture {
protected:
    // The blocks are members so each test can refer to them by id after open() has laid them out.
    Block done = makeBlock(BlockKind::Todo, QStringLiteral("完成的待办"));
    Block open_ = makeBlock(BlockKind::Todo, QStringLiteral("未完成"));
    Block after = makeBlock(BlockKind::Paragraph, QStringLiteral("下面的文字"));

    // Marks done as completed at fixedNow(), then opens open_, done and after in that order. It
    // archives done with the chosen animation preference and returns what the store then holds.
    Note archiveWith(bool animations)
    {
        done.todo->isCompleted = true;
        done.todo->completedAt = fixedNow();
        open({open_, done, after});
        store->preferences_.animations = animations;
        editor->prefersReducedMotion = [] { return false; };
        editor->show();
        EXPECT_TRUE(editor->archive(done.id));
        // Archiving is a single undo step with its own label.
        EXPECT_EQ(editor->history()->undoText(), QStringLiteral("归档待办"));
        return stored();
    }
    // Counts strip views still parented under the editor, that is, archive animations still on
    // screen.
    int stripViews() const { return int(editor->findChildren<ArchiveStripView*>().size()); }
};

TEST_F(ArchiveTest, WithAndWithoutAnimationTheStoredNoteIsTheSame)
{
    const Note quiet = archiveWith(false);
    EXPECT_EQ(stripViews(), 0);
    EXPECT_FALSE(editor->isArchiving(done.id));
    EXPECT_EQ(quiet.blocks[1].todo->archivedAt, fixedNow());
    EXPECT_EQ(text(), QStringLiteral("未完成\n下面的文字\n"));

    const Note animated = archiveWith(true);
    // Calling archiveWith again reopens the same blocks, so the stored blocks must match the quiet
    // run exactly.
    EXPECT_EQ(animated.blocks, quiet.blocks);
    EXPECT_EQ(stripViews(), 1);
    EXPECT_TRUE(editor->isArchiving(done.id));
    // A second archive of the same block is refused while its strip is still playing.
    EXPECT_FALSE(editor->archive(done.id)); // archived already, and still playing
    // The animation ends by itself; up to ten seconds are allowed for the strip to go and the
    // archiving state to clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return stripViews() == 0 && !editor->isArchiving(done.id); }, 10000));
}

TEST_F(ArchiveTest, OnlyACompletedShownTodoIsArchived)
{
    archiveWith(false);
    EXPECT_FALSE(editor->archive(open_.id));
    EXPECT_FALSE(editor->archive(after.id));
    EXPECT_FALSE(editor->archive(QUuid::createUuid()));
    EXPECT_EQ(stripViews(), 0);
}

// An archive the store cannot save yet is kept, as any change is: it plays
// as when saved, and the store writes it once it can.
TEST_F(ArchiveTest, AnArchiveWhoseSaveFailsIsKeptAndPlaysAsWhenSaved)
{
    done.todo->isCompleted = true;
    open({done, after});
    store->preferences_.animations = true;
    editor->prefersReducedMotion = [] { return false; };
    editor->show();
    // Immediate saves fail from here on. The archive is still reported as successful, held in the
    // stored note and animated, and exactly one failure is reported.
    store->failImmediateSaves = true;
    EXPECT_TRUE(editor->archive(done.id));
    EXPECT_TRUE(stored().blocks[0].isArchived());
    EXPECT_EQ(stripViews(), 1);
    EXPECT_EQ(store->reported.size(), 1u);
}

} // namespace
} // namespace quorrin

#include "Features/Reminders/ReminderPanelEditing.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <vector>

namespace quorrin {
namespace {

// A fixed Berlin calendar, so "tomorrow" and local times do not depend on the machine's time zone.
const Calendar berlin(QTimeZone(QByteArrayLiteral("Europe/Berlin")));

Date local(int year, int month, int day, int hour, int minute)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin.timeZone()));
}

// A todo in a note, with the answers of permission and synchronisation held
// back until the test gives them.
struct PanelFixture : ::testing::Test {
    std::optional<Block> block;
    bool editorAlive = true;
    bool noteDeleted = false;
    bool saveFails = false;
    Date now = local(2026, 5, 7, 23, 30);
    std::vector<QString> undoNames;
    // Queued continuations: calling an entry gives the panel its answer at the moment the test
    // chooses.
    std::vector<std::function<void(bool)>> authorizations;
    std::vector<std::function<void(std::optional<QString>)>> synchronizations;
    std::vector<std::function<void()>> later;
    int dismissRequests = 0;

    PanelFixture()
    {
        Block todo;
        todo.kind = BlockKind::Todo;
        todo.todo = TodoMetadata();
        block = todo;
    }

    std::unique_ptr<ReminderPanelEditing> open()
    {
        ReminderPanelHost host;
        host.block = [this] { return block; };
        host.editorAlive = [this] { return editorAlive; };
        host.noteDeleted = [this] { return noteDeleted; };
        // With saveFails set, the call returns false and leaves the block and the undo names
        // untouched.
        host.change = [this](const QString& name, const std::optional<TodoReminder>& reminder) {
            if (saveFails)
                return false;
            undoNames.push_back(name);
            block->todo->reminder = reminder;
            return true;
        };
        host.authorize = [this](std::function<void(bool)> answer) { authorizations.push_back(std::move(answer)); };
        host.synchronize = [this](std::function<void(std::optional<QString>)> answer) {
            synchronizations.push_back(std::move(answer));
        };
        host.later = [this](double seconds, std::function<void()> step) {
            // Every delayed step is expected to be asked for with 0.28 seconds.
            EXPECT_DOUBLE_EQ(seconds, 0.28);
            later.push_back(std::move(step));
        };
        host.now = [this] { return now; };
        host.calendar = berlin;
        auto panel = std::make_unique<ReminderPanelEditing>(std::move(host));
        // Counts each request and closes the panel at once with dismiss(true), as the host would.
        panel->onDismissRequest = [this, editing = panel.get()](bool, bool) {
            ++dismissRequests;
            editing->dismiss(true);
        };
        return panel;
    }

    void setStored(const TodoReminder& reminder) { block->todo->reminder = reminder; }
};

TEST_F(PanelFixture, QuickChoicesAndTheDatePickerSetTheDraft)
{
    auto panel = open();
    EXPECT_EQ(panel->quickChoice(), ReminderQuickChoice::OneHour);
    panel->chooseQuickDate(1);
    EXPECT_EQ(panel->draft().date, local(2026, 5, 8, 9, 0)) << "the next calendar day at nine";
    EXPECT_EQ(panel->quickChoice(), ReminderQuickChoice::TomorrowNine);
    panel->chooseQuickDate(0);
    // Choice 0 is one hour after now. Choice 7 is out of range and leaves the choice at one hour.
    EXPECT_EQ(panel->draft().date, now.addingSeconds(3600));
    panel->chooseQuickDate(7);
    EXPECT_EQ(panel->quickChoice(), ReminderQuickChoice::OneHour);
    panel->changeDate(local(2026, 6, 1, 8, 15));
    // Picking a date by hand makes the choice Custom.
    EXPECT_EQ(panel->quickChoice(), ReminderQuickChoice::Custom);
    EXPECT_EQ(panel->draft().date, local(2026, 6, 1, 8, 15));
}

TEST_F(PanelFixture, RepeatControlsEditTheRuleAndTheTexts)
{
    auto panel = open();
    EXPECT_EQ(panel->repeatTitle(), QStringLiteral("重复 · 不重复  \u2304"));
    panel->toggleDetails();
    // Frequency 2 is weekly. The arrow in the title flips once the details are open.
    panel->changeFrequency(2);
    EXPECT_EQ(panel->repeatTitle(), QStringLiteral("重复 · 每周  \u2303"));
    const std::set<qint64> initial = panel->draft().weekdays;
    for (const qint64 day : initial)
        panel->changeWeekday(int(day));
    EXPECT_TRUE(panel->draft().weekdays.empty());
    EXPECT_EQ(panel->previewText(), QStringLiteral("请选择至少一个星期"));
    // With no weekday left, saving is refused with a message before any permission is asked.
    panel->saveReminder();
    EXPECT_EQ(panel->message(), QStringLiteral("请选择未来时间，或至少一个星期。"));
    EXPECT_TRUE(authorizations.empty());
    panel->changeFrequency(3);
    panel->changeMonthDay(31);
    EXPECT_EQ(panel->monthText(), QStringLiteral("每月31日 · 不存在时用月末"));
    // Frequency 3 is monthly, and the out-of-range 9 leaves the rule monthly.
    panel->changeFrequency(9);
    EXPECT_EQ(panel->draft().frequency, RepeatRule::Frequency::Monthly);
}

// Sunday is 1 and Saturday 7: both ends toggle on and off again, the numbers
// beside them change nothing.
TEST_F(PanelFixture, EachWeekdayFromFirstToSeventhTogglesAndNoOtherNumberDoes)
{
    auto panel = open();
    panel->changeFrequency(2);
    const std::set<qint64> initial = panel->draft().weekdays;
    for (const int day : {1, 7}) {
        SCOPED_TRACE(day);
        panel->changeWeekday(day);
        // After one toggle the day's membership differs from the start. A second toggle restores
        // the initial set.
        EXPECT_NE(panel->draft().weekdays.count(day), initial.count(day));
        panel->changeWeekday(day);
        EXPECT_EQ(panel->draft().weekdays, initial);
    }
    for (const int outside : {0, 8}) {
        panel->changeWeekday(outside);
        EXPECT_EQ(panel->draft().weekdays, initial) << outside;
    }
}

TEST_F(PanelFixture, APastMomentShowsAsOverdueAndCannotBeSaved)
{
    auto panel = open();
    // A date equal to now already counts as past: the preview shows overdue and saving is refused.
    panel->changeDate(now);
    EXPECT_TRUE(panel->previewText().startsWith(QStringLiteral("已过期 · ")));
    panel->saveReminder();
    EXPECT_EQ(panel->message(), QStringLiteral("请选择未来时间，或至少一个星期。"));
    panel->chooseQuickDate(0);
    EXPECT_TRUE(panel->previewText().startsWith(QStringLiteral("将提醒于 · ")));
}

TEST_F(PanelFixture, SavingAsksPermissionChangesTheNoteOnceSynchronisesAndCloses)
{
    auto panel = open();
    panel->saveReminder();
    // The panel stays busy from the save until synchronisation answers.
    EXPECT_TRUE(panel->isBusy());
    ASSERT_EQ(authorizations.size(), 1u);
    authorizations[0](true);
    EXPECT_EQ(undoNames, std::vector<QString>{QStringLiteral("设置待办提醒")});
    ASSERT_TRUE(block->todo->reminder);
    EXPECT_EQ(block->todo->reminder->date, local(2026, 5, 8, 0, 30));
    ASSERT_EQ(synchronizations.size(), 1u);
    synchronizations[0](std::nullopt);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(panel->message(), QStringLiteral("已保存提醒"));
    // The success message shows at once, but the dismiss request only comes when the delayed step
    // runs.
    EXPECT_EQ(dismissRequests, 0);
    ASSERT_EQ(later.size(), 1u);
    later[0]();
    EXPECT_EQ(dismissRequests, 1);
}

TEST_F(PanelFixture, RefusedPermissionFailedSaveAndSchedulingErrorKeepThePanelOpen)
{
    auto panel = open();
    panel->saveReminder();
    // A refused permission clears busy, writes nothing and shows the permission message.
    authorizations[0](false);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(panel->message(), QStringLiteral("未获通知权限。请在系统设置 → 通知中允许 Quorrin。"));
    EXPECT_FALSE(block->todo->reminder);

    saveFails = true;
    panel->saveReminder();
    // The write fails after permission is given, so synchronisation is never asked for.
    authorizations[1](true);
    EXPECT_FALSE(panel->isBusy());
    EXPECT_EQ(panel->message(), QStringLiteral("保存失败，提醒未更改。"));
    EXPECT_FALSE(block->todo->reminder);
    EXPECT_TRUE(synchronizations.empty());

    saveFails = false;
    panel->saveReminder();
    authorizations[2](true);
    // A scheduling error is shown as the message. The reminder stays written and the panel stays
    // open with no close scheduled.
    synchronizations[0](QStringLiteral("通知无法安排"));
    EXPECT_EQ(panel->message(), QStringLiteral("通知无法安排"));
    EXPECT_TRUE(block->todo->reminder);
    EXPECT_TRUE(later.empty());
    EXPECT_EQ(dismissRequests, 0);
}

TEST_F(PanelFixture, LateAnswersAfterClosingChangeNothing)
{
    auto panel = open();
    panel->saveReminder();
    // dismiss(false) cannot close a busy panel, while dismiss(true) can. A permission answer that
    // arrives after closing writes nothing.
    EXPECT_FALSE(panel->dismiss(false)) << "an outside click leaves a busy panel open";
    EXPECT_TRUE(panel->dismiss(true)) << "Escape closes it";
    authorizations[0](true);
    EXPECT_TRUE(undoNames.empty());
    EXPECT_FALSE(block->todo->reminder);

    // A panel destroyed while waiting ignores the answer as well.
    auto second = open();
    second->saveReminder();
    second.reset();
    // The answer meant for the destroyed panel also changes nothing.
    authorizations[1](true);
    EXPECT_TRUE(undoNames.empty());
}

TEST_F(PanelFixture, SnoozeKeepsTheRuleAndDropsTheLocalTimeRemovalNeverAsks)
{
    const RepeatRule daily{RepeatRule::Frequency::Daily, 8, 0, {}, 1};
    setStored(TodoReminder{local(2026, 5, 7, 8, 0), daily, LocalReminderTime::from(local(2026, 5, 7, 8, 0), berlin)});
    auto panel = open();
    // A stored repeating reminder counts as a Custom choice.
    EXPECT_EQ(panel->quickChoice(), ReminderQuickChoice::Custom);
    EXPECT_EQ(panel->removeTitle(), QStringLiteral("取消并停止重复"));
    // Snoozing by 600 seconds sets the date to now plus 600, keeps the daily rule and drops the
    // stored local time.
    panel->snooze(600);
    authorizations[0](true);
    ASSERT_TRUE(block->todo->reminder);
    EXPECT_EQ(block->todo->reminder->date, now.addingSeconds(600));
    EXPECT_EQ(block->todo->reminder->repetition, daily);
    EXPECT_FALSE(block->todo->reminder->localTime);
    synchronizations[0](std::nullopt);

    auto removing = open();
    // Removal writes at once without asking permission. Its message shows even when
    // synchronisation fails.
    removing->removeReminder();
    EXPECT_EQ(authorizations.size(), 1u);
    EXPECT_EQ(undoNames.back(), QStringLiteral("取消待办提醒"));
    EXPECT_FALSE(block->todo->reminder);
    synchronizations[1](QStringLiteral("失败"));
    EXPECT_EQ(removing->message(), QStringLiteral("已取消提醒")) << "a removal closes whatever the error";
}

TEST_F(PanelFixture, ATodoThatStoppedQualifyingClosesInsteadOfWriting)
{
    auto panel = open();
    panel->saveReminder();
    block->todo->isCompleted = true;
    authorizations[0](true);
    EXPECT_EQ(dismissRequests, 1);
    EXPECT_TRUE(undoNames.empty());
    EXPECT_FALSE(panel->todoQualifies());
}

} // namespace
} // namespace quorrin

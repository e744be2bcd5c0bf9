/*
 * Tests ReminderPanel on its own, with an editor fixture playing the note window, a fixed clock
 * and the Berlin calendar. make wires callbacks that only queue their answer functions, so a test
 * decides when permission and synchronisation answer, including after the panel closed, reopened
 * or was destroyed; onDismiss counts closings. openPanel shows the panel anchored to a line
 * rectangle in the text view's viewport. Stored reminders are set and read directly on the
 * fixture's store, and refreshFromModel is called by hand where the note window would call it.
 */
#include "Features/Reminders/ReminderPanel.h"

#include "Editor/EditorTestSupport.h"
#include "Widgets/BusySpinner.h"
#include "Widgets/MenuActionButton.h"
#include "Support/Eventually.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QInputMethodQueryEvent>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>
#include <QUndoStack>

#include <functional>
#include <vector>

namespace quorrin {
namespace {

using namespace quorrin::testing;

// Berlin has a spring daylight-saving jump, which the gap test relies on; every expected moment is
// built in this zone.
const Calendar berlin(QTimeZone(QByteArrayLiteral("Europe/Berlin")));

Date local(int year, int month, int day, int hour, int minute)
{
    // Turns a Berlin wall-clock time into the Date type that the panel's draft and the stored
    // reminder compare against.
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), berlin.timeZone()));
}

// A todo in a note shown by its editor (which plays the note window), and a
// reminder panel for it whose permission and synchronisation answers wait
// until the test gives them.
class ReminderPanelTest : public EditorFixture {
protected:
    QUuid todoID;
    // 10:17 on 7 May 2026 in Berlin; the default draft is one hour later, 11:17.
    Date now = local(2026, 5, 7, 10, 17);
    // Each entry is an unanswered request; calling authorizations[i](true) grants the i-th one,
    // and an entry may be called after its panel is gone.
    std::vector<std::function<void(bool)>> authorizations;
    std::vector<std::function<void(std::optional<QString>)>> synchronizations;
    // Counted so a test can see a close happen exactly once and never twice.
    int dismissals = 0;

    void SetUp() override
    {
        store->preferences_.animations = false;
        Block todo = makeBlock(BlockKind::Todo, QStringLiteral("买牛奶"));
        todoID = todo.id;
        open({todo});
        // A fixed geometry, so the placement test can derive where the panel should stand from the
        // editor's frame.
        editor->setGeometry(100, 100, 320, 400);
        editor->show();
    }

    std::unique_ptr<ReminderPanel> make()
    {
        ReminderCallbacks callbacks;
        // Requests are only recorded; nothing answers until the test calls the stored function.
        callbacks.authorize = [this](std::function<void(bool)> answer) { authorizations.push_back(std::move(answer)); };
        callbacks.synchronize = [this](std::function<void(std::optional<QString>)> answer) {
            synchronizations.push_back(std::move(answer));
        };
        ReminderPanel::Services services;
        services.now = [this] { return now; };
        services.calendar = berlin;
        // Unlike the window tests, the panel here is told motion is not reduced.
        services.prefersReducedMotion = [] { return false; };
        auto panel = std::make_unique<ReminderPanel>(*editor, todoID, callbacks, services);
        panel->onDismiss = [this] { ++dismissals; };
        return panel;
    }
    std::unique_ptr<ReminderPanel> openPanel()
    {
        std::unique_ptr<ReminderPanel> panel = make();
        // The rectangle is in viewport coordinates; the placement test maps its corner (10, 20) to
        // global coordinates to find the expected top.
        panel->show(QRectF(10, 20, 200, 18), *editor->textView()->viewport());
        return panel;
    }
    void setStoredReminder(const std::optional<TodoReminder>& reminder)
    {
        Note note = stored();
        note.blocks.front().todo->reminder = reminder;
        // Replaces the store's notes directly, with no save and no announcement, so only a panel
        // opened or refreshed afterwards sees it.
        store->notes = {note};
    }
    std::optional<TodoReminder> storedReminder() const { return storedBlock(todoID)->todo->reminder; }
    // Finds a button by its visible text; a missing title yields nullptr.
    static MenuActionButton* titled(const ReminderPanel& panel, const QString& title)
    {
        for (MenuActionButton* button : panel.buttons()) {
            if (button->text() == title)
                return button;
        }
        return nullptr;
    }
};

TEST_F(ReminderPanelTest, ShowsTheTodoTheDefaultDraftAndTwentyStyledButtons)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("待办提醒"));
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("买牛奶"));
    EXPECT_EQ(panel->datePicker()->accessibleName(), QStringLiteral("提醒日期和时间"));
    EXPECT_EQ(panel->closeButton()->accessibleName(), QStringLiteral("关闭提醒菜单"));
    EXPECT_EQ(panel->monthStepper()->accessibleName(), QStringLiteral("每月提醒日期"));
    EXPECT_EQ(panel->quickButtons()[2]->accessibleName(), QStringLiteral("自定义提醒时间，使用上方日期选择器"));
    EXPECT_EQ(panel->weekButtons()[0]->accessibleName(), QStringLiteral("星期日"));
    EXPECT_EQ(panel->repeatButton()->text(), QStringLiteral("重复 · 不重复  \u2304"));
    EXPECT_TRUE(panel->preview()->accessibleName().startsWith(QStringLiteral("将提醒于 · ")));
    // An hour from now, shown as wall-clock time in the calendar's zone.
    EXPECT_EQ(panel->datePicker()->dateTime(), QDateTime(QDate(2026, 5, 7), QTime(11, 17), Qt::UTC));

    // No stored reminder: nothing to snooze or remove; the message line waits.
    EXPECT_FALSE(panel->snoozeRow()->isVisible());
    EXPECT_FALSE(panel->removeButton()->isVisible());
    EXPECT_FALSE(panel->messageLabel()->isVisible());
    EXPECT_FALSE(panel->details()->isVisible());
    EXPECT_FALSE(panel->spinner()->isVisible());

    QStringList titles;
    for (const MenuActionButton* button : panel->buttons())
        titles << button->text();
    // The order is that of buttons(): an untitled first button, three quick choices, the repeat
    // toggle, four frequencies, seven weekdays from Sunday, two snoozes, save and remove, twenty
    // in all.
    EXPECT_EQ(titles, (QStringList{QString(), QStringLiteral("一小时后"), QStringLiteral("明天9点"),
                                   QStringLiteral("自定义"), QStringLiteral("重复 · 不重复  \u2304"),
                                   QStringLiteral("不重复"), QStringLiteral("每天"), QStringLiteral("每周"),
                                   QStringLiteral("每月"), QStringLiteral("日"), QStringLiteral("一"),
                                   QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                                   QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("稍后10分钟"),
                                   QStringLiteral("稍后1小时"), QStringLiteral("保存提醒"), QStringLiteral("取消提醒")}));
    // Only one button may have a fully opaque resting background, and the next check shows it is
    // save.
    int filled = 0;
    for (const MenuActionButton* button : panel->buttons())
        filled += button->restingBackgroundColor().alpha() == 255 ? 1 : 0;
    EXPECT_EQ(filled, 1);
    EXPECT_EQ(panel->saveButton()->restingBackgroundColor().alpha(), 255);
    // The first quick choice and the first frequency start marked through the "selected" property.
    EXPECT_TRUE(panel->quickButtons()[0]->property("selected").toBool());
    EXPECT_TRUE(panel->frequencyButtons()[0]->property("selected").toBool());
}

TEST_F(ReminderPanelTest, ItsHeightFitsTheRowsShown)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    const int closed = panel->height();
    QTest::mouseClick(panel->repeatButton(), Qt::LeftButton);
    const int open = panel->height();
    // Opening the repeat menu adds a row, choosing weekly adds the week row, and closing the menu
    // restores the first height exactly.
    EXPECT_GT(open, closed);
    QTest::mouseClick(titled(*panel, QStringLiteral("每周")), Qt::LeftButton);
    EXPECT_TRUE(panel->weekRow()->isVisible());
    EXPECT_FALSE(panel->monthRow()->isVisible());
    EXPECT_GT(panel->height(), open);
    QTest::mouseClick(panel->repeatButton(), Qt::LeftButton);
    EXPECT_EQ(panel->height(), closed);
    // The width stays menuWidth whatever rows are shown.
    EXPECT_EQ(panel->width(), ReminderPanel::menuWidth);
}

TEST_F(ReminderPanelTest, APickedWallClockTimeInADaylightSavingGapMovesToTheJump)
{
    // The evening before Berlin's spring jump, so 02:30 the next day is a wall-clock time that
    // does not exist.
    now = local(2026, 3, 28, 20, 0);
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    // On 29 March Berlin clocks go from 02:00 straight to 03:00, so the picked 02:30 becomes 03:00
    // in the draft.
    panel->datePicker()->setDateTime(QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC));
    EXPECT_EQ(panel->editing().draft().date, local(2026, 3, 29, 3, 0));
    // Editing the picker by hand switches the quick choice to Custom.
    EXPECT_EQ(panel->editing().quickChoice(), ReminderQuickChoice::Custom);
    // The picker then shows the moment the calendar made of it.
    EXPECT_EQ(panel->datePicker()->time(), QTime(3, 0));
}

TEST_F(ReminderPanelTest, SavingAsksPermissionStoresOneUndoableChangeConfirmsAndClosesAfterAMoment)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    // Until permission answers the panel is busy: the spinner runs and every control but the close
    // button is disabled.
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    ASSERT_EQ(authorizations.size(), 1u);
    EXPECT_TRUE(panel->spinner()->isVisible());
    EXPECT_TRUE(panel->spinner()->isSpinning());
    for (const MenuActionButton* button : panel->buttons())
        EXPECT_EQ(button->isEnabled(), button == panel->closeButton()) << button->text().toStdString();
    EXPECT_FALSE(panel->datePicker()->isEnabled());
    EXPECT_FALSE(panel->monthStepper()->isEnabled());

    // Granting permission stores the draft, 11:17, as one undo step and only then asks for
    // synchronisation.
    authorizations[0](true);
    ASSERT_TRUE(storedReminder());
    EXPECT_EQ(storedReminder()->date, local(2026, 5, 7, 11, 17));
    EXPECT_EQ(editor->history()->undoText(), QStringLiteral("设置待办提醒"));
    ASSERT_EQ(synchronizations.size(), 1u);
    // The note window refreshes the panel on the store's announcement: the
    // stored reminder can now be snoozed or removed.
    panel->refreshFromModel();
    EXPECT_TRUE(panel->snoozeRow()->isVisible());

    // The confirmation appears and the spinner stops only once synchronisation has answered.
    synchronizations[0](std::nullopt);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("已保存提醒"));
    EXPECT_TRUE(panel->messageLabel()->isVisible());
    EXPECT_FALSE(panel->spinner()->isVisible());
    // The confirmation stays for a moment before the panel closes.
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(testing::eventually([&] { return dismissals == 1; }));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->isClosing());
}

// A reminder whose save fails is kept, as any change is, and the store
// writes it once it can: the panel goes on as when saved.
TEST_F(ReminderPanelTest, AReminderWhoseSaveFailsIsKeptAndThePanelGoesOnAsWhenSaved)
{
    // A one-off reminder is already stored, so saving replaces it.
    const TodoReminder before{local(2026, 5, 7, 12, 0), std::nullopt, std::nullopt};
    setStoredReminder(before);
    // Immediate saves fail from here on; the change must still reach the store's notes.
    store->failImmediateSaves = true;
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    QTest::mouseClick(panel->quickButtons()[1], Qt::LeftButton); // tomorrow at nine
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    ASSERT_EQ(authorizations.size(), 1u);
    authorizations[0](true);

    ASSERT_TRUE(storedReminder());
    EXPECT_EQ(storedReminder()->date, local(2026, 5, 8, 9, 0));
    // Exactly one failure is reported, yet the panel confirms and closes as on success.
    EXPECT_EQ(store->reported.size(), 1u);
    ASSERT_EQ(synchronizations.size(), 1u);
    synchronizations[0](std::nullopt);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("已保存提醒"));
    EXPECT_TRUE(testing::eventually([&] { return dismissals == 1; }));
}

TEST_F(ReminderPanelTest, RefusedPermissionAndAPastMomentChangeNothing)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    // A refusal stores nothing and shows a settings hint in the message line.
    authorizations[0](false);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("未获通知权限。请在系统设置 → 通知中允许 Quorrin。"));
    EXPECT_FALSE(storedReminder());

    // Exactly now, 10:17, counts as past: the preview reads as expired and saving is refused
    // before permission is asked, so authorizations stays at one.
    panel->datePicker()->setDateTime(QDateTime(QDate(2026, 5, 7), QTime(10, 17), Qt::UTC));
    EXPECT_TRUE(panel->preview()->accessibleName().startsWith(QStringLiteral("已过期 · ")));
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("请选择未来时间，或至少一个星期。"));
    EXPECT_EQ(authorizations.size(), 1u);
}

// Every answer that arrives after its panel closed, or after the note window
// made a new panel, changes nothing.
TEST_F(ReminderPanelTest, LateAnswersForAClosedOrReopenedPanelChangeNothing)
{
    std::unique_ptr<ReminderPanel> first = openPanel();
    QTest::mouseClick(first->saveButton(), Qt::LeftButton);
    ASSERT_EQ(authorizations.size(), 1u);
    // Escape goes to the panel whatever has the keyboard, also while busy.
    QTest::keyClick(first->datePicker(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->generation(), 1);

    const std::unique_ptr<ReminderPanel> second = openPanel();
    // The first panel's permission arrives after a second panel opened: nothing is stored, no
    // synchronisation is asked, and the second panel stays idle with an empty message.
    authorizations[0](true);
    EXPECT_FALSE(storedReminder());
    EXPECT_TRUE(synchronizations.empty());
    EXPECT_FALSE(second->editing().isBusy());
    EXPECT_TRUE(second->messageLabel()->text().isEmpty());

    // Closed while synchronising: the note keeps what was saved, nothing else happens.
    QTest::mouseClick(second->saveButton(), Qt::LeftButton);
    authorizations[1](true);
    ASSERT_EQ(synchronizations.size(), 1u);
    // Closed after permission stored the reminder but before synchronisation answered.
    second->dismiss(false, false, true);
    EXPECT_EQ(dismissals, 2);
    synchronizations[0](std::nullopt);
    EXPECT_TRUE(second->messageLabel()->text().isEmpty());
    // Gives any delayed close the late answer might have started time to run; dismissals must
    // still be 2.
    QTest::qWait(350);
    EXPECT_EQ(dismissals, 2);
    EXPECT_TRUE(storedReminder());

    // A panel gone altogether ignores its answers too.
    std::unique_ptr<ReminderPanel> third = openPanel();
    QTest::mouseClick(third->saveButton(), Qt::LeftButton);
    // The panel is destroyed while its permission request is pending; the later answer must not
    // ask for synchronisation.
    third.reset();
    ASSERT_EQ(authorizations.size(), 3u);
    authorizations[2](true);
    EXPECT_EQ(synchronizations.size(), 1u);
}

TEST_F(ReminderPanelTest, OutsideClicksCloseUnlessBusyInsideClicksDoNot)
{
    QWidget elsewhere;
    elsewhere.setGeometry(600, 100, 100, 100);
    elsewhere.show();
    struct Case {
        Qt::MouseButton button;
        bool busy;
        bool closes;
    };
    // Left and right clicks elsewhere close an idle panel; a left click while a save waits for
    // permission does not, and the panel keeps watching.
    for (const Case& each : {Case{Qt::LeftButton, false, true}, Case{Qt::RightButton, false, true},
                             Case{Qt::LeftButton, true, false}}) {
        dismissals = 0;
        const std::unique_ptr<ReminderPanel> panel = openPanel();
        // A click inside the panel first, which must not close it.
        QTest::mouseClick(panel->quickButtons()[1], Qt::LeftButton);
        EXPECT_TRUE(panel->isVisible());
        if (each.busy)
            QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
        QTest::mousePress(&elsewhere, each.button, {}, QPoint(10, 10));
        QTest::mouseRelease(&elsewhere, each.button, {}, QPoint(10, 10));
        EXPECT_EQ(dismissals, each.closes ? 1 : 0);
        EXPECT_EQ(panel->isWatching(), !each.closes);
    }
}

TEST_F(ReminderPanelTest, AnAlertInFrontTakesItsOwnEscapeAndClicks)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    QDialog alert;
    alert.setModal(true);
    alert.show();
    // The dialog is modal and active, in front of the panel.
    ASSERT_EQ(QApplication::activeModalWidget(), &alert);
    QTest::mouseClick(&alert, Qt::LeftButton);
    // The click and Escape reach the dialog, which closes; the panel stays open and counts no
    // dismissal.
    QTest::keyClick(&alert, Qt::Key_Escape);
    EXPECT_FALSE(alert.isVisible());
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(panel->isVisible());
    // With the dialog gone, Escape closes the panel again.
    QTest::keyClick(panel->datePicker(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ReminderPanelTest, StandsRightOfTheNoteOrLeftWhenThereIsNoRoom)
{
    const QRect visible = QGuiApplication::primaryScreen()->availableGeometry();
    {
        const std::unique_ptr<ReminderPanel> panel = openPanel();
        const QRect note = editor->frameGeometry();
        // Eight pixels right of the note's frame, and its top eight pixels above the anchor line
        // in global coordinates.
        EXPECT_EQ(panel->x(), note.x() + note.width() + 8);
        const QPoint line = editor->textView()->viewport()->mapToGlobal(QPoint(10, 20));
        EXPECT_EQ(panel->y(), line.y() - 8);
        EXPECT_EQ(panel->noteWindow(), editor.get());
        // Closed before the editor moves and a second panel opens.
        panel->dismiss(false, false, true);
    }
    // The editor's left edge is 330 pixels from the screen's right, and its frame is at least 320
    // wide, so at most 10 pixels remain to the right and the panel goes left by menuWidth plus 8.
    editor->move(visible.right() - 330, visible.top() + 100);
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    EXPECT_EQ(panel->x(), editor->frameGeometry().x() - ReminderPanel::menuWidth - 8);
}

TEST_F(ReminderPanelTest, TheTodoStoppingToQualifyClosesThePanelAtTheNextRefresh)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    Note note = stored();
    note.blocks.front().todo->isCompleted = true;
    store->notes = {note};
    // Completion is only seen at a refresh, which closes the panel once.
    panel->refreshFromModel();
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(panel->isVisible());
    // A further refresh of the closed panel does not dismiss it again.
    panel->refreshFromModel();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(ReminderPanelTest, RemovingARepeatingReminderNeverAsksAndClosesEvenWhenSchedulingFails)
{
    RepeatRule daily;
    daily.frequency = RepeatRule::Frequency::Daily;
    daily.hour = 8;
    // A daily reminder at 8:00 is stored, so the remove button also offers to stop the repeat.
    setStoredReminder(TodoReminder{local(2026, 5, 8, 8, 0), daily, LocalReminderTime{2026, 5, 8, 8, 0}});
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    EXPECT_TRUE(panel->snoozeRow()->isVisible());
    EXPECT_EQ(panel->removeButton()->text(), QStringLiteral("取消并停止重复"));
    QTest::mouseClick(panel->removeButton(), Qt::LeftButton);
    // Removing asks no permission; synchronisation is requested at once.
    EXPECT_TRUE(authorizations.empty());
    EXPECT_FALSE(storedReminder());
    EXPECT_EQ(editor->history()->undoText(), QStringLiteral("取消待办提醒"));
    ASSERT_EQ(synchronizations.size(), 1u);
    // Synchronisation answers with a notice, yet the panel shows the plain removal message and
    // still closes.
    synchronizations[0](QStringLiteral("系统通知暂不可用"));
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("已取消提醒"));
    EXPECT_TRUE(testing::eventually([&] { return dismissals == 1; }));
}

// Typing pinyin into the date and time opens no composition there: the
// input method is off while the picker has the keyboard.
TEST_F(ReminderPanelTest, TheDateAndTimeFieldOpensNoComposition)
{
    const std::unique_ptr<ReminderPanel> panel = openPanel();
    // The picker gets focus only after the window system activates the panel, hence the wait.
    ASSERT_TRUE(testing::eventually([&] { return panel->datePicker()->hasFocus(); }));
    QInputMethodQueryEvent query(Qt::ImEnabled);
    // Whatever object has focus is asked whether input methods are enabled.
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
    panel->dismiss(false, false, true);
}

// The picker's hour field takes the keyboard when the panel opens, wherever
// the locale puts it.
TEST_F(ReminderPanelTest, TheHourFieldHasTheKeyboardInEveryLocale)
{
    // The default locale is put back at the end, so later tests run in the locale they started
    // with.
    const QLocale before;
    for (const QLocale& locale : {QLocale(QLocale::Chinese, QLocale::China),
                                  QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::German, QLocale::Germany)}) {
        QLocale::setDefault(locale);
        const std::unique_ptr<ReminderPanel> panel = openPanel();
        // The panel takes the keyboard once the window system activated it.
        EXPECT_TRUE(testing::eventually([&] { return panel->datePicker()->hasFocus(); }));
        // A short pause, so a section change made after focus arrives would still be seen.
        QTest::qWait(50);
        EXPECT_EQ(panel->datePicker()->currentSection(), QDateTimeEdit::HourSection)
            << locale.name().toStdString() << " " << panel->datePicker()->displayFormat().toStdString();
        // The offset must be 3 in Chinese, US English and German alike.
        EXPECT_EQ(ReminderPanel::hourSegmentOffset(locale), 3) << locale.name().toStdString();
        // Closed so the keyboard returns to the note before the next locale's panel opens.
        panel->dismiss(false, false, true);
        // The keyboard is back in the note before the next panel opens, as
        // it is by the time a user opens one.
        EXPECT_TRUE(testing::eventually([&] { return editor->textView()->hasFocus(); }));
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace quorrin

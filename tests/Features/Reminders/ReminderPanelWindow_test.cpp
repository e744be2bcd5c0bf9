#include "Features/Reminders/ReminderPanel.h"

#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Persistence/StoreFixtures.h"
#include "Platform/TextFit.h"
#include "Windows/NoteWindowController.h"
#include "Widgets/MenuActionButton.h"
#include "Windows/StickyPanel.h"
#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTextCursor>

namespace quorrin {
namespace {

using namespace quorrin::testing;

// A note window over a real store, opening the real reminder panel.
class ReminderPanelWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = directory.open(false);
        // Every error the store reports is counted, so a test can require none after a normal save
        // or at least one after breakSaving.
        store->setOnError([this](std::exception_ptr) { ++errors; });
        Note note = store->create();
        Block todo;
        todo.kind = BlockKind::Todo;
        todo.text = RichText(QStringLiteral("交房租"), TextFont::system(14));
        // storedReminder reads through this metadata with `->`, so the block must keep it in every
        // test.
        todo.todo = TodoMetadata();
        todoID = todo.id;
        note.blocks = {todo};
        // Saved before the window exists, so the controller is built from the stored note.
        store->update(note, true, false);

        NoteWindowController::Services services;
        // One 4000×3000 screen, so placement does not depend on the monitors of the machine
        // running the test.
        services.screens = std::make_shared<FixedScreenProvider>(QList<QRectF>{QRectF(0, 0, 4000, 3000)});
        services.prefersReducedMotion = [] { return true; };
        services.parts.makeReminderPanel = [](BlockEditor& editor, const QUuid& blockID,
                                              const ReminderCallbacks& callbacks) {
            ReminderPanel::Services panel;
            panel.prefersReducedMotion = [] { return true; };
            return std::make_unique<ReminderPanel>(editor, blockID, callbacks, panel);
        };
        window = std::make_unique<NoteWindowController>(*store, *store->note(note.id), services);
        noteID = note.id;
        window->panel()->show();
    }

    // `notice` is what the panel is told after a save about the delivery of
    // notifications.
    ReminderPanel* openPanel(std::optional<QString> notice = std::nullopt)
    {
        ReminderCallbacks callbacks;
        // Both answers come back within the call, so each save is finished by the time the click
        // returns and the store can be checked right after.
        callbacks.authorize = [](std::function<void(bool)> answer) { answer(true); };
        callbacks.synchronize = [](std::function<void(std::optional<QString>)> answer) { answer(std::nullopt); };
        // The notice is captured by value, so each panel keeps the one it was opened with.
        callbacks.deliveryNotice = [notice] { return notice; };
        window->showReminder(todoID, callbacks);
        // Yields nullptr if the window made no panel or one of another type; each test asserts
        // against that before use.
        return dynamic_cast<ReminderPanel*>(window->reminderPanel());
    }
    std::optional<TodoReminder> storedReminder() const
    {
        // Reads the store rather than the panel, so it shows what actually reached the notes.
        return store->note(noteID)->blocks.front().todo->reminder;
    }
    void breakSaving() const { directory.breakSaving(); }

    StoreDirectory directory;
    std::unique_ptr<NoteStore> store;
    std::unique_ptr<NoteWindowController> window;
    QUuid noteID;
    QUuid todoID;
    int errors = 0;
};

TEST_F(ReminderPanelWindowTest, ASavedReminderShowsAtOnceAndThePanelGoesAfterItsConfirmation)
{
    ReminderPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->titleLabel()->text(), QStringLiteral("交房租"));
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    // Already set right after the click, because openPanel's callbacks answer at once.
    ASSERT_TRUE(storedReminder());
    // The window refreshed the panel from the store's announcement.
    EXPECT_TRUE(panel->snoozeRow()->isVisible());
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("已保存提醒"));
    // The panel closes some time after its confirmation, so its disappearance is polled instead of
    // checked at once.
    EXPECT_TRUE(testing::eventually([&] { return window->reminderPanel() == nullptr; }));
    EXPECT_EQ(errors, 0);
}

// A notice of three lines of Chinese, drawn in a fallback font taller than
// the panel's own, is shown whole inside the panel.
TEST_F(ReminderPanelWindowTest, ANoticeOfThreeChineseLinesReadsWholeInsideThePanel)
{
    const QString notice
        = QStringLiteral("已保存提醒。桌面通知暂不可用：通知服务运行后才会弹出；到时便笺中仍会响铃。请保持应用运行。");
    ReminderPanel* panel = openPanel(notice);
    ASSERT_NE(panel, nullptr);
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    QLabel* label = panel->messageLabel();
    ASSERT_EQ(label->text(), notice);
    ASSERT_TRUE(label->isVisible());
    // The check below only means something if the notice really wraps to three lines at the
    // label's width and font.
    ASSERT_EQ(textfit::lineCount(notice, label->font(), label->width()), 3);
    // The label is at least as tall as its wrapped text needs, and its bottom edge, mapped into
    // the panel, lies inside the panel, so no line is cut off.
    EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    EXPECT_LE(label->mapTo(panel, QPoint(0, label->height())).y(), panel->height());
}

// The store keeps a reminder it cannot save yet and writes it once it can,
// as it does typing: the panel ends as when the save succeeds, the user
// having been told the change waits to be saved.
TEST_F(ReminderPanelWindowTest, AReminderWhoseSaveFailsIsKeptAndThePanelEndsAsOnSuccess)
{
    ReminderPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    // Broken only after the panel is open, so only the reminder's save fails.
    breakSaving();
    QTest::mouseClick(panel->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(storedReminder());
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("已保存提醒"));
    // The failure is reported, yet the reminder is in the store and the panel shows the same
    // confirmation as on success.
    EXPECT_GE(errors, 1);
    EXPECT_TRUE(testing::eventually([&] { return window->reminderPanel() == nullptr; }));
}

TEST_F(ReminderPanelWindowTest, ClosingThePanelLeavesTheCaretWhereItWasInTheTodo)
{
    // Both ways of closing run in turn on the same fixture; each pass places the caret and opens a
    // fresh panel.
    const std::pair<const char*, std::function<void(ReminderPanel&)>> closings[] = {
        {"Escape", [](ReminderPanel& panel) { QTest::keyClick(&panel, Qt::Key_Escape); }},
        {"save", [](ReminderPanel& panel) { QTest::mouseClick(panel.saveButton(), Qt::LeftButton); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        BlockTextView* text = window->editor()->textView();
        QTextCursor caret(text->document());
        // Position 2 is inside the three-character text, not at either end, so a caret reset to
        // the start or end would be caught.
        caret.setPosition(2); // within "交房租"
        text->setTextCursor(caret);
        ReminderPanel* panel = openPanel();
        ASSERT_NE(panel, nullptr);
        close(*panel);
        EXPECT_TRUE(testing::eventually([&] { return window->reminderPanel() == nullptr; }));
        EXPECT_EQ(text->textCursor().position(), 2);
    }
}

TEST_F(ReminderPanelWindowTest, CompletingTheTodoClosesThePanel)
{
    ReminderPanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    Note note = *store->note(noteID);
    note.blocks.front().todo->isCompleted = true;
    store->update(note, true, true);
    EXPECT_TRUE(testing::eventually([&] { return window->reminderPanel() == nullptr; }));
}

TEST_F(ReminderPanelWindowTest, HidingTheNoteClosesThePanel)
{
    ASSERT_NE(openPanel(), nullptr);
    window->hideNote();
    EXPECT_TRUE(testing::eventually([&] { return window->reminderPanel() == nullptr; }));
}

} // namespace
} // namespace quorrin

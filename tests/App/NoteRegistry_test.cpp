/*
 * Tests NoteRegistry against a real note store in a temporary directory, with fake note windows,
 * one fixed screen, a fixed clock, a clipboard the test sets, and counters for beeps, windows made
 * and application activations. Each test adds notes through the store, calls registry commands
 * such as open, raiseAllNotes, the current-block commands and the new-note commands, then checks
 * the stored notes, the fake windows' flags and the counters. Several results only appear after
 * work the registry posts to the event loop, so those tests process events or deferred deletes
 * before asserting.
 */
#include "Persistence/StoreFixtures.h"
#include "Support/FakeNoteWindow.h"

#include "App/NoteRegistry.h"
#include "Editor/BlockEditor.h"
#include "Features/Reminders/ReminderCoordinator.h"
#include "Support/FakeNotificationCenter.h"
#include "Core/Screens/ScreenProvider.h"
#include "Windows/NoteWindowHost.h"
#include "Windows/WorkspaceWindow.h"

#include <gtest/gtest.h>

#include <QTest>

#include <QCoreApplication>
#include <QPointer>
#include <QUndoStack>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

class NoteRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = directory.open();
        NoteRegistryServices services;
        // Counting every window made lets tests tell a reused window from a second one for the
        // same note.
        services.makeWindow = [this](NoteStore& notes, const Note& note) {
            ++made;
            return std::make_unique<FakeNoteWindow>(notes, note);
        };
        // One 1600 by 1000 screen at the origin gives window placement a fixed area to work in.
        services.screens = std::make_shared<FixedScreenProvider>(QList<QRectF>{QRectF(0, 0, 1600, 1000)});
        // The left mouse button always reads as up.
        services.leftMouseDown = [] { return false; };
        // Returns whatever a test stored in clipboard; the empty optional reads as a clipboard
        // without text.
        services.clipboardText = [this] { return clipboard; };
        services.beep = [this] { ++beeps; };
        services.clock = fixedClock(800000000);
        registry = std::make_unique<NoteRegistry>(*store, std::move(services));
        // Records how often activation was asked for and for which window, so tests can check
        // which note was meant to take the keyboard.
        registry->activateApplication = [this](RegisteredNoteWindow* forWindow) {
            ++activations;
            activatedFor = forWindow;
        };
    }
    void TearDown() override
    {
        // The registry goes first, then posted deferred deletions are delivered, so windows queued
        // for deletion are freed before the store and directory they use.
        registry.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A note with a paragraph and a todo; answers its id and the todo's.
    std::pair<QUuid, QUuid> addTodoNote(bool completed = false)
    {
        Note note = store->create(AttributedString(QStringLiteral("first line")));
        Block todo;
        todo.kind = BlockKind::Todo;
        todo.text = RichText(QStringLiteral("a task"), TextFont::system(14));
        todo.todo = TodoMetadata{};
        todo.todo->isCompleted = completed;
        note.blocks.push_back(todo);
        store->update(note, true, false);
        return {note.id, todo.id};
    }
    QUuid addNote(bool hidden = false, bool collapsed = false)
    {
        Note note = store->create(AttributedString(QStringLiteral("text")));
        note.isHidden = hidden;
        note.isCollapsed = collapsed;
        store->update(note, true, false);
        return note.id;
    }
    FakeNoteWindow* window(const QUuid& id) const
    {
        // dynamic_cast yields null when the registry has no controller for the id, which tests use
        // to assert that no window was made.
        return dynamic_cast<FakeNoteWindow*>(registry->controller(id));
    }
    Block storedBlock(const QUuid& noteID, const QUuid& blockID) const
    {
        // The note must exist here; an unknown block id falls through to a default-constructed
        // Block.
        const Note note = *store->note(noteID);
        for (const Block& block : note.blocks) {
            if (block.id == blockID)
                return block;
        }
        return {};
    }
    // Opens the note as the key window with the caret in the block.
    FakeNoteWindow& focusOn(const QUuid& noteID, const QUuid& blockID)
    {
        // The third argument true makes this an activating open, so the window becomes key with
        // the caret in the block.
        registry->open(noteID, blockID, true);
        return *window(noteID);
    }

    StoreDirectory directory;
    std::unique_ptr<NoteStore> store;
    std::unique_ptr<NoteRegistry> registry;
    std::optional<QString> clipboard;
    int made = 0;
    int beeps = 0;
    int activations = 0;
    RegisteredNoteWindow* activatedFor = nullptr; // the last activation's window
};

TEST_F(NoteRegistryTest, OpeningADeletedOrUnknownNoteMakesNoWindow)
{
    const QUuid gone = addNote();
    store->deleteNote(gone);
    // Neither a deleted note nor an unknown id gets a window or an activation.
    registry->open(gone, std::nullopt, true);
    registry->open(uuid(404), std::nullopt, true);
    // ensureController refuses the deleted note the same way open does.
    registry->ensureController(gone);
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(registry->controllers().empty());
    EXPECT_EQ(activations, 0);
}

TEST_F(NoteRegistryTest, OpeningAtABlockExpandsACollapsedNoteAndPlacesTheCaret)
{
    const auto [noteID, todoID] = addTodoNote();
    Note collapsed = *store->note(noteID);
    collapsed.isCollapsed = true;
    store->update(collapsed, true, false);

    // Opening without a block leaves a collapsed note collapsed.
    registry->open(noteID, std::nullopt, false);
    EXPECT_TRUE(store->note(noteID)->isCollapsed);

    registry->open(noteID, todoID, false);
    EXPECT_FALSE(store->note(noteID)->isCollapsed);
    EXPECT_EQ(window(noteID)->editor()->currentBlock(), todoID);
    EXPECT_FALSE(window(noteID)->key);
}

TEST_F(NoteRegistryTest, OnlyAnActivatingOpenShowsAndUnhidesAHiddenNote)
{
    const QUuid hidden = addNote(true);
    // A non-activating open still makes the window but keeps the note hidden and the window
    // unshown.
    registry->open(hidden, std::nullopt, false);
    EXPECT_TRUE(store->note(hidden)->isHidden);
    ASSERT_NE(window(hidden), nullptr); // the window exists but stays unshown
    EXPECT_FALSE(window(hidden)->visible);
    EXPECT_EQ(activations, 0);

    // With the status menu tracked, the activating open also records the note as the one to focus
    // after the menu.
    registry->trackingOwnMenu = true;
    registry->open(hidden, std::nullopt, true);
    EXPECT_FALSE(store->note(hidden)->isHidden);
    EXPECT_TRUE(window(hidden)->visible);
    EXPECT_TRUE(window(hidden)->key);
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(activatedFor, window(hidden));
    EXPECT_EQ(registry->pendingMenuFocusID, hidden);
    EXPECT_EQ(registry->current(), registry->controller(hidden));
}

TEST_F(NoteRegistryTest, TwoOpensMakeOneWindowAttachedToTheWorkspace)
{
    const QUuid id = addNote();
    registry->open(id, std::nullopt, true);
    // The second open finds the existing controller, so made stays at one.
    registry->open(id, std::nullopt, false);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(registry->controllers().size(), 1u);
    EXPECT_EQ(window(id)->workspace, &registry->workspace());
}

TEST_F(NoteRegistryTest, ADeletedNotesWindowLeavesTheRegistryOnTheNextTurn)
{
    const QUuid id = addNote();
    const QUuid other = addNote();
    registry->open(id, std::nullopt, true);
    registry->open(other, std::nullopt, true);
    // QPointer turns null once the window is destroyed, which the last check relies on.
    QPointer<RegisteredNoteWindow> removed = registry->controller(id);

    ASSERT_TRUE(store->deleteNote(id));
    // Straight after the window's own delete command the controller is still registered; removal
    // waits for the event loop.
    removed->onDelete(id);
    EXPECT_EQ(registry->controller(id), removed.data()); // still inside the window's own command

    // One turn removes the deleted note's controller and leaves the other attached to the
    // workspace.
    QCoreApplication::processEvents();
    EXPECT_EQ(registry->controller(id), nullptr);
    EXPECT_NE(registry->controller(other), nullptr);
    EXPECT_EQ(window(other)->workspace, &registry->workspace());
    // The window object itself is destroyed only when deferred deletions are delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(removed);
}

// Without a current note, the note the pass leaves in front (the last one it
// brings forward) takes the keyboard, not one under it.
TEST_F(NoteRegistryTest, RaisingAllFocusesTheCurrentOrTheNoteLeftInFront)
{
    const QUuid hiddenFirst = addNote(true);
    const QUuid second = addNote();
    // Only the shown note gets a controller; the hidden one has none yet.
    registry->ensureController(second);
    // With the second argument false, the hidden note gets no window and stays hidden; with it
    // true below, the hidden note is shown and unhidden.
    registry->raiseAllNotes(true, false);
    EXPECT_TRUE(window(second)->key);
    EXPECT_EQ(activatedFor, window(second)); // asked for the note that takes the focus
    EXPECT_EQ(window(hiddenFirst), nullptr);
    EXPECT_TRUE(store->note(hiddenFirst)->isHidden);

    // Key is cleared so the next check shows the pass focusing the shown note again.
    window(second)->key = false;
    registry->raiseAllNotes(true, true);
    // The newly shown hidden note does not take the keyboard; the note left in front does, and
    // each pass asks for one activation.
    EXPECT_FALSE(window(hiddenFirst)->key);
    EXPECT_TRUE(window(second)->key);
    EXPECT_FALSE(store->note(hiddenFirst)->isHidden);
    EXPECT_EQ(activations, 2);

    // The current note keeps the keyboard.
    window(second)->key = false;
    // Making the first note key turns it into the current note, so the pass asks activation for it
    // instead.
    window(hiddenFirst)->key = true;
    registry->raiseAllNotes(true, true);
    EXPECT_EQ(activatedFor, window(hiddenFirst));
}

TEST_F(NoteRegistryTest, TogglingATodoTwiceReturnsToItsStartInUndoableSteps)
{
    const auto [noteID, todoID] = addTodoNote();
    FakeNoteWindow& note = focusOn(noteID, todoID);

    registry->toggleCurrentTodo();
    EXPECT_TRUE(storedBlock(noteID, todoID).todo->isCompleted);
    EXPECT_EQ(storedBlock(noteID, todoID).todo->completedAt, Date{800000000});
    EXPECT_EQ(note.editor()->history()->undoText(), NoteRegistry::toggleTodoAction);

    // The second toggle clears both the completion and its time.
    registry->toggleCurrentTodo();
    EXPECT_FALSE(storedBlock(noteID, todoID).todo->isCompleted);
    EXPECT_FALSE(storedBlock(noteID, todoID).todo->completedAt);

    // Undoing one step restores the completed state, so each toggle is a separate undo step.
    note.editor()->history()->undo();
    EXPECT_TRUE(storedBlock(noteID, todoID).todo->isCompleted);
}

TEST_F(NoteRegistryTest, BlockCommandsOnlyChangeTodosAndNeedAKeyNote)
{
    const auto [noteID, todoID] = addTodoNote();
    const QUuid paragraphID = store->note(noteID)->blocks.front().id;

    // No key note window: nothing happens, and the reminder command beeps.
    registry->archiveCurrent();
    registry->toggleCurrentTodo();
    registry->reminderCurrent();
    EXPECT_EQ(beeps, 1);

    FakeNoteWindow& note = focusOn(noteID, paragraphID);
    const auto todoData = [&] {
        std::vector<std::pair<BlockKind, std::optional<TodoMetadata>>> data;
        const Note current = *store->note(noteID);
        for (const Block& block : current.blocks)
            data.emplace_back(block.kind, block.todo);
        return data;
    };
    const auto before = todoData();
    registry->priorityCurrent(1);
    registry->toggleCurrentRemarks();
    registry->toggleCurrentTodo();
    EXPECT_EQ(todoData(), before);
    EXPECT_EQ(note.editor()->history()->count(), 0);
    registry->reminderCurrent();
    EXPECT_EQ(beeps, 2);

    note.editor()->focus(todoID);
    registry->priorityCurrent(2);
    EXPECT_EQ(storedBlock(noteID, todoID).todo->priority, 2);
    EXPECT_EQ(note.editor()->history()->undoText(), NoteRegistry::priorityAction);
    // A priority outside the accepted values is ignored and the previous value 2 stays.
    registry->priorityCurrent(9); // no such priority
    EXPECT_EQ(storedBlock(noteID, todoID).todo->priority, 2);
    registry->toggleCurrentRemarks();
    EXPECT_TRUE(storedBlock(noteID, todoID).todo->notesExpanded);
    EXPECT_EQ(note.editor()->history()->undoText(), NoteRegistry::toggleRemarksAction);
    registry->archiveCurrent();
    EXPECT_EQ(note.archived, std::vector<QUuid>{todoID});
}

TEST_F(NoteRegistryTest, ConvertingReadsTheBlockKindFromTheMenuItem)
{
    const auto [noteID, todoID] = addTodoNote();
    const QUuid paragraphID = store->note(noteID)->blocks.front().id;
    focusOn(noteID, paragraphID);

    for (const QVariant& ignored : {QVariant(), QVariant(5), QVariant(QStringLiteral("Todo")),
                                    QVariant(QStringLiteral("chapter"))}) {
        registry->convertBlock(ignored);
        EXPECT_EQ(storedBlock(noteID, paragraphID).kind, BlockKind::Paragraph) << ignored.toString().toStdString();
    }
    // The string h2 names a kind the paragraph is converted to.
    registry->convertBlock(QStringLiteral("h2"));
    EXPECT_EQ(storedBlock(noteID, paragraphID).kind, BlockKind::H2);
}

TEST_F(NoteRegistryTest, NewNotesFromTextClipboardAndTheTextService)
{
    // An empty clipboard only beeps and creates no note.
    registry->newFromClipboard();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(store->active().empty());

    clipboard = QStringLiteral("from the clipboard");
    registry->newFromClipboard();
    // An empty selection is answered with noSelectionError; a non-empty one returns nullopt and
    // makes a note.
    EXPECT_EQ(registry->newFromSelection(QString()), NoteRegistry::noSelectionError);
    EXPECT_EQ(registry->newFromSelection(QStringLiteral("selected")), std::nullopt);
    registry->newNote();

    const std::vector<Note> notes = store->active();
    ASSERT_EQ(notes.size(), 3u);
    // In the note's font, as what is typed next to it.
    EXPECT_EQ(notes[0].blocks.front().text, RichText(QStringLiteral("from the clipboard"), TextFont::system(14)));
    EXPECT_EQ(notes[1].blocks.front().text, RichText(QStringLiteral("selected"), TextFont::system(14)));
    // The plain new note has no content, and the note made last is the key one.
    EXPECT_TRUE(notes[2].isEmpty());
    for (const Note& note : notes)
        EXPECT_TRUE(window(note.id)->visible);
    EXPECT_TRUE(window(notes[2].id)->key);
    // Each of the three creations asked for one activation.
    EXPECT_EQ(activations, 3);

    // Text dropped on a header makes a note too.
    window(notes[0].id)->onTextDrop(QStringLiteral("dropped"));
    EXPECT_EQ(store->active().size(), 4u);
}

TEST_F(NoteRegistryTest, AHandedOverNoteComesForwardAtOnceAndTheOthersOnlyWithTheBurstCommandsAtOnce)
{
    const QUuid other = addNote();
    // A selection hand-over shows and focuses its own note at once, while the other notes are left
    // to a pending burst.
    EXPECT_EQ(registry->newFromSelection(QStringLiteral("handed over")), std::nullopt);
    const QUuid handed = store->active().back().id;
    EXPECT_TRUE(window(handed)->visible);
    EXPECT_TRUE(window(handed)->key);
    EXPECT_EQ(window(other), nullptr);
    EXPECT_TRUE(registry->workspace().isBurstPending());
    // Waits in 20 ms steps, at most 100 of them (about two seconds), for the burst to finish.
    for (int turn = 0; turn < 100 && registry->workspace().isBurstPending(); ++turn)
        QTest::qWait(20);
    // Once the burst has run, the note that existed before has a visible window.
    ASSERT_NE(window(other), nullptr);
    EXPECT_TRUE(window(other)->visible);

    const QUuid later = addNote();
    clipboard = QStringLiteral("a command");
    registry->newFromClipboard(); // not a hand-over: every note at once
    ASSERT_NE(window(later), nullptr);
    EXPECT_TRUE(window(later)->visible);
    // After a clipboard note every note is shown at once, so no burst is left pending.
    EXPECT_FALSE(registry->workspace().isBurstPending());
}

TEST_F(NoteRegistryTest, TheReminderEditorOpensOnTheNextTurnOnlyForOpenTodos)
{
    FakeNotificationCenter center;
    // The coordinator is built on the fake notification center with null for its other two
    // arguments.
    ReminderCoordinator reminders(nullptr, center, nullptr);
    const auto [openNote, openTodo] = addTodoNote();
    const auto [doneNote, doneTodo] = addTodoNote(true);
    const QUuid paragraph = store->note(openNote)->blocks.front().id;

    // Before a coordinator is set, the request is dropped.
    registry->showReminder(openNote, openTodo); // no coordinator yet
    registry->setReminders(&reminders);
    registry->showReminder(doneNote, doneTodo);
    registry->showReminder(openNote, paragraph);
    registry->showReminder(openNote, openTodo);
    ASSERT_NE(window(openNote), nullptr);
    EXPECT_TRUE(window(openNote)->reminders.empty());
    EXPECT_EQ(window(doneNote), nullptr);

    QCoreApplication::processEvents();
    EXPECT_EQ(window(openNote)->reminders, std::vector<QUuid>{openTodo});
    EXPECT_EQ(activations, 1);
    EXPECT_EQ(activatedFor, window(openNote));

    // From the menu: the current todo's editor is flushed and asked the same way.
    focusOn(openNote, openTodo);
    registry->reminderCurrent();
    QCoreApplication::processEvents();
    EXPECT_EQ(window(openNote)->reminders.size(), 2u);
    EXPECT_EQ(beeps, 0);
}

} // namespace

namespace quorrin {
namespace {

TEST_F(NoteRegistryTest, EditorsEndRingingInTheAlarmCenterAndNewWindowsAreAnnounced)
{
    std::vector<std::pair<QUuid, QUuid>> acknowledged;
    // Collects each note and block pair the registry passes on from an editor.
    registry->acknowledgeAlarm = [&](const QUuid& noteID, const QUuid& blockID) {
        acknowledged.emplace_back(noteID, blockID);
    };
    std::vector<QUuid> made;
    // onWindowMade fires when a window is made, not on every open, so two opens report one note.
    registry->onWindowMade = [&](RegisteredNoteWindow& window) { made.push_back(window.noteID()); };
    const auto [noteID, todoID] = addTodoNote();
    registry->open(noteID, std::nullopt, false);
    registry->open(noteID, std::nullopt, false);
    EXPECT_EQ(made, std::vector<QUuid>{noteID});

    BlockEditor& editor = *window(noteID)->editor();
    // The registry fills in the editor's hook; calling it passes the pair to acknowledgeAlarm
    // unchanged.
    ASSERT_TRUE(editor.acknowledgeInAlarmCenter);
    editor.acknowledgeInAlarmCenter(noteID, todoID);
    EXPECT_EQ(acknowledged, (std::vector<std::pair<QUuid, QUuid>>{{noteID, todoID}}));
}

} // namespace
} // namespace quorrin

/*
 * Exercises NoteWindowController against a real NoteStore opened in a StoreDirectory. The fixture
 * opens controllers with a fixed screen list and with lambdas for deletion confirmation and
 * compositing that read fixture fields, counts every error the store reports, and lets
 * RecordingNoteWindowHost record the workspace calls a controller makes in order. The cases cover
 * the close rule (empty notes deleted, others hidden, failed saves reported once and saved later),
 * refreshes on notesChanged, collapse geometry and undo, recovery of off-screen frames, title
 * rules, the note menu, the layer button, deletion, keyboard routing, and writing back pending
 * input.
 */
#include "Windows/NoteWindowController.h"

#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Editor/ScrollOverflowHint.h"
#include "Persistence/StoreFixtures.h"
#include "Widgets/HandCursorButton.h"
#include "Windows/NoteBackground.h"
#include "Windows/NoteHeader.h"
#include "Windows/StickyPanel.h"
#include "Windows/TitleTextField.h"
#include "Windows/WindowGeometry.h"
#include "Support/FakeInputMethod.h"
#include "Support/RecordingNoteWindowHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTextCursor>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

using namespace quorrin;
using namespace quorrin::testing;

namespace {

class NoteWindowControllerTest : public ::testing::Test {
protected:
    // Also called at the top of looping cases, so each pass replaces the store and its error
    // handler; the callers reset errors themselves.
    void SetUp() override
    {
        store = directory.open(false);
        store->setOnError([this](std::exception_ptr) { ++errors; });
    }

    // The store hands out the id: the given note takes the id of a freshly created one, overwrites
    // it through update, and the stored copy is returned so later comparisons use what the store
    // actually holds.
    Note addNote(Note note)
    {
        store->notes(); // keep the store's own order
        const Note created = store->create();
        note.id = created.id;
        store->update(note, true, false);
        return *store->note(note.id);
    }

    // The services lambdas read confirmAnswer and compositing when called, not when open runs, so
    // a case can change either between calls; reduced motion is reported as preferred.
    std::unique_ptr<NoteWindowController> open(const Note& note, QList<QRectF> screens = {QRectF(0, 0, 4000, 3000)})
    {
        NoteWindowController::Services services;
        services.screens = std::make_shared<FixedScreenProvider>(std::move(screens));
        services.prefersReducedMotion = [] { return true; };
        services.confirmDeletion = [this] { return confirmAnswer; };
        services.desktopComposites = [this] { return compositing; };
        return std::make_unique<NoteWindowController>(*store, note, std::move(services));
    }

    void breakSaving() const { directory.breakSaving(); }

    StoreDirectory directory;
    std::unique_ptr<NoteStore> store;
    // Incremented by the store's error handler; a save that fails on close must bump it exactly
    // once.
    int errors = 0;
    bool confirmAnswer = true;
    bool compositing = true;
};

Note emptyNote()
{
    // Every note built here starts from the same fixed clock.
    return Note::create(fixedClock(700000000));
}

Note noteWithText(const QString& text)
{
    Note note = emptyNote();
    // Only the first block gets text, in a 14-point system font.
    note.blocks.front().text = RichText(text, TextFont::system(14));
    return note;
}

} // namespace

TEST_F(NoteWindowControllerTest, TheNoteDrawsItsOwnEdgeOnlyWhereNoCompositorDrawsShadows)
{
    const Note note = addNote(noteWithText(QStringLiteral("a")));
    // Each open builds a separate controller; the edge is expected off with compositing and on
    // once it is turned off.
    EXPECT_FALSE(open(note)->background()->drawsEdge());
    compositing = false;
    EXPECT_TRUE(open(note)->background()->drawsEdge());
}

TEST_F(NoteWindowControllerTest, TheOverflowBadgeStandsInTheBandAboveTheTextNotOverIt)
{
    Note note = emptyNote();
    note.frame = {100, 100, 300, 240};
    // Forty extra lines in a 300 by 240 frame overflow the text view, so scrolling to 150 must
    // make the hint visible.
    for (int i = 0; i < 40; ++i) {
        Block line = note.blocks.front();
        line.id = QUuid::createUuid();
        line.text = RichText(QStringLiteral("line %1").arg(i), TextFont::system(14));
        note.blocks.push_back(line);
    }
    const auto controller = open(addNote(note));
    controller->panel()->show();
    controller->editor()->textView()->verticalScrollBar()->setValue(150);
    const ScrollOverflowHint& hint = *controller->editor()->scrollHint();
    ASSERT_FALSE(hint.isHidden());
    const QWidget& background = *controller->background();
    // Both tops are mapped into background coordinates: the hint must fit between the editor's top
    // and the text viewport's top, centred horizontally within one pixel.
    const int editorTop = controller->editor()->mapTo(&background, QPoint(0, 0)).y();
    const int textTop = controller->editor()->textView()->viewport()->mapTo(&background, QPoint(0, 0)).y();
    EXPECT_GE(hint.geometry().top(), editorTop);
    EXPECT_LE(hint.geometry().bottom(), textTop);
    EXPECT_NEAR(hint.geometry().center().x(), background.rect().center().x(), 1);
}

TEST_F(NoteWindowControllerTest, ClosingAnEmptyNoteDiscardsItAndReportsTheDeletion)
{
    const Note note = addNote(emptyNote());
    auto controller = open(note);
    RecordingNoteWindowHost host;
    controller->setWorkspace(&host);
    std::vector<QUuid> deleted;
    controller->onDelete = [&](const QUuid& id) { deleted.push_back(id); };

    // An empty note is removed outright, onDelete receives its id, and the host sees finishMove,
    // detach and sync in that order.
    EXPECT_TRUE(controller->windowShouldClose());
    EXPECT_FALSE(store->note(note.id));
    EXPECT_EQ(deleted, std::vector<QUuid>{note.id});
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("finishMove"), QStringLiteral("detach"), QStringLiteral("sync")}));
    EXPECT_EQ(errors, 0);
}

TEST_F(NoteWindowControllerTest, ClosingKeepsANoteWithContentOrWithStagedFilesHidden)
{
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged);
        const Note note = addNote(staged ? emptyNote() : noteWithText(QStringLiteral("keep me")));
        auto controller = open(note);
        // With staged files even an empty note is only hidden, neither deleted nor marked
        // deletedAt.
        if (staged)
            controller->holdsStagedFiles = [] { return true; };
        int deletions = 0;
        controller->onDelete = [&](const QUuid&) { ++deletions; };

        EXPECT_TRUE(controller->windowShouldClose());
        ASSERT_TRUE(store->note(note.id));
        EXPECT_TRUE(store->note(note.id)->isHidden);
        EXPECT_FALSE(store->note(note.id)->deletedAt);
        EXPECT_EQ(deletions, 0);
    }
}

TEST_F(NoteWindowControllerTest, ClosingDuringAResizeEndsItBeforeTheStoreIsTouched)
{
    const Note note = addNote(noteWithText(QStringLiteral("text")));
    auto controller = open(note);
    RecordingNoteWindowHost host;
    controller->setWorkspace(&host);
    // Closing must clear userIsResizing and call cancelUserResize before any other host call; this
    // sequence for a note with text also has moved before sync.
    controller->userIsResizing = true;

    EXPECT_TRUE(controller->windowShouldClose());
    EXPECT_FALSE(controller->userIsResizing);
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("cancelUserResize"), QStringLiteral("finishMove"),
                                       QStringLiteral("detach"), QStringLiteral("moved"), QStringLiteral("sync")}));
}

// A close whose save fails is kept like any command: the window closes, the
// failure is told once and the store saves the close later.
TEST_F(NoteWindowControllerTest, AStoreFailureOnCloseStillClosesAndReportsOnce)
{
    // SetUp runs again per pass so the empty and the filled note each start with a newly opened
    // store and a zero error count.
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty);
        SetUp();
        errors = 0;
        const Note note = addNote(empty ? emptyNote() : noteWithText(QStringLiteral("text")));
        auto controller = open(note);
        RecordingNoteWindowHost host;
        controller->setWorkspace(&host);
        controller->panel()->show();
        int deletions = 0;
        controller->onDelete = [&](const QUuid&) { ++deletions; };
        // Saving breaks only after the note was added and opened, so the failure hits the close
        // itself: the panel still hides, errors reaches exactly 1 and lastError is an
        // unsaved-changes error.
        breakSaving();

        controller->performClose();
        EXPECT_FALSE(controller->panel()->isVisible());
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(isUnsavedChangesError(store->lastError()));
        if (empty) {
            EXPECT_FALSE(store->note(note.id));
        } else {
            ASSERT_TRUE(store->note(note.id));
            EXPECT_TRUE(store->note(note.id)->isHidden);
        }
        EXPECT_EQ(deletions, empty ? 1 : 0);
        EXPECT_EQ(host.calls.last(), QStringLiteral("sync"));
        // After repairSaving, an explicit save must write the pending close: storedRecord reads
        // the file at storePath, so the check sees disk rather than memory, with no record for the
        // empty note and a hidden one otherwise.
        directory.repairSaving();
        store->save();
        const std::optional<Note> stored = storedRecord(directory.storePath(), note.id);
        EXPECT_EQ(stored.has_value(), !empty);
        if (stored) {
            EXPECT_TRUE(stored->isHidden);
        }
    }
}

TEST_F(NoteWindowControllerTest, RefreshesOnlyForItsOwnNoteOrForEveryNote)
{
    const Note note = addNote(emptyNote());
    const Note other = addNote(emptyNote());
    auto controller = open(note);
    // The paper colour starts as Cream, the colour a new note gets here.
    const auto paper = [&] { return controller->background()->color(); };
    EXPECT_EQ(paper(), noteColor::color(NoteColor::Cream));

    const auto recolour = [&](NoteColor colour) {
        Note changed = *store->note(note.id);
        changed.color = colour;
        store->update(changed, false, false); // no announcement
    };
    // The store changes silently, so only an announcement refreshes the window: another note's id
    // leaves it Cream, its own id shows Blue, and nullopt, meaning every note, shows Sage.
    recolour(NoteColor::Blue);
    Q_EMIT store->notesChanged(other.id);
    EXPECT_EQ(paper(), noteColor::color(NoteColor::Cream));
    Q_EMIT store->notesChanged(note.id);
    EXPECT_EQ(paper(), noteColor::color(NoteColor::Blue));
    recolour(NoteColor::Sage);
    Q_EMIT store->notesChanged(std::nullopt);
    EXPECT_EQ(paper(), noteColor::color(NoteColor::Sage));
}

TEST_F(NoteWindowControllerTest, ACollapsedNoteOpensFiftyFivePointsHighWithTheSameTop)
{
    Note note = emptyNote();
    note.frame = WindowFrame{100, 150, 310, 330};
    note.isCollapsed = true;
    note = addNote(note);
    auto controller = open(note);
    // Frames here count y upwards, so the top is y plus height: 150 + 330 = 480, and the collapsed
    // 55-point frame keeps that top at y = 480 - 55 = 425.
    EXPECT_EQ(controller->panel()->frame(), QRectF(100, 425, 310, 55));
    EXPECT_EQ(controller->lastCollapsed(), true);
    EXPECT_FALSE(controller->editor()->isVisibleTo(controller->panel()));
    // The stored frame stays the expanded one.
    EXPECT_EQ(store->note(note.id)->frame, (WindowFrame{100, 150, 310, 330}));
}

TEST_F(NoteWindowControllerTest, CollapsingAndExpandingKeepTheTopAndAreUndoable)
{
    Note note = noteWithText(QStringLiteral("body"));
    note.frame = WindowFrame{200, 300, 320, 120}; // lower than the minimum height
    note = addNote(note);
    auto controller = open(note);
    // The window grows downwards to the minimum height: the top stays at 420.
    EXPECT_EQ(controller->panel()->frame(), QRectF(200, 260, 320, 160));

    // Collapsing from a top of 420 gives y = 420 - 55 = 365; the state is stored in the note and
    // labelled as one step in the editor's undo history.
    controller->toggleCollapse();
    EXPECT_TRUE(store->note(note.id)->isCollapsed);
    EXPECT_EQ(controller->panel()->frame(), QRectF(200, 365, 320, 55));
    EXPECT_EQ(controller->editor()->history()->undoText(), QStringLiteral("折叠便笺"));

    // Expanding returns to the 160-point minimum height with y = 420 - 160 = 260.
    controller->toggleCollapse();
    EXPECT_FALSE(store->note(note.id)->isCollapsed);
    EXPECT_EQ(controller->panel()->frame(), QRectF(200, 260, 320, 160));
}

// Hiding the text would hand the keyboard to the title field, the next in
// the window's chain: a collapsed note keeps it in its window, and once
// expanded the caret is back in the text where it stood.
TEST_F(NoteWindowControllerTest, CollapsingKeepsTheKeyboardOutOfTheTitleAndExpandingGivesItToTheText)
{
    const Note note = addNote(noteWithText(QStringLiteral("body")));
    auto controller = open(note);
    controller->panel()->show();
    controller->panel()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
    QWidget* text = controller->editor()->textView();
    text->setFocus();
    QTextCursor caret = controller->editor()->textView()->textCursor();
    // The caret at position 2 is what expanding must put back.
    caret.setPosition(2);
    controller->editor()->textView()->setTextCursor(caret);
    ASSERT_EQ(QApplication::focusWidget(), text);

    // The focus must stay in the panel on a widget that is still visible, and must not be the
    // title field.
    controller->toggleCollapse();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->window(), controller->panel());
    EXPECT_FALSE(qobject_cast<TitleTextField*>(QApplication::focusWidget())) << "the title took the keyboard";
    EXPECT_TRUE(QApplication::focusWidget()->isVisibleTo(controller->panel()));

    controller->toggleCollapse();
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_EQ(controller->editor()->textView()->textCursor().position(), 2);
}

TEST_F(NoteWindowControllerTest, AFrameOnAScreenThatIsGoneComesBackOnScreen)
{
    Note note = emptyNote();
    note.frame = WindowFrame{3000, 500, 310, 330};
    const QList<QRectF> screens{QRectF(0, 0, 1440, 900)};
    note = addNote(note);
    auto controller = open(note, screens);
    // Recovery keeps the size and pulls the frame inside the only 1440 by 900 screen: x = 1440 -
    // 310 = 1130, while y = 500 already fits since 500 + 330 is below 900.
    EXPECT_EQ(controller->panel()->frame(), QRectF(1130, 500, 310, 330));
    // The placement must equal WindowGeometry::recoveredFrame for the same input, so both follow
    // one rule.
    EXPECT_EQ(controller->panel()->frame(), WindowGeometry::recoveredFrame(QRectF(3000, 500, 310, 330), screens));
    // Placing the window writes nothing.
    EXPECT_EQ(store->note(note.id)->frame, (WindowFrame{3000, 500, 310, 330}));
}

TEST_F(NoteWindowControllerTest, RenamingFollowsTheTitleRules)
{
    const Note note = addNote(noteWithText(QStringLiteral("body")));
    auto controller = open(note);
    const auto stored = [&] { return *store->note(note.id); };

    // A line break in the title becomes a space, the rich copy stays empty for plain text, and the
    // rename is one undo step.
    controller->persistTitle(AttributedString(QStringLiteral("a\nb")));
    EXPECT_EQ(stored().customTitle, QStringLiteral("a b"));
    EXPECT_FALSE(stored().customTitleRich);
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("Quorrin — a b"));
    EXPECT_EQ(controller->editor()->history()->undoText(), QStringLiteral("重命名便笺"));

    const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The stored title is cut after the 119 'a's and the character in grinning, which is kept
    // whole; the text after it is dropped.
    controller->persistTitle(AttributedString(QString(119, QLatin1Char('a')) + grinning + QStringLiteral("more")));
    EXPECT_EQ(stored().customTitle, QString(119, QLatin1Char('a')) + grinning);
    EXPECT_FALSE(stored().customTitleRich);

    // A title with a bold 18-point font is stored both as plain text and as rich text whose first
    // character keeps that font.
    AttributedString rich(QStringLiteral("Plan"));
    rich.setFont(0, 4, TextFont::system(18, true));
    controller->persistTitle(rich);
    EXPECT_EQ(stored().customTitle, QStringLiteral("Plan"));
    ASSERT_TRUE(stored().customTitleRich);
    EXPECT_EQ(stored().customTitleRich->attributed().attributesAt(0).font, TextFont::system(18, true));
    EXPECT_EQ(controller->titleField()->toPlainText(), QStringLiteral("Plan"));

    // A title of only spaces and line breaks clears both fields, and the window title falls back
    // to the bare application name.
    controller->persistTitle(AttributedString(QStringLiteral(" \n ")));
    EXPECT_FALSE(stored().customTitle);
    EXPECT_FALSE(stored().customTitleRich);
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("Quorrin"));
    EXPECT_TRUE(controller->titleField()->toPlainText().isEmpty());
}

TEST_F(NoteWindowControllerTest, AnUnreadableRichTitleShowsThePlainTitle)
{
    Note note = emptyNote();
    note.customTitle = QStringLiteral("Plain");
    // Bytes that are not RTF make the rich title unreadable; both the field and the window title
    // then use customTitle.
    note.customTitleRich = RichText::fromRtf(QByteArrayLiteral("not rtf at all"));
    auto controller = open(addNote(note));
    EXPECT_EQ(controller->titleField()->toPlainText(), QStringLiteral("Plain"));
    EXPECT_EQ(controller->panel()->windowTitle(), QStringLiteral("Quorrin — Plain"));
}

TEST_F(NoteWindowControllerTest, TheNoteMenuListsItsCommandsWithTheNotesState)
{
    Note note = emptyNote();
    note.color = NoteColor::Sage;
    note.opacity = 0.85;
    note.prioritySorted = true;
    note = addNote(note);
    auto controller = open(note);
    // The menu is built from the note's current state; the caller owns it.
    const std::unique_ptr<QMenu> menu = controller->makeNoteMenu();

    QStringList titles;
    for (const QAction* action : menu->actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Separators are listed as '-'; entry 2 is the colour submenu, entry 3 the opacity submenu and
    // entry 5 the priority sort, checked because prioritySorted is set.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("折叠／展开"), QStringLiteral("隐藏这张便笺"), QStringLiteral("便笺颜色"),
                                   QStringLiteral("背景透明度"), QStringLiteral("-"), QStringLiteral("按优先级排序"),
                                   QStringLiteral("插入图片／PDF…"), QStringLiteral("导出…"),
                                   QStringLiteral("系统分享／存入备忘录…"), QStringLiteral("将当前样式存为默认模板"),
                                   QStringLiteral("-"), QStringLiteral("删除便笺…")}));
    EXPECT_TRUE(menu->actions()[5]->isChecked());

    QStringList checkedColours;
    // Exactly one colour is checked, identified by its data string sage.
    for (const QAction* action : menu->actions()[2]->menu()->actions()) {
        if (action->isChecked())
            checkedColours << action->data().toString();
    }
    EXPECT_EQ(checkedColours, QStringList{QStringLiteral("sage")});

    const QList<QAction*> opacity = menu->actions()[3]->menu()->actions();
    // The opacity submenu has five entries, the second labelled 85%, and none of them starts
    // checked.
    ASSERT_EQ(opacity.size(), 5);
    EXPECT_EQ(opacity[1]->text(), QStringLiteral("85%"));
    for (const QAction* action : opacity)
        EXPECT_FALSE(action->isChecked());

    // Triggering the fourth entry stores 0.4 and records an undo step named like the submenu.
    opacity[3]->trigger();
    EXPECT_DOUBLE_EQ(store->note(note.id)->opacity, 0.4);
    EXPECT_EQ(controller->editor()->history()->undoText(), QStringLiteral("背景透明度"));
    controller->setColor(QStringLiteral("Cream")); // not a raw value
    EXPECT_EQ(store->note(note.id)->color, NoteColor::Sage);
}

TEST_F(NoteWindowControllerTest, TheLayerButtonSwitchesOnceWhileItsIconMoves)
{
    const Note note = addNote(noteWithText(QStringLiteral("text")));
    auto controller = open(note);
    // One click turns on both the preference and the note's alwaysOnTop and starts the icon
    // animation.
    controller->layerButton()->click();
    EXPECT_TRUE(store->preferences().alwaysOnTop);
    EXPECT_TRUE(store->note(note.id)->alwaysOnTop);
    EXPECT_TRUE(controller->isLayerToggleAnimating());
    controller->layerButton()->click(); // within the animation: ignored
    EXPECT_TRUE(store->note(note.id)->alwaysOnTop);
    EXPECT_TRUE(controller->layerButton()->isChecked());

    RecordingNoteWindowHost host;
    controller->setWorkspace(&host);
    // Once the animation ends, toggleLayer with a workspace attached is expected to hand the
    // switch to the host as a single desktop call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isLayerToggleAnimating(); }, 10000));
    controller->toggleLayer();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("desktop")}); // the workspace switches every window
}

TEST_F(NoteWindowControllerTest, DeletingAfterConfirmationHidesTheWindowAndReportsIt)
{
    const Note note = addNote(noteWithText(QStringLiteral("text")));
    auto controller = open(note);
    controller->panel()->show();
    int deletions = 0;
    controller->onDelete = [&](const QUuid&) { ++deletions; };

    // A refused confirmation leaves the note without deletedAt and the window shown; an accepted
    // one marks it deleted, hides the window and calls onDelete once.
    confirmAnswer = false;
    controller->deleteNote();
    EXPECT_FALSE(store->note(note.id)->deletedAt);
    EXPECT_TRUE(controller->panel()->isVisible());

    confirmAnswer = true;
    controller->deleteNote();
    EXPECT_TRUE(store->note(note.id)->deletedAt);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_EQ(deletions, 1);

    // With the confirmation switched off nobody is asked (who would say no here).
    store->preferences().confirmDeletion = false;
    // confirmAnswer false would refuse if consulted; the note being deleted shows it was not.
    confirmAnswer = false;
    const Note other = addNote(noteWithText(QStringLiteral("other")));
    auto second = open(other);
    second->deleteNote();
    EXPECT_TRUE(store->note(other.id)->deletedAt);
}

TEST_F(NoteWindowControllerTest, TheCloseCommandIsCtrlW)
{
    const Note note = addNote(noteWithText(QStringLiteral("text")));
    auto controller = open(note);
    controller->panel()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->panel()));
    controller->panel()->activateWindow();
    // Ctrl+W goes to the panel's window; the hide comes through the event loop, hence the wait,
    // and the note ends hidden in the store.
    QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->panel()->isVisible(); }, 10000));
    EXPECT_TRUE(store->note(note.id)->isHidden);
}

// Before the user chose a note (none is active after a launch) the X server
// may hand keys to the note under the pointer: they go nowhere. Once the
// note is active they are typed into its text.
TEST_F(NoteWindowControllerTest, KeysReachTheTextOnlyWhileTheNoteIsActive)
{
    const Note note = addNote(noteWithText(QStringLiteral("text")));
    auto controller = open(note);
    // elsewhere takes activation so the first key arrives while the note is shown and focused but
    // not active.
    QWidget elsewhere;
    controller->panel()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->panel()));
    controller->editor()->textView()->setFocus();
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    struct Case {
        const char* name;
        bool active;
        QString expected;
    };
    const Case cases[] = {
        {"another window active", false, QStringLiteral("text")},
        {"the note active", true, QStringLiteral("xtext")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.active) {
            controller->panel()->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));
        }
        // The key goes to the panel's window with the caret at the start: while inactive the text
        // stays text, while active x is typed before it.
        QTest::keyClick(controller->panel()->windowHandle(), Qt::Key_X);
        EXPECT_EQ(controller->editor()->textView()->toPlainText().trimmed(), c.expected);
    }
}

TEST_F(NoteWindowControllerTest, TheCloseButtonAboveTheHeaderRunsTheCloseRule)
{
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing);
        SetUp();
        errors = 0;
        const Note note = addNote(noteWithText(QStringLiteral("text")));
        auto controller = open(note);
        RecordingNoteWindowHost host;
        controller->setWorkspace(&host);
        controller->panel()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->panel()));
        if (failing)
            breakSaving();

        HandCursorButton* button = controller->closeButton();
        ASSERT_TRUE(button);
        // The click is aimed at the button's centre in panel coordinates and delivered to the
        // panel's window, so it goes through the window's own press handling.
        const QPoint inPanel = button->mapTo(controller->panel(), button->rect().center());
        // In the strip above the header, where every other press drags the window.
        EXPECT_LT(button->mapTo(controller->background(), QPoint(0, button->height())).y(),
                  controller->header()->mapTo(controller->background(), QPoint(0, 0)).y());
        QTest::mouseClick(controller->panel()->windowHandle(), Qt::LeftButton, {}, inPanel);
        QCoreApplication::processEvents();

        // No beginMove may be recorded: the press must close rather than start a drag, whether
        // saving fails or not.
        EXPECT_FALSE(host.calls.contains(QStringLiteral("beginMove")));
        EXPECT_FALSE(controller->panel()->isVisible());
        EXPECT_TRUE(store->note(note.id)->isHidden);
        EXPECT_EQ(errors, failing ? 1 : 0);
        // Saving is repaired at the end of each pass so the next pass starts with a working
        // directory.
        directory.repairSaving();
    }
}

TEST_F(NoteWindowControllerTest, QuittingTheApplicationNeverRunsTheCloseRule)
{
    const Note note = addNote(emptyNote());
    auto controller = open(note);
    controller->panel()->show();
    int deletions = 0;
    controller->onDelete = [&](const QUuid&) { ++deletions; };
    // Destroying the controller directly must neither hide nor delete the note, even though it is
    // empty.
    controller.reset(); // what the registry does when the application ends
    ASSERT_TRUE(store->note(note.id));
    EXPECT_FALSE(store->note(note.id)->isHidden);
    EXPECT_EQ(deletions, 0);
}

TEST_F(NoteWindowControllerTest, ClosingTheWindowWhileTypingKeepsTheText)
{
    const Note note = addNote(noteWithText(QStringLiteral("a")));
    auto controller = open(note);
    controller->panel()->show();
    QApplication::setActiveWindow(controller->panel());
    BlockTextView* text = controller->editor()->textView();
    text->setFocus();
    QTextCursor cursor = text->textCursor();
    cursor.setPosition(1);
    text->setTextCursor(cursor);
    // Typing at position 1 puts bc after a, giving abc.
    QTest::keyClicks(text, QStringLiteral("bc"));
    // Destroying the panel moves the focus out of the text while the window
    // is going away: the text is written back, and nothing calls into the
    // half-destroyed window.
    controller.reset();
    EXPECT_EQ(store->note(note.id)->blocks.front().text.attributed().string(), QStringLiteral("abc"));
}

// Committing writes back a window's text however it was touched: composed
// while the window showed the note, composed across a refresh the store
// caused, or not at all (the stored text stays).
TEST_F(NoteWindowControllerTest, CommittingWritesBackWhatWasComposedSinceTheNoteWasShown)
{
    struct Case {
        const char* name;
        bool compose;
        bool refreshWhileComposing;
        QString expected;
    };
    const Case cases[] = {
        {"untouched", false, false, QStringLiteral("a")},
        {"composed", true, false, QStringLiteral("a中")},
        {"composed across a refresh", true, true, QStringLiteral("a中")},
    };
    // Each case opens a new note and controller with the caret after a; the preedit 中 is only
    // composed, never committed, until commitPendingInput.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const Note note = addNote(noteWithText(QStringLiteral("a")));
        auto controller = open(note);
        BlockTextView* text = controller->editor()->textView();
        QTextCursor cursor = text->textCursor();
        cursor.setPosition(1);
        text->setTextCursor(cursor);
        if (test.compose) {
            QInputMethodEvent composing(QStringLiteral("中"), {});
            QCoreApplication::sendEvent(text, &composing);
        }
        // The opacity change goes through store->update while the composition is open, so the
        // refresh must not lose it.
        if (test.refreshWhileComposing) {
            Note changed = *store->note(note.id);
            changed.opacity = 0.8;
            store->update(changed, false, true);
        }
        controller->commitPendingInput();
        // processEvents lets queued work run before the stored text is read.
        QCoreApplication::processEvents();
        EXPECT_EQ(store->note(note.id)->blocks.front().text.attributed().string(), test.expected);
    }
}

namespace quorrin {
namespace {

// The title's composition is committed as shown, once, and a cancelled one
// is not brought back when the field loses the keyboard.
TEST_F(NoteWindowControllerTest, CommittingStoresWhatTheTitleShowedOnce)
{
    using testing::FakeInputMethod;
    // KeepsCancelled makes the fake input method keep its cancelled text; the stored title must
    // then stay Note::untitled, not take that text back when focus leaves.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "composing");
        const Note note = addNote(noteWithText(QStringLiteral("body")));
        auto controller = open(note);
        controller->panel()->show();
        controller->panel()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->panel()));

        TitleTextField* title = controller->titleField();
        title->setFocus();
        // Composition needs the field in editing mode, which focusing it is expected to start.
        ASSERT_TRUE(title->isEditing());
        FakeInputMethod titleInput(*title, title->composition(), FakeInputMethod::Kind::KeepsCancelled);
        titleInput.compose(QStringLiteral("ni hao"));
        if (cancelled)
            titleInput.cancel();
        controller->commitPendingInput();
        titleInput.focusLeaves();
        QCoreApplication::processEvents();
        EXPECT_EQ(store->note(note.id)->title(), cancelled ? Note::untitled : QStringLiteral("ni hao"));
    }
}

TEST_F(NoteWindowControllerTest, CtrlBFormatsTheBodyAsOneStepAndTheTitleWithoutAny)
{
    const Note note = addNote(noteWithText(QStringLiteral("body")));
    auto controller = open(note);
    controller->panel()->show();
    BlockEditor& editor = *controller->editor();
    // Until the title is edited, the body editor is the format target and already holds its panel.
    EXPECT_EQ(controller->formatTarget(), &editor);
    EXPECT_TRUE(editor.formatPanel()); // the window gave the editor its panel

    QTextCursor word(editor.document());
    word.setPosition(0);
    word.setPosition(4, QTextCursor::KeepAnchor);
    editor.textView()->setTextCursor(word);
    // Ctrl+B over the selected word adds exactly one history step, named for bold, and the flush
    // writes the bold font to the store.
    const int steps = editor.history()->count();
    QTest::keyClick(editor.textView(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(editor.history()->count(), steps + 1);
    EXPECT_EQ(editor.history()->undoText(), QStringLiteral("加粗"));
    editor.flush();
    EXPECT_TRUE(store->note(note.id)->blocks[0].text.attributed().attributesAt(0).font->bold);

    word.setPosition(4);
    editor.textView()->setTextCursor(word);
    QTest::keyClick(editor.textView(), Qt::Key_I, Qt::ControlModifier); // the typing attributes
    EXPECT_EQ(editor.history()->count(), steps + 1);
    EXPECT_TRUE(editor.currentTextFormat().italic);

    TitleTextField* title = controller->titleField();
    title->setFocus();
    // A mouse-reason FocusIn is sent by hand in addition to setFocus; without a window system
    // editing may still not start, and the case is skipped.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(title, &focusIn);
    if (!title->isEditing())
        GTEST_SKIP() << "the title field did not start editing without a window system";
    // beginTitleEditing moves the format target off the editor, so Ctrl+U underlines the title
    // without adding to the body's history.
    controller->beginTitleEditing();
    ASSERT_NE(controller->formatTarget(), &editor);
    title->selectAll();
    QTest::keyClick(title, Qt::Key_U, Qt::ControlModifier);
    EXPECT_TRUE(controller->formatTarget()->currentTextFormat().underline);
    EXPECT_EQ(editor.history()->count(), steps + 1);
}

TEST_F(NoteWindowControllerTest, TheBodysFormatPanelIsBuiltOnTheFirstFormattingCommand)
{
    const Note note = addNote(noteWithText(QStringLiteral("body")));
    auto controller = open(note);
    controller->panel()->show();
    QCoreApplication::processEvents();
    BlockEditor& editor = *controller->editor();
    // Neither the controller nor the editor builds a body format panel on showing or on a
    // notesChanged refresh.
    EXPECT_EQ(controller->builtFormatPanel(), nullptr);
    EXPECT_EQ(editor.builtFormatPanel(), nullptr);
    store->notesChanged(note.id); // a refresh does not need it either
    EXPECT_EQ(controller->builtFormatPanel(), nullptr);

    QTextCursor word(editor.document());
    word.setPosition(0);
    word.setPosition(4, QTextCursor::KeepAnchor);
    editor.textView()->setTextCursor(word);
    // The first formatting command builds the panel once, and the editor and controller then share
    // that same panel.
    QTest::keyClick(editor.textView(), Qt::Key_B, Qt::ControlModifier);
    ASSERT_NE(controller->builtFormatPanel(), nullptr);
    EXPECT_EQ(editor.builtFormatPanel(), controller->builtFormatPanel());
    EXPECT_EQ(editor.formatPanel(), controller->formatPanel()); // built once
    editor.flush();
    EXPECT_TRUE(store->note(note.id)->blocks[0].text.attributed().attributesAt(0).font->bold);
}

} // namespace
} // namespace quorrin

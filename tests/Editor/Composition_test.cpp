/*
 * Drives a block editor through a fake input method to check how composing text works with
 * committing, storing, undo and the format bar. Each test first calls openActive, which opens one
 * paragraph in a shown, active window and only then attaches the input method to the text view's
 * composition. The test then places the caret or a selection, composes and chooses text, and
 * compares what the editor stored.
 */
#include "Editor/BlockEditor.h"

#include "Editor/BlockTextView.h"
#include "EditorTestSupport.h"
#include "Support/FakeInputMethod.h"
#include "Support/ShownFormatPanel.h"

#include <gtest/gtest.h>

#include <QTest>

namespace quorrin {
namespace {

using namespace quorrin::testing;
using Kind = FakeInputMethod::Kind;

// A note's text with the keyboard, an input method composing in it.
class CompositionTest : public EditorFixture {
protected:
    // Asserts inside, so callers wrap it in ASSERT_NO_FATAL_FAILURE; emplace replaces any earlier
    // input method when a test reopens in a loop.
    void openActive(const QString& line, Kind kind = Kind::KeepsCancelled)
    {
        open({makeBlock(BlockKind::Paragraph, line)});
        editor->setFormatPanel(&panel, &panel);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        editor->textView()->setFocus();
        input.emplace(*editor->textView(), editor->textView()->composition(), kind);
    }
    // Reads the first stored block, the only one openActive creates.
    QString storedText() const { return stored().blocks.front().text.attributed().string(); }

    ShownFormatPanel panel;
    std::optional<FakeInputMethod> input;
};

// The view's commit goes through its composition: the input method keeps
// nothing to hand over again when the window loses the keyboard.
TEST_F(CompositionTest, TheAppsCommitStoresWhatTheTextShowedOnce)
{
    ASSERT_NO_FATAL_FAILURE(openActive(QStringLiteral("note one")));
    // Position 8 is the end of "note one", so the composition is appended.
    caretAt(8);
    input->compose(QStringLiteral("ni hao"));
    editor->textView()->unmarkText();
    input->focusLeaves();
    EXPECT_FALSE(editor->hasMarkedText());
    // Storing is waited for up to five seconds; the exact match means the composed text landed
    // once and was not handed over again when focus left.
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedText() == QStringLiteral("note oneni hao"); }, 5000))
        << storedText().toStdString();
}

TEST_F(CompositionTest, ComposingOverASelectionIsOneUndoStep)
{
    struct Case {
        const char* name;
        QString line;
        int start;
        int end;
        QString composed;
    };
    // Each selection covers whole words: 5 to 8 is "one", 5 to 12 "one two", 0 to 4 "note".
    const Case cases[] = {
        {"a word", QStringLiteral("note one"), 5, 8, QStringLiteral("note 你好")},
        {"from a word to the end", QStringLiteral("note one two"), 5, 12, QStringLiteral("note 你好")},
        {"from the start", QStringLiteral("note one"), 0, 4, QStringLiteral("你好 one")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ASSERT_NO_FATAL_FAILURE(openActive(test.line));
        select(test.start, test.end);
        input->compose(QStringLiteral("ni"));
        input->compose(QStringLiteral("ni hao"));
        input->choose(QStringLiteral("你好"));
        ASSERT_EQ(storedText(), test.composed);
        // The three composition updates and the choice undo together in one step back to the
        // original line.
        ASSERT_TRUE(editor->undo());
        EXPECT_EQ(storedText(), test.line);
        ASSERT_TRUE(editor->redo());
        EXPECT_EQ(storedText(), test.composed);
    }
}

TEST_F(CompositionTest, WhatFollowsTheCommitAndADeletionBeforeComposingAreStepsOfTheirOwn)
{
    ASSERT_NO_FATAL_FAILURE(openActive(QStringLiteral("note one")));
    select(5, 8);
    input->compose(QStringLiteral("hao"));
    input->choose(QStringLiteral("好"));
    input->compose(QStringLiteral("ma"));
    input->choose(QStringLiteral("吗"));
    ASSERT_EQ(storedText(), QStringLiteral("note 好吗"));
    // Each chosen character is its own undo step.
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(storedText(), QStringLiteral("note 好"));
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(storedText(), QStringLiteral("note one"));

    select(5, 8);
    // Deleting the selection by key is a separate step, so undoing after the composition leaves
    // "note " rather than "note one".
    QTest::keyClick(editor->textView(), Qt::Key_Delete);
    input->compose(QStringLiteral("hao"));
    input->choose(QStringLiteral("好"));
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(storedText(), QStringLiteral("note "));
}

TEST_F(CompositionTest, TheFormatBarKeepsOutOfTheWayWhileComposing)
{
    ASSERT_NO_FATAL_FAILURE(openActive(QStringLiteral("note one")));
    caretAt(4);
    editor->scheduleFormatBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.shown; }, 10000));

    input->compose(QStringLiteral("hao"));
    EXPECT_FALSE(panel.shown);
    // Waiting past the caret delay shows the bar is held back, not just late.
    QTest::qWait(formatbar::caretDelayMs + 200);
    EXPECT_FALSE(panel.shown) << "not back while the composition lasts";

    input->cancel();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.shown; }, 10000)) << "back with the caret once it ended";
}

} // namespace
} // namespace quorrin

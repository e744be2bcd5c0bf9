#include "Editor/FindReplace.h"
#include "Editor/FindReplaceBar.h"

#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>
#include <iostream>
#include <set>

namespace quorrin {
namespace {

using namespace quorrin::testing;

TEST(FindReplace, FindsWithAndWithoutCaseNeverAcrossALineBreak)
{
    const QString text = QStringLiteral("Apple pie\napple\nAPPLE\nap\nple");
    // Matches are a start and a length in the text. "Apple pie\n" is 10 characters, so the next
    // line's match starts at 10, and the one after "apple\n" starts at 16; "ap" and "ple" on
    // separate lines are never joined.
    const auto all = findreplace::findAll(text, QStringLiteral("apple"), false);
    EXPECT_EQ(all, (std::vector<TextMatch>{{0, 5}, {10, 5}, {16, 5}}));
    // Matching case leaves only the lowercase line at 10.
    EXPECT_EQ(findreplace::findAll(text, QStringLiteral("apple"), true), (std::vector<TextMatch>{{10, 5}}));
    // An empty needle finds nothing rather than matching everywhere.
    EXPECT_TRUE(findreplace::findAll(text, QString(), false).empty());
    // A needle that itself holds a line break also finds nothing.
    EXPECT_TRUE(findreplace::findAll(text, QStringLiteral("p\nple"), false).empty());
    // Overlapping occurrences count once, left to right.
    EXPECT_EQ(findreplace::findAll(QStringLiteral("aaaa"), QStringLiteral("aa"), true),
              (std::vector<TextMatch>{{0, 2}, {2, 2}}));
}

TEST(FindReplace, ComparesLikeTheSearchAcrossNotes)
{
    // Full case folding and canonical equivalence, with ranges of the shown text.
    const QString text = QStringLiteral("Die STRASSE, die Stra\u00DFe und Cafe\u0301.");
    // STRASSE at 4 takes 7 characters and Straße at 17 only 6, so each range spans what stands in
    // the text, not the needle's length.
    EXPECT_EQ(findreplace::findAll(text, QStringLiteral("straße"), false),
              (std::vector<TextMatch>{{4, 7}, {17, 6}}));
    // Cafe plus a combining accent takes 5 units from 28, yet it matches the precomposed café of
    // the needle.
    EXPECT_EQ(findreplace::findAll(text, QStringLiteral("café"), false), (std::vector<TextMatch>{{28, 5}}));
    // With case matched, the capital S and the ß of the needle match only the second spelling.
    EXPECT_EQ(findreplace::findAll(text, QStringLiteral("Straße"), true), (std::vector<TextMatch>{{17, 6}}));
}

TEST(FindReplace, StepsForwardAndBackwardWrappingAround)
{
    // Matches start at 2, 5 and 9. Forward picks the first one starting at or after from, backward
    // picks the last one starting before it, and both wrap around.
    const std::vector<TextMatch> matches{{2, 1}, {5, 1}, {9, 1}};
    struct Case {
        int from;
        bool forward;
        std::size_t expected;
    };
    // From 2 forward stays on index 0 and from 10 forward wraps to 0; from 9 backward gives index
    // 1 (start 5) and from 2 backward wraps to the last.
    for (const Case& c : {Case{0, true, 0}, Case{2, true, 0}, Case{3, true, 1}, Case{10, true, 0},
                          Case{9, false, 1}, Case{2, false, 2}, Case{100, false, 2}})
        EXPECT_EQ(findreplace::nextIndex(matches, c.from, c.forward), c.expected) << c.from << c.forward;
    // With no matches there is no index at all.
    EXPECT_FALSE(findreplace::nextIndex({}, 0, true));
    // The current index is zero-based but shown one-based over the total, so index 1 of 3 reads 2
    // / 3. With a needle and no matches the counter shows the no-results text; with no needle it
    // is empty.
    EXPECT_EQ(findreplace::counterText(QStringLiteral("x"), 3, 1), QStringLiteral("2 / 3"));
    EXPECT_EQ(findreplace::counterText(QStringLiteral("x"), 0, std::nullopt), QStringLiteral("无结果"));
    EXPECT_EQ(findreplace::counterText(QString(), 0, std::nullopt), QString());
}

// A match counts as in a stretch when any of its characters lies there.
TEST(FindReplace, MatchesWithinAStretchIncludeThoseCrossingItsEdges)
{
    // The matches cover [0,3), [5,8) and [10,13); the result is a half-open pair of indices into
    // this list.
    const std::vector<TextMatch> matches = {{0, 3}, {5, 3}, {10, 3}};
    const struct {
        int from, to;
        std::pair<std::size_t, std::size_t> within;
    } cases[] = {
        {3, 10, {1, 2}}, // one ends where the stretch starts, one starts where it ends
        {2, 11, {0, 3}}, // each edge inside a match
        {8, 10, {2, 2}}, // between two
        {13, 20, {3, 3}},
    };
    // The stretch 3 to 10 gives indices 1 to 2, because the match ending at 3 and the one starting
    // at 10 have no character inside it.
    for (const auto& c : cases)
        EXPECT_EQ(findreplace::matchesWithin(matches, c.from, c.to), c.within) << c.from << ' ' << c.to;
}

// Each test calls openNote or open itself; bar is fetched from the editor after showFindBar.
class FindReplaceBarTest : public EditorFixture {
protected:
    FindReplaceBar* bar = nullptr;

    void openNote()
    {
        Block todo = makeBlock(BlockKind::Todo, QStringLiteral("buy Milk"));
        // The remarks are expanded so their text is in the view and is searched along with the
        // blocks.
        todo.todo->notes = RichText(QStringLiteral("milk from the farm"), TextFont::system(12));
        todo.todo->notesExpanded = true;
        open({makeBlock(BlockKind::H1, QStringLiteral("Milk list")), todo,
              makeBlock(BlockKind::Paragraph, QStringLiteral("no milk today"))});
        editor->show(); // the highlights are those of the text in view
        editor->showFindBar();
        bar = editor->findBar();
    }
    void search(const QString& needle)
    {
        // Clears the field and then types key by key, so the bar searches as a user's typing would
        // make it.
        bar->findField()->clear();
        QTest::keyClicks(bar->findField(), needle);
    }
    // The text view's current selection, which the bar moves onto the current match.
    QString selected() const { return editor->textView()->textCursor().selectedText(); }
};

TEST_F(FindReplaceBarTest, SearchesAsYouTypeAcrossBlocksAndRemarks)
{
    openNote();
    ASSERT_FALSE(bar->isHidden());
    search(QStringLiteral("milk"));
    EXPECT_EQ(bar->matches().size(), 4u); // heading, todo, its remarks, last paragraph
    // The first match is the heading's capitalised Milk, which is selected and counted as 1 / 4.
    EXPECT_EQ(selected(), QStringLiteral("Milk"));
    EXPECT_EQ(bar->counter(), QStringLiteral("1 / 4"));
    bar->findNext();
    bar->findNext();
    EXPECT_EQ(bar->counter(), QStringLiteral("3 / 4"));
    EXPECT_EQ(selected(), QStringLiteral("milk")); // in the remarks
    bar->findPrevious();
    EXPECT_EQ(bar->counter(), QStringLiteral("2 / 4"));

    // Ticking the box searches again at once: only the remarks and the last paragraph hold
    // lowercase milk.
    bar->matchCaseBox()->setChecked(true);
    EXPECT_EQ(bar->matches().size(), 2u);
    search(QStringLiteral("nothing"));
    EXPECT_EQ(bar->counter(), QStringLiteral("无结果"));

    // Escape hides the bar and removes every highlight from the view.
    QTest::keyClick(bar->findField(), Qt::Key_Escape);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(editor->textView()->extraSelections().isEmpty());
}

TEST_F(FindReplaceBarTest, ReplaceAllIsOneUndoStepThatRestoresExactly)
{
    openNote();
    const Note before = stored();
    // The history size before replacing, to show that replace all adds exactly one step.
    const int steps = editor->history()->count();
    search(QStringLiteral("milk"));
    bar->replaceField()->setText(QStringLiteral("tea"));
    bar->replaceAll();
    const Note after = stored();
    // Every block, the remarks included, has its match replaced, and the bar then finds nothing
    // because tea holds no milk.
    EXPECT_EQ(after.blocks[0].text.attributed().string(), QStringLiteral("tea list"));
    EXPECT_EQ(after.blocks[1].text.attributed().string(), QStringLiteral("buy tea"));
    EXPECT_EQ(after.blocks[1].todo->notes.attributed().string(), QStringLiteral("tea from the farm"));
    EXPECT_EQ(after.blocks[2].text.attributed().string(), QStringLiteral("no tea today"));
    EXPECT_EQ(editor->history()->count(), steps + 1);
    EXPECT_EQ(editor->history()->undoText(), QStringLiteral("全部替换"));
    EXPECT_TRUE(bar->matches().empty());

    // The first write-back also stores the laid-out paragraph styles; from
    // then on undo and redo give back exactly what was there.
    editor->history()->undo();
    const Note restored = stored();
    // Undo must give back each block's text and, within each block, one paragraph style across all
    // of its runs.
    ASSERT_EQ(restored.blocks.size(), before.blocks.size());
    for (std::size_t i = 0; i < before.blocks.size(); ++i) {
        EXPECT_EQ(restored.blocks[i].text.attributed().string(), before.blocks[i].text.attributed().string()) << i;
        // One paragraph style per block: no piece of a line keeps another's.
        const AttributedString text = restored.blocks[i].text.attributed();
        const auto& runs = text.runs();
        for (const auto& run : runs)
            EXPECT_EQ(run.attributes.paragraphStyle, runs.front().attributes.paragraphStyle) << i;
    }
    EXPECT_EQ(restored.blocks[1].todo->notes.attributed().string(), before.blocks[1].todo->notes.attributed().string());
    editor->history()->redo();
    // Redo and a further undo are then checked for exact equality of the stored blocks, not only
    // of their text.
    EXPECT_EQ(stored().blocks, after.blocks);
    editor->history()->undo();
    EXPECT_EQ(stored().blocks, restored.blocks);
}

// A re-render rebuilds the document, which reports its contents changed
// while Qt holds its cursors aside: the bar, whose highlights are cursors,
// must not search from inside. It searches once the render is done.
TEST_F(FindReplaceBarTest, AReRenderLeavesTheBarAloneAndRefreshesItOnceAfter)
{
    struct Case {
        const char* name;
        // Each case rebuilds the editor's document in a different way; matchesAfter is the count
        // once the deferred refresh has run.
        std::function<void(BlockEditor&, const Note&)> rerender;
        std::size_t matchesAfter;
    };
    // Deleting the last paragraph drops its match, leaving 3; the other cases keep all four.
    const Case cases[] = {
        {"convert", [](BlockEditor& e, const Note& n) { e.convert(n.blocks[2].id, BlockKind::Todo); }, 4},
        {"move", [](BlockEditor& e, const Note& n) { e.selectedBlock = n.blocks[0].id; e.moveBlockDown(); }, 4},
        {"delete", [](BlockEditor& e, const Note& n) { e.selectedBlock = n.blocks[2].id; e.deleteBlock(); }, 3},
        {"undo of a move",
         [](BlockEditor& e, const Note& n) {
             e.selectedBlock = n.blocks[0].id;
             e.moveBlockDown();
             e.undo();
         },
         4},
        {"refresh from elsewhere", [](BlockEditor& e, const Note&) { e.render(true); }, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openNote();
        search(QStringLiteral("milk"));
        ASSERT_EQ(bar->matches().size(), 4u);
        std::vector<std::size_t> seenInside;
        // Records the bar's match count at each contentsChanged the rebuild emits. It must stay at
        // the old 4, showing that the bar did not search during the render.
        const QMetaObject::Connection watch = QObject::connect(
            editor->document(), &QTextDocument::contentsChanged, [&] { seenInside.push_back(bar->matches().size()); });
        c.rerender(*editor, stored());
        QObject::disconnect(watch);
        ASSERT_FALSE(seenInside.empty());
        for (const std::size_t seen : seenInside)
            EXPECT_EQ(seen, 4u);
        // The refresh stays pending until the event loop runs; after that the matches, and one
        // highlight per match, reflect the new document.
        EXPECT_TRUE(bar->isRefreshPending());
        QCoreApplication::processEvents();
        EXPECT_FALSE(bar->isRefreshPending());
        EXPECT_EQ(bar->matches().size(), c.matchesAfter);
        EXPECT_EQ(editor->textView()->extraSelections().size(), qsizetype(c.matchesAfter));
    }
}

// A long note's matches are highlighted where the note is shown: those
// scrolled into view are highlighted there, and the counter counts them all.
TEST_F(FindReplaceBarTest, HighlightsTheMatchesScrolledIntoView)
{
    std::vector<Block> rows;
    // The test expects the last of these rows to be out of view at first, so only matches near the
    // top start highlighted.
    for (int i = 0; i < 300; ++i)
        rows.push_back(makeBlock(BlockKind::Paragraph, QStringLiteral("row %1 milk").arg(i)));
    open(std::move(rows));
    editor->show(); // the highlights are those of the text in view
    editor->showFindBar();
    bar = editor->findBar();
    search(QStringLiteral("milk"));
    QCoreApplication::processEvents();
    ASSERT_FALSE(bar->isRefreshPending());
    ASSERT_EQ(bar->matches().size(), 300u);
    // Collects the start of each highlighted range, so a match can be tested for a highlight by
    // its position.
    const auto highlighted = [this] {
        std::set<int> starts;
        for (const QTextEdit::ExtraSelection& mark : editor->textView()->extraSelections())
            starts.insert(mark.cursor.selectionStart());
        return starts;
    };
    const int first = bar->matches().front().start;
    const int last = bar->matches().back().start;
    EXPECT_TRUE(highlighted().contains(first));
    EXPECT_FALSE(highlighted().contains(last));

    QScrollBar* scroll = editor->textView()->verticalScrollBar();
    scroll->setValue(scroll->maximum() / 2); // the view's top band changes as it leaves the top
    QCoreApplication::processEvents();
    scroll->setValue(scroll->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(highlighted().contains(last));
    EXPECT_FALSE(highlighted().contains(first));
    // Scrolling changes which matches are highlighted but not the current one, which stays the
    // first of all 300.
    EXPECT_EQ(bar->counter(), QStringLiteral("1 / 300"));
}

// Replacing every match is one change of the text, read back and searched
// again once.
TEST_F(FindReplaceBarTest, ReplaceAllChangesTheTextOnce)
{
    openNote();
    search(QStringLiteral("milk"));
    bar->replaceField()->setText(QStringLiteral("oat milk"));
    bar->replaceAll();
    // The newest step on the undo stack holds a single child command, so all the replacements land
    // as one change of the text.
    const QUndoCommand* step = editor->history()->command(editor->history()->count() - 1);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->text(), QStringLiteral("全部替换"));
    EXPECT_EQ(step->childCount(), 1);
    EXPECT_EQ(stored().blocks[2].text.attributed().string(), QStringLiteral("no oat milk today"));
    // Each oat milk still contains milk, so the search after replacing finds four again, already
    // done with nothing pending.
    EXPECT_EQ(bar->matches().size(), 4u); // each replacement holds the needle again
    EXPECT_FALSE(bar->isRefreshPending());
}

TEST_F(FindReplaceBarTest, ReplaceGoesToAMatchFirstThenReplacesOneAtATime)
{
    openNote();
    search(QStringLiteral("milk"));
    bar->matchCaseBox()->setChecked(true);
    bar->replaceField()->setText(QStringLiteral("MILK"));
    // With the cursor at the start and nothing selected, the first replaceCurrent only selects the
    // first match.
    editor->textView()->moveCursor(QTextCursor::Start);
    bar->replaceCurrent(); // selects the first match only
    EXPECT_EQ(stored().blocks[1].text.attributed().string(), QStringLiteral("buy Milk"));
    // With case matched, the first match is in the remarks. The second call replaces it and then
    // selects the last paragraph's match, which is left unchanged.
    bar->replaceCurrent();
    EXPECT_EQ(stored().blocks[1].todo->notes.attributed().string(), QStringLiteral("MILK from the farm"));
    EXPECT_EQ(stored().blocks[2].text.attributed().string(), QStringLiteral("no milk today"));
    EXPECT_EQ(selected(), QStringLiteral("milk")); // on to the next match
    // A single replacement has its own undo label, different from the one for replace all.
    EXPECT_EQ(editor->history()->undoText(), QStringLiteral("替换"));
}

TEST_F(FindReplaceBarTest, CtrlFInTheTextOpensTheBarWithTheSelection)
{
    open({makeBlock(BlockKind::Paragraph, QStringLiteral("alpha beta"))});
    // Characters 6 to 10 of alpha beta are beta, which Ctrl+F puts in the find field and searches
    // for.
    select(6, 10);
    QTest::keyClick(editor->textView(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(editor->findBar(), nullptr);
    EXPECT_FALSE(editor->findBar()->isHidden());
    EXPECT_EQ(editor->findBar()->findField()->text(), QStringLiteral("beta"));
    EXPECT_EQ(editor->findBar()->matches().size(), 1u);
}

} // namespace
} // namespace quorrin

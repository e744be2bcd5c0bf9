#include "Desktop/DesktopTest.h"

namespace quorrin::desktop {
namespace {

using namespace std::chrono_literals;

// The stored texts of the note's blocks, joined by "|", for messages.
std::string texts(const std::optional<Note>& note)
{
    return note ? blockTexts(*note).join(u'|').toStdString() : std::string("no row");
}

class FindBar : public FirstNoteTest {
protected:
    // Types the lines into the first note, one block each, and waits until
    // they are stored.
    void typeLines(const QStringList& lines)
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                ASSERT_TRUE(input().key(QStringLiteral("Return")));
            }
            typeAndWaitStored(m_id, lines[i]);
        }
        ASSERT_TRUE(waitForStored(m_id, [&](const Note& note) { return blockTexts(note) == lines; }))
            << "stored: " << texts(stored(m_id));
    }
    bool isTodo(int line)
    {
        const std::optional<Note> note = stored(m_id);
        return note && int(note->displayBlocks().size()) > line
            && note->displayBlocks()[std::size_t(line)].kind == BlockKind::Todo;
    }
};

// The note is rendered anew while its find bar shows a match: converting
// lines into todos and undoing a conversion, the bar's highlight standing.
TEST_F(FindBar, ANoteRenderedAnewWhileTheBarShowsAMatchLivesOnAndStoresTheChange)
{
    ASSERT_NO_FATAL_FAILURE(typeLines({QStringLiteral("alpha one"), QStringLiteral("beta two"),
                                       QStringLiteral("gamma three"), QStringLiteral("delta four"),
                                       QStringLiteral("epsilon five")}));
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(input().type(QStringLiteral("alpha")));
    // Back into the text, on its third line.
    ASSERT_TRUE(input().click(firstLinePoint(m_note)));
    ASSERT_TRUE(input().key({QStringLiteral("Down"), QStringLiteral("Down")}));
    for (int line : {2, 3, 4}) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(input().key(QStringLiteral("ctrl+shift+t")));
        ASSERT_TRUE(waitForStored(m_id, [&](const Note&) { return isTodo(line) || !app().running(); }));
        ASSERT_TRUE(app().running()) << "quorrin ended while rendering the note anew, exit code " << app().exitCode();
        EXPECT_TRUE(isTodo(line)) << "stored: " << texts(stored(m_id));
        ASSERT_TRUE(input().key(QStringLiteral("Down")));
    }
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(waitForStored(m_id, [&](const Note&) { return !isTodo(4) || !app().running(); }));
    ASSERT_TRUE(app().running()) << "quorrin ended on undoing a conversion, exit code " << app().exitCode();
    EXPECT_FALSE(isTodo(4)) << "the undo of the last conversion was not stored";
    EXPECT_TRUE(isTodo(2) && isTodo(3));
}

// Replace all from the keyboard: every match is replaced and stored, and
// one undo brings every one back.
TEST_F(FindBar, ReplaceAllReplacesEveryMatchAndOneUndoBringsThemBack)
{
    const QStringList before{QStringLiteral("alpha and alpha"), QStringLiteral("beta alpha"), QStringLiteral("alpha")};
    ASSERT_NO_FATAL_FAILURE(typeLines(before));
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+f")));
    ASSERT_TRUE(input().type(QStringLiteral("alpha")));
    // The search field's Tab order: previous, next, done, match case, then
    // the replacement field, "替换" and "全部替换".
    ASSERT_TRUE(input().key(QStringList(5, QStringLiteral("Tab"))));
    ASSERT_TRUE(input().type(QStringLiteral("omega")));
    ASSERT_TRUE(input().key({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}));
    const QStringList after{QStringLiteral("omega and omega"), QStringLiteral("beta omega"), QStringLiteral("omega")};
    ASSERT_TRUE(waitForStored(m_id, [&](const Note& note) { return blockTexts(note) == after; }))
        << "stored: " << texts(stored(m_id));

    ASSERT_TRUE(input().click(firstLinePoint(m_note)));
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+z")));
    EXPECT_TRUE(waitForStored(m_id, [&](const Note& note) { return blockTexts(note) == before; }))
        << "one undo left: " << texts(stored(m_id));
    ASSERT_TRUE(app().running());
}

// Another application's window holds the focus when quorrin starts, as on
// a desktop in use.
class DroppedText : public DesktopTest {
protected:
    void prepare(QuorrinApp&) override { openForeignWindow(); }
};

// Text dragged from one note onto another note's name, which is not being
// edited, makes a new note with the text; the note it came from keeps it,
// and the other note's name stays as it was.
TEST_F(DroppedText, TextDroppedOnAnotherNotesNameMakesANewNoteAndLeavesTheSource)
{
    const WindowId source = firstNoteWindow();
    const QUuid sourceId = app().noteOf(source);
    clickIntoText(source);
    const QString words = QStringLiteral("dropped onto the name of the other note");
    typeAndWaitStored(sourceId, words);
    const WindowId other = newNoteFromKeyboard();
    ASSERT_NE(other, 0u);
    const QUuid otherId = app().noteOf(other);
    const QPoint grip = headerPoint(other);
    ASSERT_TRUE(input().drag(grip, grip + QPoint(420, 60)));
    ASSERT_TRUE(waitFor([&] { return !geometry(other).intersects(geometry(source)); }));

    clickIntoText(source);
    ASSERT_TRUE(input().key(QStringLiteral("ctrl+a")));
    const std::vector<WindowId> known = noteWindowIds();
    const QPoint otherName = geometry(other).topLeft() + QPoint(60, 37);
    // Away from the click into the text, which would make the press a double click.
    ASSERT_TRUE(input().drag(firstLinePoint(source) - QPoint(50, 0), otherName, {}, 24));

    const WindowId made = waitForNewNoteWindow(known);
    ASSERT_NE(made, 0u) << "no new note; the other note's name is "
                        << stored(otherId).value_or(Note{}).customTitle.value_or(QString()).toStdString();
    const QUuid madeId = app().noteOf(made);
    EXPECT_TRUE(waitForStored(madeId, [&](const Note& note) { return blockTexts(note).join(u' ').contains(words); }))
        << "the new note holds " << texts(stored(madeId));
    EXPECT_TRUE(blockTexts(stored(sourceId).value_or(Note{})).join(u' ').contains(words))
        << "the source holds " << texts(stored(sourceId));
    EXPECT_FALSE(stored(otherId).value_or(Note{}).customTitle.has_value());
}

class TypingBesideTheNote : public FirstNoteTest {};

// The pointer resting on the bare desktop, away from the note being typed
// in: spaces, line breaks and arrows are text keys there, never the end of a
// move (mutter keeps an input-only window under every other).
TEST_F(TypingBesideTheNote, KeysTypedWithThePointerOnTheDesktopReachTheNote)
{
    ASSERT_TRUE(input().moveTo(QPoint(40, 1040)));
    ASSERT_TRUE(input().type(QStringLiteral("a c")));
    ASSERT_TRUE(input().key({QStringLiteral("Left"), QStringLiteral("Left")}));
    ASSERT_TRUE(input().type(QStringLiteral("b")));
    ASSERT_TRUE(input().key(QStringLiteral("Return")));
    ASSERT_TRUE(input().type(QStringLiteral("d")));
    const QStringList expected{QStringLiteral("ab"), QStringLiteral("d c")};
    EXPECT_TRUE(waitForStored(m_id, [&](const Note& note) { return blockTexts(note) == expected; }))
        << "stored: " << texts(stored(m_id));
}

} // namespace
} // namespace quorrin::desktop

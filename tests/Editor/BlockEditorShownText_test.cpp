// What the editor shows after an edit is what the stored note shows when it
// is opened again: the same characters in the same formats.
#include "Editor/BlockEditor.h"

#include "Editor/BlockMenuPanel.h"
#include "Editor/BlockTextView.h"
#include "Editor/LinkDetection.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextList>
#include <QTextTable>

namespace quorrin {
namespace {

using namespace quorrin::testing;

// Each paragraph as laid out ("¶" margins, lists, tables), then its visible
// characters, each stretch that looks alike after "|size b i u s colour|".
QString shown(const QTextDocument& document)
{
    // The result grows one paragraph at a time, each on a new line, so two documents compare equal
    // only when every paragraph's layout and every visible run's look match in the same order.
    QString out;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        // length() counts the block separator, so 1 means a block with no characters; the first
        // block is never skipped, so an empty document still yields one paragraph.
        if (block != document.firstBlock() && block == document.lastBlock() && block.length() == 1)
            break; // the empty line after a final line break is no paragraph
        const QTextBlockFormat f = block.blockFormat();
        // The header holds the left margin, the first-line indent, the right margin and the bottom
        // margin, then whether the block is in a list and whether it is in a table cell.
        out += QStringLiteral("\n¶%1 %2 %3 %4 %5 %6 ").arg(f.leftMargin()).arg(f.textIndent()).arg(f.rightMargin())
                   .arg(f.bottomMargin()).arg(block.textList() != nullptr).arg(QTextCursor(block).currentTable() != nullptr);
        // Reset for each paragraph, so the first visible run of every paragraph always prints its
        // look.
        QString last;
        // Fragments split wherever the character format differs, even where the difference cannot
        // be seen, so runs are compared by the look string built below rather than by fragment.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString characters = it.fragment().text().remove(QChar(0x200B)); // U+200B shows nothing
            const QTextCharFormat c = it.fragment().charFormat();
            // Resolving against the document's default font makes a format that leaves the size or
            // weight unset print the same as one that states the default.
            const QFont font = c.font().resolve(document.defaultFont());
            // The colour is printed as #AARRGGBB, so opaque red reads #ffff0000; an image fragment
            // adds " picture" so a picture never reads as text of the same look.
            const QString look = QStringLiteral("|%1 %2%3%4%5 %6%7|").arg(font.pointSizeF()).arg(font.bold()).arg(font.italic())
                .arg(font.underline()).arg(font.strikeOut()).arg(c.foreground().color().name(QColor::HexArgb))
                .arg(c.isImageFormat() ? QStringLiteral(" picture") : QString());
            // A fragment left empty once U+200B is removed prints no look and leaves last
            // unchanged, so a placeholder between two alike runs does not split them.
            if (!characters.isEmpty() && look != last)
                out += (last = look);
            out += characters;
        }
    }
    return out;
}

class BlockEditorShownTextTest : public EditorFixture {
protected:
    void SetUp() override { store->preferences_.animations = false; }
    // keyClicks sends a press and a release for each character, so typing takes the same key
    // handling as a user's.
    void type(const QString& keys) { QTest::keyClicks(editor->textView(), keys); }
    void paste(QMimeData* data)
    {
        // The clipboard takes ownership of the QMimeData, which is why callers allocate it with
        // new and never delete it.
        QGuiApplication::clipboard()->setMimeData(data);
        editor->textView()->paste();
    }
    // The note as stored, opened in an editor of its own, shows what the
    // editor that made it shows.
    void expectShownAsStored()
    {
        // Flushed first, so the reopened editor reads the note after every edit made so far.
        editor->flush();
        BlockEditor reopened(store, noteID, nullptr, fixedNow);
        // Both editors lay out at the same size, so the comparison sees only what the stored note
        // holds.
        reopened.resize(editor->size());
        // Compared as std::string so a failing check prints both shown texts.
        EXPECT_EQ(shown(*editor->document()).toStdString(), shown(*reopened.document()).toStdString());
    }
    // at() throws std::out_of_range when the stored note has fewer blocks than index.
    AttributedString storedText(std::size_t index) const { return stored().blocks.at(index).text.attributed(); }
};

TEST_F(BlockEditorShownTextTest, ARichPasteKeepsWhatANoteHoldsAndShowsJustThat)
{
    // The caret goes between "a" and "b", so the paste splits "ab": "a" starts the first pasted
    // line and "b" ends the last.
    open({makeBlock(BlockKind::Paragraph, QStringLiteral("ab"))});
    caretAt(1);
    auto* data = new QMimeData;
    data->setText(QStringLiteral("plain"));
    // The HTML carries a heading, the inline styles, a background, a web link, a javascript link,
    // a two-by-two table and an image, each checked against the stored note below.
    data->setHtml(QStringLiteral("<h1>Big</h1><p>a <b>bold</b> <i>it</i> <u>u</u> <s>s</s> <span style='color:#ff0000;"
                                 "background:#00ff00'>red</span> <a href='https://example.com/'>web</a> "
                                 "<a href='javascript:x()'>script</a></p><table border=1><tr><td>c1</td><td>c2</td>"
                                 "</tr><tr><td>c3</td><td>c4</td></tr></table><p>img<img src='x.png' width=40>end</p>"));
    paste(data);
    expectShownAsStored();

    std::vector<std::string> lines;
    for (const Block& block : stored().blocks)
        lines.push_back(block.text.attributed().string().toStdString());
    // Traced: "a" + "Big"; the styled paragraph; each table row with a tab between its cells; then
    // "img" and "end" with no character for the picture, followed by the "b" that was after the
    // caret.
    EXPECT_EQ(lines, (std::vector<std::string>{"aBig", "a bold it u s red web script", "c1\tc2", "c3\tc4", "imgendb"}));
    // The pasted text went into 14-point text, so the heading is stored at 28 points, bold.
    EXPECT_EQ(storedText(0).attributesAt(1).font, TextFont::system(28, true)); // twice the text it went into
    // Index 2 of "c1\tc2" is the tab joining the cells.
    EXPECT_EQ(storedText(2).attributesAt(2).font, TextFont::system(14));       // between the cells
    const AttributedString line = storedText(1);
    // indexOf finds the first occurrence, so each probe is a word that occurs first at the run it
    // tests.
    const auto at = [&](const char* word) { return line.attributesAt(int(line.string().indexOf(QLatin1String(word)))); };
    EXPECT_EQ(at("bold").font, TextFont::system(14, true));
    EXPECT_TRUE(at("it").font->italic);
    // The stored underline and strikethrough styles are both 1.
    EXPECT_EQ(std::pair(at("u ").underlineStyle, at("s ").strikethroughStyle), std::pair(1, 1));
    EXPECT_EQ(at("red").foreground, TextColor::fixed(Rgba{1, 0, 0, 1}));
    EXPECT_EQ(at("web").custom.at(links::attribute), CustomAttributeValue(QStringLiteral("https://example.com/")));
    EXPECT_FALSE(at("script").custom.count(links::attribute)); // no link the note would not open
}

TEST_F(BlockEditorShownTextTest, TextTypedRightAfterAConversionTakesTheLookOfTheNewKind)
{
    struct Row {
        const char* how;
        BlockKind from;
        std::function<void(const QUuid&)> convert;
        TextFont typed;
    };
    // The choice is found by its label, so if no item reads "H2 标题" nothing is converted and the
    // font check for this row fails.
    const auto fromPanel = [this](const QUuid& id) {
        BlockMenuPanel* panel = editor->openBlockMenu(id, QRectF(0, 0, 10, 10), *editor->textView(), false);
        for (int i = 0; i < int(panel->items().size()); ++i) {
            if (panel->items()[std::size_t(i)]->text() == QStringLiteral("H2 标题"))
                panel->performChoice(i);
        }
    };
    for (const Row& row : {
             Row{"block menu", BlockKind::Paragraph,
                 [this](const QUuid& id) {
                     // The menu returned for the block is deleted before menuConvert is called, so
                     // the conversion runs with that menu gone.
                     delete editor->menu(id);
                     editor->menuConvert(QStringLiteral("h1"));
                 },
                 TextFont::system(25, true)},
             Row{"panel", BlockKind::Paragraph, fromPanel, TextFont::system(21, true)},
             Row{"shortcut", BlockKind::H1,
                 [this](const QUuid&) {
                     QTest::keyClick(editor->textView(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
                 },
                 TextFont::system(14, true)}, // a heading made a todo keeps its bold face
         }) {
        SCOPED_TRACE(row.how);
        const Block line = makeBlock(row.from, QStringLiteral("Big title"));
        open({line});
        // "Big title" has 9 characters, so the caret sits at the end of the line.
        caretAt(9);
        row.convert(line.id);
        type(QStringLiteral(" more"));
        const AttributedString typed = storedText(0);
        EXPECT_EQ(typed.string(), QStringLiteral("Big title more"));
        // A single run means " more" took exactly the attributes the converted line has; on
        // failure the stored RTF is printed.
        EXPECT_EQ(typed.runs().size(), 1u) << stored().blocks[0].text.rtf().toStdString();
        EXPECT_EQ(typed.runs().back().attributes.font, row.typed);
        expectShownAsStored();
    }
}

TEST_F(BlockEditorShownTextTest, TextOverASelectionContinuesItsFirstCharacterWhicheverWayItWasMade)
{
    const auto commit = [this] {
        // A commit string with no preedit delivers "x" as an input method does once composing
        // ends.
        QInputMethodEvent event;
        event.setCommitString(QStringLiteral("x"));
        QCoreApplication::sendEvent(editor->textView(), &event);
    };
    const auto pastePlain = [this] {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("x"));
        paste(data);
    };
    const auto typeX = [this] { type(QStringLiteral("x")); };
    // Each row names how the selection is made and how "x" goes in: typed, typed over a selection
    // made from the end, composed, or pasted as plain text.
    for (const auto& [how, upwards, enter] : std::vector<std::tuple<const char*, bool, std::function<void()>>>{
             {"typed", false, typeX}, {"typed upwards", true, typeX}, {"composed", false, commit}, {"pasted", false, pastePlain}}) {
        SCOPED_TRACE(how);
        Block intro = makeBlock(BlockKind::Paragraph, QStringLiteral("intro"));
        AttributedString red = intro.text.attributed();
        red.setForeground(0, red.length(), TextColor::fixed(Rgba{1, 0, 0, 1}));
        ParagraphStyle centred;
        centred.alignment = TextAlignment::Center;
        red.setParagraphStyle(0, red.length(), centred);
        intro.text = RichText(red);
        Block last = makeBlock(BlockKind::Todo, QStringLiteral("three"));
        last.todo->notes = RichText(QStringLiteral("remark"), TextFont::system(12));
        last.todo->notesExpanded = true;
        open({intro, makeBlock(BlockKind::Todo, QStringLiteral("one")), makeBlock(BlockKind::Todo, QStringLiteral("two")), last});
        // select(end, 0) leaves the anchor at the end and the caret at the start.
        if (upwards)
            select(int(text().size()), 0);
        else
            QTest::keyClick(editor->textView(), Qt::Key_A, Qt::ControlModifier);
        enter();
        expectShownAsStored();

        const Note note = stored();
        // All four blocks collapse into the first, which keeps its id, its kind, its red colour
        // and its centred alignment.
        EXPECT_EQ(note.blocks.size(), 1u);
        EXPECT_EQ(std::pair(note.blocks[0].id, note.blocks[0].kind), std::pair(intro.id, BlockKind::Paragraph));
        const TextAttributes typed = storedText(0).attributesAt(0);
        EXPECT_EQ(storedText(0).string(), QStringLiteral("x"));
        EXPECT_EQ(std::pair(typed.font, typed.foreground), std::pair(red.attributesAt(0).font, red.attributesAt(0).foreground));
        EXPECT_EQ(typed.paragraphStyle.value_or(ParagraphStyle{}).alignment, TextAlignment::Center);
    }
}

TEST_F(BlockEditorShownTextTest, RemarksTypedOverAreGoneFromTheTodoAndComeBackWithUndo)
{
    Block todo = makeBlock(BlockKind::Todo, QStringLiteral("three"));
    todo.todo->notes = RichText(QStringLiteral("remark"), TextFont::system(12));
    todo.todo->notesExpanded = true;
    Block other = makeBlock(BlockKind::Todo, QStringLiteral("other"));
    other.todo->notes = RichText(QStringLiteral("kept"), TextFont::system(12));
    open({todo, other});
    // Opened by another writer: remarks the text never showed are not typed over.
    store->notes[0].blocks[1].todo->notesExpanded = true;
    // From offset 2 of "three" to 2 characters into "remark": "th" stays, "ree" and "re" go, so
    // typing "x" leaves "thxmark".
    select(2, int(text().indexOf(QStringLiteral("remark"))) + 2);
    type(QStringLiteral("x"));
    EXPECT_EQ(storedBlock(other.id)->todo->notes, other.todo->notes);
    // Set back so the note compared below is the one the editor was opened on.
    store->notes[0].blocks[1].todo->notesExpanded = false;
    expectShownAsStored();
    EXPECT_EQ(storedBlock(todo.id)->text.attributed().string(), QStringLiteral("thxmark"));
    EXPECT_EQ(storedBlock(todo.id)->todo->notesExpanded, false);
    EXPECT_TRUE(storedBlock(todo.id)->todo->notes.attributed().isEmpty());

    editor->undo();
    expectShownAsStored();
    EXPECT_EQ(storedBlock(todo.id)->text.attributed().string(), QStringLiteral("three"));
    EXPECT_EQ(storedBlock(todo.id)->todo->notesExpanded, true);
    EXPECT_EQ(storedBlock(todo.id)->todo->notes.attributed().string(), QStringLiteral("remark"));
}

TEST_F(BlockEditorShownTextTest, TextTypedIntoAnEmptyLineTakesTheNotesTypingStyleThroughTheFormatBar)
{
    store->preferences_.fontSize = 16;
    open({makeBlock(BlockKind::Paragraph, QStringLiteral("ab")), makeBlock(BlockKind::Paragraph, QString())});
    // "ab" is 2 characters plus its line break, so offset 3 is the start of the empty line.
    caretAt(3); // the empty line, as a click puts the caret there
    editor->toggleBold();
    type(QStringLiteral("c"));
    expectShownAsStored();
    EXPECT_EQ(storedText(1).string(), QStringLiteral("c"));
    // The note's typing size of 16 points, bold from the format bar, in the dynamic text colour.
    EXPECT_EQ(storedText(1).attributesAt(0).font, TextFont::system(16, true));
    EXPECT_EQ(storedText(1).attributesAt(0).foreground, TextColor::dynamicText());
}

// Taking away all of the text takes its formats with it: whatever comes next
// is new text of the note, in its typing style.
TEST_F(BlockEditorShownTextTest, TextEnteredAfterAllWasDeletedTakesTheNotesTypingStyle)
{
    // Each entry puts "hello" in by a different route, so both typing and pasting are held to the
    // same style.
    const std::pair<const char*, std::function<void()>> entries[] = {
        {"typed", [this] { type(QStringLiteral("hello")); }},
        {"pasted",
         [this] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("hello"));
             paste(data);
         }},
    };
    for (const auto& [how, enter] : entries) {
        SCOPED_TRACE(how);
        // Set before each open, so every pass starts from a note whose typing size is 17 points.
        store->preferences_.fontSize = 17;
        open({makeBlock(BlockKind::Paragraph, QString())});
        type(QStringLiteral("first"));
        QTest::keyClick(editor->textView(), Qt::Key_A, Qt::ControlModifier);
        // Select all and backspace leave no text, so nothing of "first" may pass its formats on.
        QTest::keyClick(editor->textView(), Qt::Key_Backspace);
        enter();
        expectShownAsStored();
        ASSERT_EQ(storedText(0).string(), QStringLiteral("hello"));
        EXPECT_EQ(storedText(0).attributesAt(0).font, TextFont::system(17));
        // Offsets 0 and 4 are the first and last characters of "hello".
        EXPECT_EQ(storedText(0).attributesAt(4).font, TextFont::system(17));
    }
}

// The zero-width spaces that hold empty lines open are the editor's own:
// a copy or a drag carries only what the user wrote.
TEST_F(BlockEditorShownTextTest, CopiesCarryNoPlaceholder)
{
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        QString typed;
        QString copied;
    };
    const Case cases[] = {
        {"typed into an empty note", {makeBlock(BlockKind::Paragraph, QString())}, QStringLiteral("xyz"),
         QStringLiteral("xyz")},
        {"an empty line between two", {makeBlock(BlockKind::Paragraph, QStringLiteral("aa")),
                                       makeBlock(BlockKind::Paragraph, QString()),
                                       makeBlock(BlockKind::Paragraph, QStringLiteral("bb"))},
         QString(), QStringLiteral("aa\n\nbb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.blocks);
        type(c.typed);
        // Ctrl+A then Ctrl+C copies the whole note to the clipboard.
        QTest::keyClick(editor->textView(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor->textView(), Qt::Key_C, Qt::ControlModifier);
        const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(copied, nullptr);
        // The empty line copies as a blank line between "aa" and "bb", not as a placeholder
        // character.
        EXPECT_EQ(copied->text().toStdString(), c.copied.toStdString());
        EXPECT_FALSE(copied->html().contains(QChar(0x200B)));
        // The HTML copy carries the written text too, checked by its first two characters.
        EXPECT_TRUE(copied->html().contains(c.copied.left(2)));
    }
}

// Remarks typed line by line are laid out as they would be when the note
// is shown again: only their last line keeps the gap below the remarks.
TEST_F(BlockEditorShownTextTest, RemarksTypedLineByLineAreLaidOutAsWhenShownAgain)
{
    struct Case {
        const char* name;
        QString remarks;
        QString after; // the caret goes after this
        QString typed;
    };
    const Case cases[] = {
        {"a line after the last", QStringLiteral("r1"), QStringLiteral("r1"), QStringLiteral("\nr2")},
        {"a line between two", QStringLiteral("r1\nr3"), QStringLiteral("r1"), QStringLiteral("\nr2")},
        {"two lines joined", QStringLiteral("r1\nr2"), QStringLiteral("r1\n"), QStringLiteral("\b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block todo = makeBlock(BlockKind::Todo, QStringLiteral("todo"));
        todo.todo->notes = RichText(c.remarks, TextFont::system(12));
        todo.todo->notesExpanded = true;
        open({todo, makeBlock(BlockKind::Paragraph, QStringLiteral("below"))});
        // indexOf finds the first occurrence, which here is in the remarks, so the caret lands at
        // the end of that text.
        caretAt(int(text().indexOf(c.after)) + int(c.after.size()));
        for (const QChar key : c.typed) {
            if (key == QLatin1Char('\n'))
                QTest::keyClick(editor->textView(), Qt::Key_Return);
            else if (key == QLatin1Char('\b'))
                QTest::keyClick(editor->textView(), Qt::Key_Backspace);
            else
                type(QString(key));
        }
        // Captured before another editor is opened on the same note.
        const QString typedShown = shown(*editor->document());
        BlockEditor reopened(store, noteID, nullptr, fixedNow);
        reopened.resize(editor->size());
        EXPECT_EQ(typedShown.toStdString(), shown(*reopened.document()).toStdString());
    }
}

TEST_F(BlockEditorShownTextTest, ANoteShownInPartsIsLaidOutAsItsRunsSayWithATodosShelfBelowItsRemarks)
{
    Block todo = makeBlock(BlockKind::Todo, QStringLiteral("todo"));
    todo.todo->notes = RichText(QStringLiteral("r1\nr2"), TextFont::system(12));
    todo.todo->notesExpanded = true;
    std::vector<Block> blocks{todo};
    for (int i = 0; i < 8; ++i)
        blocks.push_back(makeBlock(BlockKind::Paragraph, QString::number(i)));
    open(blocks);
    editor->shelfHeight = [](const QUuid&, bool isTodo) { return isTodo ? 30.0 : 0.0; };
    // Two paragraphs per part, so the nine blocks cannot be shown as one part.
    editor->paragraphsPerPart = 2;
    editor->render(true);
    ASSERT_TRUE(editor->isShowingInParts());
    editor->showWholeText();
    const QString inParts = shown(*editor->document());
    // Laid out again from the runs shown, paragraph by paragraph.
    editor->applyParagraphLayout(*editor->rendered());
    EXPECT_EQ(inParts.toStdString(), shown(*editor->document()).toStdString());
}

} // namespace
} // namespace quorrin

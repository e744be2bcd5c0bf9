/*
 * Checks that a DocumentMirror, fed a QTextDocument's contents-change reports through follow,
 * keeps its text equal to the document's at once and, after refreshParagraphs, keeps its paragraph
 * readings equal to reading the whole document anew. Mirrored builds the shared fixture: four
 * marked paragraphs set while the mirror is suspended, a reread, then the report connection and a
 * first refresh. Tests tell follow which spans an edit replaced, and whether formats were kept, by
 * setting the fixture's fields before editing and clearing them after. They then check which
 * per-paragraph memos (marks, layout keys) survive.
 */
#include "Editor/DocumentMirror.h"

#include "Editor/EditorDocument.h"
#include "Editor/TextDocumentConversion.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

namespace quorrin {
namespace {

// Attributes with a 14-point system font and the given id under the block-id key.
TextAttributes marked(const QString& id)
{
    TextAttributes attributes;
    attributes.font = TextFont::system(14);
    attributes.custom[EditorAttribute::blockID] = id;
    return attributes;
}

// A document of four marked paragraphs (the last without a line break) and
// a mirror that follows it.
struct Mirrored {
    QTextDocument document;
    DocumentMirror mirror{document};
    std::vector<editortext::ReplacedSpan> replaced; // what the next edit changes, when known
    // Passed to follow with each report; true says the replaced characters took the formats
    // already there.
    bool formatsKept = false;

    Mirrored()
    {
        document.documentLayout(); // a document reports changes once it has a layout
        // Gives "one\ntwo two\nthree\nfour", 22 characters with paragraphs starting at 0, 4, 12
        // and 18, marked "one", "two", "thr" and "fou" by each line's first three letters.
        AttributedString text;
        for (const QString& line : {QStringLiteral("one\n"), QStringLiteral("two two\n"), QStringLiteral("three\n")})
            text.append(line, marked(line.left(3)));
        text.append(QStringLiteral("four"), marked(QStringLiteral("fou")));
        // While suspended the mirror ignores the reports setContents causes, and reread then takes
        // the whole document at once.
        mirror.suspend();
        textdoc::setContents(document, text);
        mirror.reread();
        // The lambda reads replaced and formatsKept when each report arrives, so values a test
        // puts there reach only the edits made while they are set.
        QObject::connect(&document, &QTextDocument::contentsChange, &document,
                         [this](int position, int removed, int added) { mirror.follow(position, removed, added, replaced, formatsKept); });
        mirror.refreshParagraphs();
    }

    // What reading the whole document gives.
    std::vector<editortext::ParagraphReading> fullReading() const
    {
        // The reference the mirror is compared with: every paragraph read straight from the
        // document.
        std::vector<editortext::ParagraphReading> readings;
        for (const editortext::Paragraph& paragraph : editordoc::readParagraphs(document))
            readings.push_back(editortext::reading(paragraph));
        return readings;
    }

    QTextCursor selecting(int from, int to)
    {
        // Anchored at from with its position at to, so an equal pair gives a bare caret.
        QTextCursor cursor(&document);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        return cursor;
    }
};

// Every kind of edit, at block boundaries and across them, leaves the mirror
// equal to a full reading; the paragraphs no edit touched keep their memos.
TEST(DocumentMirror, FollowsEveryEditLikeAFullReading)
{
    struct Case {
        const char* name;
        std::function<void(Mirrored&)> edit;
    };
    // Positions refer to the fixture's text: 3 is the first line break, 4 the start of "two two",
    // 11 its break, 22 the end; 17 to 22 takes the last break along with "four", and 5 to 14 runs
    // from inside "two two" into "three".
    const std::vector<Case> cases = {
        {"type inside a paragraph", [](auto& t) { t.selecting(5, 5).insertText(QStringLiteral("x")); }},
        {"type at a paragraph's start", [](auto& t) { t.selecting(4, 4).insertText(QStringLiteral("x")); }},
        {"type before a line break", [](auto& t) { t.selecting(3, 3).insertText(QStringLiteral("x")); }},
        {"type at the very start", [](auto& t) { t.selecting(0, 0).insertText(QStringLiteral("x")); }},
        {"type at the very end", [](auto& t) { t.selecting(22, 22).insertText(QStringLiteral("x")); }},
        {"split a paragraph", [](auto& t) { t.selecting(6, 6).insertBlock(); }},
        {"break at a paragraph's start", [](auto& t) { t.selecting(4, 4).insertBlock(); }},
        {"break at the end", [](auto& t) { t.selecting(22, 22).insertBlock(); }},
        {"join two paragraphs", [](auto& t) { t.selecting(3, 4).removeSelectedText(); }},
        {"delete across paragraphs", [](auto& t) { t.selecting(2, 15).removeSelectedText(); }},
        {"delete a whole paragraph", [](auto& t) { t.selecting(4, 12).removeSelectedText(); }},
        {"delete the last paragraph", [](auto& t) { t.selecting(17, 22).removeSelectedText(); }},
        {"delete everything", [](auto& t) { t.selecting(0, 22).removeSelectedText(); }},
        {"paste paragraphs over a selection",
         [](auto& t) {
             QTextCursor cursor = t.selecting(5, 14);
             textdoc::insert(cursor, AttributedString(QStringLiteral("p\nq\nr"), marked(QStringLiteral("new"))));
         }},
        {"paste styled paragraphs into a paragraph, whose rest takes the last one's style",
         [](auto& t) {
             TextAttributes styled = marked(QStringLiteral("new"));
             styled.paragraphStyle = ParagraphStyle{};
             styled.paragraphStyle->headIndent = 30;
             QTextCursor cursor = t.selecting(5, 5);
             textdoc::insert(cursor, AttributedString(QStringLiteral("p\nq\nr"), styled));
         }},
        {"format characters",
         [](auto& t) {
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             t.selecting(5, 9).mergeCharFormat(bold);
         }},
        {"mark a line break", [](auto& t) {
             QTextCharFormat mark;
             mark.setProperty(textdoc::BlockID, QStringLiteral("other"));
             t.selecting(11, 12).mergeCharFormat(mark);
         }},
        {"restyle a paragraph", [](auto& t) {
             ParagraphStyle style;
             style.headIndent = 30;
             t.selecting(13, 13).setBlockFormat(textdoc::blockFormat(style));
         }},
        {"several edits before one refresh", [](auto& t) {
             t.selecting(20, 20).insertText(QStringLiteral("yy"));
             t.selecting(1, 1).insertText(QStringLiteral("\u4e2d"));
             t.selecting(8, 8).insertBlock();
             t.selecting(14, 16).removeSelectedText();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mirrored t;
        // The first and last memos get marks before each edit; after the refresh there must be
        // exactly one memo per paragraph.
        t.mirror.memos().front().mark = editortext::WriteBack::Mark{};
        t.mirror.memos().back().mark = editortext::WriteBack::Mark{};
        c.edit(t);
        // The text must follow each report at once, before any refresh; paragraphs are compared
        // only after refreshParagraphs.
        EXPECT_EQ(t.mirror.text(), textdoc::contents(t.document));
        t.mirror.refreshParagraphs();
        ASSERT_EQ(t.mirror.paragraphs(), t.fullReading());
        EXPECT_EQ(t.mirror.text(), textdoc::contents(t.document));
        ASSERT_EQ(t.mirror.memos().size(), t.mirror.paragraphs().size());
    }
}

// An edit that says which spans it replaced has only those read; spans that
// do not fit the report have the whole of it read.
TEST(DocumentMirror, FollowsAnEditOfKnownSpans)
{
    // The bold format also carries the id "two", the mark that line already had.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setProperty(textdoc::BlockID, QStringLiteral("two"));
    struct Case {
        const char* name;
        std::vector<editortext::ReplacedSpan> spans;
    };
    // "one\ntwo two\nthree\nfour": "ne" becomes "N", the second "two" a bold
    // "2222", "four" stays.
    const Case cases[] = {
        {"the spans", {{1, 1, 2}, {7, 4, 3}}},
        {"a span past the report", {{1, 1, 2}, {7, 40, 3}}},
        {"spans that do not add up", {{1, 1, 2}, {8, 4, 3}}},
    };
    // Read against the comment above, a span gives its position in the edited text, then the
    // characters added, then those removed. "ne" at 1 became one "N", and the second "two" at 8
    // became four characters at 7, since the first replacement shortened the text by one. The
    // second case's 40 runs past the document; the third starts one too late.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mirrored t;
        QTextCursor cursor(&t.document);
        t.replaced = c.spans;
        cursor.beginEditBlock();
        // The later span is replaced first so the earlier edit does not move its position; both go
        // in one edit block.
        t.selecting(8, 11).insertText(QStringLiteral("2222"), bold);
        t.selecting(1, 3).insertText(QStringLiteral("N"));
        cursor.endEditBlock();
        t.replaced.clear();
        EXPECT_EQ(t.mirror.text(), textdoc::contents(t.document));
        t.mirror.refreshParagraphs();
        EXPECT_EQ(t.mirror.paragraphs(), t.fullReading());
    }
}

// Characters replaced within their lines in the formats there leave the
// paragraphs' layout as it was; any other edit before the next refresh, or
// formats of another time, has them laid out again.
TEST(DocumentMirror, KeepsTheLayoutOfLinesReplacedInTheirOwnFormats)
{
    struct Case {
        const char* name;
        bool formatsKept;
        bool typedBefore;
        bool typedAfter;
        bool layoutKept;
    };
    for (const Case& c : {Case{"in the formats there", true, false, false, true},
                          Case{"in other formats", false, false, false, false},
                          Case{"typed into before", true, true, false, false},
                          Case{"typed into after", true, false, true, false}}) {
        SCOPED_TRACE(c.name);
        Mirrored t;
        // Every memo gets this key; a memo still equal to it after the refresh kept its layout.
        editortext::ParagraphLayoutKey key;
        key.endsRun = true;
        for (DocumentMirror::Memo& memo : t.mirror.memos())
            memo.layout = key;
        if (c.typedBefore) {
            // Typing and deleting "x" changes nothing in the end but adds another report before
            // the refresh.
            t.selecting(5, 5).insertText(QStringLiteral("x"));
            t.selecting(5, 6).removeSelectedText();
        }
        // "ne" at 1 becomes "N", and the second "two" becomes "2", which stands at 7 once the
        // first replacement has shortened the text by one.
        t.replaced = {{1, 1, 2}, {7, 1, 3}};
        t.formatsKept = c.formatsKept;
        QTextCursor cursor(&t.document);
        cursor.beginEditBlock();
        // insertText without a format takes the cursor's current format, the one already there.
        t.selecting(8, 11).insertText(QStringLiteral("2"));
        t.selecting(1, 3).insertText(QStringLiteral("N"));
        cursor.endEditBlock();
        t.replaced.clear();
        t.formatsKept = false;
        if (c.typedAfter)
            t.selecting(4, 4).insertText(QStringLiteral("x"));
        t.mirror.refreshParagraphs();
        ASSERT_EQ(t.mirror.paragraphs(), t.fullReading());
        EXPECT_EQ(t.mirror.memos()[0].layout == key, c.layoutKept);
        EXPECT_EQ(t.mirror.memos()[1].layout == key, c.layoutKept);
        // Paragraph 3, "four", lies outside both replacements and keeps its key in every case.
        EXPECT_EQ(t.mirror.memos()[3].layout, key); // untouched
    }
}

// A line whose characters carried two blocks' ids carries one once the odd
// ones are replaced in the formats of the others: its mark is worked out
// anew, not taken from before the replacement.
TEST(DocumentMirror, MarksALineAnewWhenReplacingInItsFormatsLeavesOneId)
{
    const QUuid first = QUuid::createUuid();
    const QString firstID = editortext::idString(first);
    QTextDocument document;
    document.documentLayout();
    DocumentMirror mirror(document);
    // The first line "abc" has "c" under another id, so it starts with no mark; "de" carries first
    // alone.
    AttributedString text;
    text.append(QStringLiteral("ab"), marked(firstID));
    text.append(QStringLiteral("c"), marked(editortext::idString(QUuid::createUuid())));
    text.append(QStringLiteral("\nde"), marked(firstID));
    mirror.suspend();
    textdoc::setContents(document, text);
    mirror.reread();
    mirror.refreshParagraphs();
    ASSERT_FALSE(mirror.memos()[0].mark);
    // Given a mark by hand so the test can see whether it survives.
    mirror.memos()[1].mark = editortext::WriteBack::Mark{first};
    QObject::connect(&document, &QTextDocument::contentsChange, &document, [&](int position, int removed, int added) {
        mirror.follow(position, removed, added, {{2, 1, 1}}, true);
    });
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    // Replaces "c" with "x" in the format of the line's first character, the one carrying first,
    // matching the reported span {2, 1, 1} and the true formats flag.
    cursor.insertText(QStringLiteral("x"), document.findBlock(0).begin().fragment().charFormat());
    mirror.refreshParagraphs();
    EXPECT_EQ(mirror.memos()[0].mark, editortext::WriteBack::Mark{first});
    EXPECT_EQ(mirror.memos()[1].mark, editortext::WriteBack::Mark{first});
}

TEST(DocumentMirror, KeepsTheMemosOfParagraphsNoEditTouched)
{
    Mirrored t;
    DocumentMirror& mirror = t.mirror;
    // Every memo starts marked, so a memo without a mark after the refresh is one the mirror
    // rebuilt.
    for (DocumentMirror::Memo& memo : mirror.memos())
        memo.mark = editortext::WriteBack::Mark{};
    t.selecting(5, 5).insertText(QStringLiteral("x")); // inside "two two"
    // After the "x" at 5 the line reads "txwo two"; the break at 6 splits it into "tx" and "wo
    // two", giving five paragraphs of which the second and third were touched.
    t.selecting(6, 6).insertBlock();
    mirror.refreshParagraphs();
    ASSERT_EQ(mirror.paragraphs(), t.fullReading());
    const std::vector<DocumentMirror::Memo>& memos = mirror.memos();
    ASSERT_EQ(memos.size(), 5u);
    EXPECT_TRUE(memos[0].mark);
    EXPECT_FALSE(memos[1].mark);
    EXPECT_FALSE(memos[2].mark);
    EXPECT_TRUE(memos[3].mark);
    EXPECT_TRUE(memos[4].mark);
}

TEST(DocumentMirror, ReadsEverythingAnewAfterTheDocumentWasReplacedWhole)
{
    Mirrored t;
    t.mirror.suspend();
    // setPlainText replaces the whole document while the mirror is suspended; reread then takes
    // all of it afresh.
    t.document.setPlainText(QStringLiteral("a\nb"));
    EXPECT_FALSE(t.mirror.follow(0, 1, 1)) << "reports are ignored while suspended";
    t.mirror.reread();
    t.mirror.refreshParagraphs();
    EXPECT_EQ(t.mirror.paragraphs(), t.fullReading());
    EXPECT_EQ(t.mirror.text(), textdoc::contents(t.document));
}

// The editor's own marks are taken in place; an edit of characters made
// while marking still leaves the mirror equal to a full reading.
TEST(DocumentMirror, TakesOwnMarksInPlaceButNotAnEditMadeMeanwhile)
{
    const QUuid id = QUuid::createUuid();
    const std::vector<editortext::WriteBack::Mark> marks(4, editortext::WriteBack::Mark{id, false});
    for (const bool typedMeanwhile : {false, true}) {
        SCOPED_TRACE(typedMeanwhile ? "typed meanwhile" : "marks only");
        Mirrored t;
        {
            // OwnMarks lives for this block, so the id change and any typing happen while it
            // exists.
            DocumentMirror::OwnMarks own(t.mirror);
            // 4 to 12 is "two two" with its line break; its format gains the id and keeps
            // everything else.
            QTextCharFormat format = t.selecting(4, 12).charFormat();
            format.setProperty(textdoc::BlockID, editortext::idString(id));
            t.selecting(4, 12).setCharFormat(format);
            if (typedMeanwhile)
                t.selecting(0, 0).insertText(QStringLiteral("x"));
            // Hands over paragraph 1 with the marks; with typedMeanwhile the "x" at 0 has already
            // shifted the text, yet the mirror must still equal a full reading.
            own.mark({1}, marks);
        }
        EXPECT_EQ(t.mirror.text(), textdoc::contents(t.document));
        t.mirror.refreshParagraphs();
        EXPECT_EQ(t.mirror.paragraphs(), t.fullReading());
        EXPECT_EQ(t.mirror.paragraphs()[1].markedID, id);
    }
}

// Each paragraph is read with its own block's presentation amounts on every
// character, whatever formats its characters share with other paragraphs,
// also when an edit changed the amounts or typed one paragraph's format into
// another.
TEST(DocumentMirror, ReadsEachParagraphWithItsOwnBlocksAmounts)
{
    const TextAttributes plain = marked(QStringLiteral("A"));
    TextAttributes linked = plain;
    linked.custom[QStringLiteral("Quorrin.link")] = QStringLiteral("https://example.com/");
    // Expected attributes for a character carrying a block's amounts: the tail, and twice it as
    // the indent, as setAmounts writes them.
    const auto withAmounts = [](TextAttributes attributes, double tail) {
        attributes.custom[EditorAttribute::presentationTail] = tail;
        attributes.custom[EditorAttribute::presentationIndent] = 2 * tail;
        return attributes;
    };
    const auto setAmounts = [](QTextDocument& document, int blockNumber, double tail) {
        // A cursor made from a block sits at its start, so setting the block format changes only
        // that block's amounts.
        QTextCursor cursor(document.findBlockByNumber(blockNumber));
        QTextBlockFormat format = cursor.blockFormat();
        format.setProperty(textdoc::PresentationTail, tail);
        format.setProperty(textdoc::PresentationIndent, 2 * tail);
        cursor.setBlockFormat(format);
    };
    const auto text = [](std::initializer_list<std::pair<const char*, TextAttributes>> runs) {
        AttributedString result;
        for (const auto& [characters, attributes] : runs)
            result.append(QString::fromUtf8(characters), attributes);
        return result;
    };
    const struct {
        const char* name;
        std::function<void(QTextDocument&)> edit;
        std::vector<AttributedString> contents;
    } cases[] = {
        {"as first read", [](QTextDocument&) {},
         {text({{"x", withAmounts(linked, 3)}, {"y", withAmounts(plain, 3)}}), text({{"z", withAmounts(plain, 5)}}),
          text({{"w", plain}})}},
        {"amounts changed by an edit", [&](QTextDocument& document) { setAmounts(document, 1, 7); },
         {text({{"x", withAmounts(linked, 3)}, {"y", withAmounts(plain, 3)}}), text({{"z", withAmounts(plain, 7)}}),
          text({{"w", plain}})}},
        {"a format of another paragraph typed in",
         [&](QTextDocument& document) {
             // Types "q" in the first paragraph's linked format at the start of the last block,
             // which has no amounts, so "q" must come out without any.
             QTextCursor cursor(document.lastBlock());
             cursor.insertText(QStringLiteral("q"), textdoc::charFormat(linked));
         },
         {text({{"x", withAmounts(linked, 3)}, {"y", withAmounts(plain, 3)}}), text({{"z", withAmounts(plain, 5)}}),
          text({{"q", linked}, {"w", plain}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.documentLayout();
        DocumentMirror mirror(document);
        mirror.suspend();
        // "y", "z" and "w" share one format across three paragraphs; blocks 0 and 1 get tails 3
        // and 5 and block 2 none, so taking amounts from the shared format would give "z" or "w"
        // the wrong ones.
        textdoc::setContents(document, text({{"x", linked}, {"y\nz\nw", plain}}));
        setAmounts(document, 0, 3);
        setAmounts(document, 1, 5);
        mirror.reread();
        QObject::connect(&document, &QTextDocument::contentsChange, &document,
                         [&mirror](int position, int removed, int added) { mirror.follow(position, removed, added); });
        mirror.refreshParagraphs();
        c.edit(document);
        mirror.refreshParagraphs();
        std::vector<AttributedString> contents;
        for (const editortext::ParagraphReading& paragraph : mirror.paragraphs())
            contents.push_back(paragraph.content);
        EXPECT_EQ(contents, c.contents);
    }
}

// A change no report told of (as when a report leaves part of its change
// out) is read at the next refresh with the paragraphs an edit touched: the
// characters of the one report since the last refresh are taken as read,
// those of several reports are read again.
TEST(DocumentMirror, MakesGoodWhatAReportLeftOutAroundTheEditsSinceTheLastRefresh)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // In "two two" (4 to 11): with one report at 10 the bold lands before it at 5, with one at 5
    // it lands after it at 10, and with reports at 5 and 11 it lands at 8 between them.
    const struct {
        const char* name;
        int unreported; // where a character turns bold unreported, in "two two"
        std::vector<int> typedAt;
    } cases[] = {
        {"before the one report, in its paragraph", 5, {10}},
        {"after the one report, in its paragraph", 10, {5}},
        {"between two reports", 8, {5, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mirrored t;
        for (std::size_t i = 0; i < c.typedAt.size(); ++i) {
            t.selecting(c.typedAt[i], c.typedAt[i]).insertText(QStringLiteral("x"));
            if (i == 0) {
                // QSignalBlocker stops contentsChange while it lives, so the mirror gets no report
                // of this bold.
                const QSignalBlocker unreported(&t.document);
                t.selecting(c.unreported, c.unreported + 1).mergeCharFormat(bold);
            }
        }
        // The refresh must pick up the unreported bold too, so the text and the paragraphs match a
        // full reading.
        t.mirror.refreshParagraphs();
        EXPECT_EQ(t.mirror.text(), textdoc::contents(t.document));
        EXPECT_EQ(t.mirror.paragraphs(), t.fullReading());
    }
}

} // namespace
} // namespace quorrin

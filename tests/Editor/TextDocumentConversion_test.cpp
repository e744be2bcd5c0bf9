/*
 * Checks the conversion between AttributedString values and QTextDocument through the textdoc
 * functions. setContents and insert write a string into a document, and contents, read, readBlock
 * and plainText take it back out. roundTripCases feeds both the round-trip test and the
 * per-character format test, so a case added there is checked both ways. The other tests pin
 * several rules: where a paragraph's style lands in the block format, and where a separator's
 * attributes are stored. They also cover how Qt's own formats and the system font read back, how
 * insert splits a block, and how read clamps its range.
 */
#include "Editor/TextDocumentConversion.h"

#include "Domain/RichText.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace quorrin {
namespace {

// Only the font is set; every other field keeps what a default-constructed TextAttributes has.
TextAttributes withFont(TextFont font)
{
    TextAttributes a;
    a.font = std::move(font);
    return a;
}

// Appends the parts in order to an empty string, so an empty list gives an empty AttributedString.
AttributedString concat(std::initializer_list<AttributedString> parts)
{
    AttributedString result;
    for (const auto& part : parts)
        result.append(part);
    return result;
}

// The name is streamed into failure messages, so a failing case can be told apart from the others
// in one loop.
struct RoundTripCase {
    const char* name;
    AttributedString text;
};

// The cases are built afresh on each call, so each test works on its own copies.
std::vector<RoundTripCase> roundTripCases()
{
    // Every paragraph field gets a value other than its default, including a negative tail indent,
    // so a field dropped on either side of the conversion shows up as a mismatch.
    ParagraphStyle indented;
    indented.firstLineHeadIndent = 30;
    indented.headIndent = 20;
    indented.tailIndent = -16;
    indented.paragraphSpacing = 12;
    indented.lineSpacing = 2;
    indented.alignment = TextAlignment::Center;

    // The colour components need more precision than 8-bit channels give (0.123456789 × 255 is not
    // whole), so the round trip must carry them exactly. The fractional size, bold, italic and the
    // non-default underline and strikethrough numbers must survive it too.
    TextAttributes styled = withFont(TextFont{QStringLiteral("DejaVu Serif"), 17.5, true, true});
    styled.foreground = TextColor::fixed(Rgba{0.123456789, 0.5, 0.987654321, 0.42});
    styled.underlineStyle = 9;
    styled.strikethroughStyle = 2;
    styled.paragraphStyle = indented;

    // These attributes carry editor custom keys of several value kinds (a string, a list of
    // doubles, a double) and a key outside the editor's own set. They also set a default
    // ParagraphStyle explicitly rather than leaving it unset.
    TextAttributes marked = withFont(TextFont::system(14));
    marked.foreground = TextColor::dynamicText();
    marked.custom[EditorAttribute::blockID] = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    marked.custom[EditorAttribute::presentationBase] = QList<double>{0, 4.5, -3};
    marked.custom[EditorAttribute::presentationIndent] = 44.0;
    marked.custom[QStringLiteral("Other.name")] = QStringLiteral("value");
    marked.paragraphStyle = ParagraphStyle{};

    // Differs from marked by a block role and a smaller font, so neighbouring paragraphs in the
    // mixed case hold different runs.
    TextAttributes notes = marked;
    notes.custom[EditorAttribute::blockRole] = QStringLiteral("notes");
    notes.font = TextFont::system(12);

    // otherMark changes the block ID and unmarked removes it, so the round trip has to keep apart
    // paragraphs whose visible formats all match.
    TextAttributes otherMark = marked;
    otherMark.custom[EditorAttribute::blockID] = QStringLiteral("0A0B0C0D-8B86-D011-B42D-00C04FC964FF");
    TextAttributes unmarked = marked;
    unmarked.custom.erase(EditorAttribute::blockID);

    // The cases are an empty string, a string with no attributes, a lone separator, a zero-width
    // space before a separator, CJK text, runs across and between paragraphs, and U+2028. The last
    // case is there because U+2028 must not end a paragraph.
    return {
        {"empty", AttributedString()},
        {"plain without attributes", AttributedString(QStringLiteral("hello"))},
        {"single line break", AttributedString(QStringLiteral("\n"), marked)},
        {"zero width space run", AttributedString(QString(QChar(0x200B)) + QStringLiteral("\n"), marked)},
        {"fonts, colours, lines and paragraph style", AttributedString(QStringLiteral("Styled 中文"), styled)},
        {"mixed runs over paragraphs",
         concat({AttributedString(QStringLiteral("第一段\n"), marked), AttributedString(QStringLiteral("备注\n"), notes),
                 AttributedString(QStringLiteral("tail"), styled)})},
        {"empty paragraphs between", concat({AttributedString(QStringLiteral("a\n\n\n"), marked),
                                             AttributedString(QStringLiteral("b"), withFont(TextFont::system(25, true)))})},
        {"paragraphs that differ only in their marks",
         concat({AttributedString(QStringLiteral("a\n"), marked), AttributedString(QStringLiteral("a\n"), otherMark),
                 AttributedString(QStringLiteral("a\n"), unmarked), AttributedString(QStringLiteral("a\n"), marked),
                 AttributedString(QStringLiteral("b"), otherMark)})},
        {"line separator stays inside the paragraph", AttributedString(QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b\n"))},
    };
}

// Each case gets a fresh document, and contents must return an equal AttributedString.
TEST(TextDocumentConversion, RoundTripGivesTheSameText)
{
    for (const auto& testCase : roundTripCases()) {
        QTextDocument document;
        textdoc::setContents(document, testCase.text);
        EXPECT_EQ(textdoc::contents(document), testCase.text) << testCase.name;
        // plainText takes a start and a length; over the whole length it must return the same
        // characters, separators included.
        EXPECT_EQ(textdoc::plainText(document, 0, testCase.text.length()), testCase.text.string()) << testCase.name;
    }
}

// Each character, separators included, carries the very format its
// attributes make, with its properties in the same order, however many
// characters before it had attributes that differ only in their marks.
// One cache serves reads of a document that is rebuilt meanwhile: its
// formats' indices then name other formats, marked or not.
TEST(TextDocumentConversion, AFormatCacheKeptAcrossRebuildsReadsWhatTheDocumentHolds)
{
    // Font-only attributes tagged with a block ID, so the sequence below alternates between plain
    // and marked formats over the same font.
    const auto marked = [](TextFont font, const QString& id) {
        TextAttributes a = withFont(std::move(font));
        a.custom[EditorAttribute::blockID] = id;
        return a;
    };
    TextFont bold = TextFont::system(14);
    bold.bold = true;
    // Each text differs from the one before in only one thing: its weight, whether it has a block
    // ID, or that ID's value. Any attributes carried over from the previous text would therefore
    // show as a mismatch.
    const AttributedString texts[] = {
        AttributedString(QStringLiteral("one line"), withFont(TextFont::system(14))),
        AttributedString(QStringLiteral("one line"), withFont(bold)),
        AttributedString(QStringLiteral("one line"), marked(TextFont::system(14), QStringLiteral("a"))),
        AttributedString(QStringLiteral("one line"), marked(TextFont::system(14), QStringLiteral("b"))),
        AttributedString(QStringLiteral("one line"), marked(bold, QStringLiteral("b"))),
    };
    QTextDocument document;
    // One FormatCache lives across all five rebuilds and is handed to every read.
    textdoc::FormatCache formats;
    for (const AttributedString& text : texts) {
        textdoc::setContents(document, text);
        // The bold flag tells the steps apart only roughly: three texts have it false and two
        // true.
        EXPECT_EQ(textdoc::read(document, 0, text.length(), formats), text) << text.runs().front().attributes.font->bold;
    }
}

// Every case is checked fragment by fragment, comparing the format the document holds with the one
// charFormat derives from the string's attributes.
TEST(TextDocumentConversion, EachCharacterHasTheFormatItsAttributesMake)
{
    for (const auto& testCase : roundTripCases()) {
        QTextDocument document;
        textdoc::setContents(document, testCase.text);
        for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                // Document and string positions line up because each paragraph separator counts as
                // one character in both. The fragment's format must equal the format built from
                // the attributes at its first position.
                EXPECT_EQ(fragment.charFormat(), textdoc::charFormat(testCase.text.attributesAt(fragment.position())))
                    << testCase.name << " at " << fragment.position();
            }
            // A block's length includes its separator, so the separator is its last position: for
            // "ab\n" as the first block, position 0 and length 3 give 2.
            const int separator = block.position() + block.length() - 1;
            // The last block has no separator in the string, so only blocks with a successor are
            // checked; the separator's format is read from that next block's char format.
            if (block.next().isValid()) {
                EXPECT_EQ(block.next().charFormat(), textdoc::charFormat(testCase.text.attributesAt(separator)))
                    << testCase.name << " separator at " << separator;
            }
        }
    }
}

TEST(TextDocumentConversion, SeparatorFormatIsTheFollowingBlocksCharFormat)
{
    TextAttributes first;
    first.custom[EditorAttribute::blockID] = QStringLiteral("A");
    TextAttributes separator;
    separator.custom[EditorAttribute::blockID] = QStringLiteral("SEP");
    TextAttributes second;
    second.custom[EditorAttribute::blockID] = QStringLiteral("B");
    const AttributedString text = concat({AttributedString(QStringLiteral("one"), first),
                                          AttributedString(QStringLiteral("\n"), separator),
                                          AttributedString(QStringLiteral("two"), second)});
    QTextDocument document;
    textdoc::setContents(document, text);

    // "one\ntwo" splits at the separator into exactly two blocks.
    ASSERT_EQ(document.blockCount(), 2);
    // The separator's own ID is stored on the second block's char format, not on the text of
    // either paragraph.
    EXPECT_EQ(document.findBlockByNumber(1).charFormat().property(textdoc::BlockID).toString(), QStringLiteral("SEP"));
    // Position 3 is the separator in "one\ntwo", so reading one character there gives a newline
    // carrying the separator's own attributes.
    const AttributedString separatorOnly = textdoc::read(document, 3, 1);
    EXPECT_EQ(separatorOnly.string(), QStringLiteral("\n"));
    EXPECT_EQ(separatorOnly.attributesAt(0).custom.at(EditorAttribute::blockID),
              CustomAttributeValue(QStringLiteral("SEP")));
    // With true, readBlock includes the trailing separator ("one\n", 4 characters); with false it
    // gives only the block's 3 characters of text.
    EXPECT_EQ(textdoc::readBlock(document.firstBlock(), true), text.substring(0, 4));
    EXPECT_EQ(textdoc::readBlock(document.firstBlock(), false), text.substring(0, 3));
}

TEST(TextDocumentConversion, ParagraphStyleOfAParagraphIsItsBlocksFormat)
{
    ParagraphStyle head;
    head.headIndent = 18;
    head.firstLineHeadIndent = 18;
    head.tailIndent = -16;
    head.paragraphSpacing = 6;
    ParagraphStyle todo = head;
    todo.headIndent = 44;
    todo.firstLineHeadIndent = 50;
    todo.tailIndent = -56;

    TextAttributes a;
    a.paragraphStyle = head;
    TextAttributes b;
    b.paragraphStyle = todo;
    QTextDocument document;
    textdoc::setContents(document, concat({AttributedString(QStringLiteral("bullet\n"), a),
                                           AttributedString(QStringLiteral("todo\n"), b)}));

    const QTextBlockFormat first = document.findBlockByNumber(0).blockFormat();
    const QTextBlockFormat second = document.findBlockByNumber(1).blockFormat();
    // The first-line indent is stored as leftMargin plus textIndent: with head and first-line
    // indents both 18, leftMargin is 18 and textIndent 0.
    EXPECT_DOUBLE_EQ(first.leftMargin(), 18);
    EXPECT_DOUBLE_EQ(first.textIndent(), 0);
    // A tail indent of -16 is stored as a right margin of 16, and paragraphSpacing becomes the
    // bottom margin.
    EXPECT_DOUBLE_EQ(first.rightMargin(), 16);
    EXPECT_DOUBLE_EQ(first.bottomMargin(), 6);
    EXPECT_DOUBLE_EQ(second.leftMargin(), 44);
    EXPECT_DOUBLE_EQ(second.textIndent(), 6);
    // Reading the block format back yields the whole ParagraphStyle unchanged.
    EXPECT_EQ(textdoc::paragraphStyle(second), todo);
}

TEST(TextDocumentConversion, SystemFontShowsAsTheApplicationFont)
{
    // A system font is written with the application font's family name. Reading the format back
    // still yields a system font rather than that fixed family.
    const QTextCharFormat format = textdoc::charFormat(withFont(TextFont::system(14, true)));
    EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{QGuiApplication::font().family()});
    EXPECT_EQ(format.fontWeight(), QFont::Bold);
    EXPECT_EQ(textdoc::attributes(format, {}).font, TextFont::system(14, true));

    // A format Qt made on its own (no marks) still reads sensibly.
    QTextCharFormat foreign;
    foreign.setFontFamilies(QStringList{QStringLiteral("Noto Sans")});
    foreign.setFontPointSize(11);
    foreign.setForeground(QColor(255, 0, 0));
    foreign.setFontUnderline(true);
    const TextAttributes read = textdoc::attributes(foreign, {});
    // Without marks, the family and point size read back as a named font that is neither bold nor
    // italic.
    EXPECT_EQ(read.font, (TextFont{QStringLiteral("Noto Sans"), 11, false, false}));
    // The 8-bit colour 255, 0, 0 reads back as components 1, 0, 0 with alpha 1.
    EXPECT_EQ(read.foreground, TextColor::fixed(Rgba{1, 0, 0, 1}));
    // Qt's plain underline flag maps to underline style 1.
    EXPECT_EQ(read.underlineStyle, 1);
}

TEST(TextDocumentConversion, InsertInTheMiddleKeepsTheRestOfTheBlock)
{
    ParagraphStyle outer;
    outer.headIndent = 7;
    TextAttributes outerAttributes;
    outerAttributes.paragraphStyle = outer;
    QTextDocument document;
    // The one paragraph gets a head indent of 7, so the test can see which half of the split keeps
    // it.
    textdoc::setContents(document, AttributedString(QStringLiteral("abcd"), outerAttributes));

    TextAttributes inserted;
    inserted.custom[EditorAttribute::blockID] = QStringLiteral("X");
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    // Inserting "X\nY" at 2 splits "abcd" after "ab": the separator ends the first paragraph, and
    // "Y" joins "cd" in the second.
    textdoc::insert(cursor, AttributedString(QStringLiteral("X\nY"), inserted));

    // A length past the end (100) still returns the whole document.
    EXPECT_EQ(textdoc::plainText(document, 0, 100), QStringLiteral("abX\nYcd"));
    // The cursor ends after the inserted text: 2 plus its 3 characters gives 5.
    EXPECT_EQ(cursor.position(), 5);
    // "Y" starts the second paragraph, whose style is now the inserted one; the
    // first paragraph keeps its own.
    EXPECT_EQ(textdoc::paragraphStyle(document.findBlockByNumber(0).blockFormat()), outer);
    EXPECT_EQ(textdoc::paragraphStyle(document.findBlockByNumber(1).blockFormat()), std::nullopt);
    // Index 1 of the text read from position 2 is the inserted separator, and it keeps the
    // inserted block ID.
    EXPECT_EQ(textdoc::read(document, 2, 3).substring(0, 3).attributesAt(1).custom.at(EditorAttribute::blockID),
              CustomAttributeValue(QStringLiteral("X")));
}

// The paragraphs of one run are inserted at once: each still takes the
// run's style, a separator ending the text still leaves a paragraph of no
// style, and "\r\n" still makes two paragraphs.
TEST(TextDocumentConversion, ParagraphsOfOneRunTakeItsStyleAndOnlyThem)
{
    ParagraphStyle style;
    style.headIndent = 7;
    TextAttributes styled;
    styled.paragraphStyle = style;
    // An empty optional, which is the style a paragraph reads back with when no run gave it one.
    const std::optional<ParagraphStyle> none;
    struct Row {
        QString text;
        std::vector<std::optional<ParagraphStyle>> expected;
    };
    // "a\nb\n\nc" has four paragraphs, the empty third one included. A trailing separator adds a
    // fourth block of no style, and "a\r\nb\nc" gives four blocks.
    const std::vector<Row> rows = {
        {QStringLiteral("a\nb\n\nc"), {style, style, style, style}},
        {QStringLiteral("a\nb\n"), {style, style, none}},
        {QStringLiteral("a\r\nb\nc"), {style, style, style, style}},
    };
    for (const Row& row : rows) {
        QTextDocument document;
        textdoc::setContents(document, AttributedString(row.text, styled));
        // ASSERT rather than EXPECT, so the loop below never indexes past the expected list.
        ASSERT_EQ(document.blockCount(), int(row.expected.size())) << row.text.toStdString();
        for (int i = 0; i < document.blockCount(); ++i)
            EXPECT_EQ(textdoc::paragraphStyle(document.findBlockByNumber(i).blockFormat()), row.expected[i])
                << row.text.toStdString() << " paragraph " << i;
    }
}

TEST(TextDocumentConversion, ReadClampsRanges)
{
    QTextDocument document;
    textdoc::setContents(document, AttributedString(QStringLiteral("ab\ncd")));
    // read takes a start and a length: from 1 for 3 in "ab\ncd" gives "b\nc".
    EXPECT_EQ(textdoc::read(document, 1, 3).string(), QStringLiteral("b\nc"));
    // A length past the end stops at the last character, so from 4 only "d" remains.
    EXPECT_EQ(textdoc::read(document, 4, 100).string(), QStringLiteral("d"));
    // A negative start is moved to 0 and the length is counted from there, giving "ab" rather than
    // nothing.
    EXPECT_EQ(textdoc::read(document, -5, 2).string(), QStringLiteral("ab"));
    // A start past the end gives an empty string rather than failing.
    EXPECT_TRUE(textdoc::read(document, 99, 2).isEmpty());
}

} // namespace
} // namespace quorrin

/*
 * Checks TitleText, which turns typed text into a note's name. plainTitle flattens line breaks to
 * spaces, trims the ends, drops zero-width spaces and cuts at 120 characters without splitting
 * one. rename pairs that plain name with a rich form, which it keeps only when nothing was
 * flattened or cut. sanitized strips block marks, attachments and paragraph styles from rich text,
 * and fills in a font and a colour. windowTitle builds the window caption from a custom title.
 */
#include "Windows/TitleText.h"

#include "Core/Text/Rtf.h"
#include "Domain/RichText.h"

#include <gtest/gtest.h>

using namespace quorrin;

namespace {

const QString grinning = QString::fromUtf8("\xF0\x9F\x98\x80"); // one surrogate pair
const QString eAcute = QStringLiteral("e\u0301");             // e and a combining accent
// Passed as the font that sanitized puts on every character when the first character has none.
const TextFont titleFont = TextFont::system(15.5, true);

// Joins count copies of piece; a count of zero gives an empty string.
QString repeated(const QString& piece, int count)
{
    QString text;
    for (int index = 0; index < count; ++index)
        text += piece;
    return text;
}

} // namespace

TEST(TitleText, PlainTitleFlattensTrimsAndCutsAtCharacterBoundaries)
{
    struct Case {
        const char* name;
        QString typed;
        QString expected;
    };
    // The cut counts characters, not UTF-16 units. A surrogate pair, or a letter with its
    // combining accent, counts as one, so 119 letters and an emoji keep 121 units.
    const Case cases[] = {
        {"two lines", QStringLiteral("a\nb"), QStringLiteral("a b")},
        {"blank", QStringLiteral(" \n\t\n "), QString()},
        {"trimmed ends", QStringLiteral("\n  name \n"), QStringLiteral("name")},
        {"130 letters", repeated(QStringLiteral("x"), 130), repeated(QStringLiteral("x"), 120)},
        {"exactly 120", repeated(QStringLiteral("y"), 120), repeated(QStringLiteral("y"), 120)},
        // The 120th character is a surrogate pair: it is kept whole.
        {"pair at the cut", repeated(QStringLiteral("a"), 119) + grinning + QStringLiteral("zzz"),
         repeated(QStringLiteral("a"), 119) + grinning},
        // 120 emoji are 240 UTF-16 units but 120 characters.
        {"emoji only", repeated(grinning, 125), repeated(grinning, 120)},
        {"combining mark at the cut", repeated(QStringLiteral("a"), 119) + eAcute + QStringLiteral("b"),
         repeated(QStringLiteral("a"), 119) + eAcute},
        // The editor's placeholder of an empty line, pasted along.
        {"zero-width space at the end", QStringLiteral("aa\nbb\u200b"), QStringLiteral("aa bb")},
        {"zero-width space only", QStringLiteral("\u200b"), QString()},
        {"zero-width space inside", QStringLiteral("a\u200bb"), QStringLiteral("ab")},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TitleText::plainTitle(test.typed), test.expected);
    }
}

TEST(TitleText, RenameKeepsTheRichFormOnlyWhenNothingWasFlattenedOrCut)
{
    // Whitespace alone trims to nothing, so neither form is set.
    const TitleText::Rename blank = TitleText::rename(AttributedString(QStringLiteral("  \n ")), titleFont);
    EXPECT_FALSE(blank.plain);
    EXPECT_FALSE(blank.rich);

    // The break is flattened to a space, so the rich form, which still holds the break, is
    // dropped.
    const TitleText::Rename twoLines = TitleText::rename(AttributedString(QStringLiteral("a\nb")), titleFont);
    EXPECT_EQ(twoLines.plain, QStringLiteral("a b"));
    EXPECT_FALSE(twoLines.rich);

    // Cutting 130 letters down to 120 drops the rich form as well.
    const TitleText::Rename long130 = TitleText::rename(AttributedString(repeated(QStringLiteral("x"), 130)), titleFont);
    EXPECT_EQ(long130.plain->size(), 120);
    EXPECT_FALSE(long130.rich);

    // Trimming alone is not flattening: the rich form keeps its padding while the plain name loses
    // it.
    const TitleText::Rename padded = TitleText::rename(AttributedString(QStringLiteral("  Plan ")), titleFont);
    EXPECT_EQ(padded.plain, QStringLiteral("Plan"));
    ASSERT_TRUE(padded.rich);
    EXPECT_EQ(padded.rich->string(), QStringLiteral("  Plan "));

    // A trailing zero-width space is removed from both forms, and the rich form is still kept.
    const TitleText::Rename placeholder
        = TitleText::rename(AttributedString(QStringLiteral("Plan\u200b"), TextAttributes{}), titleFont);
    EXPECT_EQ(placeholder.plain, QStringLiteral("Plan"));
    ASSERT_TRUE(placeholder.rich);
    EXPECT_EQ(placeholder.rich->string(), QStringLiteral("Plan"));
}

TEST(TitleText, SanitizedDropsMarksAndStylesAndFillsFontAndColourFromTheFirstCharacter)
{
    // Bold covers only "Bold". The block mark, presentation base and paragraph style span all ten
    // characters, and the attachment sits on the space at index 4.
    AttributedString source(QStringLiteral("Bold plain"));
    TextFont bold = TextFont::system(20, true);
    source.setFont(0, 4, bold);
    source.setCustom(0, 10, EditorAttribute::blockID, QStringLiteral("ID"));
    source.setCustom(0, 10, EditorAttribute::presentationBase, QList<double>{1, 2, 3});
    source.setCustom(4, 1, rtf::attachmentAttribute, QStringLiteral("picture.png"));
    source.setParagraphStyle(0, 10, ParagraphStyle{});

    const AttributedString title = TitleText::sanitized(source, titleFont);
    EXPECT_FALSE(title.customAt(0, EditorAttribute::blockID));
    EXPECT_FALSE(title.customAt(4, rtf::attachmentAttribute)) << "a name holds no embedded file";
    EXPECT_TRUE(title.customAt(0, EditorAttribute::presentationBase)); // left for RichText to subtract
    EXPECT_FALSE(title.attributesAt(0).paragraphStyle);
    // The first character has a font: every character keeps its own.
    EXPECT_EQ(title.attributesAt(0).font, bold);
    // Index 6 lies in "plain", which had no font. Because the first character had a font,
    // sanitized leaves index 6 without one.
    EXPECT_FALSE(title.attributesAt(6).font);
    // It has no colour: the text colour goes on everything.
    EXPECT_EQ(title.attributesAt(6).foreground, TextColor::dynamicText());

    // This time the first character has no font, so titleFont goes on both characters and replaces
    // the bold at index 1.
    AttributedString unstyled(QStringLiteral("ab"));
    unstyled.setFont(1, 1, bold);
    const AttributedString filled = TitleText::sanitized(unstyled, titleFont);
    EXPECT_EQ(filled.attributesAt(0).font, titleFont);
    EXPECT_EQ(filled.attributesAt(1).font, titleFont);
}

TEST(TitleText, SanitizedCutsTheRichFormAtTheSameBoundaryAsThePlainTitle)
{
    struct Case {
        const char* name;
        QString text;
        int keptUnits;
    };
    // keptUnits counts UTF-16 units. A pair that is the 120th character keeps both halves (121
    // units), while a pair that would be the 121st character goes whole.
    const Case cases[] = {
        {"119 letters", repeated(QStringLiteral("a"), 119), 119},
        {"120 letters", repeated(QStringLiteral("a"), 120), 120},
        {"121 letters", repeated(QStringLiteral("a"), 121), 120},
        // The 120th character is a surrogate pair: both halves stay.
        {"pair at the cut", repeated(QStringLiteral("a"), 119) + grinning + QStringLiteral("tail"), 121},
        {"pair after the cut", repeated(QStringLiteral("a"), 120) + grinning, 120},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const AttributedString title = TitleText::sanitized(AttributedString(test.text), titleFont);
        EXPECT_EQ(title.length(), test.keptUnits);
        // The rich cut lands where plainTitle cuts, so both forms hold the same text.
        EXPECT_EQ(title.string(), TitleText::plainTitle(test.text));
        // A rich title survives the trip through RTF whole.
        EXPECT_EQ(RichText(title).attributed().string(), title.string());
    }
}

TEST(TitleText, WindowTitleNamesTheNoteOnlyWithACustomTitle)
{
    // A default note has no custom title, so the caption is the app's name alone.
    Note note;
    EXPECT_EQ(TitleText::windowTitle(note), QStringLiteral("Quorrin"));
    // A custom title that is set but empty counts as none.
    note.customTitle = QString();
    EXPECT_EQ(TitleText::windowTitle(note), QStringLiteral("Quorrin"));
    // The custom title is trimmed and joined to the app's name with a spaced em dash.
    note.customTitle = QStringLiteral(" 计划 ");
    EXPECT_EQ(TitleText::windowTitle(note), QStringLiteral("Quorrin — 计划"));
}

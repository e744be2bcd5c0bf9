/*
 * Checks how RichText turns an AttributedString into stored RTF bytes and back. In paragraphs the
 * editor marked, the presentation amounts are subtracted from the paragraph style and the editor's
 * keys are dropped. Unmarked paragraphs and other custom keys are kept as they are. Further tests
 * pin down the exact bytes, also when stored through a Series, and show how plain strings, empty
 * or unreadable bytes and byte-wise equality behave.
 */
#include "Domain/RichText.h"

#include "Core/Text/Rtf.h"

#include <gtest/gtest.h>

namespace quorrin {
namespace {

// Only these four fields are set; every other ParagraphStyle field keeps its default.
ParagraphStyle style(double first, double head, double tail, double spacing)
{
    ParagraphStyle result;
    result.firstLineHeadIndent = first;
    result.headIndent = head;
    result.tailIndent = tail;
    result.paragraphSpacing = spacing;
    return result;
}

// Attributes as the editor leaves them on a shown paragraph: the style on screen, plus the amounts
// it added, stored under the editor's keys.
TextAttributes editorMarked(const ParagraphStyle& shown, double indent, double tail, double spacing)
{
    TextAttributes attributes;
    attributes.font = TextFont::system(14);
    attributes.paragraphStyle = shown;
    attributes.custom[EditorAttribute::blockID] = QStringLiteral("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
    attributes.custom[EditorAttribute::blockRole] = QStringLiteral("notes");
    attributes.custom[EditorAttribute::presentationBase] = QList<double>{0, 0, 0};
    attributes.custom[EditorAttribute::presentationIndent] = indent;
    attributes.custom[EditorAttribute::presentationTail] = tail;
    attributes.custom[EditorAttribute::presentationSpacing] = spacing;
    return attributes;
}

TEST(RichText, SubtractsPresentationAmountsAndDropsEditorKeys)
{
    AttributedString shown;
    // Two paragraphs with the same shown style but different amounts: each gets its own.
    shown.append(QStringLiteral("first\n"), editorMarked(style(30, 30, -10, 8), 30, -10, 8));
    shown.append(QStringLiteral("second\n"), editorMarked(style(30, 30, -10, 8), 20, -4, 2));
    TextAttributes unmarked;
    // An unmarked paragraph, with a custom key that is not one of the editor's, must come through
    // untouched.
    unmarked.paragraphStyle = style(5, 6, 7, 8);
    unmarked.custom[QStringLiteral("kept")] = 1.0;
    shown.append(QStringLiteral("third\n"), unmarked);
    TextAttributes notANumber = editorMarked(style(1, 1, 1, 1), 0, 0, 0);
    // The amount is stored as a string rather than a number; the check below expects it to count
    // as 0.
    notANumber.custom[EditorAttribute::presentationIndent] = QStringLiteral("12");
    shown.append(QStringLiteral("fourth"), notANumber);
    // A copy to prove that building the RichText leaves its source unchanged.
    const AttributedString before = shown;

    const RichText text(shown);
    EXPECT_EQ(shown, before) << "the caller's text is not changed";
    for (const char* key : {"Quorrin.blockID", "Quorrin.blockRole", "Quorrin.presentation"})
        EXPECT_FALSE(text.rtf().contains(key)) << key;

    const AttributedString stored = text.attributed();
    EXPECT_EQ(stored.string(), shown.string());
    // The first paragraph's shown style (30, 30, -10, 8) minus its amounts (indent 30 on both
    // indents, tail -10, spacing 8) gives all zeros. The second gives 30-20=10, 30-20=10,
    // -10-(-4)=-6 and 8-2=6. Offsets 6, 13 and 19 are the starts of the later paragraphs, because
    // "first\n" has 6 characters, "second\n" 7 and "third\n" 6.
    EXPECT_EQ(stored.attributesAt(0).paragraphStyle, style(0, 0, 0, 0));
    EXPECT_EQ(stored.attributesAt(6).paragraphStyle, style(10, 10, -6, 6));
    EXPECT_EQ(stored.attributesAt(13).paragraphStyle, style(5, 6, 7, 8)) << "unmarked style stored unchanged";
    EXPECT_EQ(std::get<double>(*stored.customAt(13, QStringLiteral("kept"))), 1.0);
    EXPECT_EQ(stored.attributesAt(19).paragraphStyle, style(1, 1, 1, 1)) << "a non-number amount counts as 0";
    // No stored run may keep the editor's block id.
    for (const AttributedString::Run& run : stored.runs())
        EXPECT_EQ(run.attributes.custom.count(EditorAttribute::blockID), 0u);
}

// What a paragraph of the editor is stored as: runs that differ only by the
// editor's marks are one run once the marks are gone.
TEST(RichText, BytesOfMarkedTextStayAsStored)
{
    const TextAttributes marked = editorMarked(style(30, 30, -10, 8), 30, -10, 8);
    TextAttributes otherBlock = marked;
    // This run differs from `marked` only in the editor's marks (another block id, no role), so
    // once they are dropped it joins the run before it.
    otherBlock.custom[EditorAttribute::blockID] = QStringLiteral("00000000-0000-0000-0000-000000000001");
    otherBlock.custom.erase(EditorAttribute::blockRole);
    AttributedString twoBlocks(QStringLiteral("buy "), marked);
    twoBlocks.append(QStringLiteral("milk"), otherBlock);
    TextAttributes linked = marked;
    linked.custom[QStringLiteral("Quorrin.link")] = QStringLiteral("https://example.com/");
    TextAttributes otherStyle = marked;
    otherStyle.paragraphStyle = style(35, 35, -10, 8);
    // With no font, the font table is empty and the paragraph has no \f0 or \fs. Its indent is
    // 35-30=5 pt, written as \li100 in twips.
    otherStyle.font.reset();
    // 30-20 leaves a 10 pt indent, written as \li200. First-line and head indents are equal, so no
    // \fi appears. \fs28 is 14 pt in half-points, and the larger case's \fs40 is 20 pt.
    const TextAttributes otherAmounts = editorMarked(style(30, 30, -10, 8), 20, -10, 8);
    TextAttributes larger = otherAmounts;
    larger.font = TextFont::system(20);
    AttributedString withLink(QStringLiteral("buy "), marked);
    withLink.append(QStringLiteral("milk"), linked);

    const struct {
        const char* name;
        AttributedString text;
        const char* bytes;
    } cases[] = {
        {"a marked paragraph", AttributedString(QStringLiteral("buy milk"), marked),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl{\\f0\\fnil .SystemFont;}}\n"
         "{\\colortbl;}\n"
         "{\\pard\\f0\\fs28 buy milk}}"},
        {"the same, with other amounts", AttributedString(QStringLiteral("buy milk"), otherAmounts),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl{\\f0\\fnil .SystemFont;}}\n"
         "{\\colortbl;}\n"
         "{\\pard\\li200\\f0\\fs28 buy milk}}"},
        {"the same with other amounts, larger", AttributedString(QStringLiteral("buy milk"), larger),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl{\\f0\\fnil .SystemFont;}}\n"
         "{\\colortbl;}\n"
         "{\\pard\\li200\\f0\\fs40 buy milk}}"},
        {"the same, linked", AttributedString(QStringLiteral("buy milk"), linked),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl{\\f0\\fnil .SystemFont;}}\n"
         "{\\colortbl;}\n"
         "{\\pard\\f0\\fs28{\\*\\quorrinattrstring Quorrin.link;https://example.com/}buy milk}}"},
        {"the next paragraph, in another style", AttributedString(QStringLiteral("eggs"), otherStyle),
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl}\n"
         "{\\colortbl;}\n"
         "{\\pard\\li100 eggs}}"},
        {"runs apart only by the editor's marks", twoBlocks,
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl{\\f0\\fnil .SystemFont;}}\n"
         "{\\colortbl;}\n"
         "{\\pard\\f0\\fs28 buy milk}}"},
        {"runs apart by a kept attribute", withLink,
         "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
         "{\\fonttbl{\\f0\\fnil .SystemFont;}}\n"
         "{\\colortbl;}\n"
         "{\\pard\\f0\\fs28 buy }{\\pard\\f0\\fs28{\\*\\quorrinattrstring Quorrin.link;https://example.com/}milk}}"},
    };
    // In a series each twice in a row: the second from what the first found.
    RichText::Series series;
    // Each case must give the same bytes from a fresh RichText as from the shared Series, whose
    // state carries over between stores, so leftovers from one case must not change the next.
    for (const auto& c : cases) {
        EXPECT_EQ(RichText(c.text).rtf().toStdString(), c.bytes) << c.name;
        for (int time = 0; time < 2; ++time)
            EXPECT_EQ(series.store(c.text).rtf().toStdString(), c.bytes) << c.name << ", in a series";
    }
}

TEST(RichText, SubtractionMayGoNegative)
{
    // The amounts exceed the shown zeros, so every stored field is negative: 0-12, 0-12, 0-3 and
    // 0-4.
    const AttributedString shown(QStringLiteral("x"), editorMarked(style(0, 0, 0, 0), 12, 3, 4));
    EXPECT_EQ(RichText(shown).attributed().attributesAt(0).paragraphStyle, style(-12, -12, -3, -4));
}

TEST(RichText, PlainStringInFontWithDynamicTextColour)
{
    // A plain string is stored in the given font with a dynamic text colour.
    const RichText text(QStringLiteral("你好 abc"), TextFont::system(14));
    const AttributedString read = text.attributed();
    EXPECT_EQ(read.string(), QStringLiteral("你好 abc"));
    EXPECT_EQ(read.attributesAt(0).font, TextFont::system(14));
    EXPECT_TRUE(read.attributesAt(0).foreground->isDynamic());

    // An empty string still yields a non-empty RTF document, and building it twice gives equal
    // bytes.
    const RichText empty(QString(), TextFont::system(14));
    EXPECT_FALSE(empty.rtf().isEmpty()) << "an empty text is still a document";
    EXPECT_TRUE(empty.attributed().isEmpty());
    EXPECT_EQ(empty, RichText(QString(), TextFont::system(14)));
}

TEST(RichText, UnreadableBytesReadAsEmpty)
{
    // A default RichText has zero bytes; read gives an empty text for them. Bytes that are not RTF
    // give no value from read, and attributed falls back to empty.
    EXPECT_TRUE(RichText().attributed().isEmpty());
    EXPECT_TRUE(RichText().read().has_value()) << "zero bytes are the empty text";
    const RichText bad = RichText::fromRtf("not rtf at all");
    EXPECT_FALSE(bad.read().has_value());
    EXPECT_TRUE(bad.attributed().isEmpty());
}

TEST(RichText, EqualityIsByBytes)
{
    const RichText a(QStringLiteral("a"), TextFont::system(14));
    EXPECT_EQ(a, RichText::fromRtf(a.rtf()));
    // Equality compares the bytes themselves, so one trailing space is enough to make the two
    // unequal.
    EXPECT_NE(a, RichText::fromRtf(a.rtf() + " "));
    EXPECT_EQ(RichText(a.attributed()), a) << "reading and storing again keeps the bytes";
}

} // namespace
} // namespace quorrin

#include "Platform/TextFit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

namespace quorrin {
namespace {

const QString chinese = QStringLiteral("只有此操作会将便笺移至最近删除。关闭或退出会保留有内容的便笺；空白草稿不保存。");

bool hasChineseFont()
{
    return !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
}

// The narrowest width for a number of lines is exact: a pixel less takes
// more lines.
TEST(TextFitTest, TheWidthForSomeLinesIsTheNarrowestThatHoldsThem)
{
    const QFont font = QApplication::font();
    for (const QString& text : {chinese, QStringLiteral("Only this moves the note to recently deleted notes.")}) {
        for (const int lines : {1, 2, 3}) {
            SCOPED_TRACE(text.toStdString() + " in " + std::to_string(lines));
            const int width = textfit::widthForLines(text, font, lines, 0, 2000);
            EXPECT_LE(textfit::lineCount(text, font, width), lines);
            EXPECT_GT(textfit::lineCount(text, font, width - 1), lines);
        }
    }
    // Held by the minimum already; more than the maximum allows.
    EXPECT_EQ(textfit::widthForLines(chinese, font, 2, 1500, 2000), 1500);
    EXPECT_EQ(textfit::widthForLines(chinese, font, 1, 0, 100), 100);
}

// Chinese drawn in a fallback font has taller lines than the label font's
// own line spacing: heights come from the fonts that draw the text.
TEST(TextFitTest, TheHeightOfLinesIsThatOfTheFontsDrawingThem)
{
    if (!hasChineseFont())
        GTEST_SKIP() << "no font with Chinese glyphs installed";
    const QFont font = QApplication::font();
    const QString text = chinese.repeated(2);
    const int width = 200;
    ASSERT_GT(textfit::lineCount(text, font, width), 3);
    const int three = textfit::heightOfLines(text, font, width, 3);
    EXPECT_GT(three, 3 * QFontMetrics(font).lineSpacing());
    // Only as many lines as asked for, and only as many as there are.
    EXPECT_LT(three, textfit::heightOfLines(text, font, width, 4));
    const int all = textfit::heightOfLines(text, font, width, 100);
    EXPECT_EQ(all, textfit::heightOfLines(text, font, width, textfit::lineCount(text, font, width)));
    // As tall as a word-wrapping label drawing the same text.
    EXPECT_EQ(all, QFontMetrics(font).boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, text).height());
}

} // namespace
} // namespace quorrin

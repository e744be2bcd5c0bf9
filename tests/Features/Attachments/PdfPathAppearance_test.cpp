#include "Features/Attachments/PdfPathAppearance.h"
#include "Features/Attachments/TextOutline.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace quorrin {
namespace {

// The path's y axis points down from the box's top, the appearance's up
// from its bottom; every figure is closed and the whole filled once.
TEST(PdfPathAppearanceTest, FillOperatorsTurnThePathUpsideDownInsideTheBox)
{
    QPainterPath path;
    path.moveTo(1, 2);
    path.lineTo(3.5, 2);
    path.cubicTo(4, 3, 5, 4.25, 6, 20);
    path.moveTo(0.126, 0);
    path.lineTo(1, 1);
    const QByteArray expected = "q\n0 0 10 20 re W n\n"
                                "1 0.23 0.19 rg\n"
                                "1 18 m\n3.5 18 l\n4 17 5 15.75 6 0 c\n"
                                "h\n0.13 20 m\n1 19 l\n"
                                "h\nf\nQ\n";
    EXPECT_EQ(pdfappearance::fillOperators(path, QSizeF(10, 20), QColor(255, 59, 48)), expected);
}

// Lines are wrapped to the box less its margins, and those that would reach
// below the bottom margin are left out.
TEST(PdfPathAppearanceTest, TheOutlineOfATextStaysInsideItsBoxLessTheMargins)
{
    const QSizeF box(200, 60);
    const double margin = 2;
    const struct {
        const char* name;
        QString text;
        bool wraps;
    } cases[] = {
        {"one short line", QStringLiteral("note A"), false},
        {"more lines than the box holds", QString(QStringLiteral("批注 and more words ")).repeated(12), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF drawn = annotation::textOutline(c.text, QGuiApplication::font(), 14, box, margin).boundingRect();
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_GE(drawn.left(), margin);
        EXPECT_GE(drawn.top(), margin);
        EXPECT_LE(drawn.right(), box.width() - margin);
        EXPECT_LE(drawn.bottom(), box.height() - margin);
        // A wrapped text fills the box's width and takes more than one line.
        EXPECT_EQ(drawn.width() > box.width() / 2, c.wraps);
        EXPECT_EQ(drawn.height() > 20, c.wraps);
    }
}

} // namespace
} // namespace quorrin

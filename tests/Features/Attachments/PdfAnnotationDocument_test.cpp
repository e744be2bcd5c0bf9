/*
 * Tests PdfAnnotationDocument by loading a two-line PDF fixture, adding line highlights or a
 * free-text note, and reading the bytes from annotatedCopy back in three ways: with Poppler
 * directly, with a fresh PdfAnnotationDocument, or with the external pdftoppm renderer.
 * annotationsOf lists the annotations on page 0 of saved bytes. reddishPixels counts strongly red
 * pixels inside a rectangle, which shows whether a note was actually drawn. Tests that need a
 * Chinese font or pdftoppm skip when the machine lacks them. Positions are compared in page
 * fractions, as freeTextBounds and normalisedRect give them.
 */
#include "Features/Attachments/PdfAnnotationDocument.h"

#include "Domain/AppError.h"
#include "Features/Attachments/AttachmentFixtures.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <poppler-annotation.h>
#include <poppler-qt6.h>

namespace quorrin {
namespace {

// Parses the bytes afresh with Poppler and returns only page 0's annotations. A failed parse
// records a non-fatal failure and yields an empty list, so the caller's size assertion fails
// instead of dereferencing a null document.
std::vector<std::unique_ptr<Poppler::Annotation>> annotationsOf(const QByteArray& pdf)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
    EXPECT_TRUE(document);
    return document ? document->page(0)->annotations() : std::vector<std::unique_ptr<Poppler::Annotation>>{};
}

TEST(PdfAnnotationDocumentTest, HighlightsASelectionAcrossTwoLinesLineByLine)
{
    std::unique_ptr<PdfAnnotationDocument> document = PdfAnnotationDocument::load(testing::twoLinePdf());
    ASSERT_TRUE(document);
    ASSERT_EQ(document->pageCount(), 1);
    const std::vector<annotation::PageWord>& words = document->words(0);
    // Six words, three per line: words[2] is the last on the first line and words[3] opens the
    // second, so only the former carries endsLine.
    ASSERT_EQ(words.size(), 6u);
    EXPECT_TRUE(words[2].endsLine);
    EXPECT_FALSE(words[3].endsLine);

    // From "first" to "line" on the second line.
    const std::vector<QRectF> lines = annotation::selectionLineRects(words, 1, 4);
    // Word indices 1 to 4 cross the line break, so the selection splits into one rectangle per
    // line rather than one rectangle covering both lines.
    ASSERT_EQ(lines.size(), 2u);
    document->addHighlights(0, lines);

    // Each line rectangle becomes its own highlight annotation holding a single quad, so two
    // rectangles must read back as two annotations.
    const auto annotations = annotationsOf(document->annotatedCopy());
    ASSERT_EQ(annotations.size(), 2u);
    const QSizeF page = document->pageSize(0);
    for (std::size_t index = 0; index < 2; ++index) {
        ASSERT_EQ(annotations[index]->subType(), Poppler::Annotation::AHighlight);
        const auto& highlight = static_cast<const Poppler::HighlightAnnotation&>(*annotations[index]);
        ASSERT_EQ(highlight.highlightQuads().size(), 1);
        const Poppler::HighlightAnnotation::Quad quad = highlight.highlightQuads().front();
        // Quad points come back as fractions of the page, so the expected corners are the line
        // rectangle normalised by the page size; points[0] is checked as the top-left corner and
        // points[2] as the bottom-right.
        const QRectF expected = annotation::normalisedRect(lines[index], page);
        EXPECT_NEAR(quad.points[0].x(), expected.left(), 1e-3);
        EXPECT_NEAR(quad.points[0].y(), expected.top(), 1e-3);
        EXPECT_NEAR(quad.points[2].x(), expected.right(), 1e-3);
        EXPECT_NEAR(quad.points[2].y(), expected.bottom(), 1e-3);
        EXPECT_NEAR(highlight.style().opacity(), 0.45, 1e-3);
    }
    // The first line's highlight starts at "first", the second at the line's start.
    EXPECT_GT(lines[0].left(), words[0].box.right());
    EXPECT_EQ(lines[1].left(), words[3].box.left());
}

bool hasChineseFont()
{
    // True when at least one installed family supports Simplified Chinese; without one the Chinese
    // note cannot be drawn, so the tests below skip.
    return !QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty();
}

// Counts pixels in area, both edges inclusive, whose red exceeds 180 while green and blue stay
// below 140. For example (255, 59, 48) counts, but white (255, 255, 255) does not.
int reddishPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor color = image.pixelColor(x, y);
            count += color.red() > 180 && color.green() < 140 && color.blue() < 140 ? 1 : 0;
        }
    }
    return count;
}

TEST(PdfAnnotationDocumentTest, AFreeTextNoteInChineseIsDrawnInTheSavedCopy)
{
    if (!hasChineseFont())
        GTEST_SKIP() << "no font with Chinese glyphs installed";
    std::unique_ptr<PdfAnnotationDocument> document = PdfAnnotationDocument::load(testing::twoLinePdf());
    ASSERT_TRUE(document);
    document->addFreeText(0, QStringLiteral("重要批注"));
    const QByteArray copy = document->annotatedCopy();

    const auto annotations = annotationsOf(copy);
    ASSERT_EQ(annotations.size(), 1u);
    // The note reads back as an in-place text annotation, which is how Poppler presents a
    // free-text note, and it carries the string unchanged.
    ASSERT_EQ(annotations[0]->subType(), Poppler::Annotation::AText);
    const auto& note = static_cast<const Poppler::TextAnnotation&>(*annotations[0]);
    EXPECT_EQ(note.textType(), Poppler::TextAnnotation::InPlace);
    EXPECT_EQ(note.contents(), QStringLiteral("重要批注"));
    // Only the top-left corner is compared against freeTextBounds.
    const QRectF bounds = annotation::freeTextBounds(document->pageSize(0));
    EXPECT_NEAR(note.boundary().left(), bounds.left(), 1e-3);
    EXPECT_NEAR(note.boundary().top(), bounds.top(), 1e-3);

    // Another reading of the saved file draws the characters in red inside the box.
    std::unique_ptr<PdfAnnotationDocument> reread = PdfAnnotationDocument::load(copy);
    ASSERT_TRUE(reread);
    const QImage page = reread->render(0, 2);
    // Bounds are page fractions, so each is scaled by the rendered image's size. For example, a
    // left of 0.1 on a 1000-pixel-wide image gives x = 100.
    const QRect box(int(bounds.left() * page.width()), int(bounds.top() * page.height()),
                    int(bounds.width() * page.width()), int(bounds.height() * page.height()));
    // More than 100 red pixels inside the box shows that characters were drawn, not just an empty
    // frame.
    EXPECT_GT(reddishPixels(page, box), 100);
}

// Another program reading the saved copy draws the note's text, Chinese
// included, in red inside the note's box; the copy grows by the shapes of
// the note's characters, not by the fonts they come from.
TEST(PdfAnnotationDocumentTest, AFreeTextNoteAddsLittleToTheCopyAndAnotherProgramDrawsIt)
{
    if (!hasChineseFont())
        GTEST_SKIP() << "no font with Chinese glyphs installed";
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    const QByteArray original = testing::twoLinePdf();
    // Chinese only, Latin mixed with Chinese, and Latin only, so both the growth limit and the
    // rendering are checked whether or not the note needs a Chinese font.
    for (const QString& text : {QStringLiteral("批注"), QStringLiteral("note A 批注"), QStringLiteral("note A")}) {
        SCOPED_TRACE(text.toStdString());
        // Each text starts from the untouched original, so the growth measures one note alone.
        std::unique_ptr<PdfAnnotationDocument> document = PdfAnnotationDocument::load(original);
        ASSERT_TRUE(document);
        document->addFreeText(0, text);
        const QByteArray copy = document->annotatedCopy();
        // The copy may grow by at most 100 KiB, that is 102400 bytes.
        EXPECT_LE(copy.size() - original.size(), 100 * 1024);

        QTemporaryDir directory;
        const QString pdf = directory.filePath(QStringLiteral("copy.pdf"));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(copy);
        file.close();
        const QString image = directory.filePath(QStringLiteral("page"));
        // pdftoppm renders at 144 dpi to a single PNG. Because of -singlefile, the output file is
        // the prefix plus .png with no page suffix. A nonzero exit fails the test.
        ASSERT_EQ(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                                               QStringLiteral("-singlefile"), pdf, image}),
                  0);
        const QImage page(image + QStringLiteral(".png"));
        ASSERT_FALSE(page.isNull());
        const QRectF bounds = annotation::freeTextBounds(document->pageSize(0));
        const QRect box(int(bounds.left() * page.width()), int(bounds.top() * page.height()),
                        int(bounds.width() * page.width()), int(bounds.height() * page.height()));
        EXPECT_GT(reddishPixels(page, box), 100);
        // Equal counts mean every reddish pixel on the page lies inside the box, so the note draws
        // nothing red outside its bounds.
        EXPECT_EQ(reddishPixels(page, page.rect()), reddishPixels(page, box));
    }
}

TEST(PdfAnnotationDocumentTest, BytesThatAreNoPdfLoadNothing)
{
    // Both non-PDF bytes and an empty array make load return null.
    EXPECT_FALSE(PdfAnnotationDocument::load(QByteArray("not a pdf")));
    EXPECT_FALSE(PdfAnnotationDocument::load(QByteArray()));
}

} // namespace
} // namespace quorrin

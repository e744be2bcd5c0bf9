/*
 * Wraps a Poppler document loaded from memory so pages can be shown, their words selected and
 * annotations added. `load` refuses bytes Poppler cannot parse or that need a password. The
 * constructor takes pages until the first one Poppler cannot give, and each page's words are
 * computed on first request and cached. Highlights and free-text notes go onto the in-memory
 * Poppler pages, and `annotatedCopy` has Poppler's PDF converter write the document with those
 * changes.
 */
#include "Features/Attachments/PdfAnnotationDocument.h"

#include "Domain/AppError.h"
#include "Features/Attachments/PdfPathAppearance.h"
#include "Features/Attachments/TextOutline.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>

#include <poppler-annotation.h>
#include <poppler-qt6.h>

namespace quorrin {

namespace {

constexpr double highlightOpacity = 0.45;
constexpr double freeTextPointSize = 14;
// Between the note's box and its text, in points.
constexpr double freeTextMargin = 2;
const QColor highlightColor(255, 204, 0);
const QColor freeTextColor(255, 59, 48);

std::vector<annotation::PageWord> wordsOf(const Poppler::Page& page)
{
    std::vector<annotation::PageWord> words;
    for (const std::unique_ptr<Poppler::TextBox>& box : page.textList())
        words.push_back(annotation::PageWord{box->boundingBox(), box->nextWord() == nullptr});
    return words;
}

} // namespace

std::unique_ptr<PdfAnnotationDocument> PdfAnnotationDocument::load(const QByteArray& data)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(data);
    if (!document || document->isLocked())
        return nullptr;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<PdfAnnotationDocument>(new PdfAnnotationDocument(data, std::move(document)));
}

PdfAnnotationDocument::PdfAnnotationDocument(QByteArray data, std::unique_ptr<Poppler::Document> document)
    : m_data(std::move(data))
    , m_document(std::move(document))
{
    // Render hints apply to every later renderToImage call on this document's pages.
    m_document->setRenderHint(Poppler::Document::Antialiasing);
    m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    for (int index = 0; index < m_document->numPages(); ++index) {
        std::unique_ptr<Poppler::Page> page = m_document->page(index);
        // Stops at the first page Poppler cannot give, so pageCount can be lower than numPages.
        if (!page)
            break;
        m_pages.push_back(std::move(page));
    }
}

PdfAnnotationDocument::~PdfAnnotationDocument() = default;

QSizeF PdfAnnotationDocument::pageSize(int page) const
{
    // `at` throws std::out_of_range for an index outside the loaded pages; the other per-page
    // methods behave the same way.
    return m_pages.at(std::size_t(page))->pageSizeF();
}

QImage PdfAnnotationDocument::render(int page, double scale) const
{
    // Poppler takes a resolution in dots per inch and a point is 1/72 inch, so scale 2 renders at
    // 144 dpi, two pixels per point.
    return m_pages.at(std::size_t(page))->renderToImage(72 * scale, 72 * scale);
}

const std::vector<annotation::PageWord>& PdfAnnotationDocument::words(int page) const
{
    // `m_words` is mutable so this const accessor can fill the cache; the returned reference stays
    // valid because std::map never moves its elements on insert.
    auto found = m_words.find(page);
    if (found == m_words.end())
        found = m_words.emplace(page, wordsOf(*m_pages.at(std::size_t(page)))).first;
    return found->second;
}

void PdfAnnotationDocument::addHighlights(int page, const std::vector<QRectF>& lineRects)
{
    Poppler::Page& target = *m_pages.at(std::size_t(page));
    const QSizeF size = target.pageSizeF();
    for (const QRectF& line : lineRects) {
        const QRectF bounds = annotation::normalisedRect(line, size);
        Poppler::HighlightAnnotation highlight;
        highlight.setHighlightType(Poppler::HighlightAnnotation::Highlight);
        Poppler::HighlightAnnotation::Quad quad{};
        const std::array<QPointF, 4> corners = annotation::highlightQuad(bounds);
        std::copy(corners.begin(), corners.end(), quad.points);
        highlight.setHighlightQuads({quad});
        highlight.setBoundary(bounds);
        Poppler::Annotation::Style style;
        style.setColor(highlightColor);
        style.setOpacity(highlightOpacity);
        highlight.setStyle(style);
        target.addAnnotation(&highlight);
    }
}

void PdfAnnotationDocument::addFreeText(int page, const QString& text)
{
    Poppler::Page& target = *m_pages.at(std::size_t(page));
    const QSizeF pageSize = target.pageSizeF();
    const QRectF bounds = annotation::freeTextBounds(pageSize);
    Poppler::TextAnnotation note(Poppler::TextAnnotation::InPlace);
    note.setBoundary(bounds);
    note.setContents(text);
    // No text font: Poppler would embed the whole font file, and a whole
    // system font for the characters it lacks (Chinese in a Latin face),
    // megabytes for a few words. The appearance below draws the text instead.
    note.setTextColor(freeTextColor);
    Poppler::Annotation::Style style;
    style.setColor(Qt::transparent);
    style.setWidth(0);
    note.setStyle(style);
    target.addAnnotation(&note);

    // `bounds` is in fractions of the page, so the box in points is scaled by the page size: 0.5
    // by 0.2 on a 600 by 800 page gives 300 by 160 points.
    const QSizeF box(bounds.width() * pageSize.width(), bounds.height() * pageSize.height());
    const QPainterPath outline
        = annotation::textOutline(text, QGuiApplication::font(), freeTextPointSize, box, freeTextMargin);
    // When no appearance can be made, the note stays on the page with its text contents and no
    // appearance of its own.
    if (std::unique_ptr<PdfPathAppearance> appearance = PdfPathAppearance::make(outline, box, freeTextColor)) {
        note.setAnnotationAppearance(appearance->appearance());
        // Kept as long as the document, because the note's appearance is read from this object's
        // own source document.
        m_appearances.push_back(std::move(appearance));
    }
}

QByteArray PdfAnnotationDocument::annotatedCopy() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Output goes to an in-memory buffer; a failed open, a failed conversion and an empty result
    // all raise the same AppError.
    if (!buffer.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法生成标注文件。"));
    std::unique_ptr<Poppler::PDFConverter> converter = m_document->pdfConverter();
    converter->setOutputDevice(&buffer);
    // WithChanges makes the converter write the annotations added in memory, not just the bytes as
    // loaded.
    converter->setPDFOptions(Poppler::PDFConverter::WithChanges);
    if (!converter->convert() || bytes.isEmpty())
        throw AppError(QStringLiteral("无法生成标注文件。"));
    return bytes;
}

} // namespace quorrin

#pragma once

#include <QByteArray>
#include <QColor>
#include <QPainterPath>
#include <QSizeF>

#include <memory>

namespace Poppler {
class AnnotationAppearance;
class Document;
} // namespace Poppler

namespace quorrin {

namespace pdfappearance {

// PDF content operators that fill `path` (points, origin top left, y down,
// non-zero winding) in `color`, clipped to a box `box` high and wide whose
// origin is its bottom left: the form an annotation's appearance draws.
QByteArray fillOperators(const QPainterPath& path, const QSizeF& box, const QColor& color);

// A PDF of one page `box` in size whose one annotation, a free-text note,
// has `content` (operators, compressed here) as its normal appearance.
QByteArray documentWithAppearance(const QByteArray& content, const QSizeF& box);

} // namespace pdfappearance

// A filled path as an annotation's appearance, which another document's
// annotation can take over: an appearance drawn with glyph outlines embeds
// no font, so a note adds only the shapes of its own characters to a PDF,
// whatever script they are in. The appearance is read from a small document
// of its own, which must live until the document given it is written.
class PdfPathAppearance {
public:
    // Nothing when Poppler cannot read the document made for it.
    static std::unique_ptr<PdfPathAppearance> make(const QPainterPath& path, const QSizeF& box, const QColor& color);
    ~PdfPathAppearance();
    PdfPathAppearance(const PdfPathAppearance&) = delete;
    PdfPathAppearance& operator=(const PdfPathAppearance&) = delete;

    const Poppler::AnnotationAppearance& appearance() const { return *m_appearance; }

private:
    PdfPathAppearance(std::unique_ptr<Poppler::Document> source,
                      std::unique_ptr<Poppler::AnnotationAppearance> appearance);

    std::unique_ptr<Poppler::Document> m_source;
    std::unique_ptr<Poppler::AnnotationAppearance> m_appearance;
};

} // namespace quorrin

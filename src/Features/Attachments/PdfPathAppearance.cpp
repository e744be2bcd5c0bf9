/*
 * Turns a filled QPainterPath into a Poppler annotation appearance by writing a tiny one-page PDF
 * whose single annotation draws the path. `make` loads that PDF with Poppler and takes the
 * annotation's appearance. `fillOperators` converts Qt's top-left, y-down path into PDF content
 * operators whose origin is the bottom left. `documentWithAppearance` compresses those operators
 * into a form object and builds five objects and their cross-reference table by hand. `make`
 * checks each step and keeps the loaded document together with the appearance taken from it.
 */
#include "Features/Attachments/PdfPathAppearance.h"

#include <poppler-annotation.h>
#include <poppler-qt6.h>

#include <vector>

namespace quorrin {

namespace pdfappearance {

namespace {

// A coordinate to a hundredth of a point, without trailing zeros.
QByteArray number(double value)
{
    // Rounds to two decimals and trims: 1.50 becomes "1.5", 2.00 becomes "2", and -0.001 becomes
    // "-0.00", which trims to "-0" and is returned as "0".
    QByteArray text = QByteArray::number(value, 'f', 2);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    return text == "-0" ? QByteArray("0") : text;
}

QByteArray point(const QPointF& at, double height)
{
    // PDF's y axis points up from the bottom, so y is flipped within the box height: y 10 in a
    // 100-point-high box becomes 90.
    return number(at.x()) + ' ' + number(height - at.y());
}

QByteArray colorComponent(int component)
{
    // Components become fractions from 0 to 1: 255 gives "1" and 204 gives "0.8".
    return number(component / 255.0);
}

// zlib's stream, as a PDF's FlateDecode filter reads it: qCompress puts the
// uncompressed length in front of it.
QByteArray flateEncoded(const QByteArray& data)
{
    return qCompress(data, 9).mid(4);
}

} // namespace

QByteArray fillOperators(const QPainterPath& path, const QSizeF& box, const QColor& color)
{
    const double height = box.height();
    // Saves the graphics state and clips to the box with a rectangle and "W n", so nothing outside
    // the box is drawn; the matching "Q" restores the state.
    QByteArray content = "q\n0 0 " + number(box.width()) + ' ' + number(height) + " re W n\n";
    content += colorComponent(color.red()) + ' ' + colorComponent(color.green()) + ' '
             + colorComponent(color.blue()) + " rg\n";
    bool open = false;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            // Starting a new subpath first closes the previous one with "h", so every contour ends
            // closed.
            if (open)
                content += "h\n";
            content += point(element, height) + " m\n";
            open = true;
            break;
        case QPainterPath::LineToElement:
            content += point(element, height) + " l\n";
            break;
        case QPainterPath::CurveToElement:
            // Qt stores a cubic as a CurveToElement holding the first control point, followed by
            // two data elements holding the second control point and the end point; all three
            // become one "c" operator and the index skips the data elements.
            content += point(element, height) + ' ' + point(path.elementAt(index + 1), height) + ' '
                     + point(path.elementAt(index + 2), height) + " c\n";
            index += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (open)
        content += "h\nf\n";
    content += "Q\n";
    return content;
}

QByteArray documentWithAppearance(const QByteArray& content, const QSizeF& box)
{
    const QByteArray width = number(box.width());
    const QByteArray height = number(box.height());
    const QByteArray stream = flateEncoded(content);
    // Objects are numbered from 1 in this order, so the references 2, 3, 4 and 5 name the page
    // tree, the page, the annotation and the form; reordering them breaks the references.
    const std::vector<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + width + ' ' + height + "] /Annots [4 0 R] >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [0 0 " + width + ' ' + height
            + "] /DA (0 g) /Contents () /AP << /N 5 0 R >> >>",
        "<< /Type /XObject /Subtype /Form /BBox [0 0 " + width + ' ' + height
            + "] /Resources << >> /Filter /FlateDecode /Length " + QByteArray::number(stream.size())
            + " >>\nstream\n" + stream + "\nendstream",
    };
    QByteArray pdf = "%PDF-1.7\n";
    std::vector<qsizetype> offsets;
    for (std::size_t index = 0; index < objects.size(); ++index) {
        // Each object's byte offset is recorded before it is appended, for the cross-reference
        // table.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(qulonglong(index + 1)) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const qsizetype crossReference = pdf.size();
    // The table has the free entry for object 0 plus one entry per object, each exactly 20 bytes:
    // a ten-digit offset, a five-digit generation, "n" or "f", then a space and a newline.
    pdf += "xref\n0 " + QByteArray::number(qulonglong(objects.size() + 1)) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(qlonglong(offset)).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(qulonglong(objects.size() + 1)) + " /Root 1 0 R >>\nstartxref\n"
         + QByteArray::number(qlonglong(crossReference)) + "\n%%EOF\n";
    return pdf;
}

} // namespace pdfappearance

std::unique_ptr<PdfPathAppearance> PdfPathAppearance::make(const QPainterPath& path, const QSizeF& box,
                                                           const QColor& color)
{
    const QByteArray pdf
        = pdfappearance::documentWithAppearance(pdfappearance::fillOperators(path, box, color), box);
    // Each failing step returns nullptr: the document, its first page, exactly one annotation and
    // that annotation's appearance must all be found.
    std::unique_ptr<Poppler::Document> source = Poppler::Document::loadFromData(pdf);
    if (!source)
        return nullptr;
    std::unique_ptr<Poppler::Page> page = source->page(0);
    if (!page)
        return nullptr;
    std::vector<std::unique_ptr<Poppler::Annotation>> annotations = page->annotations();
    if (annotations.size() != 1)
        return nullptr;
    std::unique_ptr<Poppler::AnnotationAppearance> appearance = annotations.front()->annotationAppearance();
    if (!appearance)
        return nullptr;
    return std::unique_ptr<PdfPathAppearance>(new PdfPathAppearance(std::move(source), std::move(appearance)));
}

PdfPathAppearance::PdfPathAppearance(std::unique_ptr<Poppler::Document> source,
                                     std::unique_ptr<Poppler::AnnotationAppearance> appearance)
    : m_source(std::move(source))
    , m_appearance(std::move(appearance))
{
}

PdfPathAppearance::~PdfPathAppearance() = default;

} // namespace quorrin

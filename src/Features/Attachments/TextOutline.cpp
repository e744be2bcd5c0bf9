/*
 * Produces text as filled glyph shapes instead of font text. It lays the text out with QTextLayout
 * in a font 64 times larger than the point size and keeps only the lines that fit above the box's
 * bottom margin. It collects every glyph's outline at its laid-out position into one path, then
 * scales that path back to points.
 */
#include "Features/Attachments/TextOutline.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <cmath>

namespace quorrin::annotation {

namespace {

// The text is laid out this many times larger than it is drawn, in pixels,
// so advances rounded to whole pixels are exact to a sixty-fourth of a point.
constexpr double layoutScale = 64;

} // namespace

QPainterPath textOutline(const QString& text, const QFont& font, double pointSize, const QSizeF& box, double margin)
{
    QFont large = font;
    // At 14 points the layout font is 896 pixels; hinting is turned off so glyph shapes and
    // advances are not snapped to the pixel grid.
    large.setPixelSize(int(std::lround(pointSize * layoutScale)));
    large.setHintingPreference(QFont::PreferNoHinting);
    // Width and bottom are scaled like the font, so the layout works in the same enlarged units.
    const double width = (box.width() - 2 * margin) * layoutScale;
    const double bottom = (box.height() - margin) * layoutScale;

    QTextLayout layout(text, large);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(large).leading();
    double top = margin * layoutScale;
    int shown = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The first line that would cross the bottom ends the layout; neither it nor any later
        // line is counted in `shown`.
        if (top + line.height() > bottom)
            break;
        line.setPosition(QPointF(margin * layoutScale, top));
        // The font's leading is added between lines as well as the line height.
        top += line.height() + leading;
        ++shown;
    }
    layout.endLayout();

    QPainterPath outline;
    for (int index = 0; index < shown; ++index) {
        for (const QGlyphRun& run : layout.lineAt(index).glyphRuns()) {
            const QRawFont raw = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype glyph = 0; glyph < glyphs.size(); ++glyph)
                outline.addPath(raw.pathForGlyph(glyphs[glyph]).translated(positions[glyph]));
        }
    }
    QTransform toPoints;
    toPoints.scale(1 / layoutScale, 1 / layoutScale);
    QPainterPath scaled = toPoints.map(outline);
    scaled.setFillRule(Qt::WindingFill);
    return scaled;
}

} // namespace quorrin::annotation

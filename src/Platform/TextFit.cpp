#include "Platform/TextFit.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorrin::textfit {

namespace {

// Each line's height, in the order the lines are laid out.
std::vector<double> lineHeights(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    std::vector<double> heights;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        heights.push_back(line.height());
    }
    layout.endLayout();
    return heights;
}

} // namespace

int lineCount(const QString& text, const QFont& font, double width)
{
    return int(lineHeights(text, font, width).size());
}

int heightOfLines(const QString& text, const QFont& font, double width, int lines)
{
    // As a label stacks its lines: the font's leading between two lines,
    // each line starting on a whole pixel.
    const double leading = QFontMetricsF(font).leading();
    const std::vector<double> heights = lineHeights(text, font, width);
    double bottom = -leading;
    for (std::size_t index = 0; index < heights.size() && int(index) < lines; ++index)
        bottom = std::ceil(bottom + leading) + heights[index];
    return int(std::ceil(std::max(bottom, 0.0)));
}

int widthForLines(const QString& text, const QFont& font, int lines, int minimum, int maximum)
{
    if (lineCount(text, font, minimum) <= lines)
        return minimum;
    if (minimum >= maximum || lineCount(text, font, maximum) > lines)
        return std::max(minimum, maximum);
    // Fewer lines the wider: the narrowest width that is enough lies between
    // one that is not (low) and one that is (high).
    int low = minimum;
    int high = maximum;
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        if (lineCount(text, font, middle) <= lines)
            high = middle;
        else
            low = middle;
    }
    return high;
}

} // namespace quorrin::textfit

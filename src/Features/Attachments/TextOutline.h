#pragma once

#include <QFont>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

namespace quorrin::annotation {

// `text` as the outlines of its glyphs, set in `font` at `pointSize` and
// wrapped to `box`'s width less `margin` on either side, in the box's
// coordinates (points, origin top left, y down). Characters the font lacks
// are drawn in the fallback font the system picks for them. Lines that would
// reach below the box's bottom margin are left out: they would not show.
// The shapes are filled with the non-zero winding rule.
QPainterPath textOutline(const QString& text, const QFont& font, double pointSize, const QSizeF& box, double margin);

} // namespace quorrin::annotation

#pragma once

#include <QFont>
#include <QString>

namespace quorrin::textfit {

// Text laid out as a word-wrapping label lays it out: broken between words
// (and between Chinese characters), each line as tall as the fonts that draw
// it. A Chinese line drawn in a fallback font is taller than the label
// font's own line spacing says, so heights come from here, never from
// `lineSpacing()` times a count.

// How many lines `text` takes `width` wide.
int lineCount(const QString& text, const QFont& font, double width);

// The height, in whole pixels, of the first `lines` lines of `text` laid out
// `width` wide (all of them when it has fewer).
int heightOfLines(const QString& text, const QFont& font, double width, int lines);

// The narrowest whole width from `minimum` up to `maximum` at which `text`
// wraps over at most `lines` lines; `maximum` when none does.
int widthForLines(const QString& text, const QFont& font, int lines, int minimum, int maximum);

} // namespace quorrin::textfit

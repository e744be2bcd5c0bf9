#pragma once

class QMessageBox;

namespace quorrin {

// Sizes a message box for its texts before it is shown: at least
// `minimumWidth` wide, and wide enough that its informative text, measured
// with the font that draws it (fallback fonts included), wraps over at most
// `informativeLines` lines unless that would make it wider than a box
// should be. A box left to itself sizes for its shortest line: a Chinese
// text, breakable after any character, then wraps narrow and tall.
void fitMessageBox(QMessageBox& box, int minimumWidth = 300, int informativeLines = 2);

} // namespace quorrin

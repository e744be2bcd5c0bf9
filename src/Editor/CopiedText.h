#pragma once

#include <memory>

class QMimeData;
class QTextCursor;

namespace quorrin::copiedtext {

// What a copy or a drag of a note's text carries: the selection of `cursor`
// as plain text and as markup, as the user wrote it: without the zero-width
// spaces that hold empty lines open in the editor, nor the line break that
// ends the text.
std::unique_ptr<QMimeData> mimeData(const QTextCursor& cursor);

} // namespace quorrin::copiedtext

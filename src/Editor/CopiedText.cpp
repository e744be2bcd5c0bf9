#include "Editor/CopiedText.h"

#include "Editor/EditorText.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace quorrin::copiedtext {

std::unique_ptr<QMimeData> mimeData(const QTextCursor& cursor)
{
    QTextCursor selection = cursor;
    // Every line of the text ends in a line break, the last one too: the
    // empty line after it is the editor's, and so is the break before it.
    if (const QTextDocument* document = cursor.document()) {
        const QTextBlock last = document->lastBlock();
        if (last.length() == 1 && selection.selectionEnd() == last.position()
            && selection.selectionStart() < last.position()) {
            const int start = selection.selectionStart();
            selection.setPosition(start);
            selection.setPosition(last.position() - 1, QTextCursor::KeepAnchor);
        }
    }
    // A copy of the selection, formats and all, with the placeholders taken out.
    QTextDocument copy;
    QTextCursor(&copy).insertFragment(selection.selection());
    const QString placeholder(editortext::zeroWidthSpace);
    for (QTextCursor found = copy.find(placeholder); !found.isNull(); found = copy.find(placeholder, found))
        found.removeSelectedText();
    const QTextDocumentFragment fragment(&copy);
    auto data = std::make_unique<QMimeData>();
    data->setText(fragment.toPlainText());
    data->setHtml(fragment.toHtml());
    return data;
}

} // namespace quorrin::copiedtext

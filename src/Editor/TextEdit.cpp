/*
 * Decides which consecutive edits make one undo step, and widens an edit to the whole paragraphs
 * it touches. mergeTyping folds a following edit into an earlier one in place, while
 * wholeParagraphs rebuilds an edit from the text as it stands after the edit.
 */
#include "Editor/TextEdit.h"

namespace quorrin {

bool mergeTyping(TextEdit& edit, const TextEdit& next)
{
    const auto hasBreak = [](const AttributedString& text) { return text.string().contains(QLatin1Char('\n')); };
    // The edit proper ends before the tail, where the composition stood.
    if (edit.awaitsComposition && next.removed.isEmpty() && !next.inserted.isEmpty() && !hasBreak(next.inserted)
        && next.position == edit.position + edit.inserted.length() - edit.tail) {
        // The composition case is tested before the line-break rule, so it merges even when the
        // earlier edit itself holds a break.
        edit.inserted.replace(edit.inserted.length() - edit.tail, 0, next.inserted);
        edit.awaitsComposition = false;
        return true;
    }
    if (hasBreak(next.inserted) || hasBreak(next.removed) || hasBreak(edit.inserted) || hasBreak(edit.removed))
        return false;
    const bool typing = edit.removed.isEmpty() && next.removed.isEmpty() && !next.inserted.isEmpty()
        && next.position == edit.position + edit.inserted.length();
    if (typing) {
        edit.inserted.append(next.inserted);
        return true;
    }
    const bool deleting = edit.inserted.isEmpty() && next.inserted.isEmpty() && !next.removed.isEmpty();
    // Example: edit removed one character at 7 and next removes one at 6; since 6 + 1 == 7, the
    // removed text becomes next's followed by edit's, and the position moves to 6.
    if (deleting && next.position + next.removed.length() == edit.position) { // backspace
        AttributedString removed = next.removed;
        removed.append(edit.removed);
        edit.removed = std::move(removed);
        edit.position = next.position;
        return true;
    }
    if (deleting && next.position == edit.position) { // forward delete
        edit.removed.append(next.removed);
        return true;
    }
    return false;
}

TextEdit wholeParagraphs(const TextEdit& edit, const AttributedString& text)
{
    const QString& characters = text.string();
    const int end = edit.position + edit.inserted.length();
    const int start = edit.position > 0
        ? int(characters.lastIndexOf(QLatin1Char('\n'), edit.position - 1)) + 1
        : 0;
    const qsizetype lineBreak = characters.indexOf(QLatin1Char('\n'), end);
    const int stop = lineBreak < 0 ? int(characters.size()) : int(lineBreak) + 1;
    // Example: text "ab\ncXd\nef" after "X" was inserted at 4 gives start 3, end 5, stop 7. The
    // result has position 3, inserted "cXd\n", removed "c" + "" + "d\n" and tail 2.
    TextEdit grown{start, text.substring(start, edit.position - start), text.substring(start, stop - start),
                   stop - end};
    grown.removed.append(edit.removed);
    grown.removed.append(text.substring(end, stop - end));
    return grown;
}

} // namespace quorrin

#pragma once

#include "Editor/EditorText.h"

#include <QString>
#include <QStringView>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <vector>

class QTextCursor;

namespace quorrin {

// Many short stretches of one text, each within its line, replaced in one
// edit and put back in one edit: what a replace-all changes, and all its undo
// needs. Each stretch keeps what it shows now and what it would show
// instead, character formats included, so that swapping the two and back
// costs the stretches alone, however long the text around them.
//
// Positions count the characters the stored text has (no U+200B
// placeholders): a render between two swaps adds or drops those.
class TextReplacements {
public:
    // Characters in one format.
    struct Piece {
        QString text;
        QTextCharFormat format;
    };
    struct Replacement {
        int position = 0; // stored position of the first character shown
        QString shown;
        std::vector<Piece> instead;
    };

    // The stretches `replacements` (in text order, none overlapping).
    explicit TextReplacements(std::vector<Replacement> replacements);

    const std::vector<Replacement>& replacements() const { return m_replacements; }

    // Where each stretch starts in `text` (the document's characters,
    // placeholders included), or nothing when the text no longer shows one
    // of them there.
    std::optional<std::vector<int>> locate(QStringView text) const;

    // Where each stretch will stand once swapped, from where `locate` found
    // them: what the text will hold in place of what.
    std::vector<editortext::ReplacedSpan> spansAfterSwap(const std::vector<int>& starts) const;

    // Puts every stretch's `instead` in place of what it shows, last first,
    // in one edit of the cursor's document, where `locate` found them; what
    // was taken out, formats included, becomes what each would show
    // instead. The cursor ends after the last stretch.
    // `beforeReport`, when given, learns before the document reports the
    // edit whether every character put in took a format one of the
    // characters it replaced had: then only text changed, within its lines.
    void swap(QTextCursor& cursor, const std::vector<int>& starts,
              const std::function<void(bool formatsKept)>& beforeReport = {});
    // What the last swap put in of each stretch, a run a format, each run
    // with where in what it replaced a character of its format stood; none
    // for a stretch where a run took a format that was not there.
    const std::vector<std::vector<editortext::ReplacedSpan::Piece>>& putIn() const { return m_putIn; }

private:
    std::vector<Replacement> m_replacements;
    std::vector<std::vector<editortext::ReplacedSpan::Piece>> m_putIn;
};

} // namespace quorrin

/*
 * Swaps short stretches of a QTextDocument with stored alternatives inside one edit block, so the
 * same object can apply a replace-all and later undo it by swapping again. `locate` turns each
 * stretch's stored position, which ignores zero-width-space placeholders, into a document index.
 * `spansAfterSwap` predicts where the stretches will sit afterwards. `swap` edits at the indices
 * from `locate` and then trades each stretch's shown text with its alternative. Along the way it
 * records whether every inserted run reused a format that was already there.
 */
#include "Editor/TextReplacements.h"

#include "Editor/EditorText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace quorrin {
namespace {

using editortext::zeroWidthSpace;

// The characters [start, end) of one block, fragment by fragment.
std::vector<TextReplacements::Piece> piecesIn(const QTextDocument& document, int start, int end)
{
    std::vector<TextReplacements::Piece> pieces;
    if (start >= end)
        return pieces;
    // Only the block holding `start` is walked, so a range running past that block's end yields
    // only the part inside it.
    const QTextBlock block = document.findBlock(start);
    auto it = block.begin();
    // Asking each fragment for its position walks the document's tree: only
    // the first one is asked, the others follow from the lengths.
    int position = it.atEnd() ? end : it.fragment().position();
    for (; !it.atEnd() && position < end; ++it) {
        const QTextFragment fragment = it.fragment();
        const int length = fragment.length();
        // Each fragment is clipped to [start, end): with fragments "ab" at 10 and "cde" at 12,
        // start 11 and end 14 give the pieces "b" and "cd", each keeping its fragment's format.
        const int from = std::max(start, position);
        const int to = std::min(end, position + length);
        if (from < to)
            pieces.push_back({fragment.text().mid(from - position, to - from), fragment.charFormat()});
        position += length;
    }
    return pieces;
}

QString textOf(const std::vector<TextReplacements::Piece>& pieces)
{
    QString text;
    for (const TextReplacements::Piece& piece : pieces)
        text += piece.text;
    return text;
}

// Each piece of `put`, with where in `taken` a character of its format
// stands; nothing when one has a format none of `taken` has.
std::optional<std::vector<editortext::ReplacedSpan::Piece>> formatsAmong(const std::vector<TextReplacements::Piece>& put,
                                                                         const std::vector<TextReplacements::Piece>& taken)
{
    std::vector<editortext::ReplacedSpan::Piece> sources;
    sources.reserve(put.size());
    for (const TextReplacements::Piece& piece : put) {
        // `from` sums the lengths of the taken pieces before the first one whose format matches:
        // with taken "b" (bold) and "cd" (plain), a plain piece gets 1.
        int from = 0;
        auto was = taken.begin();
        for (; was != taken.end() && !(was->format == piece.format); ++was)
            from += int(was->text.size());
        if (was == taken.end())
            return std::nullopt;
        sources.push_back({piece.text, from});
    }
    return sources;
}

int storedLength(QStringView text)
{
    return int(text.size() - text.count(zeroWidthSpace));
}

} // namespace

TextReplacements::TextReplacements(std::vector<Replacement> replacements)
    : m_replacements(std::move(replacements))
{
}

std::optional<std::vector<int>> TextReplacements::locate(QStringView text) const
{
    std::vector<int> starts;
    starts.reserve(m_replacements.size());
    const qsizetype size = text.size();
    qsizetype at = 0;
    int counted = 0;
    for (const Replacement& replacement : m_replacements) {
        // Advances until as many non-placeholder characters have been passed as the stored
        // position; running out of text means the stretch is no longer there.
        for (; counted < replacement.position; ++at) {
            if (at == size)
                return std::nullopt;
            if (text[at] != zeroWidthSpace)
                ++counted;
        }
        if (!replacement.shown.startsWith(zeroWidthSpace)) {
            while (at < size && text[at] == zeroWidthSpace)
                ++at;
        }
        if (text.mid(at, replacement.shown.size()) != replacement.shown)
            return std::nullopt;
        starts.push_back(int(at));
    }
    return starts;
}

std::vector<editortext::ReplacedSpan> TextReplacements::spansAfterSwap(const std::vector<int>& starts) const
{
    std::vector<editortext::ReplacedSpan> spans;
    spans.reserve(starts.size());
    int shift = 0;
    // Each span starts where `locate` found it, moved by how much earlier swaps grow: with starts
    // 5 and 20 and "ab" becoming "xyz" first, the spans start at 5 (3 long, was 2) and 21.
    for (std::size_t i = 0; i < starts.size() && i < m_replacements.size(); ++i) {
        const Replacement& replacement = m_replacements[i];
        int length = 0;
        for (const Piece& piece : replacement.instead)
            length += int(piece.text.size());
        const int was = int(replacement.shown.size());
        spans.push_back({starts[i] + shift, length, was});
        shift += length - was;
    }
    return spans;
}

void TextReplacements::swap(QTextCursor& cursor, const std::vector<int>& starts,
                            const std::function<void(bool formatsKept)>& beforeReport)
{
    // The starts must match the stretches one for one; otherwise, or when there are no stretches,
    // the document is not touched.
    if (starts.size() != m_replacements.size() || m_replacements.empty())
        return;
    const QTextDocument& document = *cursor.document();
    cursor.beginEditBlock();
    bool formatsKept = true;
    // Every stretch first gets an empty entry, so a stretch whose formats were not all found keeps
    // none.
    m_putIn.assign(m_replacements.size(), {});
    // The last first: the places of those before it hold.
    for (std::size_t i = m_replacements.size(); i-- > 0;) {
        Replacement& replacement = m_replacements[i];
        const int start = starts[i];
        const int end = start + int(replacement.shown.size());
        std::vector<Piece> taken = piecesIn(document, start, end);
        std::optional<std::vector<editortext::ReplacedSpan::Piece>> sources = formatsAmong(replacement.instead, taken);
        formatsKept = formatsKept && sources.has_value();
        if (sources)
            m_putIn[i] = std::move(*sources);
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // With nothing to put in, the selection is removed outright; otherwise the first
        // insertText replaces the selection and later pieces follow it, each in its own format.
        if (replacement.instead.empty())
            cursor.removeSelectedText();
        for (const Piece& piece : replacement.instead)
            cursor.insertText(piece.text, piece.format);
        // Shown text and alternative trade places, so the next swap puts back exactly what was
        // taken, formats included.
        replacement.shown = textOf(replacement.instead);
        replacement.instead = std::move(taken);
    }
    // Runs while the edit block is still open, so the callback fires before endEditBlock lets the
    // document report the change.
    if (beforeReport)
        beforeReport(formatsKept);
    cursor.endEditBlock();
    // Each stretch now starts where it did, moved by what those before it
    // grew or shrank.
    int storedShift = 0;
    int shift = 0;
    for (std::size_t i = 0; i < m_replacements.size(); ++i) {
        Replacement& replacement = m_replacements[i];
        const QString was = textOf(replacement.instead);
        // Stored positions move only by the stored-length growth of earlier stretches, because
        // placeholders do not count in stored text.
        replacement.position += storedShift;
        storedShift += storedLength(replacement.shown) - storedLength(was);
        // The last stretch's growth is left out of `shift` because its start is `starts.back()`:
        // with starts 5 and 20, "ab" becoming "xyz" and the last stretch becoming "q", the cursor
        // lands at 20 + 1 + 1 = 22.
        if (i + 1 < m_replacements.size())
            shift += int(replacement.shown.size() - was.size());
    }
    cursor.setPosition(starts.back() + shift + int(m_replacements.back().shown.size()));
}

} // namespace quorrin

/*
 * Brings paragraphs of a QTextDocument to a given block id mark and paragraph layout, writing
 * through one cursor only the spans that differ. carriedMark reads back the mark an
 * AttributedString paragraph carries throughout. Pass::apply snapshots a paragraph's fragments as
 * pieces, works out its layout or reuses the one kept in m_worked, decides which pieces need the
 * id mark and whether [from, to) needs the presentation marks, then cuts pieces into spans, merges
 * alike neighbours and writes each with setCharFormat before the block format. One Pass keeps
 * m_worked across calls, so consecutive paragraphs with the same inputs share one layout and one
 * per-format check cache.
 */
#include "Editor/ParagraphMarks.h"

#include "Editor/EditorDocument.h"
#include "Editor/TextDocumentConversion.h"

#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <vector>

namespace quorrin::paragraphmarks {
namespace {

// A stretch of the paragraph's characters in one format, as it was before
// this pass changed anything.
struct Piece {
    int from;
    int to;
    int formatIndex;
    // A copy: spans point at it while the cursor rewrites the fragments it came from.
    QTextCharFormat format;
};

// The paragraph's fragments, then its separator (which carries the next
// paragraph's character format) when it has one.
std::vector<Piece> piecesOf(const QTextBlock& paragraph, int position, int separator)
{
    std::vector<Piece> pieces;
    // Each fragment starts where the one before it ends: asking a fragment
    // for its position searches the whole text's fragments again.
    for (auto it = paragraph.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        pieces.push_back({position, position + fragment.length(), fragment.charFormatIndex(), fragment.charFormat()});
        position += fragment.length();
    }
    // The last block has no piece for its separator; any other block's separator is one character
    // with the next block's character format.
    if (const QTextBlock next = paragraph.next(); next.isValid())
        pieces.push_back({separator, separator + 1, next.charFormatIndex(), next.charFormat()});
    return pieces;
}

// The piece holding the character at `position`, if any: a paragraph's
// last one, past its separator, has none (editordoc::charFormatAt tells an
// empty format there).
const Piece* pieceAt(const std::vector<Piece>& pieces, int position)
{
    // A linear search; a paragraph holds few pieces.
    const auto piece = std::find_if(pieces.begin(), pieces.end(),
                                    [&](const Piece& p) { return position >= p.from && position < p.to; });
    return piece == pieces.end() ? nullptr : &*piece;
}

bool needsMark(const QTextCharFormat& format, const IdMark& mark)
{
    // Any other id, or none, means the mark must be written.
    if (format.property(textdoc::BlockID).toString() != mark.id)
        return true;
    // A remarks mark needs exactly the remarks role; a plain mark needs no role at all, since
    // writing it clears the role.
    return mark.isRemarks ? format.property(textdoc::BlockRole).toString() != editortext::remarksRole
                          : format.hasProperty(textdoc::BlockRole);
}

} // namespace

std::optional<editortext::WriteBack::Mark> carriedMark(const AttributedString& paragraph)
{
    const std::vector<AttributedString::Run>& runs = paragraph.runs();
    // An empty paragraph carries no mark.
    if (runs.empty())
        return std::nullopt;
    const auto textOf = [](const CustomAttributes& custom, const QString& name) -> const QString* {
        const auto found = custom.find(name);
        return found == custom.end() ? nullptr : std::get_if<QString>(&found->second);
    };
    const CustomAttributes& first = runs.front().attributes.custom;
    const QString* id = textOf(first, EditorAttribute::blockID);
    const QString* role = textOf(first, EditorAttribute::blockRole);
    // The first run sets what every run must match: an id held as text, and a role that is either
    // absent or text equal to the remarks role.
    if (!id || (first.contains(EditorAttribute::blockRole) && (!role || *role != editortext::remarksRole)))
        return std::nullopt;
    // A present role has already been checked to be the remarks role here.
    const bool isRemarks = role != nullptr;
    for (const AttributedString::Run& run : runs) {
        const CustomAttributes& custom = run.attributes.custom;
        const QString* runID = textOf(custom, EditorAttribute::blockID);
        const QString* runRole = textOf(custom, EditorAttribute::blockRole);
        // Every run must have the same id text, have a role exactly when the first run does, and
        // then have the remarks role.
        if (!runID || *runID != *id || custom.contains(EditorAttribute::blockRole) != isRemarks
            || (isRemarks && (!runRole || *runRole != editortext::remarksRole)))
            return std::nullopt;
    }
    // Only the id text a pass writes for that id stands for it.
    const QUuid blockID(*id);
    // Text that does not parse as a QUuid gives a null one, which is refused too.
    if (blockID.isNull() || editortext::idString(blockID) != *id)
        return std::nullopt;
    return editortext::WriteBack::Mark{blockID, isRemarks};
}

Pass::Pass(QTextCursor& cursor)
    : m_cursor(cursor)
{
}

bool Pass::carriesMarks(int formatIndex, const QTextCharFormat& format)
{
    // The cache belongs to the current Worked: a new layout starts with an empty list.
    for (const auto& [index, carries] : m_worked->carriesMarks) {
        if (index == formatIndex)
            return carries;
    }
    const QTextCharFormat& marks = m_worked->change.marks;
    // Properties compare as QVariants, so a missing one equals only another missing one; the base
    // is compared as a list of numbers with the layout's base.
    const bool carries = format.property(textdoc::PresentationIndent) == marks.property(textdoc::PresentationIndent)
        && format.property(textdoc::PresentationTail) == marks.property(textdoc::PresentationTail)
        && format.property(textdoc::PresentationSpacing) == marks.property(textdoc::PresentationSpacing)
        && format.property(textdoc::PresentationBase).value<QList<double>>() == m_worked->base;
    // Index -1 stands for no piece at all and is not cached.
    if (formatIndex >= 0)
        m_worked->carriesMarks.emplace_back(formatIndex, carries);
    return carries;
}

bool Pass::apply(const QTextBlock& paragraph, int from, int to, const IdMark* mark,
                 const editortext::ParagraphInput* layout)
{
    const int position = paragraph.position();
    const int separator = position + paragraph.length() - 1;
    // Pieces are read before any change, so every decision below rests on the formats as they
    // were.
    const std::vector<Piece> pieces = piecesOf(paragraph, position, separator);
    // Null when `from` lies past the last paragraph's separator.
    const Piece* first = pieceAt(pieces, from);
    bool characters = false;
    bool blockChanges = false;
    if (layout) {
        const editortext::ParagraphLayoutKey key = editortext::layoutKey(*layout);
        const int blockFormat = paragraph.blockFormatIndex();
        const int firstFormat = first ? first->formatIndex : -1;
        // The last layout is reused when the key, the block format index and the first piece's
        // format index all match; a negative block format index is never reused.
        if (!m_worked || !(m_worked->key == key) || m_worked->blockFormat != blockFormat || blockFormat < 0
            || m_worked->firstFormat != firstFormat) {
            const QTextBlockFormat format = paragraph.blockFormat();
            editortext::ParagraphInput input = *layout;
            // The current style is read from the block itself, not from the layout input.
            input.current = textdoc::paragraphStyle(format);
            // The paragraph's own record of its base wins over a character's.
            const QVariant storedBase = format.hasProperty(textdoc::PresentationBase)
                ? format.property(textdoc::PresentationBase)
                : (first ? first->format : QTextCharFormat()).property(textdoc::PresentationBase);
            // Only a stored base that converts to a list of numbers is used; text or a single
            // number is dropped.
            if (const auto base = textdoc::fromVariant(storedBase)) {
                if (const auto* numbers = std::get_if<QList<double>>(&*base))
                    input.storedBase = *numbers;
            }
            const editortext::ParagraphLayout laidOut = editortext::layoutParagraph(input);
            // Starts with no block change and an empty per-format cache.
            Worked worked{key, blockFormat, firstFormat, {}, laidOut.base, {}};
            QTextCharFormat& marks = worked.change.marks;
            marks.setProperty(textdoc::PresentationIndent, laidOut.indent);
            marks.setProperty(textdoc::PresentationTail, laidOut.tail);
            marks.setProperty(textdoc::PresentationSpacing, laidOut.spacing);
            marks.setProperty(textdoc::PresentationBase, QVariant::fromValue(laidOut.base));
            // The block format is written only when the style or the block's presentation differs;
            // otherwise change.block stays empty and the block is left as it is.
            if (input.current != laidOut.style || !editordoc::samePresentation(format, marks)) {
                QTextBlockFormat changed = textdoc::blockFormat(laidOut.style);
                editordoc::addPresentation(changed, marks);
                worked.change.block = std::move(changed);
            }
            m_worked = std::move(worked);
        }
        blockChanges = m_worked->change.block.has_value();
        // The characters are checked at both ends of the span and across
        // the paragraph's own text; one that differs has all of [from, to)
        // marked.
        const auto carries = [&](const Piece* piece) {
            return piece ? carriesMarks(piece->formatIndex, piece->format) : carriesMarks(-1, QTextCharFormat());
        };
        // The span's two ends are checked first; the loop then stops at the first piece that does
        // not carry the marks.
        bool uniform = carries(first) && carries(pieceAt(pieces, to - 1));
        for (const Piece& piece : pieces) {
            if (!uniform || piece.from == separator)
                break; // the separator is checked only as the span's end
            uniform = carries(&piece);
        }
        // When any checked character differs, every character of [from, to) gets the marks merged
        // in, including those that already carry them.
        characters = !uniform;
    }

    // Each piece is cut where [from, to) begins and ends: the layout's marks
    // go on the characters inside only. Neighbours changed alike are changed
    // in one go.
    struct Span {
        int from;
        int to;
        const QTextCharFormat* format;
        bool marks;
        bool presentation;
    };
    std::vector<Span> spans;
    bool laidOut = false;
    for (const Piece& piece : pieces) {
        // The id mark is decided per whole piece, separator piece included, regardless of [from,
        // to).
        const bool marks = mark && needsMark(piece.format, *mark);
        // Example: piece [10, 20) with from 12 and to 30 gives cuts {10, 12, 20, 20}: [10, 12)
        // lies outside, [12, 20) inside, and the third stretch is empty and skipped.
        const int cuts[] = {piece.from, std::clamp(from, piece.from, piece.to), std::clamp(to, piece.from, piece.to),
                            piece.to};
        for (int k = 0; k < 3; ++k) {
            if (cuts[k] >= cuts[k + 1])
                continue;
            // Only the middle stretch lies inside [from, to).
            const bool presentation = characters && k == 1;
            if (!marks && !presentation)
                continue;
            laidOut = laidOut || presentation;
            if (!spans.empty()) {
                Span& last = spans.back();
                // Merged only when contiguous, with the same two flags and an equal original
                // format, so one setCharFormat covers both.
                if (last.to == cuts[k] && last.marks == marks && last.presentation == presentation
                    && *last.format == piece.format) {
                    last.to = cuts[k + 1];
                    continue;
                }
            }
            spans.push_back({cuts[k], cuts[k + 1], &piece.format, marks, presentation});
        }
    }
    for (const Span& span : spans) {
        // setCharFormat replaces the whole format, so each span starts from its piece's original
        // format and adds to it.
        QTextCharFormat format = *span.format;
        if (span.marks) {
            format.setProperty(textdoc::BlockID, mark->id);
            if (mark->isRemarks)
                format.setProperty(textdoc::BlockRole, editortext::remarksRole);
            else
                format.clearProperty(textdoc::BlockRole);
        }
        if (span.presentation)
            format.merge(m_worked->change.marks);
        m_cursor.setPosition(span.from);
        m_cursor.setPosition(span.to, QTextCursor::KeepAnchor);
        m_cursor.setCharFormat(format);
    }
    if (blockChanges) {
        m_cursor.setPosition(position);
        // Written after the characters; a position at the block's start selects this block.
        m_cursor.setBlockFormat(*m_worked->change.block);
        laidOut = true;
    }
    // True when presentation marks or the block format were written; id marks alone give false.
    return laidOut;
}

} // namespace quorrin::paragraphmarks

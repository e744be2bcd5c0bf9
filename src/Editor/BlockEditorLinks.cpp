// Web and e-mail addresses in the text become links, and links open.
#include "Editor/BlockEditor.h"
#include "Editor/BlockTextView.h"
#include "Editor/EditorDocument.h"
#include "Editor/LinkDetection.h"
#include "Editor/TextDocumentConversion.h"

#include <QAbstractTextDocumentLayout>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace quorrin {

namespace {

// A stretch of a line whose link changes: its characters take `format`.
struct LinkChange {
    // An absolute document position; `end` is exclusive.
    int start;
    int end;
    QTextCharFormat format;
};

// What makes the links of a line follow its addresses: links given to other
// words stay; links made from an address follow the address as it is edited.
std::vector<LinkChange> linkChangesIn(const QTextBlock& block)
{
    // The fragments are taken once: asking a fragment for its position or
    // length goes back into the document's tree.
    struct Fragment {
        // The offset from the start of the block.
        int offset;
        int length;
        QTextCharFormat format;
        QString url;
    };
    std::vector<Fragment> fragments;
    bool linked = false;
    int offset = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        QTextCharFormat format = fragment.charFormat();
        QString url = format.stringProperty(textdoc::Link);
        // A line counts as linked if any one of its fragments carries a link.
        linked = linked || !url.isEmpty();
        const int fragmentLength = fragment.length();
        fragments.push_back({offset, fragmentLength, std::move(format), std::move(url)});
        offset += fragmentLength;
    }
    const QString text = block.text();
    const std::vector<DetectedLink> detected = links::detect(text);
    // A line with no link and no address has nothing to change.
    if (!linked && detected.empty())
        return {};
    const auto size = std::size_t(text.size());
    // `current` holds the link of each character of the line, empty where there is none. Each
    // fragment fills its own span, since a fragment has one format.
    std::vector<QString> current(size);
    for (const Fragment& fragment : fragments) {
        const auto from = current.begin() + fragment.offset;
        std::fill(from, from + fragment.length, fragment.url);
    }
    std::vector<QString> wanted(size);
    for (std::size_t i = 0; i < size;) {
        std::size_t j = i + 1;
        while (j < size && current[j] == current[i])
            ++j;
        // A run of characters sharing one link is kept in `wanted` only when `links::isAutomatic`
        // says it is not an address's own link. Automatic links are dropped here and come back
        // only where detection finds an address again.
        if (!current[i].isEmpty() && !links::isAutomatic(current[i], QStringView(text).mid(qsizetype(i), qsizetype(j - i))))
            std::fill(wanted.begin() + i, wanted.begin() + j, current[i]);
        i = j;
    }
    for (const DetectedLink& link : detected)
        std::fill(wanted.begin() + link.start, wanted.begin() + link.start + link.length, link.url);
    // Fragments first, then the changes: changing formats splits fragments.
    std::vector<LinkChange> changes;
    const int position = block.position();
    for (const Fragment& fragment : fragments) {
        // Within a fragment `current` is the same for every character, so comparing it at the
        // first character of each group is enough. Changes never cross a fragment, and each one
        // keeps the rest of that fragment's format.
        for (int i = 0; i < fragment.length;) {
            const QString& url = wanted[std::size_t(fragment.offset + i)];
            int j = i + 1;
            while (j < fragment.length && wanted[std::size_t(fragment.offset + j)] == url)
                ++j;
            if (url != current[std::size_t(fragment.offset + i)]) {
                QTextCharFormat next = fragment.format;
                if (url.isEmpty())
                    next.clearProperty(textdoc::Link);
                else
                    next.setProperty(textdoc::Link, url);
                // For example, a fragment at offset 3 of length 4 whose wanted link differs
                // throughout gives a single change from `position + 3` to `position + 7`.
                changes.push_back({position + fragment.offset + i, position + fragment.offset + j, next});
            }
            i = j;
        }
    }
    return changes;
}

} // namespace

void BlockEditor::noteLinkScan(int from, int to)
{
    // Changes made while marking or rendering are ignored, so link marking does not queue a scan
    // of its own edits.
    if (m_markingLinks || m_rendering)
        return;
    // Pending ranges are merged into one span that covers both: (5, 9) and then (2, 7) give (2,
    // 9).
    m_linkScan = m_linkScan ? std::pair{std::min(m_linkScan->first, from), std::max(m_linkScan->second, to)}
                            : std::pair{from, to};
}

bool BlockEditor::markLinks(int from, int to)
{
    QTextDocument& doc = *document();
    const int length = editordoc::textLength(doc);
    from = std::clamp(from, 0, length);
    // `to` is kept at or after `from`, and both are kept within the text.
    to = std::clamp(to, from, length);
    m_markingLinks = true;
    const auto done = qScopeGuard([this] { m_markingLinks = false; });
    bool changed = false;
    QTextCursor cursor(&doc);
    const QTextBlock last = doc.findBlock(to);
    // The walk includes the block that holds `to`, and stops after it.
    for (QTextBlock block = doc.findBlock(from); block.isValid(); block = block.next()) {
        for (const LinkChange& change : linkChangesIn(block)) {
            cursor.setPosition(change.start);
            cursor.setPosition(change.end, QTextCursor::KeepAnchor);
            cursor.setCharFormat(change.format);
            changed = true;
        }
        if (block == last)
            break;
    }
    if (changed) {
        // Attributes alone are no typing; the write-back stores them now.
        applyingFormat = true;
        // Only formats changed, so the write-back is marked as formatting rather than typing.
        flushTyping();
        applyingFormat = false;
    }
    return changed;
}

void BlockEditor::endLinkAtCaret()
{
    const QTextCursor cursor = m_textView->textCursor();
    if (cursor.hasSelection() || hasMarkedText())
        return;
    // A link in this format would carry on into whatever is typed next.
    QTextCharFormat format = cursor.charFormat(); // what typing here inserts
    const QString url = format.stringProperty(textdoc::Link);
    if (url.isEmpty())
        return;
    // Not at the end of the block: if the next character has the same link, the caret is inside
    // the link and typing may extend it.
    if (cursor.positionInBlock() < cursor.block().length() - 1) {
        QTextCursor next = cursor;
        next.movePosition(QTextCursor::NextCharacter);
        if (next.charFormat().stringProperty(textdoc::Link) == url)
            return; // within the link
    }
    format.clearProperty(textdoc::Link);
    m_textView->setCurrentCharFormat(format);
}

std::optional<QString> BlockEditor::linkAt(QPointF point) const
{
    QTextDocument& doc = *document();
    // `Qt::ExactHit` gives -1 off the text, so a click on empty space finds no link.
    const int hit = doc.documentLayout()->hitTest(point, Qt::ExactHit);
    if (hit < 0)
        return std::nullopt;
    const QTextBlock block = doc.findBlock(hit);
    const QTextLayout* layout = block.layout();
    if (!layout)
        return std::nullopt;
    const QPointF local = point - layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (!line.rect().contains(local))
            continue;
        // The character under the point, not the caret position nearest to it.
        const int index = line.xToCursor(local.x(), QTextLine::CursorOnCharacter);
        // A point past the end of a line's characters finds no link.
        if (index < line.textStart() || index >= line.textStart() + line.textLength())
            return std::nullopt;
        QTextCursor probe(&doc);
        // A cursor's format is that of the character before it, so the probe goes one past `index`
        // to read the character under the point.
        probe.setPosition(block.position() + index + 1);
        const QString url = probe.charFormat().stringProperty(textdoc::Link);
        if (url.isEmpty())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

bool BlockEditor::openLinkAt(QPointF point)
{
    const std::optional<QString> url = linkAt(point);
    if (!url)
        return false;
    const QUrl address(*url);
    // True for any link hit, even when the address cannot be opened or no handler is set, so a
    // click on a link is taken either way.
    if (links::isOpenable(address) && openLink)
        openLink(address);
    return true;
}

} // namespace quorrin

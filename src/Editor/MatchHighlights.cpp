/*
 * Keeps the find bar's full list of matches and makes extra selections of a QTextEdit only for
 * those near the part shown. show and clear replace or drop the list at once. Scrolls and viewport
 * resizes only restart a zero-interval single-shot timer, and its timeout rebuilds the selections
 * from the view's current position, skipping the rebuild when the same matches are in reach as
 * before.
 */
#include "Editor/MatchHighlights.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace quorrin {

MatchHighlights::MatchHighlights(QTextEdit& view)
    : QObject(&view)
    , m_view(view)
{
    // Restarting an active single-shot timer pushes it on, so many scroll signals within one turn
    // of the event loop end in one rebuild.
    m_following.setSingleShot(true);
    m_following.setInterval(0);
    // Passes false: a scroll that keeps the same matches in reach leaves the existing selections
    // alone.
    connect(&m_following, &QTimer::timeout, this, [this] { highlightShown(false); });
    connect(view.verticalScrollBar(), &QScrollBar::valueChanged, this, &MatchHighlights::followLater);
    connect(view.horizontalScrollBar(), &QScrollBar::valueChanged, this, &MatchHighlights::followLater);
    // A viewport resize sends no scroll signal, so it is caught here.
    view.viewport()->installEventFilter(this);
}

void MatchHighlights::show(std::vector<TextMatch> matches, const QColor& fill)
{
    m_following.stop();
    m_matches = std::move(matches);
    m_fill = fill;
    // Passes true: new matches or a new fill must be drawn even when their index range equals the
    // last one.
    highlightShown(true);
}

void MatchHighlights::clear()
{
    m_following.stop();
    m_matches.clear();
    m_highlighted = {0, 0};
    m_view.setExtraSelections({});
}

bool MatchHighlights::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        followLater();
    // The event is passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

void MatchHighlights::followLater()
{
    // With no matches there is nothing to follow, so scrolling after clear() starts no timer.
    if (!m_matches.empty())
        m_following.start();
}

std::pair<int, int> MatchHighlights::charactersAround() const
{
    const QRect shown = m_view.viewport()->rect();
    const int margin = shown.height();
    const QTextDocument& document = *m_view.document();
    // Points a viewport's height above and below: with a 600 pixel view, y = top - 600 and y =
    // bottom + 600, so short scrolls find marks already in place.
    const int first = m_view.cursorForPosition(QPoint(0, shown.top() - margin)).position();
    const int last = m_view.cursorForPosition(QPoint(shown.right(), shown.bottom() + margin)).position();
    const QTextBlock lastBlock = document.findBlock(last);
    // Rounded out to whole blocks, up to and including the last block's separator.
    return {document.findBlock(first).position(), lastBlock.position() + lastBlock.length()};
}

void MatchHighlights::highlightShown(bool again)
{
    const auto [from, to] = charactersAround();
    const auto range = findreplace::matchesWithin(m_matches, from, to);
    if (!again && range == m_highlighted)
        return; // the highlights there are, moved along with the text
    m_highlighted = range;
    QTextDocument* document = m_view.document();
    // characterCount() counts the final paragraph separator, so this is the last position a match
    // may end at.
    const int length = document->characterCount() - 1;
    QList<QTextEdit::ExtraSelection> marks;
    marks.reserve(qsizetype(range.second - range.first));
    for (std::size_t i = range.first; i < range.second; ++i) {
        const TextMatch& match = m_matches[i];
        // A match reaching past the text's end ends the list; no later index is marked.
        if (match.end() > length)
            break;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(document);
        mark.cursor.setPosition(match.start);
        mark.cursor.setPosition(match.end(), QTextCursor::KeepAnchor);
        mark.format.setBackground(m_fill);
        marks.append(mark);
    }
    // Replaces every earlier selection, so matches that left the range lose their marks.
    m_view.setExtraSelections(marks);
}

} // namespace quorrin

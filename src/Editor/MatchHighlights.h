#pragma once

#include "Editor/FindReplace.h"

#include <QColor>
#include <QObject>
#include <QTimer>

#include <utility>
#include <vector>

class QTextEdit;

namespace quorrin {

// The find bar's highlights in a text view. Every match is known, but only
// those in and around the part of the text shown are made into highlights:
// each one has Qt lay out its line, which for thousands of matches costs
// more than the edit that found them. They follow the view as it scrolls or
// changes size, a turn of the event loop later: a scroll may come from
// inside a rebuild of the document, which highlights must not touch.
class MatchHighlights final : public QObject {
public:
    explicit MatchHighlights(QTextEdit& view);

    // Highlights the matches shown now, and those that come into view later.
    void show(std::vector<TextMatch> matches, const QColor& fill);
    // Takes every highlight away, and forgets the matches.
    void clear();
    const std::vector<TextMatch>& matches() const { return m_matches; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followLater();
    void highlightShown(bool again);
    // The characters of the lines shown, and of a view's height above and below.
    std::pair<int, int> charactersAround() const;

    QTextEdit& m_view;
    std::vector<TextMatch> m_matches;
    QColor m_fill;
    std::pair<std::size_t, std::size_t> m_highlighted{0, 0}; // indices into m_matches
    QTimer m_following;
};

} // namespace quorrin

/*
 * Selects and orders the notes a pass brings forward: presentedNotes keeps live notes (hidden ones
 * only with includeHidden) in store order, inOrder re-sorts them by a saved id order, and
 * noteLeftInFront returns the last note the same filter keeps.
 */
#include "Windows/PresentedNotes.h"

#include <QHash>

#include <algorithm>

namespace quorrin {

namespace {

bool isPresented(const Note& note, bool includeHidden)
{
    return !note.deletedAt && (includeHidden || !note.isHidden);
}

} // namespace

std::vector<PresentedNote> presentedNotes(const std::vector<Note>& notes, bool includeHidden)
{
    std::vector<PresentedNote> presented;
    presented.reserve(notes.size());
    for (const Note& note : notes) {
        if (isPresented(note, includeHidden))
            presented.push_back({note.id, note.isHidden});
    }
    return presented;
}

std::vector<PresentedNote> inOrder(std::vector<PresentedNote> presented, const std::vector<QUuid>& order)
{
    QHash<QUuid, size_t> rank;
    rank.reserve(qsizetype(order.size()));
    for (size_t index = 0; index < order.size(); ++index)
        rank.insert(order[index], index);
    // A note the order leaves out keeps its place after the note before it.
    std::vector<std::pair<size_t, PresentedNote>> ranked;
    ranked.reserve(presented.size());
    size_t previous = 0;
    for (PresentedNote& note : presented) {
        // An id absent from order inherits the rank of the note before it, or 0 at the start: with
        // order [B, A] and notes A, X, B the ranks are 1, 1, 0.
        previous = rank.value(note.id, previous);
        ranked.emplace_back(previous, std::move(note));
    }
    // Stable, so equal ranks keep store order and the result is B, A, X.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t index = 0; index < ranked.size(); ++index)
        presented[index] = std::move(ranked[index].second);
    return presented;
}

std::optional<QUuid> noteLeftInFront(const std::vector<Note>& notes, bool includeHidden)
{
    const auto last = std::find_if(notes.rbegin(), notes.rend(),
                                   [&](const Note& note) { return isPresented(note, includeHidden); });
    if (last == notes.rend())
        return std::nullopt;
    return last->id;
}

} // namespace quorrin

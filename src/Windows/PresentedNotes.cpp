#include "Windows/PresentedNotes.h"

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

std::optional<QUuid> noteLeftInFront(const std::vector<Note>& notes, bool includeHidden)
{
    const auto last = std::find_if(notes.rbegin(), notes.rend(),
                                   [&](const Note& note) { return isPresented(note, includeHidden); });
    if (last == notes.rend())
        return std::nullopt;
    return last->id;
}

} // namespace quorrin

#pragma once

#include "Domain/Note.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace quorrin {

// One note a pass over every note brings forward, and whether it was hidden.
struct PresentedNote {
    QUuid id;
    bool hidden = false;
};

// The notes a pass over every note brings forward, in the order it orders
// their windows front: the live notes in store order, hidden ones only with
// `includeHidden`.
std::vector<PresentedNote> presentedNotes(const std::vector<Note>& notes, bool includeHidden);

// `presented` in the order `order` names the notes; a note it does not name
// stays right after the note it followed.
std::vector<PresentedNote> inOrder(std::vector<PresentedNote> presented, const std::vector<QUuid>& order);

// The note such a pass leaves in front when no note is brought forward after
// it: the last one it orders front. Nothing when it brings no note forward.
std::optional<QUuid> noteLeftInFront(const std::vector<Note>& notes, bool includeHidden);

} // namespace quorrin

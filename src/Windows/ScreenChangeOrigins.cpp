/*
 * Remembers each note's frame from before a run of screen changes, with where the last pass put
 * it, so passes plan from the frame before the run.
 */
#include "Windows/ScreenChangeOrigins.h"

namespace quorrin {

WindowFrame ScreenChangeOrigins::origin(const QUuid& id, const WindowFrame& current)
{
    const auto known = m_notes.constFind(id);
    // A note standing anywhere no pass put it is restarted at current.
    if (known != m_notes.cend() && current == known->placed.value_or(known->before))
        return known->before;
    m_notes.insert(id, Origin{current, std::nullopt});
    return current;
}

void ScreenChangeOrigins::placed(const QUuid& id, const WindowFrame& frame)
{
    if (const auto known = m_notes.find(id); known != m_notes.end())
        known->placed = frame;
}

void ScreenChangeOrigins::shiftVertically(double dy)
{
    for (Origin& note : m_notes) {
        note.before.y += dy;
        if (note.placed)
            note.placed->y += dy;
    }
}

} // namespace quorrin

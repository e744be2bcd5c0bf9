/*
 * Maps Qt keys to their role in a window manager's keyboard move and tracks whether such a move is
 * underway. pressed records when the last arrow went down. windowMoved starts a move if it comes
 * within stepAnswerTime of that arrow. From then on, pressed claims arrows and end keys until an
 * end key, another key or interrupted() stops it.
 */
#include "Windows/KeyboardMoveKeys.h"

#include <Qt>

namespace quorrin {

KeyboardMoveKeys::Role KeyboardMoveKeys::roleOf(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return Role::Step;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Escape:
        return Role::End;
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return Role::Modifier;
    default:
        return Role::Other;
    }
}

bool KeyboardMoveKeys::pressed(int key, std::chrono::milliseconds now, bool moveUnderway)
{
    const Role role = roleOf(key);
    if (role == Role::Modifier)
        return false;
    // Any key but a modifier replaces the remembered arrow time, so only the latest key counts.
    m_stepPressedAt = role == Role::Step ? std::optional(now) : std::nullopt;
    if (moveUnderway && role != Role::Other)
        m_moving = true;
    if (!m_moving)
        return false;
    // An end key is still claimed (true) but ends the move. An Other key is not claimed and also
    // ends it.
    m_moving = role == Role::Step;
    return role != Role::Other;
}

void KeyboardMoveKeys::windowMoved(std::chrono::milliseconds now)
{
    // Requiring now >= the press time ignores a step time that lies ahead of now.
    if (m_stepPressedAt && now >= *m_stepPressedAt && now - *m_stepPressedAt <= stepAnswerTime)
        m_moving = true;
}

void KeyboardMoveKeys::interrupted()
{
    m_moving = false;
    m_stepPressedAt.reset();
}

} // namespace quorrin

#pragma once

#include <chrono>
#include <optional>

namespace quorrin {

// Tells the keys that drive a window manager's move of a note from the
// keyboard apart from the keys typed into the note. KWin runs such a move
// without grabbing the keyboard: every arrow that moves the window, and the
// Return that ends the move, reach the note as well. A move of the window
// just after an arrow was pressed in it starts such a move; from then on the
// arrows and the key that ends it are the window manager's, and any other
// key, a press of the mouse or the keyboard going elsewhere ends it. A key
// pressed while the window manager is seen running a move (it holds the
// pointer over the screen) is the move's from the first arrow on.
class KeyboardMoveKeys {
public:
    enum class Role {
        Step, // an arrow, with or without modifiers: moves the window
        End,  // Return, Enter, Space or Escape: ends the move
        Modifier, // pressed on its own before a step (finer steps): changes nothing
        Other,
    };
    // The role of a key (Qt::Key) in a window manager's keyboard move.
    static Role roleOf(int key);

    // How long after an arrow's press the window manager's step arrives.
    static constexpr std::chrono::milliseconds stepAnswerTime{500};

    // A key was pressed in the window at `now`, while the window manager was
    // or was not seen running a move (`moveUnderway`): whether the key is the
    // window manager's, not for the note.
    bool pressed(int key, std::chrono::milliseconds now, bool moveUnderway = false);
    // The window manager moved the window for the user at `now`, with no
    // button down.
    void windowMoved(std::chrono::milliseconds now);
    // The mouse was pressed or the keyboard went elsewhere.
    void interrupted();

    bool isMoving() const { return m_moving; }

private:
    std::optional<std::chrono::milliseconds> m_stepPressedAt;
    bool m_moving = false;
};

} // namespace quorrin
